// The schedule workbook's last sheet, "Обобщени показатели": the term and
// its stages, how the schedule is bound to the bill of quantities and the
// analyses, the workforce with K1 and K2, the crews by trade, the machinery,
// the materials and the payments. Figures that another sheet holds are live
// formulas over that sheet, so the summary follows any change made there.
#include "domains/lkg/workbookframe.h"

#include "core/bgnum.h"
#include "domains/kc/priced.h"

#include <algorithm>

namespace lkg::workbook {

// Named rather than anonymous: the unity build joins these files.
namespace summarysheet {

// Has to stay above the styles, which read it while they are being initialised.
const QString kNavy = QStringLiteral("1F3864");

const XlsxStyle kTitle = Style().bold().size(14).color(kNavy).align(kLeft);
const XlsxStyle kObject = Style().bold().size(10).color(kNavy).align(kLeft);
const XlsxStyle kParticipant = Style().size(9).align(kLeft);
const XlsxStyle kSection = Style().bold().size(9).color(QStringLiteral("FFFFFF")).fill(kNavy).align(kLeft).border();
const XlsxStyle kLabel = Style().size(8).align(kLeft).wrap().border();
const XlsxStyle kValue = Style().bold().size(8).align(kCentre).border();
const XlsxStyle kValueNumber = Style{kValue}.format("#,##0.00");
const XlsxStyle kNote = Style().size(8).color(QStringLiteral("404040")).align(kLeft).wrap().border();

const QString kMethod = QStringLiteral("≥ 0,5 (методиката на умението)");

class SummaryWriter
{
public:
    // Builds the range that the workforce formulas share. The trades start in row 8 of the
    // workforce sheet, so with five trades they fill rows 8–12 and the totals are in row 13; day 1
    // is in column C, so 30 days end in AF. A change in that sheet's layout has to be repeated
    // here and in trades().
    explicit SummaryWriter(Context &ctx)
        : m_c(ctx), m_x(ctx.x), m_d(ctx.diagrams), m_rows(int(ctx.plan.rows.size()))
    {
        // R: the daily totals of the workforce diagram, below its trades.
        const int totals = int(m_d.trades.size()) + 8;
        m_workers = sheetRef(sheetName(Workforce),
                             QStringLiteral("%1%3:%2%3").arg(ctx.col(3), ctx.col(ctx.days + 2)).arg(totals));
    }

    // Sections are stacked by passing row numbers on, since the stages, trades and machine groups
    // vary in number. An empty trades or machinery section takes no rows, yet the numbers in the
    // headings are fixed text, so the later sections keep theirs.
    void run()
    {
        m_x.setString(s, 1, 1, QStringLiteral("ОБОБЩЕНИ ПОКАЗАТЕЛИ И КОЕФИЦИЕНТИ"), kTitle);
        m_x.setString(s, 2, 1, QStringLiteral("Обект: %1").arg(m_c.object), kObject);
        if (!m_c.info.participant.isEmpty())
            m_x.setString(s, 3, 1, QStringLiteral("Участник: %1").arg(m_c.info.participant), kParticipant);
        m_x.setWidth(s, 1, 4);
        m_x.setWidth(s, 2, 62);
        m_x.setWidth(s, 3, 22);
        m_x.setWidth(s, 4, 70);

        const int r = term(5);
        // The row returned by term() stays empty as a gap. With three stages the heading is in row
        // 5, the term in row 6, the stages in rows 7–9, and the next heading goes to row 11.
        const int sRow = binding(r + 1);
        workforce(sRow + 1);
        // The workforce section has its heading at sRow + 1 and four figures down to sRow + 5;
        // sRow + 6 is the gap.
        int h = sRow + 7;
        if (!m_d.trades.isEmpty())
            h = trades(h);
        if (!m_d.groups.isEmpty())
            h = machinery(h);
        materials(h);
        // The materials section takes two rows, h and h + 1, so h + 3 leaves one row empty between
        // the two.
        if (!m_d.paymentsBasis.isEmpty())
            payments(h + 3);
    }

private:
    static constexpr int s = Summary;

    void heading(int r, const QString &text)
    {
        m_x.merge(s, r, 1, r, 4);
        m_x.setString(s, r, 1, text, kSection);
    }

    void label(int r, const QString &label, const QString &note)
    {
        m_x.setString(s, r, 2, label, kLabel);
        m_x.setString(s, r, 4, note, kNote);
    }

    void text(int r, const QString &label, const QString &value, const QString &note = {})
    {
        // The parameter hides the method of the same name, so the call needs this->.
        this->label(r, label, note);
        m_x.setString(s, r, 3, value, kValue);
    }

    void formula(int r, const QString &label, const QString &formula, double cached, const XlsxStyle &style,
                 const QString &note = {})
    {
        this->label(r, label, note);
        m_x.setFormula(s, r, 3, formula, cached, style);
    }

