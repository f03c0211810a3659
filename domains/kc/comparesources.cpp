// The sources of a comparison read from the order at the moment of the
// call (the priced bill, the analyses, attached offers), and the stored
// comparison rebuilt from them.
#include "domains/kc/compare.h"

#include "core/bgcount.h"
#include "core/safepath.h"
#include "domains/an/loader.h"
#include "domains/an/pricing.h"
#include "domains/kc/document.h"
#include "domains/kc/log.h"
#include "domains/kss/bill.h"
#include "formats/isolatedread.h"
#include "orders/orderstore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <algorithm>

namespace cmp {

namespace {

// A Zamrik estimate above this size is passed over like an unreadable file,
// as the analyses loader does: it is read whole before it is parsed.
constexpr qint64 kMaxZm7Bytes = qint64(64) * 1024 * 1024;

QList<Item> pricedItems(const OrderStore &store, const QString &orderId)
{
    QList<Item> items;
    for (const kc::Position &p : kc::loadPriced(&store, orderId).positions) {
        if (p.isGroup || p.source == kc::Source::Event)
            continue;
        items << Item { p.number, p.name, p.unit, p.quantity, p.hasQuantity, p.unitPrice,
            p.hasUnitPrice };
    }
    return items;
}

// Every analysis of the book priced by an::compute; codes beginning with
// "~" (rows without a bill number in a Zamrik file) left without a number
// when asked.
QList<Item> analysisItems(const an::Book &book, bool dropTildeCodes)
{
    QList<Item> items;
    const an::BookIndex index(book);
    for (const an::Analysis &a : book.analyses) {
        const bool tilde = dropTildeCodes && a.code.startsWith(QLatin1Char('~'));
        items << Item { tilde ? QString() : a.code, a.name, a.unit, a.quantity, a.hasQuantity,
            an::compute(index, a).unitPrice, true };
    }
    return items;
}

QByteArray zm7Bytes(const QString &path)
{
    // Only a plain file is opened: a pipe or a device would block or never end.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxZm7Bytes) {
        qCDebug(lcKc) << "Zamrik file passed over (no plain file or over the size limit):" << path;
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(kMaxZm7Bytes + 1);
    return bytes.size() > kMaxZm7Bytes ? QByteArray() : bytes; // it grew after it was measured
}

QList<Item> zm7Items(const QString &path)
{
    const QByteArray bytes = zm7Bytes(path);
    if (bytes.isEmpty())
        return {};
    return analysisItems(an::parseZm7Analyses(bytes), true) + zm7FlatItems(bytes);
}

// Every sheet that holds a bill, read as the order's bill is read (with the
// columns recorded for the input). When some sheet carries prices, a sheet
// whose positions carry none is left out and named in *leftOut.
QList<Item> tableItems(const QString &path, const QJsonObject &record, QStringList *leftOut)
{
    if (!QFileInfo(path).isFile())
        return {};
    const DocContent content = formats::readIsolated(path);
    const tp::Kss kss = tp::kssFromBook(content.sheets, record.value(QStringLiteral("name")).toString(), {}, 1,
        tp::columnsFromJson(record.value(QStringLiteral("columns")).toObject()));
    QHash<QString, int> priced; // sheet → its positions with a price
    for (const tp::KssPosition &p : kss.positions)
        priced[p.sheet] += p.hasPrice ? 1 : 0;
    const bool anyPriced = std::any_of(priced.cbegin(), priced.cend(), [](int n) { return n > 0; });
    const auto taken = [&](const QString &sheet) { return !anyPriced || priced.value(sheet) > 0; };
    QList<Item> items;
    for (const tp::KssPosition &p : kss.positions) {
        if (taken(p.sheet))
            items << Item { p.ref(), p.name, p.unit, p.qty, p.hasQty, p.price, p.hasPrice };
    }
    for (const tp::KssSheetReport &r : kss.sheetReports) {
        if (kss.sheets.contains(r.sheet) && !taken(r.sheet)) {
            *leftOut << QStringLiteral("„%1“ (%2)").arg(r.sheet,
                bgnum::counted(r.positions, QStringLiteral("позиция без цена"), QStringLiteral("позиции без цени")));
        }
    }
    return items;
}

// An attached input by its id or name; false when the order has none.
bool readInput(const OrderStore &store, const QString &orderId, Source &source, QString *error)
{
    const QString name = source.id.mid(6);
    const QJsonObject record = store.findInput(orderId, name);
    if (record.isEmpty()) {
        if (error)
            *error = QStringLiteral("Няма входящ документ „%1“.").arg(name);
        return false;
    }
    const QString file = record.value(QStringLiteral("file")).toString();
    if (source.label.isEmpty())
        source.label = record.value(QStringLiteral("name")).toString();
    // The record's "file" is outside data: it is joined through the checked
    // rule, so that it cannot lead out of the order folder.
    const QString path = safepath::join(store.orderDir(orderId), file);
    if (path.isEmpty())
        return true;
    const QString fileName = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (suffix == QLatin1String("zm7") || suffix == QLatin1String("zm7autosave"))
        source.items = zm7Items(path);
    else
        source.items = tableItems(path, record, &source.leftOut);
    return true;
}

} // namespace

Source readSource(const OrderStore &store, const QString &orderId, const QString &id,
    const QString &label, QString *error)
{
    Source source { id, label, {} };
    if (id == u"doc:ksc") {
        source.items = pricedItems(store, orderId);
        if (source.label.isEmpty())
            source.label = QStringLiteral("Остойностена КСС (програмата)");
    } else if (id == u"doc:ksa") {
        const an::Sourced analyses = an::loadOrderAnalyses(&store, orderId);
        source.items = analysisItems(analyses.book, false);
        if (source.label.isEmpty())
            source.label = QStringLiteral("Анализи (%1)").arg(analyses.source);
    } else if (id.startsWith(QLatin1String("input:"))) {
        if (!readInput(store, orderId, source, error))
            return source;
    } else {
        if (error)
            *error = QStringLiteral("Непознат източник „%1“.").arg(id);
        return source;
    }
    if (error && source.items.isEmpty() && error->isEmpty())
        *error = QStringLiteral("„%1“: няма позиции с цени.").arg(source.label);
    return source;
}

Table loadTable(
    const OrderStore &store, const QString &orderId, int *version, QStringList *warnings)
{
    int current = 0;
    const QString text = store.document(orderId, QStringLiteral("srv"), &current);
    if (version)
        *version = current;
    if (current <= 0)
        return Table();
    const Setup setup = parseSetup(text);
    QList<Source> sources;
    for (const auto &[id, label] : setup.sources) {
        QString error;
        sources << readSource(store, orderId, id, label, &error);
        if (!error.isEmpty() && warnings)
            *warnings << error;
    }
    return build(sources, setup.threshold, setup.prognozna);
}

} // namespace cmp
