// The schedule workbook's first sheet, "Линеен график": one row per schedule
// row with its crews, machines, materials, labour and days, a bar over the
// day columns drawn by formulas that follow the start and end columns, the
// workers per trade that the workforce diagram sums, the daily totals taken
// from that diagram, and a histogram of the workforce drawn with fills.
#include "domains/lkg/workbookframe.h"

#include "domains/dg/meta.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>

namespace lkg::workbook {

// Named rather than anonymous: the unity build joins these files.
namespace linearsheet {

// The colours stand above the styles that use them: constants at namespace scope are initialised
// in the order of their definition, and a style built earlier would copy a string not yet set.
const QString kNavy = QStringLiteral("1F3864");
const QString kBlue = QStringLiteral("1F4E79");
const QString kWhite = QStringLiteral("FFFFFF");
const QString kGrey = QStringLiteral("404040");
const QString kRed = QStringLiteral("C00000");
const QString kTotalFill = QStringLiteral("DDEBF7");

const XlsxStyle kTermLine = Style().size(9).color(kNavy).align(kLeft);
const XlsxStyle kMethodNote = Style().italic().size(8).color(kGrey).align(kLeft);
const XlsxStyle kTradesCaption = Style().bold().size(8).color(kNavy).align(kLeft);
const XlsxStyle kHeader = Style().bold().size(8).color(kWhite).fill(kBlue).align(kCentre).wrap().border();
// Style{kHeader} starts from a copy of an existing style, so the calls after it change only what
// differs and leave the original as it was.
const XlsxStyle kRotatedHeader = Style{kHeader}.rotation(90);
const XlsxStyle kText = Style().size(8).align(kLeft).wrap().border();
const XlsxStyle kOutsideText = Style().italic().size(8).color(QStringLiteral("595959")).align(kLeft).wrap().border();
const XlsxStyle kCentreCell = Style().size(8).align(kCentre).border();
const XlsxStyle kBoldCentre = Style().bold().size(8).align(kCentre).border();
// Blue text marks the numbers a row's formulas read, such as quantity, workers and start day; the
// cells holding formulas use the other centred styles.
const XlsxStyle kInput = Style().size(8).color(QStringLiteral("0000FF")).align(kCentre).border();
const XlsxStyle kLinks = Style().bold().size(8).color(kBlue).align(kCentre).border();
const XlsxStyle kEmptyDay = Style().size(6).align(kCentre).border();
const XlsxStyle kTotalCaption = Style().bold().size(8).fill(kTotalFill).align(kLeft).border();
const XlsxStyle kDayTotal = Style().bold().size(6).color(kNavy).fill(kTotalFill).align(kCentre).border();
const XlsxStyle kIndicator = Style().bold().size(8).color(kNavy).align(kLeft);
const XlsxStyle kClosingNote = Style().italic().size(8).color(kGrey).align(kLeft);

const XlsxStyle kQuantity = Style{kInput}.format("#,##0.0##");
const XlsxStyle kNorm = Style{kInput}.format("0.00##");
const XlsxStyle kLabour = Style{kCentreCell}.format("#,##0.00");
const XlsxStyle kMachineNorm = Style{kInput}.format("0.000##");
const XlsxStyle kShifts = Style{kCentreCell}.format("0.00");
const XlsxStyle kAverage = Style{kIndicator}.format("0.00");

XlsxStyle barDay(const QString &colour)
{
    return Style().bold().size(6).color(kWhite).fill(colour).align(kCentre).border();
}

// The 23 fixed columns A … W.
struct Fixed
{
    const char *header;
    double width;
};
// The order here is the column order, and the formulas below name these columns by letter (J
// quantity, K norm, N workers, P start, Q end, W technological duration). Inserting or moving a
// column means changing those letters, the column numbers in scheduleRow, the 24 and 25 used for
// the spacer and the trade columns, and the width check in writeXlsx.
constexpr Fixed kFixed[] = {
    {"№", 5},
    {"Специалист / Квалификация (брой)", 22},
    {"Механизация / Технологично оборудване (брой)", 22},
    {"Управленски и контролен персонал / Ключови експерти", 22},
    {"Материали (количества по анализите)", 26},
    {"Основание (позиция по КСС)", 11},
    {"Сметна норма", 11},
    {"Описание на дейността", 44},
    {"Ед. мярка", 6},
    {"К-во", 8},
    {"Нвр (ч.ч./ед.)", 7},
    {"Ч.Ч. общо", 8},
    {"Ч.Д.", 7},
    {"Хора", 5},
    {"Дни", 5},
    {"Ден начало", 6},
    {"Ден край", 6},
    {"Връзки", 10},
    {"Водеща машина (по анализа)", 18},
    {"Норма водеща машина (мсм/ед.)", 8},
    {"Мсм общо (водеща)", 7},
    {"Брой водещи машини", 6},
    {"Техн. продълж. (дни)", 6},
};
constexpr int kFixedCount = int(std::size(kFixed));
constexpr int kFirstDay = kFixedCount + 1; // X

// The colours of the groups' bars, by level-1 branch in turn.
const QString kPalette[] = {QStringLiteral("7F7F7F"), QStringLiteral("ED7D31"), QStringLiteral("70AD47"),
                            QStringLiteral("4472C4"), QStringLiteral("FFC000"), QStringLiteral("5B9BD5")};

// ⌈x − 10⁻⁹⌉, so that an exact quotient does not round up; held to the int range.
int ceilTolerant(double x)
{
    // 3.0000000000000004 gives 3, while 3.01 gives 4. The clamp comes before the cast because
    // converting a double outside the int range is undefined.
    const double c = std::ceil(x - 1e-9);
    return int(std::clamp(c, double(INT_MIN / 2), double(INT_MAX / 2)));
}

struct BranchLook
{
    XlsxStyle text;
    QString bar;
};

BranchLook branchLook(int level)
{
    if (level == 1)
        return {Style().bold().size(9).color(kWhite).fill(kNavy).align(kLeft).border(), QStringLiteral("8EA9C1")};
    const QString fill = level == 2 ? QStringLiteral("D6DCE4") : QStringLiteral("EDEDED");
    return {Style().bold().size(8).color(kNavy).fill(fill).align(kLeft).border(), QStringLiteral("ADB9CA")};
}

// The machines of a row as the sheet shows them, and its leading machine.
struct RowMachines
{
    QString text;
    // Stays false when no machine has shifts above 0; the fields below then keep their defaults
    // and columns S to V are left blank.
    bool hasLeading = false;
    QString leadingName;
    double leadingShifts = 0;
    int leadingCount = 0;
};

// Builds the text from all machines of the row in one pass while picking the one with the most
// machine shifts as the leading one. A row of 0 days is treated as one day, so the divisions hold.
RowMachines machinesOf(const Row &row, const an::BookIndex *book)
{
    RowMachines out;
    const int days = std::max(row.days, 1);
    QStringList texts;
    const dg::Machine *leading = nullptr;
    const QList<dg::Machine> machines = dg::rowMachines(row, book);
    for (const dg::Machine &m : machines) {
        // Without a count of its own a machine gets as many units as finish its shifts within the
        // row's days: 25 shifts over 10 days show 3. The minimum of 1 covers machines without
        // shifts.
        const int shown = m.count > 0 ? m.count : std::max(1, ceilTolerant(m.machineShifts / days));
        texts << QStringLiteral("%1 – %2 бр.%3")
                     .arg(m.name, QString::number(shown),
                          row.wholeTerm ? QStringLiteral(" при нужда") : QString());
        // The strict comparison keeps the first of several machines with equal shifts. The pointer
        // leads into the local list, so the fields are copied out before the function returns.
        if (m.machineShifts > 0 && (!leading || m.machineShifts > leading->machineShifts))
            leading = &m;
    }
    out.text = texts.join(QStringLiteral("; "));
    if (leading) {
        out.hasLeading = true;
        out.leadingName = leading->name;
        out.leadingShifts = leading->machineShifts;
        // Taken from the shifts alone, even where the machine has its own count, so that the days
        // scheduleRow works out fit the row: 25 shifts over 10 days give 3 machines, and 25 / 3
        // rounds up to 9 days.
        out.leadingCount = std::max(1, ceilTolerant(leading->machineShifts / days));
    }
    return out;
}

class LinearWriter
{
public:
    explicit LinearWriter(Context &ctx)
        : m_c(ctx), m_x(ctx.x), m_days(ctx.days), m_rows(int(ctx.plan.rows.size())),
          m_trades(int(ctx.diagrams.trades.size()))
    {
        // Keyed by dg::nameKey, the same key tradeCells uses for a crew's trade; both sides have
        // to go through it for a crew to find its column.
        for (int j = 0; j < m_trades; ++j)
            m_tradeIndex.insert(dg::nameKey(ctx.diagrams.trades.at(j)), j);
    }

