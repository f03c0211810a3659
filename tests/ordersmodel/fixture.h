#pragma once
// An orders model on a fresh data folder, wired as the program wires it, with
// a folder registry of its own; and a recorder of the model's signals.
#include "app/wiring.h"
#include "folders/foldertools.h"
#include "folders/registry.h"
#include "models/exporters.h"
#include "models/exportresult.h"
#include "models/ordersmodel.h"
#include "support/tempdataroot.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <memory>

struct ModelFixture
{
    TempDataRoot root;
    folders::Registry registry{root.path() + QStringLiteral("/folders.json")};
    std::unique_ptr<OrdersModel> model;

    ModelFixture() { open(); }
    ~ModelFixture()
    {
        if (model)
            model->store()->waitForExtractions();
    }
    // (Re)builds the model on the folder, as a new start of the program;
    // `later` leaves the store to open as the program opens it, after the
    // window.
    void open(bool later = false)
    {
        model.reset();
        OrdersModelDeps deps{root.ordersDir(), &wiring::wireOrderStore, &registry};
        deps.openLater = later;
        model = std::make_unique<OrdersModel>(deps);
    }
    OrderStore &store() { return *model->store(); }
    QString newOrder(const QString &name = QStringLiteral("Училище"))
    {
        return store().create(name);
    }
    // Writes a document through the store, as the agent's tools do; false
    // (and a test warning) when the store refuses it.
    bool write(const QString &orderId, const QString &docId, const QString &text)
    {
        QString error;
        const bool ok = store().write(orderId, docId, text, QStringLiteral("агент"), QStringLiteral("тест"),
                                      store().version(orderId, docId), &error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    }
    // The agent's save_file over the program's exporters, writing into the
    // order's attached folder "Изход" (made on first call); the tool's answer.
    ToolResult saveFile(const QString &orderId, const QString &what, const QString &format,
                        const QString &name)
    {
        const QString out = root.path() + QStringLiteral("/Изход");
        if (!QDir(out).exists() && QDir().mkpath(out))
            (void)registry.add(out, orderId);
        folders::SaveFileTool tool(&registry, [reg = &registry](const OrderStore *s, const QString &o,
                                                                const QString &w, const QString &f,
                                                                const QString &p) {
            ResultExporters exporters(s, reg);
            return exportResult(exporters, o, w, f, p);
        });
        ToolContext context;
        context.chatId = QStringLiteral("c1");
        context.orderId = orderId;
        context.store = &store();
        context.by = QStringLiteral("агент");
        QJsonObject input{{QStringLiteral("what"), what}, {QStringLiteral("path"), QStringLiteral("Изход/") + name}};
        if (!format.isEmpty())
            input.insert(QStringLiteral("format"), format);
        return tool.run(input, context);
    }
    QString outDir() const { return root.path() + QStringLiteral("/Изход"); }
    // Puts a text into the order's document file over a version the store
    // took, as a hand edit leaves it: the kind's check is not asked.
    bool lay(const QString &orderId, const QString &docId, const QString &stored, const QString &edited)
    {
        if (!write(orderId, docId, stored))
            return false;
        QFile file(store().docPath(orderId, docId));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(edited.toUtf8()) >= 0;
    }
};

// One row of the schedule's activities table (the columns after "№" that
// the tests set; the others stay empty).
struct LkgRow
{
    int level = 2;
    QString flags;
    QString name;
    QString unit;
    QString qty;
    QString hora;
    QString days;
    QString start;
    QString end;
    QString links;
    QString basis;
    QString nvr;
};

// The schedule's text form: the parameters (term, start date, working days
// a week, framing, norms) and the rows numbered from 1.
inline QString lkgText(int term, const QString &start, int mode, const QList<LkgRow> &rows,
                       const QString &norms = QStringLiteral("по норми"),
                       const QString &framing = QStringLiteral("с акт 2"))
{
    QString s = QStringLiteral("# Линеен календарен график\n\n## Параметри\nОбект: Склад\n"
                               "Срок, кал. дни: %1\nНачална дата: %2\nРаботен режим: %3 дни\n"
                               "Обрамчване: %4\nНвр: %5\n\n## Дейности\n")
                    .arg(QString::number(term), start, QString::number(mode), framing, norms);
    s += QStringLiteral("| № | Ниво | Признаци | Ресурси и механизация | Ключови специалисти | Описание | м-ка | к-во "
                        "| Хора | Дни | Ден начало | Ден край | Връзки | Основание | Нвр | НКПД | Материали |\n");
    s += QStringLiteral("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    int n = 0;
    for (const LkgRow &r : rows)
        s += QStringLiteral("| %1 | %2 | %3 | | | %4 | %5 | %6 | %7 | %8 | %9 | %10 | %11 | %12 | %13 | | |\n")
                 .arg(QString::number(++n), QString::number(r.level), r.flags, r.name, r.unit, r.qty, r.hora, r.days,
                      r.start)
                 .arg(r.end, r.links, r.basis, r.nvr);
    return s;
}

// The ten rows of a 5-day plan of ten days from Monday 03.03.2025: a level-1
// branch, tasks linked in all four ways (row 4 finish-to-start to row 3 with
// a lag of 2), an engineering task of 6, a milestone and a row outside the
// term; row 2 is based on "КСС поз. 2.4".
inline QList<LkgRow> warehouseRows()
{
    return {{1, QStringLiteral("клон"), QStringLiteral("Склад"), {}, {}, {}, QStringLiteral("10"),
             QStringLiteral("1"), QStringLiteral("10"), {}, {}, {}},
            {2, {}, QStringLiteral("Изкоп"), QStringLiteral("м3"), QStringLiteral("40"), QStringLiteral("4"),
             QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("5"), {}, QStringLiteral("КСС поз. 2.4"),
             QStringLiteral("0,5")},
            {2, {}, QStringLiteral("Кофраж"), {}, {}, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("6"),
             QStringLiteral("7"), QStringLiteral("2"), {}, {}},
            {2, {}, QStringLiteral("Армировка"), {}, {}, QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("10"),
             QStringLiteral("10"), QStringLiteral("3FS+2"), {}, {}},
            {2, {}, QStringLiteral("Бетон"), {}, {}, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("6"),
             QStringLiteral("7"), QStringLiteral("3SS"), {}, {}},
            {2, {}, QStringLiteral("Декофраж"), {}, {}, QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("7"),
             QStringLiteral("7"), QStringLiteral("5FF"), {}, {}},
            {2, {}, QStringLiteral("Почистване"), {}, {}, QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("8"),
             QStringLiteral("10"), QStringLiteral("2SF"), {}, {}},
            {2, QStringLiteral("ИТР"), QStringLiteral("Технически ръководител"), {}, {}, QStringLiteral("6"),
             QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("10"), {}, {}, {}},
            {2, QStringLiteral("жалон"), QStringLiteral("Край"), {}, {}, {}, {}, QStringLiteral("10"),
             QStringLiteral("10"), QStringLiteral("4"), {}, {}},
            {1, QStringLiteral("извън срока"), QStringLiteral("Гаранционно поддържане"), {}, {}, {}, {}, {}, {}, {}, {},
             {}}};
}

// The landed analyses book of one brickwork analysis (position 2.1).
inline QString wallAnalysesText()
{
    return QStringLiteral("# КСС с анализи\n\n## Параметри\nЧасова ставка, €/ч.ч.: 15\n## Труд\n| Т01 | Зидар | ч.ч. |\n"
                          "## Материали\n| М01 | Тухла | бр | 0,42 |\n## Анализи\n### [2.1] Зидария с тухли\n"
                          "Мярка: м2\nКоличество: 45\n| Труд | Зидар | 1,1 | 1 | |\n| Материали | Тухла | 52 | | |\n");
}

// The sequence check's text form over the order's own schedule: an open
// error, an open warning and an error the model closed.
inline QString checkText()
{
    return QStringLiteral(
        "# Проверка на графика\n\n## Параметри\nИзточник: графикът на програмата\nСрок, кал. дни: 10\n"
        "Дейности: 8\nПроверено: 03.03.2025 10:00\n\n## Констатации\n"
        "| № | Вид | Код | Дейност | Свързана | Констатация | Статус |\n|---|---|---|---|---|---|---|\n"
        "| 1 | грешка | link | 4 | 3 | Армировката започва преди края на кофража. | открита |\n"
        "| 2 | внимание | pause | 7 | | Пауза от 2 дни. | открита |\n"
        "| 3 | грешка | deadline | | | Срокът е надхвърлен. | не е проблем: склад |\n");
}

// The model's three signals, by name, in the order they came.
class SignalLog : public QObject
{
public:
    QStringList names;
    explicit SignalLog(OrdersModel *model)
    {
        connect(model, &OrdersModel::ordersChanged, this, [this] { names << "ordersChanged"; });
        connect(model, &OrdersModel::changed, this, [this] { names << "changed"; });
        connect(model, &OrdersModel::orderChanged, this,
                [this](const QString &id) { names << QStringLiteral("orderChanged:") + id; });
    }
};

// The value at a dotted path of nested maps and lists ("rows.3.kind",
// "daily.#" for a list's length); an invalid value when the path leads
// nowhere.
inline QVariant valueAt(const QVariant &root, const QString &path)
{
    QVariant v = root;
    for (const QString &part : path.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
            const QVariantList list = v.toList();
            if (part == u"#")
                return list.size();
            bool ok = false;
            const int i = part.toInt(&ok);
            if (!ok || i < 0 || i >= list.size())
                return {};
            v = list.at(i);
        } else {
            const QVariantMap map = v.toMap();
            if (!map.contains(part))
                return {};
            v = map.value(part);
        }
    }
    return v;
}

// Values compared as JSON: numbers by value, lists and maps by content.
inline bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.isValid() == b.isValid() && QJsonValue::fromVariant(a) == QJsonValue::fromVariant(b);
}

// A value as compact JSON (inside a list), for failure messages.
inline QByteArray shown(const QVariant &v)
{
    return QJsonDocument(QJsonArray{QJsonValue::fromVariant(v)}).toJson(QJsonDocument::Compact);
}
