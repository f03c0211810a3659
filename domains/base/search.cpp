// Full-text search of an index and of its library index, and the median
// size of the variants of theme files.
#include "domains/base/baseindex.h"

#include "domains/base/recordrow.h"
#include "domains/base/scope.h"
#include "domains/base/terms.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace base {
namespace {

const QString kSearchLibraryPrefix = QStringLiteral("@папка/");
constexpr int kSnippetChars = 260;
constexpr int kSnippetLead = 90;

QString placeholders(int n)
{
    QStringList marks;
    marks.reserve(n);
    for (int i = 0; i < n; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QLatin1Char(','));
}

// One statement of the search on this thread's connection; a failure
// replaces *failure with the database's text.
QList<Hit> runMatch(const QString &connection, const QString &match,
                    const QStringList &themeFiles, int limit, QString *failure)
{
    // Without theme files the ranking runs on the full-text table alone and
    // only the rows kept are joined: the same rows as the joined statement,
    // without reading a record for every match.
    const QString sql =
        themeFiles.isEmpty()
            ? QStringLiteral("SELECT %1, s.score FROM (SELECT rowid, bm25(fts, 6.0, 2.0, 1.0) AS "
                             "score FROM fts WHERE fts MATCH ? ORDER BY score LIMIT ?) s "
                             "JOIN variants v ON v.id = s.rowid ORDER BY s.score")
                  .arg(QLatin1String(kRecordColumns))
            : QStringLiteral("SELECT %1, bm25(fts, 6.0, 2.0, 1.0) AS score FROM fts "
                             "JOIN variants v ON v.id = fts.rowid WHERE fts MATCH ? AND v.file IN "
                             "(%2) ORDER BY score LIMIT ?")
                  .arg(QLatin1String(kRecordColumns), placeholders(int(themeFiles.size())));
    QList<Hit> hits;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    if (q.prepare(sql)) {
        q.addBindValue(match);
        for (const QString &f : themeFiles)
            q.addBindValue(f);
        q.addBindValue(3 * limit);
    }
    if (!q.exec()) {
        *failure = q.lastError().text();
        return hits;
    }
    while (q.next()) {
        Hit h;
        static_cast<Record &>(h) = recordOfRow(q);
        h.score = q.value(13).toDouble();
        hits.append(h);
    }
    return hits;
}

// Hits whose title and headings hold more of the terms come first; equal
// counts keep the bm25 order.
void rerank(QList<Hit> &hits, const QStringList &terms)
{
    QHash<qint64, int> counts;
    for (const Hit &h : std::as_const(hits)) {
        QString text = h.title.toLower();
        for (const Heading &heading : h.headings)
            text += QLatin1Char(' ') + heading.text.toLower();
        int n = 0;
        for (const QString &t : terms)
            n += text.contains(t) ? 1 : 0;
        counts.insert(h.id, n);
    }
    std::stable_sort(hits.begin(), hits.end(), [&counts](const Hit &a, const Hit &b) {
        return counts.value(a.id) > counts.value(b.id);
    });
}

// Variants of the strict list, variants of the loose list, then every other
// kind of the two lists in that order; each record once, at most limit.
QList<Hit> mergeLists(const QList<Hit> &strict, const QList<Hit> &loose, int limit)
{
    QList<Hit> out;
    QSet<qint64> seen;
    const auto take = [&](const QList<Hit> &list, bool variants) {
        for (const Hit &h : list) {
            if (out.size() >= limit)
                return;
            if ((h.kind == QLatin1String("variant")) != variants || seen.contains(h.id))
                continue;
            seen.insert(h.id);
            out.append(h);
        }
    };
    take(strict, true);
    take(loose, true);
    take(strict, false);
    take(loose, false);
    return out;
}

// Whether the loose list can reach the merged result: not when the strict
// variants fill it, nor, in an index without variants, when the strict list
// fills it (the loose hits would come after all of the strict ones).
bool looseCounts(const QList<Hit> &strict, int limit, bool indexHasVariants)
{
    int variants = 0;
    for (const Hit &h : strict)
        variants += h.kind == QLatin1String("variant") ? 1 : 0;
    if (variants >= limit)
        return false;
    return indexHasVariants || strict.size() < limit;
}

bool holdsTerm(const QString &lower, const QStringList &terms)
{
    for (const QString &t : terms)
        if (lower.contains(t))
            return true;
    return false;
}

// The line a snippet is taken from (0-based): the first body line with a
// term, else the first heading with one, else the record's first line.
int snippetIndex(const Hit &hit, const QStringList &lines, const QStringList &terms)
{
    const int first = hit.kind == QLatin1String("variant") ? hit.line : hit.line - 1;
    int headingHit = -1;
    for (int i = first; i >= 0 && i < hit.endLine && i < lines.size(); ++i) {
        const QString line = lines.at(i);
        if (!holdsTerm(line.toLower(), terms))
            continue;
        if (!line.trimmed().startsWith(QLatin1Char('#')))
            return i;
        if (headingHit < 0)
            headingHit = i;
    }
    if (headingHit >= 0)
        return headingHit;
    return std::min(first, int(lines.size()) - 1);
}

QString snippetText(const QString &line, const QStringList &terms)
{
    static const QRegularExpression hashes(QStringLiteral("^#+\\s*"));
    static const QRegularExpression picture(
        QStringLiteral("!\\[(?:ФИГУРА\\s*[–-]\\s*)?([^\\]]*)\\]\\([^)]*\\)"));
    QString text = line.trimmed();
    text.remove(hashes);
    text.replace(picture, QStringLiteral("[фигура: \\1]"));
    const QString lower = text.toLower();
    int pos = -1;
    for (const QString &t : terms) {
        const int at = lower.indexOf(t);
        if (at >= 0 && (pos < 0 || at < pos))
            pos = at;
    }
    const int start = pos > kSnippetLead ? pos - kSnippetLead : 0;
    QString snippet = text.mid(start, kSnippetChars);
    if (pos > kSnippetLead)
        snippet.prepend(QChar(0x2026));
    if (start + kSnippetChars < text.size())
        snippet.append(QChar(0x2026));
    return snippet;
}

// The headings that enclose the snippet line, outermost first.
QStringList headingPath(const Hit &hit)
{
    QList<Heading> stack;
    for (const Heading &h : hit.headings) {
        if (h.line > hit.snippetLine)
            break;
        while (!stack.isEmpty() && stack.last().level >= h.level)
            stack.removeLast();
        stack.append(h);
    }
    QStringList path;
    for (const Heading &h : std::as_const(stack))
        path.append(h.text);
    return path;
}

// Library hits the scope admits, of the given families, with the prefix.
QList<Hit> libraryList(const QList<Hit> &hits, const QStringList &families, int limit)
{
    QList<Hit> out;
    for (Hit h : hits) {
        if (out.size() >= limit)
            break;
        if (!BaseIndex::libraryAllowed(h.file))
            continue;
        if (!families.isEmpty() && !families.contains(familyStem(h.file)))
            continue;
        h.file.prepend(kSearchLibraryPrefix);
        out.append(h);
    }
    return out;
}

// Library hit, own hit, library hit … up to limit.
QList<Hit> interleave(const QList<Hit> &library, const QList<Hit> &own, int limit)
{
    QList<Hit> out;
    const qsizetype longer = std::max(library.size(), own.size());
    for (qsizetype i = 0; i < longer && out.size() < limit; ++i) {
        if (i < library.size())
            out.append(library.at(i));
        if (i < own.size() && out.size() < limit)
            out.append(own.at(i));
    }
    return out;
}

} // namespace