    // Plan row i goes to sheet row i + 8, below the seven heading rows. The rows have to be
    // visited in plan order, because branch() advances the group that colours the bars of the rows
    // after it.
    void run()
    {
        heading();
        header();
        for (int i = 0; i < m_rows; ++i) {
            const Row &row = m_c.plan.rows.at(i);
            if (row.kind == RowKind::Branch)
                branch(row, i + 8);
            else
                scheduleRow(row, i + 8);
        }
        totals();
    }

private:
    static constexpr int s = Linear;

    [[nodiscard]] int dayColumn(int day) const { return kFirstDay + day - 1; }
    // The days end in column m_days + 23 and the next is a narrow spacer. With 100 days the days
    // fill columns 24 to 123, the spacer is 124 and the first trade is 125.
    [[nodiscard]] int tradeColumn(int j) const { return m_days + 25 + j; }
    void empty(int r, int column) { m_x.setStyle(s, r, column, kCentreCell); }

    void heading()
    {
        const Plan &p = m_c.plan;
        // The note is passed empty so that sheetHeading leaves row 3 alone; the term line is
        // written there next.
        sheetHeading(m_x, s, QStringLiteral("ЛИНЕЕН КАЛЕНДАРЕН ГРАФИК ЗА ИЗПЪЛНЕНИЕ НА ДЕЙНОСТИТЕ ПО СТРОИТЕЛСТВО"),
                     m_c.object, QString(), kFixedCount);
        const QString participant = m_c.info.participant.isEmpty()
                                        ? QString()
                                        : QStringLiteral("Участник: %1   ·   ").arg(m_c.info.participant);
        const QString start =
            p.startDate.isValid() ? p.startDate.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—");
        // The four texts go into one arg() call, which replaces the markers in a single pass, so a
        // percent sign and digit inside the participant's name are not taken for a marker.
        m_x.setString(s, 3, 1,
                      QStringLiteral("%1Срок за изпълнение на СМР: %2 календарни дни · начало %3 · режим %4 дни/седмица")
                          .arg(participant, QString::number(p.term), start, QString::number(p.workDays)),
                      kTermLine);
        m_x.setString(s, 4, 1,
                      m_c.diagrams.hasAnalyses
                          ? QStringLiteral("Ресурсите (труд, механизация, материали) са по нормите от анализите на "
                                           "единичните цени по КСС. Ч.Ч. = К-во × Нвр; Ч.Д. = Ч.Ч./8; Дни = "
                                           "MAX(Ч.Д./Хора; Мсм/Брой машини; техн. продължителност), закръглено нагоре.")
                          : QStringLiteral("Нвр по разходните норми (без анализи на единичните цени). Ч.Ч. = К-во × "
                                           "Нвр; Ч.Д. = Ч.Ч./8; Дни = MAX(Ч.Д./Хора; техн. продължителност), "
                                           "закръглено нагоре."),
                      kMethodNote);
        if (m_trades > 0)
            m_x.setString(s, 4, tradeColumn(0),
                          QStringLiteral("Работници по специалности (за диаграмата на работната ръка)"),
                          kTradesCaption);
    }

