// The schedule workbook's fifth sheet, "График на плащанията": the value of
// the work executed in each month without VAT, by group of the schedule,
// with live formulas for the monthly and running totals, the share of the
// whole, the month's VAT and the amount to pay, and a chart of the monthly
// and running values. The values come priced and spread from the diagrams.
#include "domains/lkg/workbookframe.h"

#include "domains/an/money.h"

#include <algorithm>

namespace lkg::workbook {

// Named rather than anonymous: the unity build joins these files.
namespace paymentsheet {

constexpr int kRight = 3;
// Objects at namespace scope in one file are initialised from top to bottom, so this string has to
// stay above the styles that are built from it; the same holds for kMoney and kTotalMoney, which
// later styles copy.
const QString kTotalFill = QStringLiteral("DDEBF7");

const XlsxStyle kHeader = Style()
                              .bold()
                              .size(8)
                              .color(QStringLiteral("FFFFFF"))
                              .fill(QStringLiteral("1F4E79"))
                              .align(kCentre)
                              .wrap()
                              .border();
const XlsxStyle kNumber = Style().size(8).align(kCentre).border();
const XlsxStyle kText = Style().size(8).align(kLeft).wrap().border();
const XlsxStyle kMoney = Style().size(8).align(kRight).border().format("#,##0.00");
const XlsxStyle kMoneyBold = Style{kMoney}.bold();
const XlsxStyle kTotalLabel = Style().bold().size(8).fill(kTotalFill).align(kLeft).border();
const XlsxStyle kTotalMoney = Style().bold().size(8).fill(kTotalFill).align(kRight).border().format("#,##0.00");
const XlsxStyle kTotalPercent = Style{kTotalMoney}.format("0.0%");
const XlsxStyle kWarning = Style().size(8).color(QStringLiteral("C00000")).align(kLeft);

// Month m stands in column m + 3. chart() writes the letter D out, so moving the months means
// changing it there too.
constexpr int kFirstMonth = 4; // D
// totalRow(), the number of the last group row and the SUM(C6:…) text in totals() repeat this 6 as
// a literal; they have to move together.
constexpr int kFirstGroupRow = 6;

// A number inside a formula: the shortest form with a decimal point.
QString formulaNumber(double x)
{
    return QString::number(x, 'f', QLocale::FloatingPointShortest);
}

class PaymentsWriter
{
public:
    // At least one month column is kept even when the diagrams have no months, so that ranges such
    // as D6:D6 stay valid. With twelve months the last column is 15, letter O.
    explicit PaymentsWriter(Context &ctx)
        : m_c(ctx), m_x(ctx.x), m_d(ctx.diagrams), m_groups(int(ctx.diagrams.stages.size())),
          m_months(std::max(ctx.diagrams.months, 1)), m_last(XlsxBook::colName(m_months + kFirstMonth - 1))
    {
    }

    // The rows depend on the number of groups. With four, the groups take rows 6–9, the totals
    // rows 10–14, the note on unpriced positions row 16, and the chart starts at 18. Without
    // prices the heading gives the reason and the chart is left out, but the table is still
    // written.
    void run()
    {
        const bool priced = !m_d.paymentsBasis.isEmpty();
        sheetHeading(m_x, s, QStringLiteral("ГРАФИК НА ПЛАЩАНИЯТА (изпълнено по месеци)"), m_c.object,
                     priced ? QStringLiteral("Стойността на позициите е по %1 (без ДДС), разпределена равномерно в "
                                             "работните дни на дейността от ЛКГ; месец = %2 календарни дни от "
                                             "началото. Рамковите дейности са в допълнителните разходи на цените.")
                                  .arg(m_d.paymentsBasis)
                                  .arg(m_d.monthDays)
                            : QStringLiteral("Няма цени (остойностена КСС или анализи на единичните цени) — графикът "
                                             "на плащанията не е построен."),
                     m_months + 3);
        m_x.setWidth(s, 1, 4);
        m_x.setWidth(s, 2, 46);
        m_x.setWidth(s, 3, 14);
        header();
        for (int i = 0; i < m_groups; ++i)
            group(m_d.stages.at(i), i, kFirstGroupRow + i);
        totals();
        if (!m_d.unpriced.isEmpty())
            m_x.setString(s, m_groups + 12, 2,
                          QStringLiteral("Без цена (не са включени): %1").arg(m_d.unpriced.join(QStringLiteral(", "))),
                          kWarning);
        if (priced)
            chart();
    }

private:
    static constexpr int s = Payments;

