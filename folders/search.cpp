/*
 * Searches the text of the documents found by a folder walk and builds a Bulgarian report for the
 * agent. searchText() turns the query into terms and hands them to a Search object, whose run()
 * has to come before report(). run() reads the entries one by one through the text cache, and each
 * document ends up as a result row, in one of the lists behind the notes, or in neither when too
 * few terms match. The rows are then ranked, and report() prints one page of them followed by the
 * notes on what was not searched.
 */
#include "folders/files.h"
#include "folders/passages.h"
#include "folders/textcache.h"
#include "folders/textsearch.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <numeric>

namespace delo {

namespace {

constexpr int kRowsPerPage = 25;
// These two limits shorten only the names listed in a note; the count beside them stays complete.
constexpr int kNoTextShown = 15;
constexpr int kUnreadShown = 10;

QString hitsText(qint64 n)
{
    return n == 1 ? QStringLiteral("1 попадение")
                  : QStringLiteral("%1 попадения").arg(groupDigits(n));
}

// The first `shown` items joined by "; ", with " …" when there are more.
QString firstOf(const QStringList &items, int shown)
{
    return items.mid(0, shown).join(QStringLiteral("; "))
           + (items.size() > shown ? QStringLiteral(" …") : QString());
}

// One search over the documents of a walk: reads them, keeps the matching
// ones and everything the notes of the report tell.
class Search
{
public:
    // The walk and the options are kept by reference, so both must outlive the object. The terms
    // are moved in and owned.
    Search(const Walk &walk, TextCache *cache, const SearchOptions &options, QStringList terms)
        : m_walk(walk), m_cache(cache), m_options(options), m_terms(std::move(terms))
    {
    }

    void run(const Progress &progress, const std::atomic<bool> *cancel, const ElapsedMs &elapsed);
    QString report() const;

private:
    void readEntry(int index);
    void addRow(int index, const QStringList &parts, const QList<FoldedPart> &folded,
                const QList<Hit> &hits, const QList<int> &counts);
    QString header(int page, int pages) const;
    QString notes() const;

    const Walk &m_walk;
    TextCache *m_cache;
    const SearchOptions &m_options;
    const QStringList m_terms;

    QList<SearchRow> m_rows;
    QStringList m_noText;
    QStringList m_emptyPages;
    QStringList m_unreadable;
    QMap<QString, int> m_unreadableKinds;
    // Counts the documents read successfully, those without text included; header() subtracts the
    // latter.
    int m_read = 0;
    // Readable documents passed over because the time had run out.
    int m_left = 0;
    qint64 m_totalHits = 0;
    bool m_stopped = false;
};

// Fills the rows and the note lists. The time budget and the cancel flag are looked at between
// documents, so one already being read is finished first.
void Search::run(const Progress &progress, const std::atomic<bool> *cancel,
                 const ElapsedMs &elapsed)
{
    const auto isReadable = [](const Entry &e) { return readable(QFileInfo(e.absPath).suffix()); };
    // Only readable entries are counted, as progress is reported for these alone.
    const int total = int(std::count_if(m_walk.entries.cbegin(), m_walk.entries.cend(), isReadable));
    QElapsedTimer timer;
    timer.start();
    // The caller's clock, when given, replaces the timer, so that time spent before this call can
    // count too.
    const auto spent = [&] { return elapsed ? elapsed() : timer.elapsed(); };
    int done = 0;
    for (int i = 0; i < m_walk.entries.size(); ++i) {
        const Entry &e = m_walk.entries.at(i);
        if (!isReadable(e)) {
            ++m_unreadableKinds[e.kind];
            continue;
        }
        if (cancel && cancel->load()) {
            m_stopped = true;
            break;
        }
        // Reported before the document is read: with 4 readable entries the calls are 0, 1, 2 and
        // 3 of 4.
        if (progress)
            progress(done, total);
        ++done;
        // Running out of time does not end the loop: documents already in the cache are still
        // searched and only the others are left. A repeated call therefore gets further, since
        // what was read before no longer waits for the budget.
        if (spent() > m_options.budgetMs && !m_cache->has(e)) {
            ++m_left;
            continue;
        }
        readEntry(i);
    }
    // More matched terms come first, then more hits: 2 terms with 3 hits stand above 1 term with
    // 40. The stable sort keeps full ties in walk order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const SearchRow &a, const SearchRow &b) {
        return a.terms != b.terms ? a.terms > b.terms : a.hits > b.hits;
    });
}

