// The schedule workbook's second and third sheets: the workforce diagram, a
// trade × day matrix of formulas over the schedule sheet with the daily
// total, a histogram, the uniformity indicators and a chart; and the
// machinery diagram, machines per group and day with usage bands, the table
// of the groups and a chart.
#include "domains/lkg/workbookframe.h"

#include <algorithm>
#include <cmath>

namespace lkg::workbook {

// Named rather than anonymous: the unity build joins these files.
namespace diagramsheets {

// Colours are RRGGBB hex strings without a leading #.
const QString kNavy = QStringLiteral("1F3864");
const QString kBlue = QStringLiteral("1F4E79");
const QString kWhite = QStringLiteral("FFFFFF");
const QString kRed = QStringLiteral("C00000");
const QString kIndicatorFill = QStringLiteral("FBF4E6");

// The styles below are built from the colour constants above. Namespace-scope objects of one
// translation unit are initialized from top to bottom, so the colours have to stay ahead of the
// styles that use them.
const XlsxStyle kHeader = Style().bold().size(8).color(kWhite).fill(kBlue).align(kCentre).border();
const XlsxStyle kSectionHeader = Style().bold().size(8).color(kWhite).fill(kBlue).align(kLeft).border();
const XlsxStyle kDayCell = Style().size(7).align(kCentre).border();
const XlsxStyle kName = Style().size(8).align(kLeft).border();
const XlsxStyle kWorkforceTotalLabel = Style().bold().size(8).fill(QStringLiteral("DDEBF7")).align(kLeft).border();
const XlsxStyle kWorkforceTotal =
    Style().bold().size(7).color(kNavy).fill(QStringLiteral("DDEBF7")).align(kCentre).border();
const XlsxStyle kWorkingDayLabel = Style().size(8).color(QStringLiteral("595959")).align(kLeft).border();
const XlsxStyle kHistogramTitle = Style().bold().size(8).color(kNavy).align(kLeft);
const XlsxStyle kAverageMark = Style().bold().size(8).color(kRed).align(kLeft);
const XlsxStyle kIndicatorTitle = Style().bold().size(9).color(kWhite).fill(kNavy).align(kLeft).border();
const XlsxStyle kMachineryTotalLabel = Style().bold().size(8).fill(QStringLiteral("FCE4D6")).align(kLeft).border();
const XlsxStyle kMachineryTotal = Style().bold().size(7).fill(QStringLiteral("FCE4D6")).align(kCentre).border();
const XlsxStyle kBand = Style().size(8).fill(QStringLiteral("ED7D31")).border();
const XlsxStyle kNoBand = Style().size(8).border();
const XlsxStyle kPeriodsNote = Style().size(7).color(QStringLiteral("595959")).align(kLeft);
const XlsxStyle kTableTitle = Style().bold().size(9).color(kNavy).align(kLeft);
const XlsxStyle kTableHeader = Style().bold().size(8).color(kNavy).fill(QStringLiteral("D6DCE4")).align(kCentre).border();
const XlsxStyle kTableName = Style().size(8).align(kLeft).border().wrap();

// Columns count from 1 and day d sits in column kFirstDay + d - 1: day 1 is column 3 (C) and day
// 30 is column 32 (AF). Both sheets rely on this, and so do the formulas and chart ranges.
constexpr int kFirstDay = 3; // C
// Limits how far right a chart reaches: with 20 days it ends at column 23, with 60 days at column
// 40 instead of 63.
constexpr int kChartLastColumn = 40;

// "%1%3:%2%3" over the day columns of row r.
QString dayRange(const Context &c, int r, bool absolute = false)
{
    // For row 11 and 30 days the result is C11:AF11, or $C$11:$AF$11 when absolute. Cell formulas
    // here use the relative form and chart references the absolute one.
    const QString dollar = absolute ? QStringLiteral("$") : QString();
    return dollar + c.col(kFirstDay) + dollar + QString::number(r) + QLatin1Char(':') + dollar
           + c.col(kFirstDay + c.days - 1) + dollar + QString::number(r);
}

// One indicator row: its label, and a formula (empty: the bare number).
struct Indicator
{
    const char *label;
    QString formula;
    // The program's own figure. It is stored as the result beside the formula, or written as the
    // cell's content when the formula is empty.
    double value;
    const char *format;
    // Sets the row's label and value in red.
    bool marked;
};

// A ratio that gives 0, as the program does, where its divisor is 0.
QString ratio(int numerator, int divisor)
{
    // ratio(26, 25) gives IF(C25>0,C26/C25,0). Both arguments are row numbers in column C, not
    // values, so a schedule without workers shows 0 instead of a division error.
    return QStringLiteral("IF(C%2>0,C%1/C%2,0)").arg(numerator).arg(divisor);
}

// Writes the workforce sheet from top to bottom. With n trades, they take rows 8 to n + 7, the
// total row n + 8, the working-day flags row n + 9 and the histogram title row n + 11. Everything
// lower is placed from the row that histogram() returns. The formulas address cells by these
// computed rows, so moving a block means changing each place that computes its row.
class WorkforceWriter
{
public:
    // m_restDays is true for a week of six working days or fewer. It turns on the working-day row,
    // the factor in the trade formulas and the remark in the heading together; the formulas would
    // point at an empty row if only the factor were on.
    explicit WorkforceWriter(Context &ctx)
        : m_c(ctx), m_x(ctx.x), m_d(ctx.diagrams), m_days(ctx.days), m_trades(int(ctx.diagrams.trades.size())),
          m_rows(int(ctx.plan.rows.size())), m_restDays(ctx.plan.workDays <= 6)
    {
    }

