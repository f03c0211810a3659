/*
 * Builds one text out of several files: the beginning of each and, when a query is given, passages
 * from further on that hold its terms. Each path is resolved against the attached folders, its
 * text is taken from the cache, and a block with a heading is appended. A path that can't be
 * resolved or read gets a block with the reason, so one bad path doesn't spoil the rest. Paths are
 * handled in the order given until the output budget is passed, and those after that are only
 * named at the end.
 */
#include "folders/files.h"
#include "folders/passages.h"
#include "folders/resolve.h"
#include "folders/textcache.h"
#include "folders/textsearch.h"

#include <QFileInfo>
#include <algorithm>

namespace delo {

namespace {

// Output after which no further file is started.
constexpr qsizetype kOutputBudget = 90000;
// Counts the passages printed for one document, not those skipped as already shown.
constexpr int kPassagesShown = 5;

// Zero or less means the default of 1500; other values are brought into range, so 50 becomes 200
// and 20000 becomes 8000.
int charsPerFile(int chars)
{
    return chars <= 0 ? 1500 : std::clamp(chars, 200, 8000);
}

// The first chars units, cut at the last line feed when that lies past the
// half; the whole text when it is not longer.
QString beginningOf(const QString &text, int chars)
{
    if (text.size() <= chars)
        return text;
    QString begin = text.left(chars);
    const qsizetype nl = begin.lastIndexOf(QLatin1Char('\n'));
    // With chars 1000, a line feed at 900 cuts the text there, while one at 400 is ignored because
    // too much would be lost. No line feed gives -1 and fails the test as well.
    if (nl > chars / 2)
        begin.truncate(nl);
    return begin;
}

// Starts with a comma because it is set right behind the entry line; without a page count it is
// empty.
QString pagesText(const CachedText &t)
{
    if (t.pages < 1)
        return QString();
    if (t.emptyPages < 1)
        return QStringLiteral(", %1 стр.").arg(t.pages);
    return QStringLiteral(", %1 стр. (%2 без текст — сканирани)").arg(t.pages).arg(t.emptyPages);
}

// The passages past the beginning where the terms stand, and the terms the
// document lacks.
QString passagesText(const QStringList &parts, const QStringList &terms, qsizetype shown)
{
    const QList<FoldedPart> folded = foldParts(parts);
    QList<int> counts;
    // Fills counts with one number per term in the order of terms; the loop over missing terms
    // below relies on that.
    const QList<Hit> hits = findHits(folded, terms, &counts);
    const QList<PartMark> marks = partMarks(parts);
    QString out;
    int written = 0;
    for (const Excerpt &x : pickExcerpts(parts, folded, hits, 200, 400, 8)) {
        if (written >= kPassagesShown)
            break;
        // This lies in the beginning, which the caller has already printed.
        if (x.part == 0 && x.pos < shown)
            continue;
        const QString label = placeLabel(marks, x.part, x.pos, int(parts.size()));
        out += QStringLiteral("[%1] %2\n")
                   .arg(label.isEmpty() ? QStringLiteral("по-нататък") : label, x.text);
        ++written;
    }
    QStringList missing;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        // The count covers all parts, so a term found only in the beginning or in an unprinted
        // passage isn't called missing.
        if (counts.at(i) == 0)
            missing.append(QStringLiteral("„%1“").arg(terms.at(i)));
    }
    if (!missing.isEmpty())
        out += QStringLiteral("[няма в документа: %1]\n").arg(missing.join(QStringLiteral(", ")));
    return out;
}

QString documentBlock(const QString &line, const CachedText &t, int chars, const QStringList &terms)
{
    const QStringList parts = folders::textParts(t.text);
    const QString begin = beginningOf(t.text, chars);
    // The beginning is always a prefix of the text, so equal lengths mean nothing was cut.
    const bool whole = begin.size() == t.text.size();
    const QString total = groupDigits(t.text.size());
    QString size;
    if (whole)
        size = QStringLiteral("целият текст (%1 знака)").arg(total);
    else if (parts.size() >= 2)
        size = QStringLiteral("началото от %1 знака (%2 части за read_folder_file)")
                   .arg(total, QString::number(parts.size()));
    else
        size = QStringLiteral("началото от %1 знака").arg(total);
    QString out = QStringLiteral("### %1%2 — %3\n").arg(line, pagesText(t), size);
    out += begin.trimmed() + QLatin1Char('\n');
    // The untrimmed length is passed on, since passage positions count the leading blanks that the
    // output drops. A text shown whole needs no passages.
    if (!whole && !terms.isEmpty())
        out += passagesText(parts, terms, begin.size());
    return out + QLatin1Char('\n');
}

QString pathBlock(const QList<folders::Folder> &folders, const QString &path, int chars,
                  const QStringList &terms, TextCache *cache)
{
    QString error;
    const QString abs = folders::resolve(folders, path, &error);
    // An empty path is the sign of failure, and error then holds the reason for the heading.
    if (abs.isEmpty())
        return QStringLiteral("### %1 — %2\n\n").arg(path, error);
    const QFileInfo info(abs);
    // Folders are turned away before the cache is asked for a text.
    if (info.isDir())
        return QStringLiteral("### %1 — папка е; съдържанието ѝ — с folder_inventory.\n\n").arg(path);
    const Entry entry = makeEntry(path, QString(), info);
    const QString line = entryLine(entry);
    const CachedText t = cache->get(entry);
    if (!t.ok) {
        // The reader's sentences end with a full stop of their own.
        QString reason = t.error.isEmpty() ? QStringLiteral("не се чете") : t.error;
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        return QStringLiteral("### %1 — %2.\n\n").arg(line, reason);
    }
    // The read succeeded but gave only blanks, so the heading points to the tool that shows the
    // file instead.
    if (t.text.trimmed().isEmpty())
        return QStringLiteral("### %1 — няма текст (сканиран документ или снимка): гледа се с "
                              "view_folder_file.\n\n")
            .arg(line);
    return documentBlock(line, t, chars, terms);
}

} // namespace

// Cancelling returns the blocks finished so far; the remaining paths are then not listed as left
// out.
QString excerptsText(const QList<folders::Folder> &folders, const QStringList &paths, int chars,
                     const QString &query, TextCache *cache, const Progress &progress,
                     const std::atomic<bool> *cancel)
{
    const QStringList terms = query.isEmpty() ? QStringList() : queryTerms(query);
    const int perFile = charsPerFile(chars);
    QString out;
    QStringList notShown;
    for (int i = 0; i < paths.size(); ++i) {
        if (cancel && cancel->load())
            break;
        if (progress)
            progress(i, int(paths.size()));
        // Checked before each file, so the last block may run past the budget. From then on the
        // text no longer grows, and all later paths land in notShown.
        if (out.size() > kOutputBudget)
            notShown.append(paths.at(i));
        else
            out += pathBlock(folders, paths.at(i), perFile, terms, cache);
    }
    if (!notShown.isEmpty())
        out += QStringLiteral("Не са показани (твърде много текст за едно извикване) — извикай пак с "
                              "тях: %1\n")
                   .arg(notShown.join(QStringLiteral("; ")));
    return out;
}

} // namespace delo
