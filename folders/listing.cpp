/*
 * Writes a paged listing of folders or files, or one part of a file's text. A listing comes from
 * the attached folders, from one folder's entries or from a search, but is always gathered whole
 * into a Listing before pageText cuts out a page, so the totals cover everything found. A path
 * given by the caller goes through resolve before the disk is touched. File text is fetched by
 * agentText, which separates a file the reader refused from one that merely has no text.
 */
#include "folders/listing.h"

#include "folders/files.h"
#include "folders/resolve.h"
#include "formats/docreader.h"
#include "formats/isolatedread.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace folders {

namespace {

constexpr int kListPageItems = 150;
constexpr int kListMaxFiles = 50000;

// Brings both spellings of a letter to one form, so a "й" stored as "и" plus a combining breve
// equals the single character.
QString listNfc(const QString &s)
{
    return s.normalized(QString::NormalizationForm_C);
}

// Blank input gives an empty list, which listText takes as no search; "  Акт  2023 " gives "акт"
// and "2023".
QStringList searchWords(const QString &search)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return listNfc(search).toLower().split(blanks, Qt::SkipEmptyParts);
}

QString fileItem(const QString &shown, const QFileInfo &fi)
{
    // One arg() call for all values keeps a "%2" in a file name from being replaced.
    return QStringLiteral("%1 (%2, %3)")
        .arg(listNfc(shown), sizeText(fi.size()),
             fi.lastModified().toLocalTime().toString(QStringLiteral("dd.MM.yyyy")));
}

// What a listing shows before it is paged.
struct Listing
{
    QString title;
    QStringList items;
    bool capped = false;
};

// A folder that cannot be reached stays in the list with a note, so it is not mistaken for one
// that was never attached.
Listing attachedFolders(const QList<Folder> &folders)
{
    Listing l;
    l.title = QStringLiteral("Закачените папки");
    for (const Folder &f : folders)
        l.items.append(QStringLiteral("[папка] %1%2").arg(
            f.name, f.available() ? QString() : QStringLiteral(" — не е достъпна")));
    return l;
}

// The folder's own entries: subfolders, then files, each by name ignoring
// case; links, hidden names and special files are left out.
Listing folderContents(const QString &title, const QString &dir)
{
    Listing l;
    l.title = title;
    const QFileInfoList list = QDir(dir).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks,
        QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : list) {
        if (hiddenName(fi.fileName()) || isLink(fi))
            continue;
        l.items.append(fi.isDir() ? QStringLiteral("[папка] %1").arg(listNfc(fi.fileName()))
                                  : fileItem(fi.fileName(), fi));
    }
    return l;
}

// label is how shown paths begin, dir is where the walk starts on disk. Keeping them apart lets
// results carry the folder's name instead of its location.
struct SearchRoot
{
    QString label;
    QString dir;
};