    void run()
    {
        sheetHeading(m_x, s, QStringLiteral("ДИАГРАМА НА РАБОТНАТА РЪКА"), m_c.object,
                     QStringLiteral("Матрица „специалност × ден“ — броят работници по дни от бригадите на "
                                    "дейностите в листа „Линеен график“ (колоните „Работници по специалности“, "
                                    "Ден начало / Ден край)%1. Средната линия R_ср = Σ работници по дни / срока.")
                         .arg(m_restDays ? QStringLiteral("; почивните дни (ред „Работен ден“) не се броят")
                                         : QString()),
                     m_days + 3);
        dayScale(m_x, s, kFirstDay, m_days, 2.6);
        m_x.setString(s, 7, 1, QStringLiteral("№"), kHeader);
        m_x.setString(s, 7, 2, QStringLiteral("Специалност"), kHeader);
        m_x.setWidth(s, 1, 4);
        m_x.setWidth(s, 2, 36);
        trades();
        total();
        if (m_restDays)
            workingDays();
        // The histogram's height varies with the figures, so its last row has to be known before
        // the indicators and the chart can be placed under it.
        const int f = histogram();
        indicators(f);
        chart(f);
    }

private:
    static constexpr int s = Workforce;

    // With 3 trades this is row 11, directly under the last trade. The indicators and the chart
    // read their data from this row.
    [[nodiscard]] int totalRow() const { return m_trades + 8; }

