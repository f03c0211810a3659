/*
 * Compares each technology card with the unit-price analyses of the positions its heading names.
 * The chapters are scanned line by line; a matching level-4 heading gives the title and the
 * references, and the lines below it give the body. Each reference is looked up in the analysis
 * book, and the machines and leading materials the body does not mention collect in a CardFind,
 * which then becomes at most two issues. No state outlives a card except the output list.
 */
#include "domains/tp/checks/ordercheck.h"

#include <QRegularExpression>

namespace tp {

namespace ocanalyses {

// A card with no analysed position leaves all three lists empty, and so yields no issue.
struct CardFind
{
    QStringList positions; // analysed references, repeats kept
    QStringList machines;
    QStringList materials;
};

// The card's body: the lines after the heading up to the next heading of
// level 1 to 4; level-5 part titles belong to it.
QString cardBody(const QStringList &lines, int heading)
{
    // "##### " does not match: after at most four "#" the pattern wants white space and finds a
    // fifth "#".
    static const QRegularExpression end(QStringLiteral("^(#{1,4})\\s"));
    QString body;
    for (int i = heading + 1; i < lines.size(); ++i) {
        if (end.match(lines.at(i)).hasMatch())
            break;
        body += lines.at(i) + QLatin1Char('\n');
    }
    return body;
}

void appendMissing(const QStringList &names, const QString &body, const AnalysisAccess &access,
                   QStringList *missing)
{
    for (const QString &name : names) {
        // Two positions of one card often share a machine; the second test names it once.
        if (!access.mentions(body, name) && !missing->contains(name))
            missing->append(name);
    }
}

CardFind findMissing(const QString &refs, const QString &body, const an::Book &book,
                     const AnalysisAccess &access)
{
    CardFind find;
    // "1.2, 1.3; 4" gives three references, trimmed one by one below.
    const QStringList pieces = refs.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QString ref = piece.trimmed();
        QStringList machinery;
        QStringList leading;
        // A reference the book has no analysis for is passed over, and is not named in the message
        // either.
        if (!access.technology(book, ref, &machinery, &leading))
            continue;
        find.positions.append(ref);
        appendMissing(machinery, body, access, &find.machines);
        appendMissing(leading, body, access, &find.materials);
    }
    return find;
}

void cardIssues(const ChapterEntry &chapter, int line, const QString &name, const CardFind &find,
                const QString &source, QList<CheckIssue> *out)
{
    const QString title = name.left(80);
    const QString positions = find.positions.join(QStringLiteral(", "));
    if (!find.machines.isEmpty()) {
        // The four texts go into a single arg() call, which replaces the markers in one pass;
        // chained calls would also replace a "%2" that stands in a title.
        out->append(CheckIssue{true, chapter.id, line, QStringLiteral("card-analysis"),
            QStringLiteral("„%1“ (поз. %2): картата не описва механизацията по анализа на единичната цена "
                           "(%3): %4 — технологията трябва да следва анализа (друга машина/метод е друга "
                           "цена); опишете я в „Технология на изпълнение“ или уточнете анализа.")
                .arg(title, positions, source, find.machines.join(QStringLiteral("; ")))});
    }
    if (!find.materials.isEmpty()) {
        out->append(CheckIssue{false, chapter.id, line, QStringLiteral("card-analysis-mat"),
            QStringLiteral("„%1“ (поз. %2): водещите материали по анализа (%3) не са в картата: %4 — "
                           "опишете ги в „Материали и изисквания към тях“.")
                .arg(title, positions, source, find.materials.join(QStringLiteral("; ")))});
    }
}

} // namespace ocanalyses

QList<CheckIssue> analysisTechIssuesWith(const CheckInput &input, const an::Sourced &analyses,
                                         const AnalysisAccess &access)
{
    using namespace ocanalyses;
    // "#### Изкоп (поз. 3, 4)" gives "Изкоп" as the title and "3, 4" as the references. Levels 2
    // and 3 match too and are dropped by the length test on the first group.
    static const QRegularExpression heading(
        QStringLiteral("^(#{2,4})\\s+(.+?)\\s*\\(поз\\.\\s*([^)]+)\\)\\s*$"));
    QList<CheckIssue> out;
    if (!access.technology || !access.mentions)
        return out;
    for (const ChapterEntry &chapter : input.chapters) {
        const QStringList lines = chapter.text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = heading.match(lines.at(i).trimmed());
            if (!m.hasMatch() || m.capturedLength(1) != 4)
                continue;
            const CardFind find = findMissing(m.captured(3), cardBody(lines, i), analyses.book, access);
            // The index counts from 0, the reported line from 1.
            cardIssues(chapter, i + 1, m.captured(2), find, analyses.source, &out);
        }
    }
    return out;
}

} // namespace tp
