// The stored import of a finished proposal and the chapters made from it.
#include "domains/tp/assembly/tpimport.h"

#include "core/fileio.h"
#include "core/safepath.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/documents/requirements.h"
#include "domains/tp/documents/tpkinds.h"
#include "domains/tp/documents/importrecord.h"
#include "orders/orderstore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tp {

namespace tpimportstore_detail {

// Serves both as a folder under the proposal's folder and as the prefix of picture links in the
// markup. It must equal the image folder given to the DOCX reading, or storeImport finds no links
// to redirect.
const QString kPictureDir = QStringLiteral("snimki/vnos");

QString partFile(int part)
{
    // Pads to at least two digits: part 7 gives "/chast-07.md", part 123 gives "/chast-123.md".
    // Storing and reading back both go through here, so the names cannot drift apart.
    return QStringLiteral("/chast-%1.md").arg(part, 2, 10, QLatin1Char('0'));
}

// Removes a file or folder only when it lies inside the order folder, also
// with the links on disk resolved.
bool removeInside(const QString &orderDir, const QString &path, QString *error)
{
    // exists() follows links and is false for a dangling one, so the link itself is tested too. A
    // path that is not there counts as removed.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    // The message is filled in only when the path check left none, so its more exact reason is
    // kept.
    if (safepath::checked(orderDir, path, error).isEmpty() || !safepath::isInside(orderDir, path)) {
        if (error && error->isEmpty())
            *error = QStringLiteral("„%1“ е извън папката на поръчката.").arg(path);
        return false;
    }
    const QFileInfo info(path);
    // A link to a folder is deleted as a link; removeRecursively is kept for real folders, so the
    // contents of a link's target stay untouched.
    const bool removed = info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively()
                                                          : QFile::remove(path);
    if (!removed && error)
        *error = QStringLiteral("„%1“ не може да се изтрие.").arg(path);
    return removed;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    // The caller's error is touched only on failure, and it names just the file, not its whole
    // path.
    QString why;
    if (writeFileViaTemp(path, bytes, &why))
        return true;
    if (error)
        *error = QStringLiteral("„%1“ не е записан: %2").arg(QFileInfo(path).fileName(), why);
    return false;
}

// Always returns false, so that a caller can set the reason and leave in one statement.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The texts of the order's chapters, where earlier imports' pictures are
// still named.
QString chapterTexts(const OrderStore *store, const QString &orderId)
{
    QString all;
    for (const QString &id : store->documentIds(orderId))
        if (TpChapterDocument::isChapterId(id))
            all += store->document(orderId, id) + QLatin1Char('\n');
    return all;
}

// A new folder for this import's pictures, named by the time, so that the
// pictures of chapters applied from an earlier import are never replaced.
QString newStamp(const QString &pictures)
{
    const QString base = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString stamp = base;
    // A second import within the same second gets the suffix -2, the next one -3, until the name
    // is free.
    for (int n = 2; QFileInfo::exists(pictures + QLatin1Char('/') + stamp); ++n)
        stamp = base + QLatin1Char('-') + QString::number(n);
    return stamp;
}

// Drops the picture folders of earlier imports that no chapter names.
bool pruneOldPictures(const OrderStore *store, const QString &orderId, const QString &pictures,
                      QString *error)
{
    const QString chapters = chapterTexts(store, orderId);
    // Hidden and system entries are listed too, and plain files beside the folders, so leftovers
    // of any kind are considered for removal.
    const QStringList entries =
        QDir(pictures).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &name : entries) {
        // This is a plain substring test, so it errs towards keeping: a chapter that names the
        // folder ending in -2 also keeps the folder with the same stamp and no suffix.
        if (chapters.contains(kPictureDir + QLatin1Char('/') + name))
            continue;
        if (!removeInside(store->orderDir(orderId), pictures + QLatin1Char('/') + name, error))
            return false;
    }
    return true;
}