void Search::readEntry(int index)
{
    const Entry &e = m_walk.entries.at(index);
    const CachedText t = m_cache->get(e);
    if (!t.ok) {
        // The note ends the list with a full stop; the reader's own goes.
        QString reason = t.error;
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        m_unreadable.append(QStringLiteral("%1 — %2").arg(e.path, reason));
        return;
    }
    ++m_read;
    if (t.text.trimmed().isEmpty()) {
        m_noText.append(e.path);
        return;
    }
    // A partly scanned document gets its note and is still searched in the pages that have text.
    if (t.emptyPages >= 1)
        m_emptyPages.append(QStringLiteral("%1 (%2 от %3 стр.)")
                                .arg(e.path, QString::number(t.emptyPages), QString::number(t.pages)));
    const QStringList parts = folders::textParts(t.text);
    const QList<FoldedPart> folded = foldParts(parts);
    QList<int> counts;
    // Fills counts with the hits of each term, from which addRow() decides whether the document
    // matches.
    const QList<Hit> hits = findHits(folded, m_terms, &counts);
    addRow(index, parts, folded, hits, counts);
}

void Search::addRow(int index, const QStringList &parts, const QList<FoldedPart> &folded,
                    const QList<Hit> &hits, const QList<int> &counts)
{
    const int matched = int(std::count_if(counts.cbegin(), counts.cend(), [](int c) { return c > 0; }));
    // For three terms with counts 4, 0 and 2, matched is 2: the document is dropped when all words
    // are required, and kept with 6 hits when any of them will do.
    if (matched < 1 || (!m_options.any && matched != m_terms.size()))
        return;
    SearchRow row;
    row.entry = index;
    row.hits = std::accumulate(counts.cbegin(), counts.cend(), 0);
    row.terms = matched;
    const QList<PartMark> marks = partMarks(parts);
    // A search in a single file has room for more excerpts than one row among many.
    const int most = m_walk.singleFile ? 15 : 3;
    for (const Excerpt &x : pickExcerpts(parts, folded, hits, 90, 170, most)) {
        const QString label = placeLabel(marks, x.part, x.pos, int(parts.size()));
        row.lines.append(label.isEmpty() ? x.text : QStringLiteral("%1: %2").arg(label, x.text));
    }
    // Added after the filter above, so the total covers only documents that have a row.
    m_totalHits += row.hits;
    m_rows.append(row);
}

QString Search::header(int page, int pages) const
{
    // With one term the choice between any and all makes no difference, so the header explains the
    // matching by word beginning instead.
    const QString how = m_terms.size() == 1 ? QStringLiteral("началото на думата")
                        : m_options.any     ? QStringLiteral("която и да е от думите")
                                            : QStringLiteral("всички думи");
    const QString found = m_rows.isEmpty()
                              ? QStringLiteral("няма попадения")
                              : QStringLiteral("намерено в %1 (%2)")
                                    .arg(filesText(m_rows.size()), hitsText(m_totalHits));
    const QString paging =
        pages >= 2 ? QStringLiteral("; страница %1 от %2").arg(page).arg(pages) : QString();
    // All texts go into one arg() call, which fills the places in a single pass. In a chain of
    // calls, a "%2" typed in the query would be taken for a place to fill.
    return QStringLiteral("Търсене на %1 (%2) в %3 — %4, от %5 с текст%6:\n")
        .arg(quotedWords(m_terms), how, m_walk.scope, found,
             filesText(m_read - m_noText.size()), paging);
}

