// The schedule workbook's fourth sheet, "График на материалите": section 1
// lists every material with its quantity, supplier, lead time and delivery
// days and marks the deliveries in a day grid; section 2 repeats the
// materials with a green band over their days of use, each day holding the
// daily quantity and the total a live sum of the band.
#include "domains/lkg/workbookframe.h"

#include "core/bgnum.h"

namespace lkg::workbook {

// Named rather than anonymous: the unity build joins these files.
namespace materialsheet {

const XlsxStyle kHeader = Style()
                              .bold()
                              .size(8)
                              .color(QStringLiteral("FFFFFF"))
                              .fill(QStringLiteral("1F4E79"))
                              .align(kCentre)
                              .border()
                              .wrap();
const XlsxStyle kSection =
    Style().bold().size(8).color(QStringLiteral("1F3864")).fill(QStringLiteral("D6DCE4")).align(kLeft).border();
const XlsxStyle kNumber = Style().size(7).align(kCentre).border();
const XlsxStyle kQuantity = Style().size(7).align(kCentre).border().format("#,##0.0##");
const XlsxStyle kText = Style().size(8).align(kLeft).border().wrap();
const XlsxStyle kDelivery = Style().bold().size(7).color(QStringLiteral("C00000")).align(kCentre).border();
const XlsxStyle kDay = Style().size(8).border();
const XlsxStyle kUse = Style()
                           .size(6)
                           .color(QStringLiteral("006100"))
                           .fill(QStringLiteral("C6EFCE"))
                           .align(kCentre)
                           .border()
                           .format("0.0#");

// Day 1 sits in the column right after the fixed ones, so this has to stay kFixed + 1; a smaller
// value would write the day grid over the material's own columns.
constexpr int kFirstDay = 10; // J
constexpr int kFixed = 9;     // A … I

struct Column
{
    const char *header;
    double width;
};
// Entry c - 1 heads sheet column c. head(), deliveries() and use() address these columns by
// literal number, so a new order here means renumbering the cells written there.
constexpr Column kColumns[kFixed] = {
    {"№", 4},
    {"Материал", 34},
    {"Мярка", 6},
    {"Общо к-во", 9},
    {"Доставчик", 22},
    {"Срок за поръчка (дни)", 7},
    {"Брой доставки", 7},
    {"Дни на доставка", 14},
    {"Позиции по КСС", 12},
};

double round3(double x)
{
    return bgnum::round(x, 3);
}

class MaterialsWriter
{
public:
    explicit MaterialsWriter(Context &ctx)
        : m_c(ctx), m_x(ctx.x), m_d(ctx.diagrams), m_days(ctx.days), m_count(int(ctx.diagrams.materials.size()))
    {
    }

    // Row numbers follow from the number of materials. With five, section 1 has its title in row 8
    // and its materials in rows 9–13, row 14 stays empty, and section 2 has its title in row 15
    // and its materials in rows 16–20. Both loops walk the same list in the same order, so a
    // number in column A means the same material in both sections.
    void run()
    {
        sheetHeading(m_x, s, QStringLiteral("ГРАФИК НА ДОСТАВКИТЕ И РАЗХОДА НА МАТЕРИАЛИТЕ"), m_c.object,
                     m_d.hasAnalyses
                         ? QStringLiteral("Количествата са по нормите на разход от анализите на единичните цени "
                                          "(К-во по КСС × норма). Секция 1: ▼ – ден на доставка (най-малко 2 дни "
                                          "преди началото на влагането; при продължително влагане – доставки през 7 "
                                          "дни; горещите асфалтови смеси и готовият бетон – в деня на влагането). "
                                          "Секция 2: лентата е периодът на влагане, в клетката – дневното "
                                          "количество.")
                         : QStringLiteral("Без анализи на единичните цени — материалите са по колоната „Материали“ "
                                          "на графика, без количества; лентата е периодът на влагане."),
                     40);
        dayScale(m_x, s, kFirstDay, m_days, 3.2);
        for (int c = 1; c <= kFixed; ++c) {
            m_x.setString(s, 7, c, QString::fromUtf8(kColumns[c - 1].header), kHeader);
            m_x.setWidth(s, c, kColumns[c - 1].width);
        }
        section(8, QStringLiteral("СЕКЦИЯ 1 – ДОСТАВКИ"));
        for (int i = 0; i < m_count; ++i)
            deliveries(m_d.materials.at(i), i, 9 + i);
        section(m_count + 10, QStringLiteral("СЕКЦИЯ 2 – ВЛАГАНЕ (дневно количество)"));
        for (int i = 0; i < m_count; ++i)
            use(m_d.materials.at(i), i, m_count + 11 + i);
        m_x.freeze(s, 8, kFirstDay);
    }

private:
    static constexpr int s = Materials;