// Fits a part under a chapter whose first-level heading is the requirement's title. Headings move
// one level down, and a leading heading that only repeats that title is dropped so it does not
// appear twice.
QString transformedPart(const QString &text, const QString &requirement)
{
    static const QRegularExpression lower(QStringLiteral("^#{1,4} "));
    static const QRegularExpression bold(QStringLiteral("^#{5,} "));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (lower.match(line).hasMatch()) {
            // "# Срокове" becomes "## Срокове" and four signs become five. Headings that already
            // have five or more turn into bold text instead of going deeper.
            line.prepend(QLatin1Char('#'));
        } else if (bold.match(line).hasMatch()) {
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            line = QStringLiteral("**%1**").arg(line.mid(space + 1).trimmed());
        }
    }
    QString body = lines.join(QLatin1Char('\n'));
    // The repeated title is looked for on the first line only, so leading empty lines have to go
    // first.
    while (body.startsWith(QLatin1Char('\n')))
        body.remove(0, 1);
    const qsizetype eol = body.indexOf(QLatin1Char('\n'));
    const QString first = eol < 0 ? body : body.left(eol);
    const QString trimmed = first.trimmed();
    if (trimmed.startsWith(QLatin1String("## "))) {
        // Compared as keys, so case and punctuation do not count. A heading "Организация" is
        // dropped for the requirement "Организация на работата" because one key begins with the
        // other; beyond 40 characters differences are ignored.
        const QString lineKey = headingKey(trimmed.mid(3));
        const QString reqKey = headingKey(requirement);
        if (!lineKey.isEmpty()
            && (lineKey == reqKey || reqKey.startsWith(lineKey.left(40)) || lineKey.startsWith(reqKey.left(40))))
            body = eol < 0 ? QString() : body.mid(eol + 1);
    }
    // The blank line at the end keeps the next part of the same chapter from running into this
    // one's last paragraph.
    return body.trimmed() + QStringLiteral("\n\n");
}

QStringList numbers(const QList<int> &list)
{
    QStringList out;
    for (const int n : list)
        out << QString::number(n);
    return out;
}

} // namespace tpimportstore_detail

QString importDir(const OrderStore *store, const QString &orderId)
{
    return tpDir(store, orderId) + QStringLiteral("/vnos");
}