// Walks the roots in order, one file counter over all of them, and lists
// the files whose display path holds every word.
void searchRoots(const QList<SearchRoot> &roots, const QStringList &words, Listing *l)
{
    int examined = 0;
    for (const SearchRoot &root : roots) {
        const QDir base(root.dir);
        walkFiles(root.dir, [&](const QFileInfo &fi) {
            // Tested before counting, so capped is set only when a file past the limit turns up;
            // exactly 50000 files still count as a full search.
            if (examined >= kListMaxFiles) {
                l->capped = true;
                return false;
            }
            ++examined;
            // The label is part of the text searched, so words may match the folder or a subfolder
            // as well as the file name: "обект акт" finds "Обект/Актове/1.pdf".
            const QString shown = root.label + QLatin1Char('/') + base.relativeFilePath(fi.filePath());
            // Must be normalized and lowered just as searchWords does with the words, or
            // contains() would miss matches.
            const QString folded = listNfc(shown).toLower();
            const bool all = std::all_of(words.cbegin(), words.cend(),
                                         [&folded](const QString &w) { return folded.contains(w); });
            if (all)
                l->items.append(fileItem(shown, fi));
            return true;
        });
        // The lambda's false concerns the walk of one root; this keeps the remaining roots from
        // being started.
        if (l->capped)
            break;
    }
    // Each item begins with its shown path, so this orders by path across all roots and gives the
    // pages a steady order.
    std::sort(l->items.begin(), l->items.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

QString pageText(const Listing &l, int page)
{
    const int total = int(l.items.size());
    const int pages = (total + kListPageItems - 1) / kListPageItems;
    // An empty listing has 0 pages, and std::clamp with an upper bound below the lower one is
    // undefined; max() keeps the range at 1 to 1.
    page = std::clamp(page, 1, std::max(pages, 1));
    // One arg() call: a title that holds "%1" (a user's path) stays as it is.
    QString out = QStringLiteral("%1 — %2%3:\n")
                      .arg(l.title, QString::number(total),
                           pages >= 2 ? QStringLiteral(" (страница %1 от %2)").arg(page).arg(pages)
                                      : QString());
    // With 320 items, page 3 starts at 300 and ends at min(320, 450), which leaves 20 lines.
    const int first = (page - 1) * kListPageItems;
    for (int i = first; i < std::min(total, first + kListPageItems); ++i)
        out += QStringLiteral("- ") + l.items.at(i) + QLatin1Char('\n');
    if (total == 0)
        out += QStringLiteral("— няма\n");
    if (l.capped)
        out += QStringLiteral("Папката е много голяма — претърсени са първите %1 файла; търси в "
                              "подпапка (path).\n")
                   .arg(kListMaxFiles);
    return out;
}

} // namespace

QString listText(const QList<Folder> &folders, const QString &folderPath, const QString &search,
                 int page, QString *error)
{
    if (folders.isEmpty()) {
        *error = QStringLiteral(
            "Няма закачени папки. Потребителят ги закача от „+“ → „Папка“ в полето за задача.");
        return QString();
    }
    const QStringList words = searchWords(search);
    Listing listing;
    if (!folderPath.trimmed().isEmpty()) {
        const QString dir = resolve(folders, folderPath, error);
        if (dir.isEmpty())
            return QString();
        if (!QFileInfo(dir).isDir()) {
            *error = QStringLiteral("„%1“ е файл — чети го с read_folder_file.").arg(folderPath);
            return QString();
        }
        // Without words only the folder's direct entries are listed and walkFiles is not used, so
        // this listing is never capped.
        if (words.isEmpty())
            return pageText(folderContents(QStringLiteral("„%1“").arg(folderPath), dir), page);
        listing.title = QStringLiteral("Файлове с „%1“ в името").arg(search);
        // The label is the path as the caller gave it, so the results begin the same way as the
        // request.
        searchRoots({{listNfc(folderPath).trimmed(), dir}}, words, &listing);
        return pageText(listing, page);
    }
    if (words.isEmpty())
        return pageText(attachedFolders(folders), page);
    QList<SearchRoot> roots;
    // Only folders that can be reached are searched; if none can, the answer is a listing of 0
    // items.
    for (const Folder &f : folders)
        if (f.available())
            roots.append({f.name, f.path});
    listing.title = QStringLiteral("Файлове с „%1“ в името").arg(search);
    searchRoots(roots, words, &listing);
    return pageText(listing, page);
}

namespace {

// The text the agent reads of a file; empty for a file without text (a
// PDF without a text layer among them). *readable tells whether the reader
// took the file at all, *why the reader's reason when it did not.
QString agentText(const QString &path, bool *readable, QString *why)
{
    const DocContent content = formats::readIsolated(path);
    *readable = content.ok;
    *why = content.error;
    if (!content.ok)
        return QString();
    // *readable stays true here, which makes readText give the message about scans and drawings
    // instead of a read error.
    if (content.kind == QLatin1String("pdf") && !content.note.isEmpty())
        return QString();
    return DocReader::toAgentText(content);
}

} // namespace

QString readText(const QList<Folder> &folders, const QString &folderPath, int part, QString *error)
{
    const QString path = resolve(folders, folderPath, error);
    if (path.isEmpty())
        return QString();
    const QFileInfo fi(path);
    if (fi.isDir()) {
        *error = QStringLiteral("„%1“ е папка — виж съдържанието ѝ с list_folder.").arg(folderPath);
        return QString();
    }
    // A pipe or a device would block or never end: only regular files are read.
    if (!fi.isFile()) {
        *error = QStringLiteral("„%1“ не е обикновен файл — не се чете.").arg(folderPath);
        return QString();
    }
    // Checked before agentText, so an oversized file is not handed to the reader; a file of
    // exactly kMaxReadBytes still is.
    if (fi.size() > kMaxReadBytes) {
        *error = QStringLiteral("„%1“ е %2 — твърде голям за четене оттук; прикачи го с "
                                "attach_from_folder.")
                     .arg(folderPath, sizeText(fi.size()));
        return QString();
    }
    bool readable = false;
    QString why;
    const QString text = agentText(path, &readable, &why);
    // Two outcomes meet here: the reader took the file but found no text, or it refused the file
    // and why holds its reason.
    if (text.trimmed().isEmpty()) {
        *error = readable ? QStringLiteral("„%1“ няма текст (сканиран документ, чертеж или снимка) — "
                                           "прикачи го с attach_from_folder, за да се гледа като "
                                           "картина.")
                                .arg(folderPath)
                          : QStringLiteral("„%1“ не се чете: %2").arg(folderPath, why);
        return QString();
    }
    const QList<QString> parts = textParts(text);
    const int n = int(parts.size());
    // The clamp needs n >= 1, so textParts has to return at least one part for text that is not
    // blank; blank text has already returned above. Of 3 parts, part 0 gives 1 and part 9 gives 3.
    const int k = std::clamp(part, 1, n);
    // The document's text is appended after arg() has run, so a "%1" inside it stays as written.
    QString out = QStringLiteral("„%1“ — част %2 от %3:\n\n")
                      .arg(folderPath, QString::number(k), QString::number(n))
                  + parts.at(k - 1);
    if (k < n)
        out += QStringLiteral("\n\n[Продължава в част %1.]").arg(k + 1);
    return out;
}

} // namespace folders