    [[nodiscard]] int totalRow() const { return m_groups + 6; }
    [[nodiscard]] static QString letters(int m) { return XlsxBook::colName(m + kFirstMonth - 1); }

    void header()
    {
        m_x.setString(s, 5, 1, QStringLiteral("№"), kHeader);
        m_x.setString(s, 5, 2, QStringLiteral("Група (клон на графика)"), kHeader);
        m_x.setString(s, 5, 3, QStringLiteral("Стойност без ДДС, €"), kHeader);
        const QDate start = m_c.plan.startDate;
        for (int m = 1; m <= m_months; ++m) {
            // With months of 30 days, month 2 covers days 31–60; if the schedule ends on day 50,
            // the label says 31–50. The products are taken in 64 bits so that they cannot overflow
            // an int.
            const qint64 first = qint64(m_d.monthDays) * (m - 1) + 1;
            const qint64 last = std::min<qint64>(m_c.days, qint64(m_d.monthDays) * m);
            QString text = QStringLiteral("Месец %1\n(дни %2–%3)").arg(m).arg(first).arg(last);
            // Day 1 is the start date itself, hence the minus one in both offsets. Without a valid
            // start date the label keeps the day numbers alone.
            if (start.isValid())
                text += QStringLiteral("\n%1–%2")
                            .arg(start.addDays(first - 1).toString(QStringLiteral("dd.MM")),
                                 start.addDays(last - 1).toString(QStringLiteral("dd.MM.yy")));
            m_x.setString(s, 5, m + kFirstMonth - 1, text, kHeader);
            m_x.setWidth(s, m + kFirstMonth - 1, 14);
        }
    }

    void group(const dg::StagePayments &g, int i, int r)
    {
        m_x.setNumber(s, r, 1, i + 1, kNumber);
        m_x.setString(s, r, 2, g.name, kText);
        // The cached total comes ready from the diagrams, so it has to equal the sum of the
        // group's months; otherwise the figure would change at the first recalculation.
        m_x.setFormula(s, r, 3, QStringLiteral("SUM(%1%3:%2%3)").arg(letters(1), m_last).arg(r), g.total, kMoneyBold);
        for (int m = 1; m <= m_months; ++m)
            m_x.setNumber(s, r, m + kFirstMonth - 1, dayValue(g.perMonth, m - 1), kMoney);
    }