    void trades()
    {
        // SUMPRODUCT((P<=day)*(Q>=day)*(the trade's column)) over the schedule rows.
        const QString linear = XlsxBook::quoteSheet(sheetName(Linear)) + QLatin1Char('!');
        // The activities on the schedule sheet start at row 8, like the trades here, so m_rows
        // activities end at row m_rows + 7.
        const QString first = QString::number(8);
        const QString last = QString::number(m_rows + 7);
        // The formula is put together from pieces that stay the same for the whole sheet or for
        // one trade, with only the column letters changing by day. For day 1 it multiplies three
        // arrays: start day in P not after C$7, end day in Q not before C$7, and the trade's
        // workers. An activity running from day 3 to day 5 with 4 workers therefore adds 4 on days
        // 3, 4 and 5, and 0 on day 6.
        const QString starts = QStringLiteral("((%1$P$%2:$P$%3<=").arg(linear, first, last);
        const QString ends = QStringLiteral("$7)*(%1$Q$%2:$Q$%3>=").arg(linear, first, last);
        // Has to be the same row that workingDays() fills.
        const QString factorRow = QString::number(m_trades + 9);
        QString f;
        for (int j = 0; j < m_trades; ++j) {
            const int r = 8 + j;
            m_x.setNumber(s, r, 1, j + 1, kDayCell);
            m_x.setString(s, r, 2, m_d.trades.at(j), kName);
            // The trade columns of the schedule sheet lie to the right of its day columns, so
            // their position depends on the term: with 30 days the first trade is column 55 (BC).
            // The order of the trades has to be the same on both sheets.
            const QString &trade = m_c.col(m_days + 25 + j);
            const QString workers = QStringLiteral("$7)*(%1%2$%3:%2$%4))").arg(linear, trade, first, last);
            // Stands in for the daily figures of a trade that has no list in tradePerDay, so the
            // index stays within bounds.
            const QList<int> empty;
            const QList<int> &perDay = j < m_d.tradePerDay.size() ? m_d.tradePerDay.at(j) : empty;
            for (int d = 1; d <= m_days; ++d) {
                const QString &letters = m_c.col(kFirstDay + d - 1);
                f.clear();
                f += QLatin1String("SUMPRODUCT");
                f += starts;
                f += letters;
                f += ends;
                f += letters;
                f += workers;
                // The 1 or 0 of the working-day row multiplies the whole sum, so an activity that
                // spans a rest day shows no workers on it.
                if (m_restDays) {
                    f += QLatin1Char('*');
                    f += letters;
                    f += QLatin1Char('$');
                    f += factorRow;
                }
                // The computed count is stored as the formula's result and also decides the fill.
                // The fill is fixed at export: if the schedule sheet is edited later, the number
                // recalculates but the shading stays.
                const int value = dayValue(perDay, d);
                m_x.setFormula(s, r, kFirstDay + d - 1, f, value,
                               value >= 1 ? Style{kDayCell}.fill(QStringLiteral("DDEBF7")) : Style{kDayCell});
            }
        }
    }

    void total()
    {
        const int r = totalRow();
        m_x.setString(s, r, 2, QStringLiteral("ОБЩО РАБОТНИЦИ НА ДЕН"), kWorkforceTotalLabel);
        for (int d = 1; d <= m_days; ++d) {
            const QString &letters = m_c.col(kFirstDay + d - 1);
            // Without trades the total row is row 8 itself, and SUM(C8:C7) would include its own
            // cell, a circular reference. A plain 0 is written instead.
            if (m_trades > 0)
                m_x.setFormula(s, r, kFirstDay + d - 1,
                               QLatin1String("SUM(") + letters + QString::number(8) + QLatin1Char(':') + letters
                                   + QString::number(m_trades + 7) + QLatin1Char(')'),
                               dayValue(m_d.totalPerDay, d), kWorkforceTotal);
            else
                m_x.setNumber(s, r, kFirstDay + d - 1, 0, kWorkforceTotal);
        }
    }

    void workingDays()
    {
        const int r = m_trades + 9;
        m_x.setString(s, r, 2, QStringLiteral("Работен ден (1/0)"), kWorkingDayLabel);
        // The flags are plain numbers that the trade formulas read, so changing one in the
        // workbook changes that day's workers, the total and the indicators.
        for (int d = 1; d <= m_days; ++d)
            m_x.setNumber(s, r, kFirstDay + d - 1, workingDay(m_c.plan, d) ? 1 : 0, kDayCell);
    }