QList<Hit> BaseIndex::searchOwn(const QString &query, const QString &kind, int limit,
                                QString *error, const QStringList &themeFiles) const
{
    const QStringList terms = queryTerms(query, 4);
    if (terms.isEmpty()) {
        if (error)
            *error = QStringLiteral("Празна заявка — дайте думи за търсене.");
        return {};
    }
    QString openError;
    if (!openDb(&openError)) {
        if (error)
            *error = openError;
        return {};
    }
    if (limit < 1)
        return {};
    const QStringList kindTerms = queryTerms(kind, 3);
    const QString conn = connName();
    QString failure;
    QList<Hit> strict = runMatch(conn, ftsQuery(terms, true, kindTerms), themeFiles, limit, &failure);
    rerank(strict, terms);
    QList<Hit> loose;
    if (terms.size() >= 2 && looseCounts(strict, limit, hasVariants())) {
        loose = runMatch(conn, ftsQuery(terms, false, kindTerms), themeFiles, limit, &failure);
        rerank(loose, terms);
    }
    QList<Hit> result = mergeLists(strict, loose, limit);
    if (result.isEmpty() && !failure.isEmpty()) {
        if (error)
            *error = QStringLiteral("Търсенето не успя: %1").arg(failure);
        return result;
    }
    QHash<QString, QStringList> linesOf;
    for (Hit &h : result) {
        auto it = linesOf.find(h.file);
        if (it == linesOf.end())
            it = linesOf.insert(h.file, fileLines(h.file));
        const int index = snippetIndex(h, it.value(), terms);
        if (index < 0)
            continue;
        h.snippetLine = index + 1;
        h.snippet = snippetText(it.value().at(index), terms);
        h.path = headingPath(h);
    }
    return result;
}

