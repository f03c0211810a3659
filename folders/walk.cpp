/*
 * Lists the files of an order's folders, or of one path inside them, as entries that pass a
 * filter, sorted for a report. walk first turns the request into roots, then folders::walkFiles
 * hands each file found to a Visit, which counts it, filters it and appends it to the shared Walk.
 * The callback's false result stops the visiting on a cancel or at the file limit, and what was
 * gathered until then is still sorted and returned. A path naming a single file skips the visit
 * altogether.
 */
#include "folders/delo.h"

#include "folders/files.h"
#include "folders/resolve.h"

#include <QDir>
#include <QSet>
#include <algorithm>

namespace delo {

namespace {

// name is the prefix shown in entry paths, path the place on disk; for a requested subfolder name
// is the whole requested path.
struct Root
{
    QString name;
    QString path;
};

// The state of one walk while folders::walkFiles visits the files.
struct Visit
{
    Walk *walk;
    Filter filter; // words folded
    const std::atomic<bool> *cancel;
    // Distinct directories of the scanned files, including files the filter rejects; directories
    // holding no file directly are not counted.
    QSet<QString> parents;

    bool file(const Root &root, const QFileInfo &info)
    {
        if (cancel && cancel->load())
            return false;
        // Checked before counting, so exactly kMaxWalkFiles files do not set capped; one more
        // does. The count runs on across all roots.
        if (walk->scanned >= kMaxWalkFiles) {
            walk->capped = true;
            return false;
        }
        const QString rel = QDir(root.path).relativeFilePath(info.filePath());
        ++walk->scanned;
        parents.insert(info.path());
        const QString display = root.name + QLatin1Char('/') + rel;
        const qsizetype slash = rel.indexOf(QLatin1Char('/'));
        // Groups by the first level below the root: in root "Дело", "писма/2024/a.pdf" gives
        // "Дело/писма" and "a.pdf" gives "Дело".
        const QString sub =
            slash < 0 ? root.name : root.name + QLatin1Char('/') + rel.left(slash);
        Entry e = makeEntry(display, sub, info);
        if (matches(e))
            walk->entries.append(std::move(e));
        return true;
    }

    bool matches(const Entry &e) const
    {
        if (!filter.kinds.isEmpty() && !filter.kinds.contains(e.kind))
            return false;
        // Compares whole days with both ends included; an invalid date leaves that side open.
        const QDate d = e.modified.date();
        if ((filter.from.isValid() && d < filter.from) || (filter.to.isValid() && d > filter.to))
            return false;
        if (filter.words.isEmpty())
            return true;
        // Words are sought in the whole display path, so a folder's name can match too, and all of
        // them must occur.
        const QString folded = fold(e.path);
        return std::all_of(filter.words.cbegin(), filter.words.cend(),
                           [&folded](const QString &w) { return folded.contains(w); });
    }
};

// The roots of a walk over all the order's folders; empty with *error set
// when there is none to walk.
QList<Root> allRoots(const QList<folders::Folder> &list, Walk *w, QString *error)
{
    QList<Root> roots;
    // resolve is called only for the error text it sets for an empty list.
    if (list.isEmpty()) {
        (void)folders::resolve(list, QString(), error);
        return roots;
    }
    for (const folders::Folder &f : list) {
        if (f.available())
            roots.append(Root{f.name, f.path});
    }
    if (roots.isEmpty()) {
        *error = QStringLiteral(
            "Закачените папки не са достъпни (изключен диск или мрежа) — кажи на потребителя.");
        return roots;
    }
    w->scope = roots.size() == 1 ? QStringLiteral("„%1“").arg(roots.first().name)
                                 : QStringLiteral("закачените папки (%1)").arg(roots.size());
    return roots;
}

// Equal times or sizes keep the order of the walk; an empty or unknown sort falls back to the
// path.
void sortEntries(QList<Entry> *entries, const QString &sort)
{
    if (sort == QLatin1String("newest")) {
        std::stable_sort(entries->begin(), entries->end(),
                         [](const Entry &a, const Entry &b) { return a.modified > b.modified; });
    } else if (sort == QLatin1String("oldest")) {
        std::stable_sort(entries->begin(), entries->end(),
                         [](const Entry &a, const Entry &b) { return a.modified < b.modified; });
    } else if (sort == QLatin1String("largest")) {
        std::stable_sort(entries->begin(), entries->end(),
                         [](const Entry &a, const Entry &b) { return a.size > b.size; });
    } else {
        std::sort(entries->begin(), entries->end(), [](const Entry &a, const Entry &b) {
            return a.path.compare(b.path, Qt::CaseInsensitive) < 0;
        });
    }
}

} // namespace

Walk walk(const QList<folders::Folder> &list, const Filter &filter, QString *error,
          const std::atomic<bool> *cancel)
{
    Walk w;
    const QString p = filter.path.normalized(QString::NormalizationForm_C).trimmed();
    QList<Root> roots;
    if (!p.isEmpty()) {
        const QString resolved = folders::resolve(list, p, error);
        if (resolved.isEmpty())
            return Walk();
        w.scope = QStringLiteral("„%1“").arg(p);
        const QFileInfo info(resolved);
        // The filter's kinds, dates and words are not applied to a file named directly.
        if (!info.isDir()) {
            w.singleFile = true;
            w.scanned = 1;
            w.dirs = 1;
            w.entries.append(makeEntry(p, p.section(QLatin1Char('/'), 0, -2), info));
            return w;
        }
        roots.append(Root{p, resolved});
    } else {
        roots = allRoots(list, &w, error);
        if (roots.isEmpty())
            return Walk();
    }
    // Visit holds its own copy of the filter, so folding the words leaves the caller's unchanged.
    Visit visit{&w, filter, cancel, {}};
    for (QString &word : visit.filter.words)
        word = fold(word.normalized(QString::NormalizationForm_C));
    for (const Root &root : std::as_const(roots)) {
        const bool done = folders::walkFiles(
            root.path, [&](const QFileInfo &info) { return visit.file(root, info); });
        if (!done)
            break;
    }
    w.dirs = visit.parents.size();
    sortEntries(&w.entries, filter.sort);
    return w;
}

} // namespace delo