    void header()
    {
        for (int c = 1; c <= kFixedCount; ++c) {
            m_x.merge(s, 5, c, 7, c);
            m_x.setString(s, 5, c, QString::fromUtf8(kFixed[c - 1].header), kHeader);
            // The cells under the merge get the style too, so that the border runs round the whole
            // three-row block and not just its top cell.
            m_x.setStyle(s, 6, c, kHeader);
            m_x.setStyle(s, 7, c, kHeader);
            m_x.setWidth(s, c, kFixed[c - 1].width);
        }
        dayScale(m_x, s, kFirstDay, m_days, 2.6);
        for (int j = 0; j < m_trades; ++j) {
            const int c = tradeColumn(j);
            m_x.merge(s, 5, c, 7, c);
            m_x.setString(s, 5, c, m_c.diagrams.trades.at(j), kRotatedHeader);
            m_x.setStyle(s, 6, c, kRotatedHeader);
            m_x.setStyle(s, 7, c, kRotatedHeader);
            m_x.setWidth(s, c, 5);
        }
        m_x.setWidth(s, m_days + 24, 2);
        // Frozen at X8, where the schedule rows and the day columns begin.
        m_x.freeze(s, 8, kFirstDay);
    }

    [[nodiscard]] static QString indent(const Row &row)
    {
        // Two spaces for each level below the first: level 3 gives four. Levels under 1 count as
        // 1, which keeps the length from going negative.
        return QString(2 * (std::max(row.level, 1) - 1), QLatin1Char(' '));
    }

