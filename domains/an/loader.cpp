#include "domains/an/loader.h"

#include "core/bgcount.h"
#include "core/safepath.h"
#include "domains/an/coverage.h"
#include "domains/an/document.h"
#include "domains/an/export.h"
#include "domains/an/log.h"
#include "domains/an/money.h"
#include "domains/kss/billload.h"
#include "formats/isolatedread.h"
#include "orders/orderstore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace an {

namespace {

// A Zamrik estimate above this size is passed over like an unreadable file:
// it is read whole into memory before it is parsed.
constexpr qint64 kMaxZm7Bytes = qint64(64) * 1024 * 1024;

// The suffix of an input's name after its last point, in lower case; empty
// when the name has no point.
QString loaderSuffix(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Sets *cut when the file is over the size limit or was read only in part.
Book loaderZm7(const QString &path, QString *cut)
{
    const QString tooLarge = QStringLiteral("файлът е по-голям от %1 МБ").arg(kMaxZm7Bytes / (1024 * 1024));
    // Only a plain file is opened: a pipe or a device would block or never end.
    const QFileInfo info(path);
    if (!info.isFile())
        return Book();
    if (info.size() > kMaxZm7Bytes) {
        qCDebug(lcAn) << "Zamrik file passed over (over the size limit):" << path;
        *cut = tooLarge;
        return Book();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Book();
    const QByteArray bytes = file.read(kMaxZm7Bytes + 1);
    if (bytes.size() > kMaxZm7Bytes) {
        *cut = tooLarge; // the file grew after it was measured
        return Book();
    }
    bool deep = false;
    Book book = parseZm7Analyses(bytes, &deep);
    if (deep)
        *cut = QStringLiteral("папките са вложени на повече от %1 (по-дълбоките не са прочетени)")
                   .arg(bgnum::counted(kZm7FolderDepth, QStringLiteral("ниво"), QStringLiteral("нива")));
    return book;
}

// The first sheet named "Анализ…" that yields analyses.
Book loaderWorkbook(const QString &path)
{
    const DocContent content = formats::readIsolated(path);
    if (!content.ok)
        return Book();
    for (const DocSheet &sheet : content.sheets) {
        if (!sheet.name.trimmed().toLower().startsWith(QStringLiteral("анализ")))
            continue;
        Book book = parseAnalysesSheet(sheet.rows);
        if (!book.analyses.isEmpty())
            return book;
    }
    return Book();
}

// The analyses of one input record; an empty book for any other file. Sets
// *cut to the reason when a Zamrik file was passed over or read in part.
Book loaderInput(const QString &orderDir, const QJsonObject &input, QString *cut)
{
    const QString suffix = loaderSuffix(input.value(QStringLiteral("name")).toString());
    const bool zm7 = suffix == QLatin1String("zm7") || suffix == QLatin1String("zm7autosave");
    const bool workbook = suffix == QLatin1String("xlsx") || suffix == QLatin1String("xlsm")
                          || suffix == QLatin1String("xls");
    if (!zm7 && !workbook)
        return Book();
    // The record's "file" comes from the order folder on disk: it is joined
    // through the checked rule, so that it cannot lead out of the order.
    const QString path = safepath::join(orderDir, input.value(QStringLiteral("file")).toString());
    if (path.isEmpty())
        return Book();
    return zm7 ? loaderZm7(path, cut) : loaderWorkbook(path);
}

// At most this many replaced labour prices are named.
constexpr qsizetype kNamedLabourPrices = 10;

// The labour prices of an imported book that pricing replaces by the one
// hourly rate: resources on labour lines whose own price, above 0, differs
// from the rate in cents.
QString labourNote(const Book &book)
{
    QSet<const Resource *> used;
    const BookIndex index(book);
    for (const Analysis &a : book.analyses) {
        for (const Line &l : a.lines) {
            if (l.kind == Kind::Labour)
                used.insert(index.resource(Kind::Labour, l.resource));
        }
    }
    const double rate = round2(book.params.hourlyRate);
    QStringList named;
    qsizetype count = 0;
    for (const Resource &r : book.resources) {
        const double price = round2(r.price);
        if (!used.contains(&r) || !(price > 0) || price == rate)
            continue;
        if (++count <= kNamedLabourPrices)
            named << QStringLiteral("%1 %2 €/ч").arg(r.name, num(price, 2));
    }
    if (count == 0)
        return QString();
    QString list = named.join(QStringLiteral("; "));
    if (count > named.size())
        list += QStringLiteral(" и още %1").arg(count - named.size());
    return QStringLiteral("Трудът е остойностен с часовата ставка %1 €/ч, а не със собствените цени на %2: %3.")
        .arg(num(rate, 2), bgnum::counted(count, QStringLiteral("трудов ресурс"), QStringLiteral("трудови ресурса")),
             list);
}

} // namespace

Sourced loadOrderAnalyses(const OrderStore *store, const QString &orderId)
{
    if (!store || !store->hasOrder(orderId))
        return Sourced();
    int version = 0;
    Book own = loadBook(store, orderId, &version);
    if (version >= 1 && !own.analyses.isEmpty())
        return Sourced{std::move(own), QStringLiteral("КСС с анализи (документът ksa, версия %1)").arg(version), {}, {}};
    const QString dir = store->orderDir(orderId);
    Sourced found;
    for (const QJsonValue &v : store->inputs(orderId)) {
        const QJsonObject input = v.toObject();
        const QString name = input.value(QStringLiteral("name")).toString();
        QString cut;
        Book book = loaderInput(dir, input, &cut);
        if (!cut.isEmpty())
            found.skipped << QStringLiteral("„%1“ — %2").arg(name, cut);
        if (book.analyses.isEmpty())
            continue;
        matchToKss(book, tp::loadKss(store, orderId, false));
        found.labourNote = labourNote(book);
        found.book = std::move(book);
        found.source = name;
        return found;
    }
    return found;
}

} // namespace an
