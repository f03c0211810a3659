/*
 * Replaces an order's base with a decomposed earlier proposal and reads its manifest back.
 * storeBase makes its checks before it changes anything, then renames the pictures, removes the
 * old chapters and unneeded pictures, and writes the new chapters, the side files and the
 * manifest. Chapters name pictures by file name, so markup and files on disk have to be renamed
 * together. Refused chapters are collected and reported to the caller, while a side file or
 * picture that cannot be written only leaves a log entry.
 */
#include "domains/tp/knowledge/basechapterstore.h"

#include "core/clock.h"
#include "core/datafolder.h"
#include "core/fileio.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/documents/tpkinds.h"
#include "domains/tp/knowledge/varianttexts.h"
#include "orders/documenttype.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace osnovastore_detail {

const QString kImageFolder = QStringLiteral("snimki/osnova");

const QRegularExpression &numberedPicture()
{
    // The whole name must fit: "s012.png" gives "012" and ".png", while "s012-plan.png" does not
    // match.
    static const QRegularExpression re(QStringLiteral("^s(\\d+)(\\..*)?$"));
    return re;
}

// A picture of the base as a chapter names it: "snimki/osnova/NAME".
const QRegularExpression &pictureReference()
{
    // A name ends at white space, at the bracket closing a picture link, at a table bar or at a
    // slash, so the capture is one bare file name.
    static const QRegularExpression re(QStringLiteral("snimki/osnova/([^\\s)/|]+)"));
    return re;
}

void writeSide(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!writeFileViaTemp(path, bytes, &error))
        qCWarning(lcTp) << "base file not written:" << path << error;
}

// A folder that does not exist lists no files and gives 0, so the first base starts at s001.
int highestPictureNumber(const QString &folder)
{
    int highest = 0;
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch m = numberedPicture().match(name);
        if (m.hasMatch())
            highest = qMax(highest, m.captured(1).toInt());
    }
    return highest;
}

// The decomposition with its pictures renamed to follow `after`, and every
// chapter and the report naming them by their new names.
tp::Decomposition renumbered(const tp::Decomposition &in, int after)
{
    // Numbers follow the position in the list, not the old number. With `after` 12, a first
    // picture "s001.png" becomes "s013.png" and a second one "plan.png" becomes "s014-plan.png".
    tp::Decomposition out = in;
    QHash<QString, QString> names;
    for (qsizetype i = 0; i < out.images.size(); ++i) {
        const QString old = out.images.at(i).first;
        const QRegularExpressionMatch m = numberedPicture().match(old);
        const QString renamed = QStringLiteral("s%1").arg(after + int(i) + 1, 3, 10, QLatin1Char('0'))
            + (m.hasMatch() ? m.captured(2) : QLatin1Char('-') + old);
        names.insert(old, renamed);
        out.images[i].first = renamed;
    }
    // Copies the text in one pass over the old names. Replacing name after name would go wrong
    // where the ranges overlap: with s001→s002 and s002→s003, the first picture would end up as
    // s003.
    const auto rename = [&names](const QString &text) {
        QString result;
        qsizetype from = 0;
        auto it = pictureReference().globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            result += text.mid(from, m.capturedStart(1) - from);
            // A picture that is not in the decomposition keeps the name it has in the text.
            result += names.value(m.captured(1), m.captured(1));
            from = m.capturedEnd(1);
        }
        return result + text.mid(from);
    };
    for (tp::DecomposedChapter &c : out.chapters)
        c.markup = rename(c.markup);
    out.composition = rename(out.composition);
    return out;
}

// The base pictures that the proposal's chapters name.
QSet<QString> namedPictures(const OrderStore *store, const QString &orderId)
{
    // Scans the stored markup itself, so a picture counts as used as soon as one accepted chapter
    // holds its path.
    QSet<QString> named;
    for (const QString &id : store->documentIds(orderId)) {
        if (!TpChapterDocument::isChapterId(id))
            continue;
        auto it = pictureReference().globalMatch(store->document(orderId, id));
        while (it.hasNext())
            named.insert(it.next().captured(1));
    }
    return named;
}

// The names to keep are gathered before the first deletion. Kept numbered pictures are not
// overwritten below, because the new numbers start above the highest one that was in the folder.
void replacePictures(const OrderStore *store, const QString &orderId, const QString &folder,
                     const tp::Decomposition &d)
{
    const QSet<QString> keep = namedPictures(store, orderId);
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!keep.contains(name) && !dir.remove(name))
            qCWarning(lcTp) << "old base picture not removed:" << dir.filePath(name);
    }
    // Pictures lie flat in the folder, so subfolders go whole. NoDotAndDotDot matters here:
    // without it the recursive removal would also be given the parent folder.
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(dir.filePath(sub)).removeRecursively();
    // On an order's first base the folder does not exist yet; mkpath also succeeds when it does.
    QDir().mkpath(folder);
    for (const auto &image : d.images)
        writeSide(folder + QLatin1Char('/') + image.first, image.second);
}

} // namespace osnovastore_detail