    // A branch row carries one merged text over the fixed columns and a bar made of fills only,
    // with no formulas, so its span stays as the plan gives it.
    void branch(const Row &row, int r)
    {
        // Only level-1 branches start a new group; deeper ones keep the colour of the group they
        // are in.
        if (row.level == 1)
            ++m_group;
        const BranchLook look = branchLook(row.level);
        m_x.merge(s, r, 1, r, kFixedCount);
        QString text = indent(row) + row.description;
        if (row.start >= 1)
            text += QStringLiteral(" (дни %1–%2)").arg(row.start).arg(row.end);
        m_x.setString(s, r, 1, text, look.text);
        for (int c = 2; c <= kFixedCount; ++c)
            m_x.setStyle(s, r, c, look.text);
        const XlsxStyle inSpan = Style().size(8).border().fill(look.bar);
        const XlsxStyle outside = Style().size(8).border();
        for (int d = 1; d <= m_days; ++d) {
            // A branch with a start below 1 has no dates: it gets neither the days in its text nor
            // a filled cell, whatever its end is.
            const bool filled = row.start >= 1 && row.start <= d && d <= row.end;
            m_x.setStyle(s, r, dayColumn(d), filled ? inSpan : outside);
        }
    }

    // The first match wins: milestone, whole-term row, row with a position, then the group's
    // palette colour. Six colours are used in turn, so the seventh group takes the first again,
    // and rows before any level-1 branch also use the first.
    [[nodiscard]] QString barColour(const Row &row) const
    {
        if (row.kind == RowKind::Milestone)
            return kRed;
        if (row.wholeTerm)
            return QStringLiteral("A5A5A5");
        if (!row.kssPosition.isEmpty())
            return QStringLiteral("ED7D31");
        return kPalette[std::max(m_group, 0) % int(std::size(kPalette))];
    }

    // Column E: the materials of the row's analysis with their amounts, or
    // the row's own text; *found whether the analysis was found.
    [[nodiscard]] QString materialsText(const Row &row, bool *found) const
    {
        *found = false;
        // The index may be null, so it is tested before the lookup. Without an analysis the row's
        // own text is used.
        const an::Analysis *a =
            m_c.book && !row.kssPosition.isEmpty() ? m_c.book->analysis(row.kssPosition) : nullptr;
        if (!a)
            return row.materials;
        *found = true;
        QStringList texts;
        for (const an::Line &line : a->lines) {
            if (line.kind != an::Kind::Materials)
                continue;
            // Quantity 10 with norm 1.05 and coefficient 1.1 gives 11.55 of the material.
            const double amount = an::round2(row.quantity * line.norm * line.coefficient);
            // A resource the index does not know leaves the unit empty; trimmed() then drops the
            // space left after the amount.
            const an::Resource *res = m_c.book->resource(an::Kind::Materials, line.resource);
            texts << QStringLiteral("%1 – %2 %3")
                         .arg(line.resource, num(amount, -1), res ? res->unit : QString())
                         .trimmed();
        }
        // An analysis without material lines gets a fixed phrase and not row.materials, because
        // the analysis takes precedence once it is found.
        return texts.isEmpty() ? QStringLiteral("Не се влагат материали") : texts.join(QStringLiteral("; "));
    }

