/*
 * Gives an order's object its short name and reports the state of an order as one text. Both run
 * methods first ask ordertools whether the call has an order, and dereference context.store only
 * after that. Naming goes through OrderStore::rename, which may still refuse. The report only
 * reads: it takes the parameters, inputs, own documents and warnings from the store and the
 * attached folders from the folder registry, and appends them to a single string in that order.
 */
#include "agent/ordertools/objecttools.h"
#include "core/bgcount.h"

#include "agent/ordertools/ordertools.h"
#include "folders/registry.h"
#include "orders/orderstore.h"

#include <QJsonArray>
#include <QJsonObject>

// ---- set_object_name --------------------------------------------------------

QString SetObjectNameTool::name() const
{
    return QStringLiteral("set_object_name");
}

QString SetObjectNameTool::description() const
{
    // The limit of 60 stands in this text, in the schema's maxLength and in the check in run, so
    // the three have to change together.
    return QStringLiteral(
        "Задава краткото име на обекта — заглавието на чата. Извикайте го веднага щом от "
        "документите стане ясно кой е обектът: съкратена форма до 60 знака с мястото и "
        "същността, напр. „Бургас — реконструкция на водопровода“, „Своге — ремонт на "
        "читалището“ (не пълното наименование на поръчката — то е в параметрите). Може да се "
        "смени по-късно.");
}

QJsonObject SetObjectNameTool::schema() const
{
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{{QStringLiteral("name"),
                      QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                                  {QStringLiteral("minLength"), 3},
                                  {QStringLiteral("maxLength"), 60}}}}},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("name")}},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString SetObjectNameTool::icon() const
{
    return QStringLiteral("edit");
}

QString SetObjectNameTool::title(const QJsonObject &input) const
{
    return QStringLiteral("Име на обекта: %1").arg(input.value(QStringLiteral("name")).toString());
}

ToolResult SetObjectNameTool::run(const QJsonObject &input, const ToolContext &context)
{
    // The length check below works on the simplified name, so padding does not count: 58
    // characters followed by five blanks are measured as 58 and pass, while 61 real characters are
    // refused. The size is in UTF-16 units, as QString counts them.
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    // One line, as the store keeps it: control characters dropped, white space collapsed.
    const QString simple =
        OrderStore::oneLineName(input.value(QStringLiteral("name")).toString()).simplified();
    // The schema's maxLength is not checked before the call: the limit holds
    // for the simplified name.
    if (simple.size() >= 61)
        return ToolResult::error(
            QStringLiteral("Името е %1 знака — съкратете го до 60.").arg(simple.size()));
    QString error;
    // The store has the last word on the name, and its own explanation becomes the tool's error.
    if (!context.store->rename(context.orderId, simple, &error))
        return ToolResult::error(error);
    ToolResult r;
    r.text = QStringLiteral("Името на обекта е „%1“ — то е заглавието на чата.").arg(simple);
    r.detail = simple;
    return r;
}

// ---- get_order --------------------------------------------------------------

QString GetOrderTool::name() const
{
    return QStringLiteral("get_order");
}

QString GetOrderTool::description() const
{
    return QStringLiteral(
        "Показва поръчката на чата: параметрите (срок, категория, часова ставка…), входящите "
        "документи (прикачените файлове с брой страници и знаци) и собствените документи с "
        "версиите им. Извикай го в началото на работа по поръчката и когато потребителят "
        "прикачи нови документи.");
}

QJsonObject GetOrderTool::schema() const
{
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), QJsonObject{}},
        {QStringLiteral("additionalProperties"), false},
    };
}

QString GetOrderTool::icon() const
{
    return QStringLiteral("folder_open");
}

QString GetOrderTool::title(const QJsonObject &input) const
{
    Q_UNUSED(input);
    return QStringLiteral("Поръчката");
}

// From 1048576 bytes on the size is in MB with one decimal, so 2621440 gives "2.5 MB". Below that
// it is in whole KB.
QString GetOrderTool::sizeText(double bytes)
{
    if (bytes >= 1048576.0)
        return QStringLiteral("%1 MB").arg(QString::number(bytes / 1048576.0, 'f', 1));
    // The cast cuts the fraction off: 1535 bytes give 1 and 1048575 give 1023. Anything under 1024
    // would become 0, and qMax lifts it to "1 KB"; an input record without a size reads as 0 and
    // prints the same.
    const qint64 kb = qint64(bytes / 1024.0);
    return QStringLiteral("%1 KB").arg(qMax<qint64>(1, kb));
}

