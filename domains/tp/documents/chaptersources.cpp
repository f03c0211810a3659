/*
 * Keeps, per chapter, a running count of base characters and a list of where they came from, in
 * one JSON file for the whole order. Readers go from the order to the path, the file's object and
 * the chapter's entry, and a failure at any step ends in an empty value. addChapterBase reads the
 * whole file, changes one entry and writes it all back. chapterRef stands apart and turns loose
 * chapter references into ids.
 */
#include "domains/tp/documents/chaptersources.h"

#include "core/clock.h"
#include "core/fileio.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace tp {

namespace chaptersourcesimpl {

// The file's path; empty when the store holds no such order.
QString sourcesFile(const OrderStore *store, const QString &orderId)
{
    // The empty path is the signal for "no order": readSources then returns an empty object and
    // addChapterBase writes nothing.
    if (!store || !store->hasOrder(orderId))
        return QString();
    return tpDir(store, orderId) + QStringLiteral("/glavi/kontrol.json");
}

// The file's top-level object; empty when it cannot be read or is no object.
QJsonObject readSources(const QString &path)
{
    if (path.isEmpty())
        return QJsonObject();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject chapterEntry(const OrderStore *store, const QString &orderId, const QString &chapterId)
{
    return readSources(sourcesFile(store, orderId)).value(chapterId).toObject();
}

} // namespace chaptersourcesimpl

int chapterBaseChars(const OrderStore *store, const QString &orderId, const QString &chapterId)
{
    const QJsonValue value
        = chaptersourcesimpl::chapterEntry(store, orderId, chapterId).value(QStringLiteral("osnovaZnaci"));
    // A missing or non-numeric count reads as 0.
    return value.isDouble() ? int(value.toInteger()) : 0;
}

QJsonArray chapterSources(const OrderStore *store, const QString &orderId, const QString &chapterId)
{
    return chaptersourcesimpl::chapterEntry(store, orderId, chapterId)
        .value(QStringLiteral("iztochnici"))
        .toArray();
}

void addChapterBase(OrderStore *store, const QString &orderId, const QString &chapterId, int chars,
    const QString &source)
{
    using namespace chaptersourcesimpl;
    const QString path = sourcesFile(store, orderId);
    if (path.isEmpty())
        return;
    QJsonObject all = readSources(path);
    QJsonObject chapter = all.value(chapterId).toObject();
    const QJsonValue before = chapter.value(QStringLiteral("osnovaZnaci"));
    // Adds to the stored total: 1200 on record and 300 more give 1500, while the record appended
    // below keeps the 300 alone.
    chapter.insert(QStringLiteral("osnovaZnaci"), (before.isDouble() ? before.toInteger() : 0) + chars);
    QJsonArray records = chapter.value(QStringLiteral("iztochnici")).toArray();
    records.append(QJsonObject {
        { QStringLiteral("ot"), source },
        { QStringLiteral("znaci"), chars },
        { QStringLiteral("koga"), zclock::nowIso() },
    });
    chapter.insert(QStringLiteral("iztochnici"), records);
    // Only this chapter's entry is replaced; the others go back as they were read.
    all.insert(chapterId, chapter);
    QString error;
    // The folder must exist before the file can be written. A failure is only logged, so the
    // caller does not learn of it.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())
        || !writeFileViaTemp(path, QJsonDocument(all).toJson(QJsonDocument::Indented), &error))
        qCWarning(lcTp) << "chapter sources file not written:" << path << error;
}

QString chapterRef(const QString &text)
{
    // Accepts "3", "03", "glava-03" and "tp/glava-3" alike, all as chapter 3. "100" has too many
    // digits and does not match.
    static const QRegularExpression pattern(QStringLiteral("^(?:tp/)?(?:glava-)?0*(\\d{1,2})$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return QString();
    const int n = m.captured(1).toInt();
    // "0" and "00" pass the pattern but are no chapter, so they give an empty string too.
    return n >= 1 ? TpChapterDocument::chapterId(n) : QString();
}

} // namespace tp