    // Collects the crews, machines and materials first, then fills columns A to W, and leaves the
    // day and trade columns to dayCells and tradeCells. Each formula is passed together with the
    // value computed here, so the two have to be changed together.
    void scheduleRow(const Row &row, int r)
    {
        const bool milestone = row.kind == RowKind::Milestone;
        const bool outside = row.kind == RowKind::OutsideTerm;
        const XlsxStyle &text = outside ? kOutsideText : kText;
        const QString rs = QString::number(r);

        const QList<dg::Crew> crews = dg::crews(row, m_c.book);
        QStringList crewTexts;
        for (const dg::Crew &crew : crews)
            crewTexts << QStringLiteral("%1 – %2 бр.").arg(crew.trade, QString::number(crew.count));
        const RowMachines machines = machinesOf(row, m_c.book);
        bool found = false;
        const QString materials = materialsText(row, &found);

        m_x.setNumber(s, r, 1, row.number, kBoldCentre);
        m_x.setString(s, r, 2, crewTexts.join(QStringLiteral("; ")), text);
        m_x.setString(s, r, 3, machines.text, text);
        // The condition groups as (framework or itr), so either flag is enough to show the
        // specialists.
        m_x.setString(s, r, 4, row.framework || row.itr ? row.specialists : QString(), text);
        m_x.setString(s, r, 5, materials, text);
        m_x.setString(s, r, 6, row.basis, kCentreCell);
        // A found analysis comes before the framework text when a row qualifies for both.
        m_x.setString(s, r, 7,
                      found            ? QStringLiteral("Анализ № %1").arg(row.kssPosition)
                      : row.framework ? QStringLiteral("Организационна дейност (в ДР)")
                                      : QString(),
                      kCentreCell);
        m_x.setString(s, r, 8, indent(row) + row.description, text);
        m_x.setString(s, r, 9, row.unit, kCentreCell);
        if (row.hasQuantity)
            m_x.setNumber(s, r, 10, row.quantity, kQuantity);
        else
            empty(r, 10);
        if (row.hasNorm)
            m_x.setNumber(s, r, 11, row.norm, kNorm);
        else
            empty(r, 11);
        // Both factors are needed: with only one of them J*K would rest on a blank cell, so L and
        // M are left blank too. A quantity of 120 at norm 0.4 gives 48 hours and 6 man-days.
        const bool labour = row.hasQuantity && row.hasNorm;
        const double hours = row.quantity * row.norm;
        if (labour) {
            m_x.setFormula(s, r, 12, QLatin1String("J") + rs + QLatin1String("*K") + rs, hours, kLabour);
            m_x.setFormula(s, r, 13, QLatin1String("L") + rs + QLatin1String("/8"), hours / 8, kLabour);
        } else {
            empty(r, 12);
            empty(r, 13);
        }
        m_x.setNumber(s, r, 14, row.workers, kInput);

        // Days: the largest of the labour's, the leading machine's and 1,
        // against the row's own.
        const int labourDays = labour && row.workers >= 1 ? ceilTolerant(hours / 8 / row.workers) : 0;
        const int machineDays =
            machines.hasLeading ? ceilTolerant(machines.leadingShifts / machines.leadingCount) : 0;
        const int computed = std::max({labourDays, machineDays, 1});
        // Rows outside the term have no place on the day scale, so their days, start, end and
        // technological duration stay blank.
        if (outside) {
            for (int c : {15, 16, 17, 23})
                empty(r, c);
        } else {
            // The formula can only give the computed days or more. If the plan has fewer, say 5
            // against a computed 7, it would contradict the plan, so the plan's days are written
            // as a number.
            if (milestone || computed > row.days)
                m_x.setNumber(s, r, 15, row.days, kBoldCentre);
            else
                m_x.setFormula(s, r, 15,
                               QStringLiteral("MAX(IF(AND(M%1>0,N%1>0),ROUNDUP(M%1/N%1,0),0),"
                                              "IF(V%1>0,ROUNDUP(U%1/V%1,0),0),W%1,1)")
                                   .arg(rs),
                               row.days, kBoldCentre);
            m_x.setNumber(s, r, 16, milestone ? row.end : row.start, kInput);
            // A milestone's start and end are both its end day, written as numbers; P+O-1 would
            // put the end a day early if its days were 0. For other rows, start 11 with 5 days
            // ends on day 15.
            if (milestone)
                m_x.setNumber(s, r, 17, row.end, kBoldCentre);
            else
                m_x.setFormula(s, r, 17, QLatin1String("P") + rs + QLatin1String("+O") + rs + QLatin1String("-1"),
                               row.end, kBoldCentre);
            // Makes up the difference when the plan takes longer than labour and machines need:
            // with 2 computed and 5 planned days W holds 5, and the MAX in column O gives 5. When
            // they agree W is 0 and the resources decide.
            m_x.setNumber(s, r, 23, computed < row.days ? row.days : 0, kInput);
        }
        m_x.setString(s, r, 18, linksText(row.links), kLinks);
        if (machines.hasLeading) {
            // Worked back from the shifts so that J*T gives them again: 12 shifts for a quantity
            // of 240 make a norm of 0.05. Without a positive quantity the norm is 0, which avoids
            // dividing by zero.
            const double norm = row.hasQuantity && row.quantity > 0 ? machines.leadingShifts / row.quantity : 0.0;
            m_x.setString(s, r, 19, machines.leadingName, text);
            m_x.setNumber(s, r, 20, norm, kMachineNorm);
            m_x.setFormula(s, r, 21, QLatin1String("J") + rs + QLatin1String("*T") + rs, machines.leadingShifts,
                           kShifts);
            m_x.setNumber(s, r, 22, machines.leadingCount, kInput);
        } else {
            for (int c = 19; c <= 22; ++c)
                empty(r, c);
        }

        dayCells(row, r, rs);
        tradeCells(row, crews, r);
    }

