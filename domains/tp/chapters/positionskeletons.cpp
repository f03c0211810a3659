/*
 * Writes Markdown cards for chosen positions of the bill and reads position references back out of
 * chapter headings. kssPositionsText filters the indices, adds a group comment when the group
 * changes and passes the position to skeletonCard, which appends to one shared line list that is
 * joined at the end. The card headings get their names through shortenText, while kssIdsInText
 * works on finished text and shares no state with the rest.
 */
#include "domains/tp/chapters/positionskeletons.h"

#include "domains/tp/chapters/chapters.h"
#include "domains/kss/numbers.h"
#include "domains/tp/chapters/methodparts.h"

#include <QRegularExpression>
#include <QStringList>

namespace tp {

namespace {

// " – 120 м" for a position with a quantity; empty without one.
QString skeletonQtySuffix(const KssPosition &p)
{
    // The dash belongs to the suffix, so a position without a quantity leaves no dangling dash in
    // the heading or the list.
    if (!p.hasQty)
        return QString();
    return QStringLiteral(" – %1 %2").arg(formatNumber(p.qty), p.unit);
}

void skeletonCard(const KssPosition &p, QStringList &lines)
{
    const QString qty = skeletonQtySuffix(p);
    // The heading carries the name cut to about 100 characters; the list item below keeps the full
    // name, so nothing is lost by the cut.
    lines << QString()
          << QStringLiteral("### Позиция %1 – %2%3").arg(QString::number(p.n), shortenText(p.name, 100), qty)
          << QStringLiteral("Отнася се за позиции:") << QStringLiteral("- %1%2").arg(p.name, qty);
    for (const PositionBlock &b : positionBlocks()) {
        lines << QString() << QStringLiteral("**%1) %2**").arg(QString::number(b.number), b.title)
              << positionBlockMarker(b, p.n);
    }
}

} // namespace

QString kssPositionsText(const Kss &kss, const QList<int> &indices, const QSet<int> &skip)
{
    QStringList lines;
    lines << QStringLiteral(
                 "<!-- Скелетът „Позиция N – …“ от КСС (%1): N е № на позицията; блоковете 1)–7) са "
                 "по метода (раздел 5) — маркерите се заменят с текста от базата за ТОЗИ обект "
                 "(fill_position). Еднакви технологии могат да се съберат в една позиция: „Отнася се "
                 "за позиции“ изрежда всяка. -->")
                 .arg(commentSafe(kss.file));
    bool first = true;
    QString group;
    for (const int i : indices) {
        // The range test must come first, because at() requires a valid index.
        if (i < 0 || i >= kss.positions.size() || skip.contains(kss.positions.at(i).n))
            continue;
        const KssPosition &p = kss.positions.at(i);
        // Skipped positions never reach this point, so they do not affect the grouping. A group
        // that returns after another one gets its comment again.
        if (first || p.group != group) {
            first = false;
            group = p.group;
            if (!group.isEmpty())
                lines << QString() << QStringLiteral("<!-- %1 -->").arg(commentSafe(group));
        }
        skeletonCard(p, lines);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QSet<QString> kssIdsInText(const QString &text)
{
    static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s+.*\\(поз\\.\\s*([^)]*)\\)"),
                                            QRegularExpression::MultilineOption);
    // Dotted numbers are tried first, so "1.2" stays one reference instead of two. The Unicode
    // option makes Cyrillic letters count as word characters for \b: "(поз. 1.2, 5а)" gives "1.2"
    // and "5а".
    static const QRegularExpression ref(QStringLiteral("\\d+(?:\\.\\d+)+|\\b\\d+[а-я]?\\b"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    QSet<QString> ids;
    auto headings = heading.globalMatch(text);
    while (headings.hasNext()) {
        auto refs = ref.globalMatch(headings.next().captured(1));
        while (refs.hasNext())
            ids.insert(refs.next().captured(0));
    }
    return ids;
}

QString shortenText(const QString &text, int length)
{
    if (length >= text.size())
        return text;
    // A negative length skips the search, since lastIndexOf would count it from the end; the
    // result is then just "…". For "Кофраж на стени" and length 10 the space at 9 is past the
    // middle, giving "Кофраж на…".
    const qsizetype space = length < 0 ? -1 : text.lastIndexOf(QLatin1Char(' '), length);
    const qsizetype cut = space >= length / 2 ? space : length;
    return text.left(qMax<qsizetype>(cut, 0)).trimmed() + QStringLiteral("…");
}

} // namespace tp