namespace tp {

// White space alone is not text, and an empty chapter list gives false.
bool hasBaseChapter(const Decomposition &d)
{
    return std::any_of(d.chapters.cbegin(), d.chapters.cend(),
                       [](const DecomposedChapter &c) { return !c.markup.trimmed().isEmpty(); });
}

// One passing chapter is enough. If two of three chapters fail, storeBase still replaces the old
// base and reports those two.
bool anyBaseChapterPasses(const OrderStore *store, const Decomposition &d)
{
    for (const DecomposedChapter &c : d.chapters) {
        if (c.markup.trimmed().isEmpty())
            continue;
        // A chapter whose id has no registered type cannot be checked here and counts as passing.
        const DocumentType *kind = store->type(TpBaseChapterDocument::baseId(c.number));
        QStringList messages;
        if (!kind || kind->validate(c.markup, &messages))
            return true;
    }
    return false;
}

} // namespace tp

namespace osnovastore_detail {

// Describes a chapter for the manifest without its markup, which is stored as the document `id`.
QJsonObject chapterObject(const QString &id, const tp::DecomposedChapter &c)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("number"), c.number},
                       {QStringLiteral("title"), c.title},
                       {QStringLiteral("headings"), c.headings},
                       {QStringLiteral("chars"), c.chars},
                       {QStringLiteral("images"), c.images},
                       {QStringLiteral("tables"), c.tables},
                       {QStringLiteral("checks"), c.checks},
                       {QStringLiteral("schedules"), c.schedules}};
}

// Needed because the new base may have fewer chapters: going from twelve to eight would otherwise
// leave the last four of the old base among the new ones. A failed removal is logged and the rest
// go on.
void removeOldChapters(OrderStore *store, const QString &orderId, const QString &by)
{
    for (const QString &id : store->documentIds(orderId)) {
        QString error;
        if (TpBaseChapterDocument::isBaseId(id) && !store->remove(orderId, id, by, &error))
            qCWarning(lcTp) << "old base chapter not removed:" << id << error;
    }
}

// Writes every chapter; the refused ones go to `failed`.
QJsonArray writeChapters(OrderStore *store, const QString &orderId, const tp::Decomposition &d,
                         const QString &by, QStringList *failed)
{
    // A refused chapter is listed here too, so a reader of the manifest must look at its "failed"
    // entry to learn which chapters were not written. Blank chapters are passed to the store as
    // well, although the earlier checks skip them.
    QJsonArray chapters;
    const QString summary = QStringLiteral("основа от „%1“").arg(d.source);
    for (const tp::DecomposedChapter &c : d.chapters) {
        const QString id = TpBaseChapterDocument::baseId(c.number);
        QString error;
        if (!store->write(orderId, id, c.markup, by, summary, 0, &error))
            failed->append(QStringLiteral("%1: %2").arg(id, error));
        chapters.append(chapterObject(id, c));
    }
    return chapters;
}

// "images" is the number of pictures in the decomposition, not of files that reached the disk.
QJsonObject manifest(const tp::Decomposition &d, const QString &label, const QString &by,
                     const QJsonArray &chapters, const QStringList &failed)
{
    return QJsonObject{{QStringLiteral("source"), d.source},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("created"), zclock::nowIso()},
                       {QStringLiteral("by"), by},
                       {QStringLiteral("chapters"), chapters},
                       {QStringLiteral("images"), int(d.images.size())},
                       {QStringLiteral("names"), QJsonArray::fromStringList(d.names)},
                       {QStringLiteral("skippedTextBoxes"), d.skippedTextBoxes},
                       {QStringLiteral("failed"), QJsonArray::fromStringList(failed)}};
}

QString failedText(const QStringList &failed)
{
    return QStringLiteral("Глави, които не минаха проверката на синтаксиса: ") + failed.join(QStringLiteral("; "));
}