    // Milestones and rows outside the term get styles only. Other rows get a formula in each day
    // cell that shows the workers when the day number in row 7 lies between P and Q.
    void dayCells(const Row &row, int r, const QString &rs)
    {
        if (row.kind == RowKind::OutsideTerm) {
            for (int d = 1; d <= m_days; ++d)
                m_x.setStyle(s, r, dayColumn(d), kEmptyDay);
            return;
        }
        const XlsxStyle bar = barDay(barColour(row));
        if (row.kind == RowKind::Milestone) {
            for (int d = 1; d <= m_days; ++d)
                m_x.setStyle(s, r, dayColumn(d), d == row.end ? bar : kEmptyDay);
            return;
        }
        // The text passed beside the formula has to match its result, so it is empty when there
        // are no workers, as with the formula's N>0 test.
        const QString workers = row.workers >= 1 ? QString::number(row.workers) : QString();
        // IF(AND(X$7>=$P8,X$7<=$Q8,$N8>0),$N8,"")
        const QString tail = QLatin1String(">0),$N") + rs + QLatin1String(",\"\")");
        QString f;
        for (int d = 1; d <= m_days; ++d) {
            const QString &letters = m_c.col(dayColumn(d));
            f.clear();
            f += QLatin1String("IF(AND(");
            f += letters;
            f += QLatin1String("$7>=$P");
            f += rs;
            f += QLatin1Char(',');
            f += letters;
            f += QLatin1String("$7<=$Q");
            f += rs;
            f += QLatin1String(",$N");
            f += rs;
            f += tail;
            const bool inSpan = row.start <= d && d <= row.end;
            // The fill is chosen here from the plan's start and end; the formula governs only the
            // text of the cell.
            m_x.setFormulaText(s, r, dayColumn(d), f, inSpan ? workers : QString(), inSpan ? bar : kEmptyDay);
        }
    }

    // Crews of the same trade are added up, so two crews of 3 and 2 show 5 in one column. A crew
    // whose trade is not among the diagrams' trades is passed over.
    void tradeCells(const Row &row, const QList<dg::Crew> &crews, int r)
    {
        if (m_trades == 0)
            return;
        if (crews.isEmpty()) {
            for (int j = 0; j < m_trades; ++j)
                empty(r, tradeColumn(j));
            return;
        }
        QList<int> sums(m_trades, 0);
        for (const dg::Crew &crew : crews) {
            const auto it = m_tradeIndex.constFind(dg::nameKey(crew.trade));
            if (it != m_tradeIndex.cend())
                sums[*it] += crew.count;
        }
        for (int j = 0; j < m_trades; ++j) {
            // Only activities put numbers here, since the workforce diagram sums these columns;
            // other kinds of row get blank cells in the same style.
            if (sums.at(j) >= 1 && row.kind == RowKind::Activity)
                m_x.setNumber(s, r, tradeColumn(j), sums.at(j), kCentreCell);
            else
                empty(r, tradeColumn(j));
        }
    }

