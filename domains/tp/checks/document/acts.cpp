/*
 * Runs two searches over each scanned paragraph. The first gathers citations into the result as
 * two parallel lists, the act and the place where it first appears. The second tries each row of a
 * table of outdated or mistitled acts and turns the hits into warnings through dobavi. The two are
 * independent, so an act can be listed as cited and also warned about.
 */
#include "domains/tp/checks/document/context.h"
#include "domains/tp/checks/document/text.h"

// The normative acts that the proposal cites, each once with the place of
// its first mention, and mentions of acts that are repealed, superseded or
// cited under a wrong title.
namespace tp::p5 {

namespace {

// One row of the table: shablon is a regular expression, not plain text, so a literal dot or
// bracket in a new row must be escaped.
struct OstaryalAkt
{
    QString shablon;
    QString belezhka;
};

const QList<OstaryalAkt> &ostareliAkti()
{
    // Built on the first call and shared afterwards; it must stay constant, since callers hold a
    // reference to it.
    static const QList<OstaryalAkt> table {
        { QStringLiteral("Правилник за безопасността на труда при СМР"),
            QStringLiteral("остарял/отменен акт – провери") },
        { QStringLiteral(
              "ПИПСМР|Правилник за изпълнение и приемане на строителни и монтажни работи"),
            QStringLiteral("отменен (части) – провери") },
        { QStringLiteral("Правилник за приемане на земната основа"),
            QStringLiteral("стар правилник – провери дали е в сила") },
        { QStringLiteral("Правила за приемане на земни работи"),
            QStringLiteral("стар правилник – провери дали е в сила") },
        { QStringLiteral(R"(Наредба\s*№?\s*1з?\s*-\s*1971)"),
            QStringLiteral("провери актуалната редакция") },
        { QStringLiteral("ДКЕВР"), QStringLiteral("днес КЕВР") },
        { QStringLiteral(
              R"(минимални(?:те)?\s+изисквания\s+(?:на|за)\s+(?:строителните|строителни)\s+площадки)"),
            QStringLiteral("непълно/сгрешено заглавие – „Наредба № 2 от 22.03.2004 г. за "
                           "минималните изисквания за "
                           "здравословни и безопасни условия на труд при извършване на строителни "
                           "и монтажни работи“") },
    };
    return table;
}

} // namespace

void proveriAkti(Kontekst &k, Rezultat &rezultat)
{
    // "Наредба № 2 от 22.03.2004 г." is taken whole: the number, then a date of 4 to 10 digits and
    // dots. A date with the month in words falls to the second alternative.
    const QRegularExpression citat = izraz(QStringLiteral(
        R"((Наредба\s*№?\s*[\wIVXз\-–./]{1,15}(?:\s*(?:от|/)\s*[\d.]{4,10}\s*(?:г\.?)?|\s*от\s*\d{1,2}\s+[а-я]+\s+\d{4}\s*г?\.?)?)"
        R"(|Регламент\s*\(ЕС\)\s*(?:№\s*)?\d+/\d+|Закон за [а-я ]{5,60}|\bЗУТ\b|\bЗОП\b|\bЗУО\b|\bЗЗБУТ\b|\bЗКИР\b))"));
    const QRegularExpression prazno = izraz(QStringLiteral("\\s+"));
    for (const int i : std::as_const(k.skanirani)) {
        const Abzac &a = k.docx.abzaci.at(i);
        for (const QRegularExpressionMatch &m : vsichkiSavpadenia(citat, a.tekst)) {
            // Runs of white space become one space before the comparison, so a double space does
            // not make a second act.
            const QString akt = m.captured(0).replace(prazno, QStringLiteral(" ")).trimmed();
            // Both lists grow only here and together, so an act and its place share one index.
            if (!rezultat.akti.contains(akt)) {
                rezultat.akti.append(akt);
                rezultat.aktiMesta.append(a.mesto);
            }
        }
        // Unlike the citations, these hits are not reduced to the first: each one in each
        // paragraph gives its own warning.
        for (const OstaryalAkt &row : ostareliAkti()) {
            for (const QRegularExpressionMatch &m : vsichkiSavpadenia(izraz(row.shablon), a.tekst))
                dobavi(k, QStringLiteral("Остарял акт?"), QString::fromUtf16(kVnimanie), a.mesto,
                    QStringLiteral("%1: %2").arg(row.belezhka, izvadka(a.tekst, m, 40)));
        }
    }
}

} // namespace tp::p5