    // "SUM('Линеен график'!X8:X<N+7>)" over the schedule rows of one column.
    [[nodiscard]] QString linearSum(const char *column) const
    {
        return QStringLiteral("SUM(%1)").arg(sheetRef(
            sheetName(Linear), QStringLiteral("%1%2:%1%3").arg(QLatin1String(column)).arg(8).arg(m_rows + 7)));
    }

    // Section 1 from row r; returns the first row after the stages.
    int term(int r)
    {
        const Plan &p = m_c.plan;
        heading(r, QStringLiteral("1. Срок и етапи"));
        text(r + 1, QStringLiteral("Срок за изпълнение на СМР"), QStringLiteral("%1 календарни дни").arg(p.term),
             p.framing == QLatin1String("pismo") ? QStringLiteral("От възлагателното писмо до Акт 15")
                                                 : QStringLiteral("От Акт 2 до Констативен акт обр. 15"));
        int row = r + 2;
        // Keeps the division below defined when the plan has no term.
        const int termDays = std::max(p.term, 1);
        for (const Row &stage : p.rows) {
            // The list of stages is the top-level branches that have been given a start day;
            // deeper branches, activities and unscheduled branches are passed over.
            if (stage.kind != RowKind::Branch || stage.level != 1 || stage.start < 1)
                continue;
            // Both end days count: days 11–40 make 30 days.
            const int d = stage.end - stage.start + 1;
            // Rounding the per mille figure and dividing by ten leaves one decimal: 30 days of 90
            // give 333.3, then 333, then 33.3 %.
            const double share = bgnum::round(1000.0 * d / termDays, 0) / 10;
            text(row++, stage.description, QStringLiteral("дни %1–%2").arg(stage.start).arg(stage.end),
                 QStringLiteral("%1 дни (%2 % от срока)").arg(d).arg(num(share, -1)));
        }
        return row;
    }

    // Section 2 from row r+1; returns s, the last row of the section.
    int binding(int r)
    {
        heading(r, QStringLiteral("2. Обвързаност с КСС и анализите"));
        int positions = 0;
        double hours = 0;
        double manDays = 0;
        double shifts = 0;
        for (const Row &row : m_c.plan.rows) {
            if (row.kind == RowKind::Activity && !row.kssPosition.isEmpty())
                ++positions;
            // What the schedule sheet's labour columns hold, so that the
            // cached sums are those of the formulas.
            if (row.kind != RowKind::Branch && row.hasQuantity && row.hasNorm) {
                // A quantity of 40 with a norm of 0.5 gives 20 man-hours, which is 2.5 man-days of
                // eight hours.
                hours += row.quantity * row.norm;
                manDays += row.quantity * row.norm / 8;
            }
            // A row counts its leading machine alone, the one with the most shifts: machines with
            // 3 and 5 shifts add 5, not 8. A row without machines adds 0.
            double leading = 0;
            for (const dg::Machine &m : dg::rowMachines(row, m_c.book))
                leading = std::max(leading, m.machineShifts);
            shifts += leading;
        }
        text(r + 1, QStringLiteral("Брой позиции по КСС в графика (1:1, в реда на КСС)"), QString::number(positions));
        formula(r + 2, QStringLiteral("Нормативна трудоемкост Σ (К-во × Нвр), ч.ч."), linearSum("L"), hours,
                kValueNumber,
                QStringLiteral("Колона „Ч.Ч. общо“ — %1")
                    .arg(m_d.hasAnalyses ? QStringLiteral("нормите за труд от анализите")
                                         : QStringLiteral("разходните норми")));
        formula(r + 3, QStringLiteral("Нормативни човекодни Σ Ч.Ч./8"), linearSum("M"), manDays, kValueNumber);
        formula(r + 4, QStringLiteral("Човекодни по диаграмата на работната ръка (Σ работници по дни)"),
                QStringLiteral("SUM(%1)").arg(m_workers), m_c.figures.sum, kValue,
                QStringLiteral("Разликата спрямо нормативните човекодни идва от закръгляването на дните нагоре и "
                               "от рамковите дейности без Нвр."));
        // Without analyses the row for machine shifts is left out, so the section ends one row
        // earlier.
        if (!m_d.hasAnalyses)
            return r + 5;
        formula(r + 5, QStringLiteral("Машиносмени на водещите машини Σ (К-во × норма)"), linearSum("U"), shifts,
                kValueNumber, QStringLiteral("Колона „Мсм общо (водеща)“"));
        return r + 6;
    }