    // Days count from 1: day 1 gives column 10 (J) and day 30 gives column 39 (AM).
    [[nodiscard]] int dayColumn(int day) const { return kFirstDay + day - 1; }

    void section(int r, const QString &title)
    {
        m_x.merge(s, r, 1, r, kFixed);
        m_x.setString(s, r, 1, title, kSection);
    }

    // Number, name and unit, the same in both sections.
    void head(const dg::MaterialFlow &m, int i, int r)
    {
        m_x.setNumber(s, r, 1, i + 1, kNumber);
        m_x.setString(s, r, 2, m.name, kText);
        m_x.setString(s, r, 3, m.unit, kNumber);
    }

    void deliveries(const dg::MaterialFlow &m, int i, int r)
    {
        head(m, i, r);
        // The planned quantity is rounded once here, while section 2 adds up rounded days, so the
        // two totals of one material can differ in the last decimals. Without a quantity the cell
        // holds a dash as text, because a 0 would read as a real amount.
        if (m.hasQuantity)
            m_x.setNumber(s, r, 4, round3(m.quantity), kQuantity);
        else
            m_x.setString(s, r, 4, QStringLiteral("—"), kNumber);
        m_x.setString(s, r, 5, m.supplier, kText);
        m_x.setNumber(s, r, 6, m.leadDays, kNumber);
        // The count, like the list of days in the next column, takes in deliveries past the last
        // day, so it can exceed the number of marks in the grid. A day listed twice also counts
        // twice but gets one mark.
        m_x.setNumber(s, r, 7, m.deliveries.size(), kNumber);
        QStringList days;
        // Indexed by the day number itself, hence m_days + 1 slots with slot 0 unused.
        QList<bool> marked(m_days + 1, false);
        for (int d : m.deliveries) {
            days << QString::number(d);
            // A delivery past the last day has no column to mark.
            if (d >= 1 && d <= m_days)
                marked[d] = true;
        }
        m_x.setString(s, r, 8, days.join(QStringLiteral(", ")), kText);
        m_x.setString(s, r, 9, m.positions.join(QStringLiteral(", ")), kText);
        for (int d = 1; d <= m_days; ++d) {
            if (marked.at(d))
                m_x.setString(s, r, dayColumn(d), QStringLiteral("▼"), kDelivery);
            else
                m_x.setStyle(s, r, dayColumn(d), kDay);
        }
    }

    void use(const dg::MaterialFlow &m, int i, int r)
    {
        head(m, i, r);
        // The total sums the band as written: the daily quantities are
        // rounded, so their sum is cached, not the unrounded total.
        double written = 0;
        for (int d = 1; d <= m_days; ++d) {
            // The daily series is read with the day number itself, whereas the payments sheet
            // reads its monthly series with the month number less one. A value of zero or below
            // leaves the day outside the band.
            const double q = dayValue(m.perDay, d);
            if (q <= 0) {
                m_x.setStyle(s, r, dayColumn(d), kDay);
            } else if (m.hasQuantity) {
                // The same rounded value goes into the cell and into the running sum. An amount
                // such as 0.0004 rounds to 0: the day stays green but adds nothing to the total.
                m_x.setNumber(s, r, dayColumn(d), round3(q), kUse);
                written += round3(q);
            } else {
                // Without quantities the band is colour alone, and the empty cells leave nothing
                // to sum, so the total below becomes a dash.
                m_x.setStyle(s, r, dayColumn(d), kUse);
            }
        }
        // For row 16 and 30 days the formula is SUM(J16:AM16). Three days of 0.3334 are written as
        // 0.333, so the cached total is 0.999, the figure a recalculation gives, and not 1.
        if (m.hasQuantity)
            m_x.setFormula(s, r, 4,
                           QStringLiteral("SUM(%1%3:%2%3)").arg(m_c.col(kFirstDay), m_c.col(dayColumn(m_days))).arg(r),
                           round3(written), kQuantity);
        else
            m_x.setString(s, r, 4, QStringLiteral("—"), kNumber);
    }

    Context &m_c;
    XlsxBook &m_x;
    const dg::Diagrams &m_d;
    const int m_days;
    const int m_count;
};

} // namespace materialsheet

void materialsSheet(Context &ctx)
{
    materialsheet::MaterialsWriter(ctx).run();
}

} // namespace lkg::workbook