    // The histogram from row n+11; returns F, the row the indicators count from.
    int histogram()
    {
        const Figures &fig = m_c.figures;
        const int h = fig.height;
        m_x.setString(s, m_trades + 11, 2, QStringLiteral("Хистограма (1 клетка = 1 работник)"), kHistogramTitle);
        const Style level = Style().bold().size(7).fill(QStringLiteral("EDEDED")).align(kCentre).border();
        // Levels run downwards from the highest. With 3 trades and a height of 5, level 5 is on
        // row 15 and level 1 on row 19. The bars are cell fills chosen here from the computed
        // totals, so unlike the rows above they do not follow later edits.
        for (int v = h; v >= 1; --v) {
            const int r = m_trades + 12 + (h - v);
            // Only the row of the average level gets the red top line, which runs through the
            // label and all day cells and ends at the R_ср mark beside the last day.
            const bool average = v == fig.averageLevel;
            const QString line = average ? kRed : QString();
            m_x.setNumber(s, r, 2, v, Style(level).color(average ? kRed : kNavy).top(line));
            const XlsxStyle none = Style().size(8).border().top(line);
            const XlsxStyle peak = Style().size(8).border().top(line).fill(kBlue);
            const XlsxStyle other = Style().size(8).border().top(line).fill(QStringLiteral("5B9BD5"));
            for (int d = 1; d <= m_days; ++d) {
                const int w = dayValue(m_d.totalPerDay, d);
                // A day with 3 workers stays blank at levels 5 and 4 and is filled at 3, 2 and 1.
                // Days that reach the peak get the darker fill over their whole bar.
                m_x.setStyle(s, r, kFirstDay + d - 1, w < v ? none : (w == fig.peak ? peak : other));
            }
            // Column m_days + 3 is the first one after the day columns, which end at m_days + 2.
            if (average)
                m_x.setString(s, r, m_days + 3,
                              QStringLiteral("◄ R_ср = %1").arg(num(an::round2(fig.average), -1)), kAverageMark);
        }
        // This is the row of level 1, the last one of the histogram: 5 + 3 + 11 = 19 in the
        // example of 3 trades and height 5.
        return h + m_trades + 11;
    }

    void indicators(int f)
    {
        const Figures &fig = m_c.figures;
        const QString range = dayRange(m_c, totalRow());
        m_x.setString(s, f + 3, 2, QStringLiteral("Показатели на равномерността"), kIndicatorTitle);
        // Fills the empty value cell so that the title band covers both columns of the table.
        m_x.setStyle(s, f + 3, 3, Style().bold().size(8).fill(kNavy).border());
        // The order of the entries is part of the formulas, which refer to each other by row: f +
        // 4 sum, f + 5 term, f + 6 peak, f + 7 average, f + 8 days above the average, f + 9 days
        // with workers. Inserting or moving an entry shifts these references. For a sum of 120
        // over 30 days and a peak of 8, the average is 4, K1 is 4 / 8 = 0.5 and the classical K1
        // is 8 / 4 = 2. With 12 days above the average, K2 is 12 / 30 = 0.4.
        const Indicator rows[] = {
            {"Сума работници по дни (човекодни по диаграмата)", QStringLiteral("SUM(%1)").arg(range), fig.sum,
             "#,##0", false},
            {"Продължителност T_о (календарни дни)", QString(), double(m_days), "0", false},
            {"R_max – максимален брой работници", QStringLiteral("MAX(%1)").arg(range), double(fig.peak), "0", false},
            {"R_ср – среден брой работници = Σ / T_о", QStringLiteral("C%1/C%2").arg(f + 4).arg(f + 5), fig.average,
             "0.00", false},
            {"Дни с R > R_ср", QStringLiteral("COUNTIF(%1,\">\"&C%2)").arg(range).arg(f + 7), double(fig.daysAbove),
             "0", false},
            {"Дни с R > 0", QStringLiteral("COUNTIF(%1,\">0\")").arg(range), double(fig.daysWorked), "0", false},
            {"К1 = R_ср / R_max   [≥ 0,5 — методиката на умението]", ratio(f + 7, f + 6), fig.k1, "0.000", true},
            {"К2 = дни с R > R_ср / T_о   [≥ 0,5 — методиката на умението]",
             QStringLiteral("C%1/C%2").arg(f + 8).arg(f + 5), fig.k2, "0.000", true},
            {"К1 (класически) = R_max / R_ср   [≤ 1,5 оптимален; ≤ 2,0 приемлив]", ratio(f + 6, f + 7),
             fig.k1Classic, "0.000", false},
            {"К2 (класически) = дни с R > R_ср / дни с R > 0   [≤ 0,5]", ratio(f + 8, f + 9), fig.k2Classic,
             "0.000", false},
        };
        int r = f + 4;
        for (const Indicator &ind : rows) {
            const QString colour = ind.marked ? kRed : QString();
            // The labels are narrow string literals with Cyrillic text, so they have to be decoded
            // as UTF-8.
            m_x.setString(s, r, 2, QString::fromUtf8(ind.label),
                          Style().size(8).color(colour).fill(kIndicatorFill).align(kLeft).border());
            const XlsxStyle value =
                Style().bold().size(8).color(colour).fill(kIndicatorFill).align(kCentre).border().format(ind.format);
            // The term is the one entry without a formula, so it is written as a number that the
            // average and K2 then divide by.
            if (ind.formula.isEmpty())
                m_x.setNumber(s, r, 3, ind.value, value);
            else
                m_x.setFormula(s, r, 3, ind.formula, ind.value, value);
            ++r;
        }
    }