// The error when no new chapter passes its check: the chapters' own errors.
QString noneWrittenText(const OrderStore *store, const tp::Decomposition &d)
{
    // Runs the checks again to collect the messages, since anyBaseChapterPasses discards them.
    // Blank chapters are listed too, with whatever messages their check gives.
    QStringList failed;
    for (const tp::DecomposedChapter &c : d.chapters) {
        const QString id = TpBaseChapterDocument::baseId(c.number);
        QStringList messages;
        if (const DocumentType *kind = store->type(id))
            kind->validate(c.markup, &messages);
        failed << QStringLiteral("%1: %2").arg(id, messages.join(QStringLiteral("; ")));
    }
    return failedText(failed) + QStringLiteral(". Старата основа остава непроменена.");
}

// The error when the document gives no chapter at all: blank, or its text
// only in text boxes, or nested beyond what the reader follows.
QString noChapterText(const tp::Decomposition &d)
{
    const QString boxes = d.skippedTextBoxes > 0
        ? QStringLiteral(" (пропуснати текстови полета: %1)").arg(d.skippedTextBoxes)
        : QString();
    // Both values go into one arg call, so a "%2" inside the source name is kept as text and not
    // replaced by the note on text boxes.
    return QStringLiteral("В „%1“ не е намерена нито една глава с текст%2 — документът е празен, текстът му е "
                          "само в текстови полета или е вложен твърде дълбоко. Старата основа остава непроменена.")
        .arg(d.source, boxes);
}

} // namespace osnovastore_detail

namespace tp {

DecomposeOptions decomposeOptions(const QString &root)
{
    // The picture folder is the same constant that storeBase writes to, so the paths in the markup
    // and the files agree. The hash file lies in the application's data folder and so is shared by
    // the orders.
    DecomposeOptions o;
    o.imageFolder = osnovastore_detail::kImageFolder;
    o.baseFolders = root.isEmpty() ? QList<QString>() : varianti::baziVKorena(root);
    o.hashFile = appDataFolder() + QStringLiteral("/base-dhash.json");
    o.ownProposal = false;
    return o;
}

bool storeBase(OrderStore *store, const QString &orderId, const Decomposition &decomposition,
               const QString &label, const QString &by, QString *error)
{
    namespace d = osnovastore_detail;
    if (!store || !store->hasOrder(orderId)) {
        if (error)
            *error = QStringLiteral("Няма такава поръчка.");
        return false;
    }
    // Comes before the syntax check, which also fails when all chapters are blank; in the other
    // order the user would read about syntax errors instead of a document without text.
    if (!hasBaseChapter(decomposition)) {
        if (error)
            *error = d::noChapterText(decomposition);
        return false;
    }
    if (!anyBaseChapterPasses(store, decomposition)) {
        if (error)
            *error = d::noneWrittenText(store, decomposition);
        return false;
    }
    const QString dir = tpDir(store, orderId);
    const QString pictures = dir + QLatin1Char('/') + d::kImageFolder;
    // The highest number is read before the folder is cleared. With s001 to s012 present, new
    // pictures start at s013 even if none of the old ones stays, so an old name does not come to
    // mean another picture.
    const Decomposition base = d::renumbered(decomposition, d::highestPictureNumber(pictures));
    d::removeOldChapters(store, orderId, by);
    d::replacePictures(store, orderId, pictures, base);
    // The side files below go into these two folders, so both must exist first.
    QDir().mkpath(dir + QStringLiteral("/osnova"));
    QDir().mkpath(dir + QStringLiteral("/stari"));
    QStringList failed;
    const QJsonArray chapters = d::writeChapters(store, orderId, base, by, &failed);
    d::writeSide(dir + QStringLiteral("/osnova/00-sadarzhanie.md"), base.composition.toUtf8());
    d::writeSide(dir + QStringLiteral("/stari/osnova.md"), base.oldText.toUtf8());
    d::writeSide(dir + QStringLiteral("/osnova/chuzhdi-osnova.txt"),
                 (base.names.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // Written after the chapters because it records their list and the refusals.
    d::writeSide(dir + QStringLiteral("/osnova/osnova.json"),
                 QJsonDocument(d::manifest(base, label, by, chapters, failed)).toJson(QJsonDocument::Indented));
    // Emitted even when chapters were refused, since the stored documents have changed by now.
    emit store->orderChanged(orderId);
    // On full success *error is left as the caller passed it.
    if (error && !failed.isEmpty())
        *error = d::failedText(failed);
    return failed.isEmpty();
}

QJsonObject baseManifest(const OrderStore *store, const QString &orderId)
{
    if (!store || !store->hasOrder(orderId))
        return {};
    QFile f(tpDir(store, orderId) + QStringLiteral("/osnova/osnova.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Damaged JSON parses to a null document, which is not an object, so the caller gets the same
    // empty result as for an order without a base.
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace tp
