/*
 * Builds the text of a folder inventory from a finished walk. One pass over the entries fills a
 * Tallies; the header and the count lines are worded from it, and fileList then adds one page of
 * file lines. The helpers share no state beyond what is passed to them. An empty walk has to
 * return before countLines, which names an oldest and a newest file.
 */
#include "folders/delo.h"

#include <QHash>
#include <QMap>
#include <algorithm>

namespace delo {

namespace {

constexpr int kPageSize = 150;
constexpr int kMaxSubfolders = 40;

struct Tallies
{
    qint64 total = 0;
    QHash<QString, int> byKind;
    QHash<QString, int> bySubfolder;
    QMap<int, int> byYear;
    int readable = 0;
    QDateTime oldest;
    QDateTime newest;
};

Tallies tally(const QList<Entry> &entries)
{
    Tallies t;
    for (const Entry &e : entries) {
        t.total += e.size;
        ++t.byKind[e.kind];
        ++t.bySubfolder[e.subfolder];
        // QDate::year() gives 0 for an invalid date, so entries without a valid date are counted
        // together under year 0.
        ++t.byYear[e.modified.date().year()];
        // suffix() is the part after the last dot: "a.tar.gz" is judged by "gz".
        if (readable(QFileInfo(e.absPath).suffix()))
            ++t.readable;
        // An invalid QDateTime means no date taken yet, so the first valid date becomes both the
        // oldest and the newest.
        if (!t.oldest.isValid() || e.modified < t.oldest)
            t.oldest = e.modified;
        if (!t.newest.isValid() || e.modified > t.newest)
            t.newest = e.modified;
    }
    return t;
}

// Keys by count, larger first; equal counts by key ignoring case.
QList<QPair<QString, int>> ranked(const QHash<QString, int> &counts)
{
    QList<QPair<QString, int>> rows;
    rows.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        rows.append({it.key(), it.value()});
    // QHash has no fixed iteration order; without the key comparison, rows of equal count could
    // change places from one run to the next.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

QString dayOf(const QDateTime &t)
{
    return t.date().toString(QStringLiteral("dd.MM.yyyy"));
}

QString header(const Walk &walk, const QString &filterText, qint64 total, const QDate &today)
{
    if (filterText.isEmpty()) {
        const QString dirs = walk.dirs == 1 ? QStringLiteral("1 папка")
                                            : QStringLiteral("%1 папки").arg(groupDigits(walk.dirs));
        return QStringLiteral("Опис на %1 — %2, %3, в %4. Днес е %5.\n")
            .arg(walk.scope, filesText(walk.entries.size()), bytesText(total), dirs,
                 today.toString(QStringLiteral("dd.MM.yyyy")));
    }
    // All values go in through one arg() call, so a "%1" inside the scope or the filter text is
    // not filled in by a later value.
    return QStringLiteral("Опис на %1 — %2 от %3 отговарят на филтъра (%4), %5. Днес е %6.\n")
        .arg(walk.scope, groupDigits(walk.entries.size()), filesText(walk.scanned), filterText,
             bytesText(total), today.toString(QStringLiteral("dd.MM.yyyy")));
}

QString countLines(const Tallies &t, int n)
{
    QStringList kindParts;
    for (const auto &[kind, count] : ranked(t.byKind))
        kindParts.append(QStringLiteral("%1 — %2").arg(kindName(kind), groupDigits(count)));
    QString out = QStringLiteral("По вид: %1\n").arg(kindParts.join(QStringLiteral(" · ")));
    out += QStringLiteral("Четат се като текст (PDF, Word, Excel, текст, MS Project): %1")
               .arg(groupDigits(t.readable));
    // n is the number of entries tallied: with n = 10 and 7 readable files the tail speaks of the
    // other 3.
    if (t.readable < n) {
        out += QStringLiteral("; останалите %1 — не (снимките и сканираните PDF се гледат с "
                              "view_folder_file)")
                   .arg(groupDigits(n - t.readable));
    }
    out += QStringLiteral(".\n");
    // Each entry adds to exactly one key, so a single key would only repeat the total.
    if (t.bySubfolder.size() >= 2) {
        const auto rows = ranked(t.bySubfolder);
        QStringList named;
        // The rows are ranked, so the ones left out are those with the fewest files: of 45
        // subfolders 40 are named and the tail says 5 more.
        for (int i = 0; i < rows.size() && i < kMaxSubfolders; ++i)
            named.append(QStringLiteral("%1 — %2").arg(rows.at(i).first, groupDigits(rows.at(i).second)));
        const QString more = rows.size() > kMaxSubfolders
                                 ? QStringLiteral(" · и още %1 подпапки").arg(rows.size() - kMaxSubfolders)
                                 : QString();
        out += QStringLiteral("По подпапки: %1%2\n").arg(named.join(QStringLiteral(" · ")), more);
    }
    QStringList years;
    // QMap iterates in ascending key order, so the years need no sorting.
    for (auto it = t.byYear.cbegin(); it != t.byYear.cend(); ++it)
        years.append(QStringLiteral("%1 — %2").arg(QString::number(it.key()), groupDigits(it.value())));
    out += QStringLiteral("По години (дата на промяна): %1; най-старият е от %2, най-новият — от %3.\n")
               .arg(years.join(QStringLiteral(" · ")), dayOf(t.oldest), dayOf(t.newest));
    return out;
}

QString fileList(const QList<Entry> &entries, int page)
{
    const int n = int(entries.size());
    // Rounds up: 301 files give (301 + 149) / 150 = 3 pages.
    const int pages = (n + kPageSize - 1) / kPageSize;
    QString out;
    int p = 1;
    if (n <= kPageSize) {
        out = QStringLiteral("Файлове:\n");
    } else {
        // At least two pages exist here, so the clamp range is valid; with 3 pages, page 0 becomes
        // 1 and page 9 becomes 3.
        p = std::clamp(page, 1, pages);
        out = QStringLiteral("Файлове — страница %1 от %2:\n").arg(p).arg(pages);
    }
    // Cuts a short last page: page 3 of 301 files covers index 300 alone.
    const int end = std::min(n, p * kPageSize);
    for (int i = (p - 1) * kPageSize; i < end; ++i)
        out += QStringLiteral("- ") + entryLine(entries.at(i)) + QLatin1Char('\n');
    return out;
}

} // namespace

QString inventoryText(const Walk &walk, const Filter &filter, int page, bool summary,
                      const QDate &today)
{
    const QString f = filter.text();
    const Tallies t = tally(walk.entries);
    QString out = header(walk, f, t.total, today);
    // Stands before the empty check, so the reader also learns of the cap when nothing matched
    // among the files walked.
    if (walk.capped) {
        out += QStringLiteral("Папката е много голяма — обходени са първите %1 файла; работи по "
                              "подпапки (path).\n")
                   .arg(groupDigits(kMaxWalkFiles));
    }
    if (walk.entries.isEmpty()) {
        out += f.isEmpty() ? QStringLiteral("— няма файлове\n")
                           : QStringLiteral("— няма файлове по този филтър\n");
        return out;
    }
    if (!walk.singleFile)
        out += countLines(t, int(walk.entries.size()));
    // For a single file the counts are skipped too, so a summary of it is the header and, if set,
    // the cap notice.
    if (summary)
        return out;
    return out + fileList(walk.entries, page);
}

} // namespace delo