    void chart(int f)
    {
        XlsxChart chart;
        chart.title = QStringLiteral("Работна ръка по дни");
        // Row 7 of the day scale gives the categories and the total row gives the values. Both
        // cover the same day columns, so each point falls on its own day.
        chart.categories = sheetRef(sheetName(Workforce), dayRange(m_c, 7, true));
        chart.series.append({QStringLiteral("Работници"), sheetRef(sheetName(Workforce), dayRange(m_c, totalRow(), true)),
                             QStringLiteral("5B9BD5"), false});
        chart.xTitle = QStringLiteral("ден");
        chart.yTitle = QStringLiteral("работници");
        chart.fromCol = 2;
        // The ten indicators end at row f + 13, so the chart starts clear of them.
        chart.fromRow = f + 16;
        chart.toCol = std::min(m_days + 3, kChartLastColumn);
        chart.toRow = f + 38;
        m_x.addChart(s, chart);
    }

    Context &m_c;
    XlsxBook &m_x;
    const dg::Diagrams &m_d;
    const int m_days;
    const int m_trades;
    const int m_rows;
    const bool m_restDays;
};

// "3–17, 25": each period as its first day alone or first–last.
QString periodsText(const QList<QPair<int, int>> &periods)
{
    // Periods are joined in the order given, without sorting or merging; an empty list gives empty
    // text.
    QStringList parts;
    for (const QPair<int, int> &p : periods)
        parts << (p.first == p.second ? QString::number(p.first)
                                      : QStringLiteral("%1–%2").arg(p.first).arg(p.second));
    return parts.join(QStringLiteral(", "));
}

// Writes the machinery sheet in four blocks whose rows follow from the number of groups g: daily
// counts from row 8 with the total at g + 8, bands from g + 11, the table title at 2g + 12 and the
// chart from 3g + 16. With 4 groups that is rows 8 to 11, 12, 15 to 18, 20 and 28. The daily
// counts are plain numbers from the computed diagrams, while the totals, maxima and machine-days
// are formulas over them.
class MachineryWriter
{
public:
    explicit MachineryWriter(Context &ctx)
        : m_c(ctx), m_x(ctx.x), m_d(ctx.diagrams), m_days(ctx.days), m_groups(int(ctx.diagrams.groups.size()))
    {
    }