    void totals()
    {
        const Figures &fig = m_c.figures;
        const int n = m_rows;
        // The rows end at n + 7 and one row is left blank. With 40 rows the totals are in row 49,
        // the indicators in 50, the histogram caption in 51 and its top level in 52.
        const int totalRow = n + 9;
        m_x.merge(s, totalRow, 1, totalRow, kFixedCount);
        m_x.setString(s, totalRow, 1, QStringLiteral("ОБЩО РАБОТНИЦИ НА ДЕН (работна ръка по графика)"), kTotalCaption);
        const QString diagram = XlsxBook::quoteSheet(sheetName(Workforce)) + QLatin1Char('!');
        // Tied to the layout of the workforce sheet: day d in column d + 2 and the daily totals in
        // row trades + 8. With 5 trades day 1 reads C13. A change to that sheet's columns or rows
        // has to be made here too.
        const QString diagramRow = QString::number(m_trades + 8);
        for (int d = 1; d <= m_days; ++d)
            m_x.setFormula(s, totalRow, dayColumn(d), diagram + m_c.col(d + 2) + diagramRow,
                           dayValue(m_c.diagrams.totalPerDay, d), kDayTotal);

        const int ind = n + 10;
        // The two-argument call fills %1 and %2, and the second fills both places of %3. With 100
        // days and 40 rows the range is X49:DS49.
        const QString range = QStringLiteral("%1%3:%2%3")
                                  .arg(m_c.col(kFirstDay), m_c.col(dayColumn(m_days)))
                                  .arg(totalRow);
        m_x.setString(s, ind, 1, QStringLiteral("Средно работници (R_ср) и максимум (R_max)"), kIndicator);
        m_x.setString(s, ind, 9, QStringLiteral("R_ср="), kIndicator);
        // Divides by all days of the schedule, including those without workers, as figures() does
        // for the value passed along.
        m_x.setFormula(s, ind, 10, QStringLiteral("SUM(%1)/%2").arg(range).arg(m_days), fig.average, kAverage);
        m_x.setString(s, ind, 11, QStringLiteral("R_max="), kIndicator);
        m_x.setFormula(s, ind, 12, QStringLiteral("MAX(%1)").arg(range), fig.peak, kIndicator);

        m_x.merge(s, n + 11, 1, n + 11, kFixedCount - 1);
        m_x.setString(s, n + 11, 1,
                      QStringLiteral("Хистограма на работната ръка (1 клетка = 1 работник; червената линия – R_ср)"),
                      kIndicator);
        histogram(n + 12);

        // One blank row after the histogram: from row n + 12 it takes fig.height rows, so with 40
        // rows and height 12 it ends in row 63 and the note is in row 65.
        const int closing = n + 13 + fig.height;
        m_x.merge(s, closing, 1, closing, kFixedCount);
        m_x.setString(s, closing, 1,
                      QStringLiteral("Работната ръка по специалности, механизацията, материалите и плащанията — в "
                                     "следващите листове; К1/К2 — в „Диаграма работна ръка“."),
                      kClosingNote);
    }

    // One row per level from the top one down, from row `top`.
    void histogram(int top)
    {
        const Figures &fig = m_c.figures;
        const Style level = Style().bold().size(7).fill(QStringLiteral("EDEDED")).align(kCentre).border();
        for (int v = fig.height; v >= 1; --v) {
            // The highest level lands on `top` and level 1 on the last row, so the columns of
            // cells grow upwards.
            const int r = top + fig.height - v;
            const bool average = v == fig.averageLevel;
            const QString line = average ? kRed : QString();
            // Style(level) copies the shared style for each row, so the red colour and line of the
            // average level do not carry over to the rows after it.
            m_x.setNumber(s, r, kFixedCount, v, Style(level).color(average ? kRed : kNavy).top(line));
            const XlsxStyle none = Style().size(8).border().top(line);
            const XlsxStyle peak = Style().size(8).border().top(line).fill(kBlue);
            const XlsxStyle other = Style().size(8).border().top(line).fill(QStringLiteral("5B9BD5"));
            for (int d = 1; d <= m_days; ++d) {
                const int w = dayValue(m_c.diagrams.totalPerDay, d);
                // The w < v test comes first: when nobody works the peak is 0 and the single level
                // has to stay unfilled, although each day then equals the peak.
                m_x.setStyle(s, r, dayColumn(d), w < v ? none : (w == fig.peak ? peak : other));
            }
        }
    }

    Context &m_c;
    XlsxBook &m_x;
    const int m_days;
    const int m_rows;
    const int m_trades;
    QHash<QString, int> m_tradeIndex;
    // Counts the level-1 branches seen so far, less one: it starts at -1 so that the first of them
    // takes palette colour 0.
    int m_group = -1;
};

} // namespace linearsheet

void linearSheet(Context &ctx)
{
    linearsheet::LinearWriter(ctx).run();
}

} // namespace lkg::workbook