QString Search::notes() const
{
    QString out;
    if (!m_noText.isEmpty())
        out += QStringLiteral("Без текст (сканирани документи) — %1, в тях не е търсено; гледат се "
                              "с view_folder_file: %2.\n")
                   .arg(filesText(m_noText.size()), firstOf(m_noText, kNoTextShown));
    if (!m_emptyPages.isEmpty())
        out += QStringLiteral("Със страници без текст (сканирани части, в тях не е търсено) — %1: %2.\n")
                   .arg(filesText(m_emptyPages.size()), firstOf(m_emptyPages, kNoTextShown));
    if (!m_unreadableKinds.isEmpty()) {
        QStringList kinds;
        int sum = 0;
        for (auto it = m_unreadableKinds.cbegin(); it != m_unreadableKinds.cend(); ++it) {
            kinds.append(QStringLiteral("%1 — %2").arg(kindName(it.key()), QString::number(it.value())));
            sum += it.value();
        }
        // The map is ordered by the internal kind, so the list is sorted again by the displayed
        // text.
        kinds.sort(Qt::CaseSensitive);
        out += QStringLiteral("Не се четат като текст — %1 (%2), в тях не е търсено.\n")
                   .arg(filesText(sum), kinds.join(QStringLiteral(", ")));
    }
    if (!m_unreadable.isEmpty())
        out += QStringLiteral("Не са прочетени — %1: %2.\n")
                   .arg(filesText(m_unreadable.size()), firstOf(m_unreadable, kUnreadShown));
    if (m_left > 0)
        out += QStringLiteral("Времето за едно извикване изтече: остават %1 непрочетени — извикай пак "
                              "със същото търсене, за да продължи (прочетеното се помни).\n")
                   .arg(filesText(m_left));
    if (m_stopped)
        out += QStringLiteral("Търсенето е спряно, преди да свърши — резултатът е непълен.\n");
    if (m_walk.capped)
        out += QStringLiteral("Папката е много голяма — обходени са първите %1 файла; търси по "
                              "подпапки (path).\n")
                   .arg(groupDigits(kMaxWalkFiles));
    return out;
}

QString Search::report() const
{
    // Rounds up: 60 rows give 3 pages, 50 give 2, none gives 0.
    const int pages = int((m_rows.size() + kRowsPerPage - 1) / kRowsPerPage);
    // A page out of range goes to the nearest one, so 9 of 3 shows page 3. std::clamp needs an
    // upper bound not below the lower, hence the max() when there are no rows.
    const int page = std::clamp(m_options.page, 1, std::max(1, pages));
    QString out = header(page, pages);
    const int first = (page - 1) * kRowsPerPage;
    for (int i = first; i < std::min<int>(int(m_rows.size()), first + kRowsPerPage); ++i) {
        const SearchRow &row = m_rows.at(i);
        // Numbering runs on across the pages, so page 2 starts at 26.
        out += QStringLiteral("%1. %2 — %3\n")
                   .arg(i + 1)
                   .arg(entryLine(m_walk.entries.at(row.entry)), hitsText(row.hits));
        for (const QString &line : row.lines)
            out += QStringLiteral("   · %1\n").arg(line);
    }
    // The notes follow every page, as they concern the whole search.
    return out + notes();
}

} // namespace

// Returns empty with *error set only when the query gives no usable term. A search without hits
// still returns a report, whose notes tell what was left out.
QString searchText(const Walk &walk, TextCache *cache, const SearchOptions &options,
                   QString *error, const Progress &progress, const std::atomic<bool> *cancel,
                   const ElapsedMs &elapsed)
{
    QStringList terms = queryTerms(options.query);
    if (terms.isEmpty()) {
        *error = QStringLiteral("Дай думите за търсене (query) — поне една с два или повече знака.");
        return QString();
    }
    Search search(walk, cache, options, std::move(terms));
    search.run(progress, cancel, elapsed);
    return search.report();
}

} // namespace delo
