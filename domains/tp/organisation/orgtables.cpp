/*
 * Turns a table kind and the order's data into text of one captioned pipe table. generiraiTablica
 * compares the kind with fixed names and hands the input to a builder; the builders here make one
 * row per work group and pass the rows to markdownTablica, which cleans and joins them through
 * markdownRed. Experts and deadlines come from lookups in the input, and a failed lookup yields a
 * visible "⟦ПОПЪЛНИ: …⟧" marker in place of a blank cell. No state is kept between calls.
 */
#include "domains/tp/organisation/orgtables.h"

#include "domains/tp/organisation/expertroles.h"
#include "domains/tp/organisation/orgtablesinternal.h"

#include <QRegularExpression>

namespace tp {
namespace orgtab {

namespace {
// An empty answer from ekspertPoGrupa means no expert for the group, so the cell gets the marker.
QString roleOrMarker(const TablicaVhod &in, const QString &group, const QString &marker)
{
    const QString expert = ekspertPoGrupa(in.eksperti, group);
    return expert.isEmpty() ? marker : expert;
}
} // namespace

QString ekspertRuk(const TablicaVhod &in)
{
    return roleOrMarker(
        in, QStringLiteral("ръководство"), QStringLiteral("⟦ПОПЪЛНИ: ръководителят по договора⟧"));
}

QString ekspertKach(const TablicaVhod &in)
{
    return roleOrMarker(in, QStringLiteral("качество"),
        QStringLiteral("⟦ПОПЪЛНИ: отговорникът за качеството по договора⟧"));
}

QString ekspertBez(const TablicaVhod &in)
{
    return roleOrMarker(in, QStringLiteral("безопасност"),
        QStringLiteral("⟦ПОПЪЛНИ: отговорникът по безопасност по договора⟧"));
}

// List order decides: the first deadline that passes both patterns wins, even if a later one fits
// better. With srok "5 дни" and chlen "чл. 7" the result is "5 дни (чл. 7 от договора)".
QString nameriSrok(
    const TablicaVhod &in, const QString &key, const QString &fallback, const QString &exclude)
{
    // Unicode properties let classes such as \s and \w cover no-break spaces and Cyrillic letters,
    // which the contract text and the patterns may contain.
    const auto options = QRegularExpression::CaseInsensitiveOption
        | QRegularExpression::UseUnicodePropertiesOption;
    const QRegularExpression keyRe(key, options);
    const QRegularExpression excludeRe(exclude, options);
    for (const Srok &s : in.srokove) {
        if (!keyRe.match(s.kontekst).hasMatch())
            continue;
        // An empty pattern matches every text, so without the isEmpty test an empty `exclude`
        // would reject every deadline.
        if (!exclude.isEmpty() && excludeRe.match(s.kontekst).hasMatch())
            continue;
        // Both values go into one arg call, so a percent sign inside the deadline text is not
        // taken for a placeholder.
        return s.chlen.isEmpty() ? s.srok
                                 : QStringLiteral("%1 (%2 от договора)").arg(s.srok, s.chlen);
    }
    return fallback.isEmpty() ? QStringLiteral("⟦ПОПЪЛНИ: срок по договора⟧") : fallback;
}

// A pipe inside a cell would start an extra column and a line break would end the row, so pipes
// become slashes and whitespace runs shrink to one space: "a|b", newline, "c" gives "a/b c".
QString markdownRed(const QStringList &cells)
{
    QStringList clean;
    clean.reserve(cells.size());
    for (QString cell : cells)
        clean << cell.replace(QLatin1Char('|'), QLatin1Char('/')).simplified();
    return QStringLiteral("| ") + clean.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

// Rows are not padded or cut, so each must have as many cells as the header. Three header cells
// give the separator "|---|---|---|". The result has no trailing newline.
QString markdownTablica(
    const QString &title, const QStringList &header, const QList<QStringList> &rows)
{
    QStringList lines { QStringLiteral("Таблица: ") + title, markdownRed(header),
        QStringLiteral("|") + QStringLiteral("---|").repeated(header.size()) };
    for (const QStringList &row : rows)
        lines << markdownRed(row);
    return lines.join(QLatin1Char('\n'));
}

// Only the first character changes and the rest keeps its case: "инженер КС" becomes "Инженер КС".
QString glavna(const QString &text)
{
    if (text.isEmpty() || text.startsWith(QStringLiteral("⟦")))
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

} // namespace orgtab

namespace orgtablici_detail {
using namespace orgtab;

// Only the group name and the quality expert come from the input; the expert is the same in every
// row.
QString kontrolTablica(const TablicaVhod &in, const QStringList &groups)
{
    QList<QStringList> rows;
    for (const QString &g : groups)
        rows << QStringList { g,
            QStringLiteral("⟦ПОПЪЛНИ: показателите и допуските по ТС (числа)⟧"),
            QStringLiteral("⟦ПОПЪЛНИ: кога и колко често⟧"), glavna(ekspertKach(in)),
            QStringLiteral("⟦ПОПЪЛНИ: протокол / акт / изпитване⟧") };
    return markdownTablica(QStringLiteral("Контрол на качеството по видове работи"),
        { QStringLiteral("Видове работи"), QStringLiteral("Какво се проверява"),
            QStringLiteral("Кога"), QStringLiteral("Кой"), QStringLiteral("Документ") },
        rows);
}

QString garanciaTablica(const TablicaVhod &in, const QStringList &groups)
{
    // Looked up once and repeated in every row. Payment deadlines are excluded because their
    // context may also mention defects; the empty fallback selects the general deadline marker.
    const QString reaction = nameriSrok(
        in, QStringLiteral("представител\\s+на\\s+място|дефект"), {}, QStringLiteral("плащан"));
    QList<QStringList> rows;
    for (const QString &g : groups)
        rows << QStringList { g,
            QStringLiteral("⟦ПОПЪЛНИ: по чл. 20, ал. 4 от Наредба № 2/31.07.2003 г. — текстът от "
                           "потребителя⟧"),
            QStringLiteral("⟦ПОПЪЛНИ: предлаганият (не по-кратък от минималния)⟧"), reaction };
    return markdownTablica(QStringLiteral("Гаранционни срокове и реакция по видове работи"),
        { QStringLiteral("Видове работи"), QStringLiteral("Минимален срок"),
            QStringLiteral("Предлаган срок"), QStringLiteral("Реакция при дефект") },
        rows);
}

// Needs only the group names, since the other three cells are markers to be filled by hand.
QString resursiTablica(const QStringList &groups)
{
    QList<QStringList> rows;
    for (const QString &g : groups)
        rows << QStringList { g, QStringLiteral("⟦ПОПЪЛНИ: звено — брой и специалности⟧"),
            QStringLiteral("⟦ПОПЪЛНИ: машини с бройки⟧"),
            QStringLiteral("⟦ПОПЪЛНИ: производителност на звеното (м²/ден, м/ден, бр./ден)⟧") };
    return markdownTablica(QStringLiteral("Звена, механизация и производителност по видове работи"),
        { QStringLiteral("Видове работи"), QStringLiteral("Звено"), QStringLiteral("Машини"),
            QStringLiteral("Производителност") },
        rows);
}

} // namespace orgtablici_detail

// The word before each dash must equal the name tested in generiraiTablica. The two lists are
// separate, so a new kind has to be added to both.
QStringList vidoveTablici()
{
    return {
        QStringLiteral(
            "cikal — типовият цикъл на възлагателното писмо: стъпка, срок, отговорник, документ "
            "(+ типовите сценарии, едновременни писма, авария)"),
        QStringLiteral(
            "oku — матрицата „отговаря / контролира / участва“: стъпките × ключовите експерти"),
        QStringLiteral("komunikacia — матрицата на комуникацията: повод, инициатор, получател, "
                       "средство, срок, "
                       "документ"),
        QStringLiteral(
            "kontrol — контролът по видове работи (групите на КСС): какво, кога, кой, документ"),
        QStringLiteral("garancia — гаранционните елементи по групи на КСС: минимален срок, "
                       "предлаган срок, реакция"),
        QStringLiteral(
            "resursi — ресурсите по групи на КСС: звено, машини с бройки, производителност"),
    };
}

QString generiraiTablica(const QString &kind, const TablicaVhod &input, QString *error)
{
    using namespace orgtablici_detail;
    const QList<CikalStapka> steps = stapkiNaCikala(input);
    // With no groups the tables by type of work still get one row, covering all positions of the
    // bill, instead of a header alone.
    const QStringList groups = input.grupi.isEmpty()
        ? QStringList { QStringLiteral("Всички позиции на КСС") }
        : input.grupi;
    // The comparison is exact and case-sensitive, so "Cikal" falls through to the error below.
    if (kind == u"cikal")
        return cikalTablica(input, steps);
    if (kind == u"oku")
        return okuTablica(input, steps);
    if (kind == u"komunikacia")
        return komunikaciaTablica(input);
    if (kind == u"kontrol")
        return kontrolTablica(input, groups);
    if (kind == u"garancia")
        return garanciaTablica(input, groups);
    if (kind == u"resursi")
        return resursiTablica(groups);
    // The message lists the known kinds, so the caller can show it as it is.
    if (error)
        *error = QStringLiteral("Непознат вид таблица „%1“ — видовете: %2")
                     .arg(kind, vidoveTablici().join(QStringLiteral("; ")));
    return {};
}

} // namespace tp