    // The formulas work on the daily totals of the workforce sheet, while the cached values come
    // from the context's figures. The number of days is written into the formulas as a constant,
    // so they follow edited worker numbers but not a change in the length of the schedule.
    void workforce(int r)
    {
        const Figures &f = m_c.figures;
        const QString &R = m_workers;
        const QString days = QString::number(m_c.days);
        heading(r, QStringLiteral("3. Работна ръка (от листа „Диаграма работна ръка“)"));
        formula(r + 1, QStringLiteral("R_max – максимален брой работници"), QStringLiteral("MAX(%1)").arg(R), f.peak,
                kValue);
        // Divides by the length of the schedule because AVERAGE would skip empty cells, and days
        // without workers have to lower the mean.
        formula(r + 2, QStringLiteral("R_ср – среден брой работници (Σ / T_о)"),
                QStringLiteral("SUM(%1)/%2").arg(R, days), f.average, kValueNumber);
        // With 600 man-days over 30 days the average is 20, and a peak of 40 gives 0.5. The test
        // for a zero peak avoids a division error.
        formula(r + 3, QStringLiteral("К1 = R_ср / R_max"),
                QStringLiteral("IF(MAX(%1)=0,0,SUM(%1)/%2/MAX(%1))").arg(R, days), f.k1, kValueNumber, kMethod);
        // The COUNTIF condition is joined from ">" and the average, so a day exactly at the
        // average does not count. With 18 of 30 days above it the result is 0.6.
        formula(r + 4, QStringLiteral("К2 = дни с R > R_ср / T_о"),
                QStringLiteral("COUNTIF(%1,\">\"&SUM(%1)/%2)/%2").arg(R, days), f.k2, kValueNumber, kMethod);
    }

    // Section 4 at row r; returns the row of the next heading.
    int trades(int r)
    {
        heading(r, QStringLiteral("4. Бригади по специалности (максимален брой, по диаграмата)"));
        const int count = int(m_d.trades.size());
        for (int i = 0; i < count; ++i) {
            // Trade i is read from row i + 8 of the workforce sheet, in the same order as in the
            // diagrams.
            const QString range =
                QStringLiteral("%1%3:%2%3").arg(m_c.col(3), m_c.col(m_c.days + 2)).arg(i + 8);
            formula(r + 1 + i, m_d.trades.at(i), QStringLiteral("MAX(%1)").arg(sheetRef(sheetName(Workforce), range)),
                    dayValue(m_d.tradePeak, i), kValue);
        }
        // One row is left empty: a heading in row 20 with five trades fills rows 21–25 and the
        // next heading goes to 27.
        return r + 2 + count;
    }

    // Section 5 at row h; returns the row of the next heading.
    int machinery(int h)
    {
        heading(h, QStringLiteral("5. Механизация (максимален брой и машинодни по графика)"));
        const int count = int(m_d.groups.size());
        for (int k = 0; k < count; ++k) {
            const dg::GroupSeries &g = m_d.groups.at(k);
            const QString shifts = g.machineShifts > 0
                                       ? QStringLiteral(" · мсм по анализите: %1").arg(num(an::round2(g.machineShifts), -1))
                                       : QString();
            // These are plain values, not formulas, so they stay as they are when another sheet is
            // edited.
            text(h + 1 + k, g.name, QString::number(g.peak),
                 QStringLiteral("машинодни: %1%2").arg(g.machineDays).arg(shifts));
        }
        return h + count + 2;
    }

    void materials(int h)
    {
        heading(h, QStringLiteral("6. Материали"));
        qint64 deliveries = 0;
        for (const dg::MaterialFlow &m : m_d.materials)
            deliveries += m.deliveries.size();
        text(h + 1, QStringLiteral("Видове материали / доставки"),
             QStringLiteral("%1 / %2").arg(m_d.materials.size()).arg(deliveries),
             m_d.hasAnalyses ? QStringLiteral("По нормите на разход от анализите")
                             : QStringLiteral("Без количества — няма анализи"));
    }

    void payments(int r)
    {
        heading(r, QStringLiteral("7. Плащания"));
        text(r + 1, QStringLiteral("Стойност на СМР без ДДС"), kc::money(m_d.total) + QStringLiteral(" €"),
             QStringLiteral("По %1").arg(m_d.paymentsBasis));
        // Without months there is no largest one to name, so the section ends with the total
        // value.
        if (m_d.months < 1)
            return;
        // The earliest of equal months wins: only a larger value moves on.
        int best = 0;
        for (int m = 1; m < m_d.months; ++m) {
            if (dayValue(m_d.monthly, m) > dayValue(m_d.monthly, best))
                best = m;
        }
        // The index starts at 0 and the months at 1: values of 300, 500 and 500 give index 1,
        // shown as month 2.
        text(r + 2, QStringLiteral("Месецът с най-голямо изпълнение"), QStringLiteral("Месец %1").arg(best + 1),
             kc::money(dayValue(m_d.monthly, best)) + QStringLiteral(" € без ДДС"));
    }

    Context &m_c;
    XlsxBook &m_x;
    const dg::Diagrams &m_d;
    const int m_rows;
    QString m_workers; // R
};

} // namespace summarysheet

void summarySheet(Context &ctx)
{
    summarysheet::SummaryWriter(ctx).run();
}

} // namespace lkg::workbook