    void totals()
    {
        const int t = totalRow();
        // The order is that of rows t to t + 4, which the formulas below fill. The null entry
        // stands for the label that needs the VAT rate put in at run time.
        const char *labels[] = {"ИЗПЪЛНЕНО ЗА МЕСЕЦА, без ДДС", "НАТРУПАНО, без ДДС", "Натрупано, % от общото", nullptr,
                                "ЗА ПЛАЩАНЕ ЗА МЕСЕЦА, с ДДС"};
        for (int k = 0; k < 5; ++k)
            m_x.setString(s, t + k, 2,
                          labels[k] ? QString::fromUtf8(labels[k])
                                    : QStringLiteral("ДДС %1 % за месеца").arg(num(m_d.vatPercent, -1)),
                          kTotalLabel);
        const QString lastGroup = QString::number(m_groups + 5);
        // With no groups the total row is itself row 6, and SUM(C6:C5) would take in its own cell,
        // a circular reference; a plain 0 is written instead. The monthly totals below have the
        // same guard.
        m_x.setFormula(s, t, 3, m_groups > 0 ? QStringLiteral("SUM(C6:C%1)").arg(lastGroup) : QStringLiteral("0"),
                       m_d.total, kTotalMoney);
        const QString rt = QString::number(t);
        const QString cum = QString::number(t + 1);
        const QString vatRow = QString::number(t + 3);
        const QString whole = QStringLiteral("$C$") + rt;
        const QString rate = formulaNumber(m_d.vatPercent);
        for (int m = 1; m <= m_months; ++m) {
            const int c = m + kFirstMonth - 1;
            const QString x = letters(m);
            const double month = dayValue(m_d.monthly, m - 1);
            const double running = dayValue(m_d.cumulative, m - 1);
            m_x.setFormula(s, t, c, m_groups > 0 ? QStringLiteral("SUM(%1%2:%1%3)").arg(x).arg(kFirstGroupRow).arg(lastGroup)
                                                 : QStringLiteral("0"),
                           month, kTotalMoney);
            // With four groups month 1 is D10 and month 2 is D11+E10: the running total so far
            // plus the month's own.
            m_x.setFormula(s, t + 1, c, m == 1 ? x + rt : letters(m - 1) + cum + QLatin1Char('+') + x + rt, running,
                           kTotalMoney);
            // The zero test avoids a division error in the workbook, and the cached value has a
            // matching test. The $ signs keep the divisor on the grand total if the cell is copied
            // across.
            m_x.setFormula(s, t + 2, c, QStringLiteral("IF(%1=0,0,%2%3/%1)").arg(whole, x, cum),
                           m_d.total > 0 ? running / m_d.total : 0.0, kTotalPercent);
            // Rounded to cents as in the formula, so cached and recalculated values agree. At 20
            // %, a month of 1000.33 gives a VAT of 200.066, written as 200.07, and 1200.40 to pay.
            const double vat = an::round2(month * m_d.vatPercent / 100);
            m_x.setFormula(s, t + 3, c, QStringLiteral("ROUND(%1%2*%3/100,2)").arg(x, rt, rate), vat, kTotalMoney);
            m_x.setFormula(s, t + 4, c, x + rt + QLatin1Char('+') + x + vatRow, an::round2(month + vat), kTotalMoney);
        }
    }

    void chart()
    {
        // For row 10 and twelve months this refers to $D$10:$O$10. The series point at cells, so
        // the chart follows changes made in the table.
        const auto row = [this](int r) {
            return sheetRef(sheetName(Payments), QStringLiteral("$D$%1:$%2$%1").arg(r).arg(m_last));
        };
        XlsxChart chart;
        chart.title = QStringLiteral("Изпълнено по месеци и натрупано, € без ДДС");
        chart.series.append({QStringLiteral("За месеца"), row(totalRow()), QStringLiteral("4472C4"), false});
        chart.series.append({QStringLiteral("Натрупано"), row(totalRow() + 1), QStringLiteral("C00000"), true});
        chart.fromCol = 2;
        chart.fromRow = m_groups + 14;
        // The width grows with the months but never falls below that for four: twelve months end
        // at column 16, two months at column 8.
        chart.toCol = std::max(m_d.months, 4) + 4;
        chart.toRow = m_groups + 34;
        m_x.addChart(s, chart);
    }

    Context &m_c;
    XlsxBook &m_x;
    const dg::Diagrams &m_d;
    const int m_groups;
    // Has to be declared before m_last, whose initialiser reads it: members are initialised in the
    // order of declaration.
    const int m_months;
    const QString m_last; // the letters of the last month column
};

} // namespace paymentsheet

void paymentsSheet(Context &ctx)
{
    paymentsheet::PaymentsWriter(ctx).run();
}

} // namespace lkg::workbook
