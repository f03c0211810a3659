// The indexing run of the proposal library: walks the attached folders,
// decomposes every new or changed Word proposal, cuts it into variants,
// files them under topics and rewrites the library files of the folders
// that changed.
#include "domains/base/terms.h"
#include "core/bgcount.h"
#include "domains/tp/knowledge/library.h"
#include "domains/tp/knowledge/librarydata.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/assembly/decompose.h"
#include "folders/files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>

namespace tp::biblioteka {

namespace {

constexpr int kObnoviFilesPerFolder = 800;
// Equal to 80 * 1024 * 1024. The message in obnoviIndex spells out 80 on its own, so change both
// together.
constexpr qint64 kObnoviMaxBytes = 83886080;
constexpr int kObnoviMaxVariants = 990;
constexpr int kObnoviOpeningChars = 3000;
constexpr int kObnoviKindsPerChapter = 1500;
constexpr int kObnoviKindsTotal = 20000;

// One lock for the whole process. obnovi holds it from reading the state until writing it, because
// two overlapping runs would hand out the same numbers and overwrite each other's state file.
QMutex &obnoviLock()
{
    static QMutex lock;
    return lock;
}

// Working state of one run. Each record read from the state starts either in next, when its folder
// is not being looked at, or in previous; obnoviFile moves the records it finds again from
// previous to next. Whatever stays in previous at the end belongs to files that are gone.
struct ObnoviRun
{
    QString root;
    Opis opis;
    QSet<QString> available;
    QHash<QString, Razrabotka> previous; // "key|rel" → record
    QList<Razrabotka> next;
    // Keys of folders with a new, changed or vanished file. It decides which library files are
    // rewritten and whether the state is saved at all.
    QSet<QString> changed;
};

QList<NamerenFail> obnoviWalk(const folders::Folder &folder, const QString &key)
{
    QList<NamerenFail> found;
    const QDir base(folder.path);
    (void)folders::walkFiles(folder.path, [&](const QFileInfo &info) {
        if (info.suffix().compare(QLatin1String("docx"), Qt::CaseInsensitive) != 0
            || folders::hiddenName(info.fileName()))
            return true;
        // Tested after the filter, so other file types do not use up the limit.
        if (found.size() >= kObnoviFilesPerFolder)
            return false;
        // The path relative to the folder, together with the folder key, identifies a file from
        // one run to the next. A renamed or moved document therefore counts as one file gone and
        // another one new, with a new number.
        found.append({folder, key, base.relativeFilePath(info.absoluteFilePath()),
                      info.absoluteFilePath(), info.size(),
                      info.lastModified().toMSecsSinceEpoch()});
        return true;
    });
    return found;
}

// Numbering goes on above every stored document file, so that a lost or
// damaged state file never gives an id twice.
int obnoviHighestStored(const QString &root)
{
    int highest = 0;
    const QStringList keys = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &key : keys) {
        const QStringList docs =
            QDir(root + QLatin1Char('/') + key + QStringLiteral("/docs")).entryList({QStringLiteral("*.json")}, QDir::Files);
        // Document files are named by number, so "41.json" gives 41. A name that is not a number
        // converts to 0 and leaves the maximum alone.
        for (const QString &d : docs)
            highest = qMax(highest, QFileInfo(d).completeBaseName().toInt());
    }
    return highest;
}

// Gathers a sample of the document for recognising the kinds of object: the file name, then each
// chapter's title with the start of its text. The limit per chapter keeps one long chapter from
// filling the sample, so with short titles about 13 chapters fit into the 20000 characters.
QString obnoviKindsText(const QString &path, const Decomposition &d)
{
    QString text = QFileInfo(path).completeBaseName();
    for (const DecomposedChapter &c : d.chapters) {
        text += QLatin1Char(' ') + c.title + QLatin1Char(' ') + c.markup.left(kObnoviKindsPerChapter);
        if (text.size() >= kObnoviKindsTotal)
            break;
    }
    return text.left(kObnoviKindsTotal);
}

void obnoviWriteImages(const QString &root, const Razrabotka &r, const Decomposition &d)
{
    for (const auto &image : d.images) {
        // The cleaned name becomes part of a path on disk, so a picture whose name cleans to
        // nothing is skipped. A failed write is logged and the remaining pictures still go on.
        const QString name = chistoImeNaSnimka(image.first);
        if (name.isEmpty())
            continue;
        const QString path = QStringLiteral("%1/%2/images/%3/%4").arg(root, r.folder, QString::number(r.no), name);
        if (!zapishiFail(path, image.second))
            qCWarning(lcTp) << "library picture not written" << path;
    }
}

// Accepts a decomposed file whose parts were cut: document file, pictures
// and the record's counts.
void obnoviAccept(const QString &root, Razrabotka &r, const NamerenFail &file, const Decomposition &d,
                  QList<Variant> parts, int total)
{
    if (parts.size() > kObnoviMaxVariants)
        parts = parts.mid(0, kObnoviMaxVariants);
    // Determined once for the document and from all its chapters, including a short opening that
    // obnoviIndex did not turn into variants.
    const QStringList kinds = base::objectKinds(obnoviKindsText(file.path, d));
    QJsonArray variants;
    r.snimki = 0;
    r.temi.clear();
    for (Variant &p : parts) {
        p.tema = klasificirai(p.title, p.text);
        // Keeps each topic once, in the order in which the document first reaches it.
        if (!r.temi.contains(p.tema))
            r.temi.append(p.tema);
        r.snimki += p.snimki;
        variants.append(QJsonObject{{QStringLiteral("tema"), p.tema},
                                    {QStringLiteral("title"), p.title},
                                    {QStringLiteral("text"), p.text},
                                    {QStringLiteral("chars"), p.chars},
                                    {QStringLiteral("snimki"), p.snimki},
                                    {QStringLiteral("abzaci"), p.abzaci}});
    }
    obnoviWriteImages(root, r, d);
    const QJsonObject doc{{QStringLiteral("rel"), r.rel},
                          {QStringLiteral("kinds"), QJsonArray::fromStringList(kinds)},
                          {QStringLiteral("variants"), variants}};
    // A failed write does not reject the document within this run. On the next run obnoviFile
    // finds no document file for an accepted record and indexes the source again.
    if (!zapishiFail(failNaRazrabotka(root, r.folder, r.no), QJsonDocument(doc).toJson(QJsonDocument::Compact)))
        qCWarning(lcTp) << "library document not written" << r.no;
    r.ok = true;
    r.why.clear();
    r.varianti = int(parts.size());
    r.chars = total;
}

// Indexes one new or changed file into the record r, whose number is already set. Every early
// return leaves ok false and a reason in why, which the tool later shows to the user; only
// obnoviAccept sets ok.
void obnoviIndex(const QString &root, Razrabotka &r, const NamerenFail &file)
{
    r.folder = file.key;
    r.rel = file.rel;
    r.size = file.size;
    r.mtime = file.mtime;
    // The earlier output goes first, before any check can fail. Otherwise a document that has
    // become unreadable or too short would leave its old variants behind.
    iztriiRazrabotka(root, r.folder, r.no);
    r.ok = false;
    if (file.size > kObnoviMaxBytes) {
        r.why = QStringLiteral("файлът е над %1 MB").arg(80);
        return;
    }
    r.varianti = r.chars = r.snimki = 0;
    r.temi.clear();
    DecomposeOptions options;
    // Must agree with the path in obnoviWriteImages, which stores the pictures under
    // images/<number> in the library folder of the source.
    options.imageFolder = QStringLiteral("images/%1").arg(r.no);
    options.ownProposal = true;
    const Decomposition d = decomposeDocx(file.path, options);
    if (!d.ok) {
        r.why = d.error.isEmpty() ? QStringLiteral("не се чете") : d.error;
        return;
    }
    QList<Variant> parts;
    for (const DecomposedChapter &c : d.chapters) {
        // Chapter 0 is dropped when it is short: with 2999 characters it is skipped, with 3000 it
        // is cut like the others. A chapter with any other number is taken at whatever length.
        if (c.number != 0 || c.chars >= kObnoviOpeningChars)
            razdeli(c.markup.split(QLatin1Char('\n')), c.title.simplified(), 0, parts);
    }
    int total = 0;
    for (const Variant &p : parts)
        total += p.chars;
    // Measured on the cut parts, so text that produced no variant does not help a document pass. A
    // total equal to the minimum is accepted.
    if (total < minTekst()) {
        r.why = QStringLiteral("не прилича на техническо предложение (%1 текст по раздели)")
                    .arg(bgnum::counted(total, QStringLiteral("знак"), QStringLiteral("знака")));
        return;
    }
    obnoviAccept(root, r, file, d, std::move(parts), total);
}

void obnoviFile(ObnoviRun &run, const NamerenFail &file)
{
    // take removes the record, which is how obnoviFinish can later tell vanished files from
    // present ones. If nothing is stored under this key, the number is below 1 and the file gets
    // the next free one; a changed file keeps its number.
    Razrabotka r = run.previous.take(file.key + QLatin1Char('|') + file.rel);
    if (r.no < 1) {
        r = Razrabotka();
        r.no = run.opis.nextNo++;
    } else if (r.size == file.size && r.mtime == file.mtime
               && (!r.ok || QFileInfo::exists(failNaRazrabotka(run.root, file.key, r.no)))) {
        run.next.append(r);
        return;
    }
    obnoviIndex(run.root, r, file);
    run.changed.insert(file.key);
    run.next.append(r);
}

// Walks the folders that can be reached and sorts the stored records. The set of available folders
// must be complete before the second loop reads it.
QList<NamerenFail> obnoviPrepare(ObnoviRun &run, const QList<folders::Folder> &list)
{
    QList<NamerenFail> files;
    for (const folders::Folder &f : list) {
        const QString key = klyuchNaPapka(f.id);
        if (!f.available())
            continue;
        run.available.insert(key);
        files += obnoviWalk(f, key);
    }
    // Records of a folder that is unavailable now, or not in this list, are passed on untouched.
    // Treating them as missing would delete the library of a drive that is merely unplugged.
    for (const Razrabotka &r : std::as_const(run.opis.docs)) {
        if (!run.available.contains(r.folder))
            run.next.append(r);
        else
            run.previous.insert(r.folder + QLatin1Char('|') + r.rel, r);
    }
    return files;
}

void obnoviFinish(ObnoviRun &run, const QList<folders::Folder> &list, Sastoyanie &out)
{
    for (const Razrabotka &gone : std::as_const(run.previous)) {
        iztriiRazrabotka(run.root, gone.folder, gone.no);
        run.changed.insert(gone.folder);
    }
    // Must come before the rewriting below, which takes its records from run.opis.
    run.opis.docs = run.next;
    for (const folders::Folder &f : list) {
        if (run.changed.contains(klyuchNaPapka(f.id)))
            zapishiVarianti(run.root, f, run.opis);
    }
    out.promeneno = !run.changed.isEmpty();
    if (out.promeneno
        && !zapishiFail(run.root + QStringLiteral("/state.json"),
                        QJsonDocument(opisJson(run.opis)).toJson(QJsonDocument::Compact)))
        out.greshka = QStringLiteral("Библиотеката не може да се запише в данните на програмата.");
    QSet<QString> keys;
    for (const folders::Folder &f : list)
        keys.insert(klyuchNaPapka(f.id));
    // The state covers every folder ever indexed, but the caller asked about these ones, so only
    // their records are returned.
    for (const Razrabotka &r : std::as_const(run.opis.docs)) {
        if (keys.contains(r.folder))
            out.docs.append(r);
    }
}

} // namespace

Sastoyanie obnovi(const QString &root, const QList<folders::Folder> &folders, const Progress &progress)
{
    QMutexLocker locker(&obnoviLock());
    const auto report = [&progress](int done, int total) {
        if (progress)
            progress(done, total);
    };
    if (!QDir().mkpath(root))
        qCWarning(lcTp) << "library folder not created" << root;
    ObnoviRun run;
    run.root = root;
    run.opis = chetiOpis(root);
    // With a lost state that starts again at 1 and a stored 41.json, numbering continues at 42; a
    // state that already says 50 stays at 50.
    run.opis.nextNo = qMax(run.opis.nextNo, obnoviHighestStored(root) + 1);
    const QList<NamerenFail> files = obnoviPrepare(run, folders);
    const int n = int(files.size());
    for (int i = 0; i < n; ++i) {
        // Reported before the file is handled, so the count shows finished files; the call after
        // the loop supplies the final n of n, also when there are no files.
        report(i, n);
        obnoviFile(run, files.at(i));
    }
    report(n, n);
    Sastoyanie out;
    obnoviFinish(run, folders, out);
    return out;
}

} // namespace tp::biblioteka