bool storeImport(OrderStore *store, const QString &orderId, const ImportedTp &imported,
                 const QString &by, QString *error, bool replaceConsent)
{
    namespace d = tpimportstore_detail;
    if (!store || !store->hasOrder(orderId))
        return d::fail(error, QStringLiteral("Няма такава поръчка."));
    const QString orderDir = store->orderDir(orderId);
    const QString dir = importDir(store, orderId);
    const QString pictures = tpDir(store, orderId) + QLatin1Char('/') + d::kPictureDir;
    QString why;
    // Pruning comes before the new picture folder is made: no chapter names that folder yet, so a
    // later pruning would delete it at once.
    if (!d::removeInside(orderDir, dir, &why) || !d::pruneOldPictures(store, orderId, pictures, &why))
        return d::fail(error, why);
    if (!QDir().mkpath(dir) || !QDir().mkpath(pictures))
        return d::fail(error, QStringLiteral("Папката на вноса не може да се създаде."));
    // The pictures keep their plain names in a folder of their own.
    QString linkDir = d::kPictureDir;
    // Without pictures, as with a PDF, no stamped folder is made and linkDir stays equal to
    // kPictureDir, which leaves the part texts unchanged below.
    if (!imported.images.isEmpty()) {
        const QString stamp = d::newStamp(pictures);
        if (!QDir().mkpath(pictures + QLatin1Char('/') + stamp))
            return d::fail(error, QStringLiteral("Папката на снимките не може да се създаде."));
        linkDir += QLatin1Char('/') + stamp;
        for (const ImportedImage &image : imported.images) {
            // The name becomes part of a path on disk, so it is checked before anything is written
            // under it.
            if (!safepath::isSafeRelative(image.name, 0))
                return d::fail(error, QStringLiteral("Снимката „%1“ има недопустимо име.").arg(image.name));
            if (!d::write(pictures + QLatin1Char('/') + stamp + QLatin1Char('/') + image.name, image.bytes, error))
                return false;
        }
    }
    // Including the "](" limits the replacement to link targets: "](snimki/vnos/a.png" gains the
    // stamp folder before a.png, while the same path in running text stays as it is.
    const QString from = QStringLiteral("](") + d::kPictureDir + QLatin1Char('/');
    const QString to = QStringLiteral("](") + linkDir + QLatin1Char('/');
    QJsonArray parts;
    for (const ImportedPart &part : imported.parts) {
        QString text = part.text;
        if (linkDir != d::kPictureDir)
            text.replace(from, to);
        if (!d::write(dir + d::partFile(part.no), text.toUtf8(), error))
            return false;
        // Part 0 is stored twice: under its number like the others, and as the introduction, which
        // applyImport overwrites when parts are assigned to requirement 0.
        if (part.no == 0 && !d::write(dir + QStringLiteral("/uvod.md"), text.toUtf8(), error))
            return false;
        parts.append(QJsonObject{{QStringLiteral("no"), part.no},
                                 {QStringLiteral("title"), part.title},
                                 {QStringLiteral("chars"), part.chars},
                                 {QStringLiteral("images"), part.images},
                                 {QStringLiteral("tables"), part.tables}});
    }
    if (!d::write(dir + QStringLiteral("/chuzhdi-vnos.txt"),
                  (imported.names.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), error))
        return false;
    QJsonObject record{
        {QStringLiteral("source"), imported.source},
        {QStringLiteral("file"), imported.file},
        {QStringLiteral("format"), imported.format},
        {QStringLiteral("time"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
        {QStringLiteral("by"), by},
        {QStringLiteral("parts"), parts},
    };
    if (replaceConsent)
        record.insert(QStringLiteral("replace"), true);
    // The record goes last. The folder was emptied at the start, so a vnos.json in it means that
    // the parts and pictures before it were written.
    if (!d::write(dir + QStringLiteral("/vnos.json"), QJsonDocument(record).toJson(QJsonDocument::Indented), error))
        return false;
    Q_EMIT store->orderChanged(orderId);
    return true;
}

QString importPartText(const OrderStore *store, const QString &orderId, int part)
{
    // 0 is a valid part, the cover and introduction; only negative numbers are refused.
    if (!store || !store->hasOrder(orderId) || part < 0)
        return QString();
    return readTextFile(importDir(store, orderId) + tpimportstore_detail::partFile(part));
}

// Works in a fixed order: check every pair, write the new chapters, remove the uncovered ones,
// then update the introduction and the record. A bad pair ends the call before anything is
// written.
bool applyImport(OrderStore *store, const QString &orderId, const QList<QPair<int, int>> &assign,
                 const QString &by, QStringList *notes, QString *error)
{
    namespace d = tpimportstore_detail;
    QJsonObject record = importInfo(store, orderId);
    if (record.isEmpty())
        return d::fail(error, QStringLiteral("Още няма внесено ТП."));
    const Requirements requirements = parseRequirements(store->document(orderId, QStringLiteral("tp/iziskvania")));
    const int count = int(requirements.items.size());
    if (count == 0)
        return d::fail(error, QStringLiteral("Няма изисквания от методиката — първо write_requirements."));
    // The valid part numbers come from the record, not from the files in the folder.
    QList<int> known;
    for (const QJsonValue &v : record.value(QStringLiteral("parts")).toArray())
        known.append(v.toObject().value(QStringLiteral("no")).toInt());

    QJsonObject newAssign;
    QSet<int> assigned;
    QString intro;
    QMap<int, QList<int>> byRequirement;
    // The requirement number decides the target. With pairs (3, 1), (5, 0) and (7, -1), part 3
    // goes to chapter 1, part 5 to the introduction, and part 7 is left out on purpose: it is
    // recorded but written nowhere.
    for (const auto &[part, requirement] : assign) {
        if (!known.contains(part))
            return d::fail(error, QStringLiteral("Няма част %1 във внесеното ТП.").arg(part));
        if (requirement > count)
            return d::fail(error, QStringLiteral("Изискване %1 няма (изискванията са %2).").arg(requirement).arg(count));
        assigned.insert(part);
        newAssign.insert(QString::number(part), requirement);
        if (requirement == 0)
            intro += importPartText(store, orderId, part) + QLatin1Char('\n');
        else if (requirement > 0)
            byRequirement[requirement].append(part);
    }

    const QString source = record.value(QStringLiteral("source")).toString();
    QStringList failures;
    for (auto it = byRequirement.begin(); it != byRequirement.end(); ++it) {
        QList<int> &parts = it.value();
        // Parts of one chapter follow the document's order whatever the order of the pairs: 9, 4
        // is written as 4, 9. The introduction keeps the order of the pairs.
        std::stable_sort(parts.begin(), parts.end());
        // The key lies between 1 and count, as checked above, so the index is in range.
        const QString title = requirements.items.at(it.key() - 1).title;
        QString text = QStringLiteral("# %1\n\n").arg(title);
        for (const int part : std::as_const(parts))
            text += d::transformedPart(importPartText(store, orderId, part), title);
        QString why;
        const QString docId = TpChapterDocument::chapterId(it.key());
        if (docId.isEmpty())
            why = QStringLiteral("няма глава с такъв номер");
        else if (!store->writeUnblocked(orderId, docId, text, by,
                                        QStringLiteral("внесено ТП „%1“").arg(source), -1, &why)
                 && why.isEmpty())
            why = QStringLiteral("не е записана");
        // Only a non-empty reason marks a failure, which is why a refused write without one is
        // given a general text above. One failed chapter does not stop the others.
        if (!why.isEmpty())
            failures.append(QStringLiteral("глава %1: %2").arg(it.key()).arg(why));
    }
    // Two failures out of three chapters still count as applied. With no chapters assigned at all
    // this is false, so an assignment to the introduction alone goes on to remove the existing
    // chapters.
    const bool allFailed = !byRequirement.isEmpty() && failures.size() == byRequirement.size();

    // The chapters this assignment does not cover go only after the new ones
    // were written, so that a failed application loses nothing.
    if (!allFailed) {
        for (const QString &id : store->documentIds(orderId)) {
            // A chapter whose new text failed to be written is still in byRequirement, so its
            // earlier version is kept.
            if (!TpChapterDocument::isChapterId(id) || store->version(orderId, id) < 1
                || byRequirement.contains(TpChapterDocument::chapterNumber(id)))
                continue;
            QString why;
            if (!store->remove(orderId, id, by, &why))
                failures.append(QStringLiteral("глава %1 не е премахната: %2")
                                    .arg(TpChapterDocument::chapterNumber(id))
                                    .arg(why));
        }
    }

    const QString dir = importDir(store, orderId);
    QString why;
    // Without any introduction text the uvod.md made by storeImport stays in place.
    if (!intro.trimmed().isEmpty() && !d::write(dir + QStringLiteral("/uvod.md"), intro.toUtf8(), &why))
        failures.append(why);
    // Replaces the assignment of an earlier application; the other fields of the record are
    // carried over as read.
    record.insert(QStringLiteral("assign"), newAssign);
    QString recordError;
    const bool recorded =
        !allFailed
        && d::write(dir + QStringLiteral("/vnos.json"), QJsonDocument(record).toJson(QJsonDocument::Indented),
                    &recordError);

    if (notes) {
        // Part 0 is never reported as left out, nor is a part given a negative requirement. With
        // parts 0 to 3 and the pairs (1, 1) and (3, -1), only part 2 is listed.
        QList<int> left;
        for (const int part : std::as_const(known))
            if (part > 0 && !assigned.contains(part))
                left.append(part);
        if (!left.isEmpty())
            notes->append(QStringLiteral("Неразпределени части (не влизат в главите): %1.")
                              .arg(d::numbers(left).join(QStringLiteral(", "))));
        QList<int> missing;
        for (int r = 1; r <= count; ++r)
            if (!byRequirement.contains(r))
                missing.append(r);
        if (!missing.isEmpty())
            notes->append(QStringLiteral("Изисквания без част в ТП (проверката ще ги отчете като липсващи): %1.")
                              .arg(d::numbers(missing).join(QStringLiteral(", "))));
        notes->append(failures);
    }
    // Checked after the notes are filled, so the caller gets them even when the call fails.
    if (allFailed)
        return d::fail(error, failures.join(QStringLiteral("; ")));
    // Sent even when the record could not be saved, because the chapters have already changed by
    // then.
    Q_EMIT store->orderChanged(orderId);
    if (!recorded)
        return d::fail(error, recordError);
    // True may still mean that single chapters failed; those appear only in the notes, so a caller
    // that passes none does not learn of them.
    return true;
}

} // namespace tp