    void run()
    {
        // The explanation under the heading depends on where the counts come from: machine-shifts
        // from the analyses, or the schedule's own machinery column.
        sheetHeading(m_x, s, QStringLiteral("ДИАГРАМА НА МЕХАНИЗАЦИЯТА"), m_c.object,
                     m_d.hasAnalyses
                         ? QStringLiteral("Брой машини по дни според машиносмените (мсм) от анализите на единичните "
                                          "цени: мсм = К-во × норма; машинодните (закръглени нагоре) са разпределени "
                                          "в периода на съответната дейност от ЛКГ. Машините с еднакво предназначение "
                                          "от различните анализи са обединени в група (съответствието е в таблицата "
                                          "под лентите).")
                         : QStringLiteral("Брой машини по дни по колоната „Механизация“ на графика (без анализи — "
                                          "бройката през целия период на дейността)."),
                     m_days + 3);
        dayScale(m_x, s, kFirstDay, m_days, 2.6);
        m_x.setWidth(s, 1, 4);
        m_x.setWidth(s, 2, 38);
        m_x.setString(s, 7, 2, QStringLiteral("СЕКЦИЯ 1 – брой машини × ден"), kSectionHeader);
        counts();
        bands();
        table();
        // Without groups the total row holds only zeros, so there is nothing to plot.
        if (m_groups >= 1)
            chart();
    }

private:
    static constexpr int s = Machinery;

    void counts()
    {
        const XlsxStyle used = Style{kDayCell}.fill(QStringLiteral("FCE4D6"));
        for (int g = 0; g < m_groups; ++g) {
            const dg::GroupSeries &group = m_d.groups.at(g);
            const int r = 8 + g;
            m_x.setNumber(s, r, 1, g + 1, kDayCell);
            m_x.setString(s, r, 2, group.name, kName);
            for (int d = 1; d <= m_days; ++d) {
                const int v = dayValue(group.perDay, d);
                // Days without machines get a border but no value, which keeps the matrix
                // readable. SUM and MAX skip blank cells, so the formulas over the row are not
                // affected.
                if (v >= 1)
                    m_x.setNumber(s, r, kFirstDay + d - 1, v, used);
                else
                    m_x.setStyle(s, r, kFirstDay + d - 1, kDayCell);
            }
        }
        const int r = m_groups + 8;
        m_x.setString(s, r, 2, QStringLiteral("ОБЩО МАШИНИ НА ДЕН"), kMachineryTotalLabel);
        for (int d = 1; d <= m_days; ++d) {
            const QString &letters = m_c.col(kFirstDay + d - 1);
            // As on the workforce sheet, with no groups the total row is row 8 and the sum would
            // refer to itself, so a constant 0 is written.
            if (m_groups == 0) {
                m_x.setNumber(s, r, kFirstDay + d - 1, 0, kMachineryTotal);
                continue;
            }
            // The sum is worked out here as well, to be stored as the formula's result; it has to
            // cover the same groups as the SUM range.
            int sum = 0;
            for (const dg::GroupSeries &group : m_d.groups)
                sum += dayValue(group.perDay, d);
            m_x.setFormula(s, r, kFirstDay + d - 1,
                           QLatin1String("SUM(") + letters + QString::number(8) + QLatin1Char(':') + letters
                               + QString::number(m_groups + 7) + QLatin1Char(')'),
                           sum, kMachineryTotal);
        }
    }

    void bands()
    {
        m_x.setString(s, m_groups + 10, 2,
                      QStringLiteral("СЕКЦИЯ 2 – ленти: периоди на използване (за договорите за наем)"),
                      kSectionHeader);
        for (int g = 0; g < m_groups; ++g) {
            const dg::GroupSeries &group = m_d.groups.at(g);
            const int r = m_groups + 11 + g;
            m_x.setString(s, r, 2, group.name, kName);
            for (int d = 1; d <= m_days; ++d) {
                // Both ends of a period count, so 3–17 colours 15 cells. The bands follow the
                // group's periods and not its daily counts, so the two sections can differ on a
                // day inside a period.
                const bool inPeriod = std::any_of(group.periods.cbegin(), group.periods.cend(),
                                                  [d](const QPair<int, int> &p) { return p.first <= d && d <= p.second; });
                m_x.setStyle(s, r, kFirstDay + d - 1, inPeriod ? kBand : kNoBand);
            }
            // The note stands one column clear of the last band cell, which is in column m_days +
            // 2.
            m_x.setString(s, r, m_days + 4, QStringLiteral("дни %1").arg(periodsText(group.periods)), kPeriodsNote);
        }
    }