bool BaseIndex::hasVariants() const
{
    int generation = 0;
    {
        QMutexLocker lock(&m_connMutex);
        if (m_variantsGeneration == m_generation)
            return m_hasVariants;
        generation = m_generation;
    }
    QSqlQuery q(QSqlDatabase::database(connName(), false));
    // A failing statement counts as "may hold variants": the loose list runs.
    const bool has = !q.exec(QStringLiteral("SELECT 1 FROM variants WHERE kind = 'variant' LIMIT 1"))
                     || q.next();
    QMutexLocker lock(&m_connMutex);
    m_variantsGeneration = generation;
    m_hasVariants = has;
    return has;
}

QList<Hit> BaseIndex::search(const QString &query, const QString &kind, int limit,
                             QString *error, const QStringList &themeFiles) const
{
    if (!library)
        return searchOwn(query, kind, limit, error, themeFiles);
    const Scope scope = threadScope();
    QString ownFailure, libraryFailure;
    QList<Hit> result;
    if (scope.own)
        result = searchOwn(query, kind, limit, &ownFailure, themeFiles);
    if (scope.library && !scope.roots.isEmpty()) {
        QStringList families;
        for (const QString &f : themeFiles) {
            const QString stem = familyStem(f);
            if (!families.contains(stem))
                families.append(stem);
        }
        const QList<Hit> hits = library->searchOwn(query, kind, std::max(limit, 10) * 4,
                                                   &libraryFailure);
        const QList<Hit> fromLibrary = libraryList(hits, families, limit);
        if (!scope.own) {
            result = fromLibrary;
            ownFailure = libraryFailure;
        } else if (!fromLibrary.isEmpty()) {
            result = interleave(fromLibrary, result, limit);
        }
    }
    if (error && result.isEmpty())
        *error = ownFailure;
    return result;
}

int BaseIndex::medianCharsOwn(const QStringList &themeFiles) const
{
    if (themeFiles.isEmpty() || !openDb())
        return 0;
    QSqlQuery q(QSqlDatabase::database(connName(), false));
    if (!q.prepare(QStringLiteral("SELECT chars FROM variants WHERE kind = 'variant' AND file IN "
                                  "(%1) ORDER BY chars")
                       .arg(placeholders(int(themeFiles.size())))))
        return 0;
    for (const QString &f : themeFiles)
        q.addBindValue(f);
    QList<qint64> values;
    if (q.exec())
        while (q.next())
            values.append(q.value(0).toLongLong());
    const qsizetype n = values.size();
    if (n == 0)
        return 0;
    if (n % 2 == 1)
        return int(values.at(n / 2));
    return int((values.at(n / 2 - 1) + values.at(n / 2)) / 2);
}

int BaseIndex::medianChars(const QStringList &themeFiles) const
{
    if (!library)
        return medianCharsOwn(themeFiles);
    return threadScope().own ? medianCharsOwn(themeFiles) : 0;
}

} // namespace base