ToolResult GetOrderTool::run(const QJsonObject &input, const ToolContext &context)
{
    Q_UNUSED(input);
    if (!ordertools::hasOrder(context))
        return ordertools::noOrder();
    const OrderStore &store = *context.store;
    const QString &orderId = context.orderId;
    const QString orderName = store.orderName(orderId);

    QString out = QStringLiteral("Поръчка: %1\n\n").arg(orderName);

    int paramsVersion = 0;
    const QString params = store.document(orderId, QStringLiteral("params"), &paramsVersion);
    // Both values go into one arg call, which fills the places in a single pass. With chained
    // calls a "%2" typed inside the parameters would be taken for a place to fill.
    out += QStringLiteral("Параметри (версия %1):\n%2\n")
               .arg(QString::number(qMax(0, paramsVersion)), params.trimmed());

    const QJsonArray inputs = store.inputs(orderId);
    out += QStringLiteral("\nВходящи документи (%1):\n").arg(inputs.size());
    if (inputs.isEmpty())
        out += QStringLiteral("— няма; помолете потребителя да прикачи документите на поръчката.\n");
    QStringList lines;
    // Each input becomes one line whose bracket opens with the size and closes after the text
    // status, with the note outside it: "- a.pdf (2 KB, 3 стр., текстът още се извлича) — note".
    // Page count and note appear only when the record has them.
    for (const QJsonValue &v : inputs) {
        const QJsonObject in = v.toObject();
        const QString inputName = in.value(QStringLiteral("name")).toString();
        QString line = QStringLiteral("- %1 (%2")
                           .arg(inputName, sizeText(in.value(QStringLiteral("size")).toDouble()));
        if (in.contains(QStringLiteral("pages")))
            line += QStringLiteral(", %1 стр.").arg(in.value(QStringLiteral("pages")).toInt());
        const QString status = in.value(QStringLiteral("status")).toString();
        // A status other than "ok" and "extracting", a missing one included, is reported as a
        // failed extraction with the record's error.
        if (status == QLatin1String("ok"))
            line += QStringLiteral(", %1 текст")
                        .arg(bgnum::counted(qint64(in.value(QStringLiteral("chars")).toDouble()), QStringLiteral("знак"), QStringLiteral("знака")));
        else if (status == QLatin1String("extracting"))
            line += QStringLiteral(", текстът още се извлича");
        else
            line += QStringLiteral(", текстът не може да се извлече: %1")
                        .arg(in.value(QStringLiteral("error")).toString());
        line += QLatin1Char(')');
        if (in.contains(QStringLiteral("note")))
            line += QStringLiteral(" — ") + in.value(QStringLiteral("note")).toString();
        out += line + QLatin1Char('\n');
        lines << inputName;
    }

    const QString folderText = folders::Registry::instance()->summary(orderId);
    if (!folderText.isEmpty())
        out += QLatin1Char('\n') + folderText;

    out += QStringLiteral("\nСобствени документи:\n");
    // Version and summary come from the order record, keyed by document id. An id without an entry
    // there prints version 0 and an empty summary.
    const QJsonObject docs =
        store.orderRecord(orderId).value(QStringLiteral("documents")).toObject();
    for (const QString &id : store.documentIds(orderId)) {
        const DocumentType *type = store.type(id);
        // The type supplies the title, so an id the store has no type for is left out of the list.
        if (!type)
            continue;
        const QJsonObject entry = docs.value(id).toObject();
        out += QStringLiteral("- %1 („%2“) — версия %3, последно: %4\n")
                   .arg(id, type->titleFor(id),
                        QString::number(entry.value(QStringLiteral("version")).toInt(0)),
                        entry.value(QStringLiteral("summary")).toString());
    }

    const QStringList stale = store.staleNotes(orderId);
    // The heading already ends with the first bullet and the join adds the others, so two notes
    // give two lines that each start with "- ".
    if (!stale.isEmpty())
        out += QStringLiteral("\nПредупреждения:\n- ") + stale.join(QStringLiteral("\n- "))
               + QLatin1Char('\n');

    ToolResult r;
    r.text = out;
    r.detail = QStringLiteral("%1 · %2 входящи документа")
                   .arg(orderName, QString::number(inputs.size()));
    r.lines = lines;
    return r;
}