    // A merged range of one row; only its first cell is written and styled.
    void merged(int r, int first, int last)
    {
        m_x.merge(s, r, first, r, last);
    }

    void table()
    {
        // The bands end at row 2 * m_groups + 10, which leaves one empty row before the title.
        const int title = 2 * m_groups + 12;
        m_x.setString(s, title, 2,
                      QStringLiteral("Съответствие: група машини ← наименования; максимален брой; общо машиносмени"),
                      kTableTitle);
        const int head = title + 1;
        m_x.setString(s, head, 2, QStringLiteral("Група"), kTableHeader);
        // The table shares its columns with the day scale above, where each is only wide enough
        // for a day, so every field after the group name spans several merged columns. The header
        // and the rows below have to use the same four spans: 3–38, 39–42, 43–46 and 47–50.
        merged(head, 3, 38);
        m_x.setString(s, head, 3,
                      m_d.hasAnalyses ? QStringLiteral("Наименования в анализите на единичните цени")
                                      : QStringLiteral("Наименования в графика"),
                      kTableHeader);
        merged(head, 39, 42);
        m_x.setString(s, head, 39, QStringLiteral("Макс. бр."), kTableHeader);
        merged(head, 43, 46);
        m_x.setString(s, head, 43, QStringLiteral("Мсм по анализите"), kTableHeader);
        merged(head, 47, 50);
        m_x.setString(s, head, 47, QStringLiteral("Машинодни по графика"), kTableHeader);
        for (int g = 0; g < m_groups; ++g) {
            const dg::GroupSeries &group = m_d.groups.at(g);
            const int r = head + 1 + g;
            // Points back to the group's row of daily counts in section 1, so the maximum and the
            // machine-days change with edits to those counts.
            const QString range = dayRange(m_c, 8 + g);
            m_x.setString(s, r, 2, group.name, kTableName);
            merged(r, 3, 38);
            m_x.setString(s, r, 3, group.names.join(QStringLiteral("; ")), kTableName);
            merged(r, 39, 42);
            m_x.setFormula(s, r, 39, QStringLiteral("MAX(%1)").arg(range), group.peak, kDayCell);
            merged(r, 43, 46);
            // A group with no machine-shifts, or a total not above zero, shows a dash instead of
            // 0.00.
            if (group.machineShifts > 0)
                m_x.setNumber(s, r, 43, an::round2(group.machineShifts), Style{kDayCell}.format("0.00"));
            else
                m_x.setString(s, r, 43, QStringLiteral("—"), kDayCell);
            merged(r, 47, 50);
            m_x.setFormula(s, r, 47, QStringLiteral("SUM(%1)").arg(range), group.machineDays, kDayCell);
        }
    }

    void chart()
    {
        XlsxChart chart;
        chart.title = QStringLiteral("Машини по дни");
        chart.categories = sheetRef(sheetName(Machinery), dayRange(m_c, 7, true));
        // The series is the total row, so the chart shows all groups together rather than one line
        // for each.
        chart.series.append({QStringLiteral("Машини"), sheetRef(sheetName(Machinery), dayRange(m_c, m_groups + 8, true)),
                             QStringLiteral("ED7D31"), false});
        chart.fromCol = 2;
        // The table's last row is 3 * m_groups + 13, so the chart starts below it however many
        // groups there are.
        chart.fromRow = 3 * m_groups + 16;
        chart.toCol = std::min(m_days + 3, kChartLastColumn);
        chart.toRow = 3 * m_groups + 36;
        m_x.addChart(s, chart);
    }

    Context &m_c;
    XlsxBook &m_x;
    const dg::Diagrams &m_d;
    const int m_days;
    const int m_groups;
};

} // namespace diagramsheets

void workforceSheet(Context &ctx)
{
    // The writer keeps references into ctx, so it lives only for this call and writes straight
    // into the context's workbook.
    diagramsheets::WorkforceWriter(ctx).run();
}

void machinerySheet(Context &ctx)
{
    diagramsheets::MachineryWriter(ctx).run();
}

} // namespace lkg::workbook
