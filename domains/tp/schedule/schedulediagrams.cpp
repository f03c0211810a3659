/*
 * Draws the pictures of a schedule with QPainter at fixed pixel coordinates: the daily load of
 * workers or machines, the bars of the stages, and the scheme of the team. scheduleDiagramImage
 * picks the drawing by a kind string; both load charts end in loadDiagramImage, which also takes a
 * load supplied by a caller. A null image means there is nothing to draw, and pngBytes turns it
 * into an empty array. The helpers share one painter, whose font and pen carry over from call to
 * call, so their order matters. An optional `texts` list collects the strings as they are drawn.
 */
#include "domains/tp/schedule/schedulediagrams.h"

#include "domains/tp/schedule/crews.h"
#include "domains/tp/schedule/kindcells.h"
#include "domains/tp/chapters/log.h"
#include "domains/kss/numbers.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QMap>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace tp {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace dgm {

const QColor kText(0x22, 0x2B, 0x36);
const QColor kGrid(0xD9, 0xDE, 0xE6);
const QColor kOrdinary(0x6F, 0x8C, 0xAD);
// Also a dark box fill: drawDiagramBox compares its fill with this colour and kGreen to choose
// white text, so another dark fill has to be added there.
const QColor kPeak(0x3E, 0x5C, 0x80);
const QColor kGreen(0x4E, 0x9A, 0x6A);
const QColor kAverage(0xC0, 0x39, 0x2B);
const QColor kStripe(0xF5, 0xF7, 0xFA);
const QColor kExpert(0xE4, 0xEB, 0xF3);
const QColor kCrew(0xEE, 0xF6, 0xF0);

// These strings are the public kinds: scheduleDiagramKinds hands them out, and the caption and
// image functions compare against them.
const QString kWorkforce = QStringLiteral("diagrama-rabotna-raka");
const QString kMachinery = QStringLiteral("diagrama-mehanizacia");
const QString kStages = QStringLiteral("diagrama-etapi");
const QString kTeam = QStringLiteral("diagrama-ekip");
const QString kDaysAxis = QStringLiteral("Календарни дни от началото на изпълнението");

// A stage chart is 40 px a row; more rows than this are left out, so that a
// schedule of thousands of groups cannot ask for a picture of any height.
constexpr int kMaxStageRows = 300;
// Boxes of the team scheme per line, and the gap between wrapped lines.
constexpr int kBoxesPerLine = 8;
constexpr qreal kBoxLineGap = 50;

// The plot of a load chart spans x 100 to 1760 and y 90 to 710. Its width is repeated as the
// literal 1660 in the column, tick and title code, so the two edges cannot be moved here alone.
constexpr int kWidth = 1800;
constexpr qreal kLoadLeft = 100;
constexpr qreal kLoadRight = 1760;
constexpr qreal kLoadAxis = 710;
constexpr qreal kLoadHeight = 620;

QImage canvas(int width, int height)
{
    // A new QImage has undefined pixels, hence the fill before anything is drawn.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void begin(QPainter &p)
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
}

// Draws in whatever font and pen the painter holds at the moment. `texts` may be null; otherwise
// it gets the string as passed, so a text elided by the caller is recorded in its elided form.
void label(QPainter &p, const QRectF &rect, int flags, const QString &text, QStringList *texts)
{
    p.drawText(rect, flags, text);
    if (texts)
        texts->append(text);
}

void label(QPainter &p, const QRectF &rect, int flags, const QString &text, const QFont &font,
           const QColor &colour, QStringList *texts)
{
    p.setFont(font);
    p.setPen(colour);
    label(p, rect, flags, text, texts);
}

void line(QPainter &p, const QPointF &a, const QPointF &b, const QColor &colour, qreal width,
          Qt::PenStyle style = Qt::SolidLine)
{
    // The pen stays set after the call, so text drawn next without a colour of its own takes this
    // one.
    p.setPen(QPen(colour, width, style));
    p.drawLine(a, b);
}

constexpr int kCentre = Qt::AlignCenter;
constexpr int kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr int kLeftAlign = Qt::AlignLeft | Qt::AlignVCenter;

// ---- load charts ----

// The vertical scale of a load chart: a round step and the top value.
struct Scale
{
    double step = 1;
    double top = 1;
    // Zero lies on the axis at 710 and `top` at 90. `top` must not be zero; loadScale keeps it at
    // 1 or more.
    qreal y(double v) const { return kLoadAxis - kLoadHeight * v / top; }
};

Scale loadScale(double peak)
{
    // A sixth of the peak is the smallest step wanted, so the grid has at most about six steps;
    // the floor of 1 keeps steps whole and the logarithm defined for an empty load.
    const double b = std::max(peak / 6, 1.0);
    const double c = std::pow(10.0, std::floor(std::log10(b)));
    Scale s;
    // The first of 1, 2, 5 and 10 times the power of ten that is not below b. A peak of 25 gives b
    // = 4.17 and c = 1, so the step is 5 and the top 25; a peak of 70 gives b = 11.67 and c = 10,
    // so the step is 20 and the top 80.
    s.step = c >= b ? c : 2 * c >= b ? 2 * c : 5 * c >= b ? 5 * c : 10 * c;
    s.top = s.step * std::ceil(std::max(peak, 1.0) / s.step);
    return s;
}

double peakOf(const QList<double> &perDay)
{
    double peak = 0;
    // The list is indexed by day number, so entry 0 is no day and is passed over here and in the
    // drawing loops.
    for (qsizetype i = 1; i < perDay.size(); ++i)
        peak = std::max(peak, perDay.at(i));
    return peak;
}

void drawLoadGrid(QPainter &p, const Scale &s, QStringList *texts)
{
    const QFont font = diagramFont(20, false);
    // The small margin keeps the top line even if rounding puts k * step a hair above the top.
    for (int k = 0; k * s.step <= s.top + 1e-9; ++k) {
        const double v = k * s.step;
        // Cut to a whole pixel so that the line and its number share the same height.
        const int yi = int(s.y(v));
        line(p, QPointF(kLoadLeft, yi), QPointF(kLoadRight, yi), kGrid, 1);
        label(p, QRectF(0, yi - 12, 88, 24), kRight, formatNumber(v), font, kText, texts);
    }
}

void drawLoadColumns(QPainter &p, const QList<double> &perDay, const Scale &s, double peak)
{
    // One slot per day: ten days make a list of 11 entries and slots of 166 px. The lower bound of
    // 1 avoids a division by zero for a list without days.
    const qreal slot = 1660.0 / std::max<qsizetype>(perDay.size() - 1, 1);
    for (qsizetype i = 1; i < perDay.size(); ++i) {
        const double h = perDay.at(i);
        if (h <= 0)
            continue;
        // The column fills the middle 76 % of its slot, leaving 12 % free on each side. With slots
        // of 166 px, day 3 starts at 100 + 332 + 19.92 = 451.92 and is 126.16 px wide.
        const QRectF column(kLoadLeft + (i - 1) * slot + 0.12 * slot, s.y(h), 0.76 * slot, kLoadAxis - s.y(h));
        // Several days can reach the peak, and each of them gets the darker colour; the tolerance
        // absorbs rounding in summed loads.
        p.fillRect(column, std::fabs(h - peak) < 1e-9 ? kPeak : kOrdinary);
    }
}

// The width the average's key takes at the right of the header row: a
// dashed sample of the line and its label.
qreal averageKeyWidth(const QString &lineLabel)
{
    // The 70 px are the 56 px sample and a 14 px gap, as drawAverage lays them out. The font must
    // stay the one used there, or the label no longer fits its rectangle.
    return lineLabel.isEmpty() ? 0 : 70 + QFontMetricsF(diagramFont(22, true)).horizontalAdvance(lineLabel);
}

// The dashed average line across the chart; its label stands in the header
// row at the right, after a sample of the line, so that it covers no column.
void drawAverage(QPainter &p, const Scale &s, double average, const QString &lineLabel, QStringList *texts)
{
    if (average <= 0)
        return;
    line(p, QPointF(kLoadLeft, s.y(average)), QPointF(kLoadRight, s.y(average)), kAverage, 3, Qt::DashLine);
    if (lineLabel.isEmpty())
        return;
    // The key ends at the right edge of the plot, so its start follows from its width; y 69 is the
    // middle of the header row, which runs from 54 to 84.
    const qreal key = averageKeyWidth(lineLabel);
    line(p, QPointF(kLoadRight - key, 69), QPointF(kLoadRight - key + 56, 69), kAverage, 3, Qt::DashLine);
    label(p, QRectF(kLoadRight - key + 70, 54, key - 70, 30), kLeftAlign, lineLabel, diagramFont(22, true), kAverage,
          texts);
}

// The step between labelled days: the first of a list that grows past 30
// days (60, 90, 180, 360, 720 …) at which two numbers keep 8 px apart,
// counting day 1, which is always labelled.
int spacedStep(int step, int lastDay, qreal perDay, const QFontMetricsF &fm)
{
    static const int kSteps[] = {2, 5, 10, 20, 30, 60, 90, 180, 360, 720, 1440, 2880, 5760};
    // The last day has the most digits, so its width stands for the later labels.
    const qreal widest = fm.horizontalAdvance(QString::number(lastDay));
    const auto fits = [&](int k) {
        const qreal first = fm.horizontalAdvance(QString::number(k));
        // Labels are centred on their ticks. Day 1 and day k lie k - 1 days apart and need half of
        // each width plus the gap; later labels lie k days apart and need a full width plus the
        // gap.
        return (k - 1) * perDay >= (fm.horizontalAdvance(QStringLiteral("1")) + first) / 2 + 8
               && k * perDay >= widest + 8;
    };
    for (const int k : kSteps) {
        if (k >= step && fits(k))
            return k;
    }
    // When no listed step fits, the step is at least the last day, so at most one multiple of it
    // falls inside the chart.
    return std::max(step, lastDay);
}

} // namespace dgm

QList<AxisTick> loadAxisTicks(qsizetype n)
{
    QList<AxisTick> out;
    if (n < 2)
        return out;
    // Must equal the slot in drawLoadColumns, or the numbers drift away from their columns.
    const qreal slot = 1660.0 / std::max<qsizetype>(n - 1, 1);
    const QFontMetricsF fm(diagramFont(20, false));
    // `n` counts the unused entry 0, so these limits mean up to 40, 100 and 250 days, the same as
    // in stageAxisTicks.
    const int base = n < 42 ? 2 : n < 102 ? 5 : n < 252 ? 10 : 30;
    const int step = dgm::spacedStep(base, int(n - 1), slot, fm);
    for (qsizetype j = 1; j < n; ++j) {
        if (j != 1 && j % step != 0)
            continue;
        // The middle of the day's slot, under its column: with ten days, day 1 is at 100 + 83 =
        // 183.
        const qreal x = dgm::kLoadLeft + (j - 0.5) * slot;
        const qreal w = fm.horizontalAdvance(QString::number(j));
        out.append({int(j), QRectF(x - w / 2, 718, w, 26)});
    }
    return out;
}

QList<AxisTick> stageAxisTicks(int days)
{
    QList<AxisTick> out;
    if (days < 1)
        return out;
    // The stage plot is 1120 px wide from x 640; drawStageGrid, drawStageRow and stagesChart
    // repeat these numbers.
    const qreal perDay = 1120.0 / days;
    const QFontMetricsF fm(diagramFont(20, false));
    const int base = days <= 40 ? 5 : days <= 100 ? 10 : days <= 250 ? 20 : 30;
    // The stage grid has no label at day 1: its first number is the step.
    const int step = dgm::spacedStep(base, days, perDay, fm);
    for (int x = step; x <= days; x += step) {
        const qreal w = fm.horizontalAdvance(QString::number(x));
        // The tick marks the end of day x, where a bar finishing on that day stops. The box's
        // height position is a placeholder of 0, as the labels' real place depends on the number
        // of rows, which drawStageGrid knows.
        out.append({x, QRectF(640 + x * perDay - w / 2, 0, w, 26)});
    }
    return out;
}

namespace dgm {

void drawDayAxis(QPainter &p, qsizetype n, QStringList *texts)
{
    line(p, QPointF(kLoadLeft, kLoadAxis), QPointF(kLoadRight, kLoadAxis), kText, 2);
    // Set once for the loop: the label call below passes no font, and takes its colour from the
    // pen of the tick mark.
    p.setFont(diagramFont(20, false));
    for (const AxisTick &tick : loadAxisTicks(n)) {
        const qreal x = tick.box.center().x();
        p.setPen(QPen(kText, 2));
        p.drawLine(QPointF(x, kLoadAxis), QPointF(x, kLoadAxis + 6));
        label(p, QRectF(x - 60, 718, 120, 26), kCentre, QString::number(tick.day), texts);
    }
}

void drawLoadTitles(QPainter &p, const QString &axisLabel, const QString &subtitle, qreal keyWidth,
                    QStringList *texts)
{
    const QFont font = diagramFont(22, false);
    label(p, QRectF(100, 756, 1660, 28), kCentre, kDaysAxis, font, kText, texts);
    p.save();
    // After the turn, the rectangle's 620 px width runs up the page around y 400, from 710 to 90,
    // which is the height of the plot. The title uses the font and pen left by the label above it.
    p.translate(26, 400);
    p.rotate(-90);
    label(p, QRectF(-310, -14, 620, 28), kCentre, axisLabel, texts);
    p.restore();
    const QFont bold = diagramFont(22, true);
    // The subtitle shares the header row with the average's key and keeps 30 px clear of it.
    // loadChart reckons the same room for its peak line; if the two differ, the eliding here can
    // cut off the total.
    const qreal room = 1660 - (keyWidth > 0 ? keyWidth + 30 : 0);
    label(p, QRectF(100, 54, room, 30), kLeftAlign, QFontMetricsF(bold).elidedText(subtitle, Qt::ElideRight, room),
          bold, kText, texts);
}

// The peak line with its days shortened, when need be, so that it fits the
// room: "R_max = 12 (дни 3–7, 12, …) · 345 човекодни".
QString fittedPeakLine(const QString &pattern, const QString &peak, const QString &days, const QString &total,
                       qreal room)
{
    const QFontMetricsF fm(diagramFont(22, true));
    const QString whole = pattern.arg(peak, days, total);
    if (fm.horizontalAdvance(whole) <= room)
        return whole;
    // The width of everything except the days, so that the days alone are shortened and the peak
    // and total stay readable. If even this exceeds the room, the days get zero width and
    // drawLoadTitles elides the whole line.
    const qreal rest = fm.horizontalAdvance(pattern.arg(peak, QString(), total));
    return pattern.arg(peak, fm.elidedText(days, Qt::ElideRight, std::max<qreal>(room - rest, 0)), total);
}

QImage loadChart(const Schedule &schedule, bool workers, QStringList *texts)
{
    const DayLoad load = workers ? workerLoad(schedule) : machineLoad(schedule);
    // Written as a negation so that a NaN peak also gives no picture.
    if (!(load.peak > 0))
        return {};
    const QString days = peakDaysText(load);
    if (workers) {
        // Built before the peak line, because its width decides how much room that line has.
        const QString key = QStringLiteral("R_ср = %1 · К1 = %2 · К2 = %3")
                                .arg(formatNumber(load.average), formatNumber(load.k1), formatNumber(load.k2));
        return loadDiagramImage(
            load, QStringLiteral("Диаграма на работната ръка"), QStringLiteral("Работници"), key,
            fittedPeakLine(QStringLiteral("R_max = %1 (%2) · %3 човекодни"), formatNumber(load.peak), days,
                           formatNumber(load.total), 1660 - averageKeyWidth(key) - 30),
            load.average, texts);
    }
    const QString key = QStringLiteral("средно %1 на ден").arg(formatNumber(load.average));
    return loadDiagramImage(
        load, QStringLiteral("Диаграма на механизацията"), QStringLiteral("Машини и оборудване"), key,
        fittedPeakLine(QStringLiteral("най-много %1 едновременно (%2) · %3 машинодни"), formatNumber(load.peak), days,
                       formatNumber(load.total), 1660 - averageKeyWidth(key) - 30),
        load.average, texts);
}

// ---- stages chart ----

// A name without a trailing days note: "(дни 12–20)", "(ден 7)" or a
// plain day count such as "(12 дни)".
QString withoutDaysNote(const QString &name)
{
    // Anchored at the end, so a note inside the name stays: "Етап (2 дни) юг" is left whole.
    static const QRegularExpression note(
        QStringLiteral(R"(\s*\((?:(?:ден|дни)[^)]*|\d+(?:[.,]\d+)?\s*(?:ден|дни))\)\s*$)"));
    return QString(name).remove(note);
}

void drawStageGrid(QPainter &p, int days, int rows, qreal perDay, QStringList *texts)
{
    const QFont font = diagramFont(20, false);
    for (const AxisTick &tick : stageAxisTicks(days)) {
        const qreal px = 640 + tick.day * perDay;
        // Rows begin at y 90, so the line ends exactly at the bottom of the last one, with the
        // numbers below it.
        line(p, QPointF(px, 84), QPointF(px, 40 * rows + 90), kGrid, 1);
        label(p, QRectF(px - 60, 40 * rows + 98, 120, 26), kCentre, QString::number(tick.day), font, kText, texts);
    }
}

void drawStageRow(QPainter &p, const ScheduleTask &t, int k, qreal perDay, QStringList *texts)
{
    // `k` is the row's place in the picture, not the task's index in the schedule.
    const qreal y = 90 + 40 * k;
    if (k % 2 == 0)
        p.fillRect(QRectF(0, y, kWidth, 40), kStripe);
    const bool top = t.level == 1;
    const QFont nameFont = top ? diagramFont(21, true) : diagramFont(19, false);
    const QString name = (top ? QString() : QStringLiteral("   ")) + withoutDaysNote(t.name);
    const QString shown = QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, 620);
    label(p, QRectF(12, y, 620, 40), kLeftAlign, shown, nameFont, kText, texts);

    // A start before day 1 is held at day 1, so that the bar does not run left into the names.
    const int start = std::max(t.firstDay, 1);
    // At least one day wide, even when the last day lies before the start. With 112 days a day is
    // 10 px, so days 11 to 20 give a bar from x 740, 100 px wide.
    const qreal width = std::max(perDay, perDay * (t.lastDay - start + 1));
    const QRectF bar = top ? QRectF(640 + (start - 1) * perDay, y + 7, width, 26)
                           : QRectF(640 + (start - 1) * perDay, y + 11, width, 18);
    p.fillRect(bar, top ? kGreen : kOrdinary);
    // A narrower bar has no room for its range and stays blank. The text shows the task's own
    // first day, not the one held at 1.
    if (bar.width() > 70)
        label(p, bar, kCentre, rangeText(t.firstDay, t.lastDay), diagramFont(17, true), Qt::white, texts);
}

QImage stagesChart(const Schedule &schedule, QStringList *texts)
{
    QList<int> rows;
    // Rows keep the schedule's order, and the search stops once the limit is reached.
    for (int i = 0; i < schedule.tasks.size() && rows.size() < kMaxStageRows; ++i) {
        if (schedule.tasks.at(i).group && schedule.tasks.at(i).level <= 2)
            rows.append(i);
    }
    if (rows.isEmpty())
        return {};
    const int m = int(rows.size());
    const int days = schedule.days;
    // 90 px above the rows for the title and 90 below for the day numbers and the axis caption;
    // 300 rows make 12180 px.
    QImage image = canvas(kWidth, 40 * m + 180);
    QPainter p(&image);
    begin(p);
    label(p, QRectF(0, 14, kWidth, 40), kCentre,
          QStringLiteral("Етапи и части на изпълнението (%1 календарни дни)").arg(days), diagramFont(30, true), kText,
          texts);
    // Needs at least one day; scheduleDiagramImage turns away schedules without any.
    const qreal perDay = 1120.0 / days;
    // The grid comes before the rows, so that the bars are painted over its lines.
    drawStageGrid(p, days, m, perDay, texts);
    for (int k = 0; k < m; ++k)
        drawStageRow(p, schedule.tasks.at(rows.at(k)), k, perDay, texts);
    label(p, QRectF(640, 40 * m + 132, 1120, 28), kCentre, kDaysAxis, diagramFont(22, false), kText, texts);
    return image;
}

// ---- organisation scheme ----

// The key team: the leader and the other experts, in the order first met.
struct Team
{
    // Empty when no task names an expert; teamScheme then draws nothing, whatever crews there are.
    QString leader;
    QStringList experts;
    QStringList crews;
};

Team team(const Schedule &schedule)
{
    Team out;
    QStringList names;
    for (const ScheduleTask &t : schedule.tasks) {
        if (t.group)
            continue;
        for (const QString &name : expertList(t.experts)) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    if (names.isEmpty())
        return out;
    // The first name met leads unless the loop below finds a technical leader; with several such
    // names the last one wins.
    out.leader = names.first();
    for (const QString &name : names) {
        if (name.contains(QStringLiteral("технически ръководител"), Qt::CaseInsensitive))
            out.leader = name;
    }
    // The leader has a box of his own and must not appear again among the experts.
    names.removeAll(out.leader);
    out.experts = names;
    static const QRegularExpression leadingNumber(QStringLiteral(R"(^\d+\.\s*)"));
    for (int i : frontGroups(schedule)) {
        // The number in front goes first, then the days note: "3. Покрив (дни 12–20)" becomes
        // "Покрив".
        const QString name = withoutDaysNote(QString(schedule.tasks.at(i).name).remove(leadingNumber));
        out.crews << QStringLiteral("Бригада „%1“").arg(name);
    }
    return out;
}

// The line from the leader's left side round to the top of every box: down
// the left edge, then across above each line of boxes (firstDrop above the
// first line, 25 px above a wrapped one).
void drawBus(QPainter &p, const QRectF &leader, const QList<QRectF> &boxes, qreal firstDrop)
{
    p.setPen(QPen(kPeak, 2));
    // Keyed by the top edge, which sorts the lines from top to bottom. Exact keys work because
    // boxes of one line get the same computed y. `boxes` must not be empty, as the first and last
    // keys are read below.
    QMap<qreal, QList<QRectF>> lines;
    for (const QRectF &box : boxes)
        lines[box.top()].append(box);
    // With boxes at 410 and a drop of 40 the first bus runs at 370. A wrapped line at 570 has its
    // bus at 545, halfway through the 50 px gap.
    const auto busY = [&](qreal top) { return top == lines.firstKey() ? top - firstDrop : top - 25; };
    // The trunk at x 16 passes left of all boxes, since diagramBoxRow places none before x 60.
    p.drawPolyline(QPolygonF{QPointF(leader.left(), leader.center().y()), QPointF(16, leader.center().y()),
                             QPointF(16, busY(lines.lastKey()))});
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const qreal y = busY(it.key());
        // The last box is the rightmost one, because diagramBoxRow adds boxes from left to right.
        p.drawLine(QPointF(16, y), QPointF(it.value().last().center().x(), y));
        for (const QRectF &box : it.value())
            p.drawLine(QPointF(box.center().x(), y), QPointF(box.center().x(), box.top()));
    }
}

QImage teamScheme(const Schedule &schedule, QStringList *texts)
{
    const Team t = team(schedule);
    if (t.leader.isEmpty())
        return {};
    const bool experts = !t.experts.isEmpty();
    const bool crews = !t.crews.isEmpty();
    const qreal expertsBottom = 410 + diagramBoxRowHeight(int(t.experts.size()));
    // The 80 px gap leaves room for the crews' bus 40 px above their boxes. Ten experts take two
    // lines and 270 px, so they end at 680 and the crews start at 760.
    const qreal crewsTop = experts ? expertsBottom + 80 : 410;
    // 330 is the bottom of the leader's box, the lowest one when there are neither experts nor
    // crews.
    const qreal bottom = crews ? crewsTop + diagramBoxRowHeight(int(t.crews.size())) : experts ? expertsBottom : 330;
    QImage image = canvas(kWidth, int(bottom) + 90);
    QPainter p(&image);
    begin(p);
    const QRectF top = diagramBoxRow(30, 1).first();
    const QRectF leader = diagramBoxRow(220, 1).first();
    const QList<QRectF> expertBoxes = diagramBoxRow(410, int(t.experts.size()));
    const QList<QRectF> crewBoxes = diagramBoxRow(crewsTop, int(t.crews.size()));

    drawDiagramBox(p, top, QStringLiteral("Ръководство на Изпълнителя (управител)"), kGreen, true, texts);
    drawBoxConnector(p, top, leader);
    drawDiagramBox(p, leader, t.leader, kPeak, true, texts);
    // A single line of experts is joined directly. Once they wrap, direct connectors to the second
    // line would cross the first, so the bus goes round.
    if (t.experts.size() <= kBoxesPerLine) {
        for (const QRectF &box : expertBoxes)
            drawBoxConnector(p, leader, box);
    } else {
        drawBus(p, leader, expertBoxes, 40);
    }
    // Crews lie below the experts, so their line also goes round by the left edge.
    if (crews)
        drawBus(p, leader, crewBoxes, 40);
    for (int i = 0; i < expertBoxes.size(); ++i)
        drawDiagramBox(p, expertBoxes.at(i), t.experts.at(i), kExpert, false, texts);
    for (int i = 0; i < crewBoxes.size(); ++i)
        drawDiagramBox(p, crewBoxes.at(i), t.crews.at(i), kCrew, false, texts);
    return image;
}

QFont fittingFont(const QRectF &rect, const QString &text, bool bold)
{
    // Takes the largest size at which the wrapped text fits. The measuring flags must match those
    // drawDiagramBox draws with; 14 px is the last resort and is not measured.
    for (int size = 22; size >= 15; --size) {
        const QFont font = diagramFont(size, bold);
        const QRectF need = QFontMetricsF(font).boundingRect(rect, Qt::TextWordWrap | Qt::AlignCenter, text);
        if (need.width() <= rect.width() && need.height() <= rect.height())
            return font;
    }
    return diagramFont(14, bold);
}

} // namespace dgm

QStringList scheduleDiagramKinds()
{
    return {dgm::kWorkforce, dgm::kMachinery, dgm::kStages, dgm::kTeam};
}

QString scheduleDiagramCaption(const QString &kind)
{
    if (kind == dgm::kWorkforce)
        return QStringLiteral("Диаграма на работната ръка по линейния календарен график (работници по дни)");
    if (kind == dgm::kMachinery)
        return QStringLiteral("Диаграма на механизацията по линейния календарен график (машини по дни)");
    if (kind == dgm::kStages)
        return QStringLiteral("Етапите и частите на изпълнението по линейния календарен график");
    if (kind == dgm::kTeam)
        return QStringLiteral("Организационна схема — ключовият екип и бригадите по фронтове");
    return {};
}

QImage scheduleDiagramImage(const Schedule &schedule, const QString &kind, QStringList *texts)
{
    // The charts below divide by the number of days, so this check must come first.
    if (schedule.days < 1 || schedule.tasks.isEmpty())
        return {};
    if (kind == dgm::kWorkforce || kind == dgm::kMachinery)
        return dgm::loadChart(schedule, kind == dgm::kWorkforce, texts);
    if (kind == dgm::kStages)
        return dgm::stagesChart(schedule, texts);
    if (kind == dgm::kTeam)
        return dgm::teamScheme(schedule, texts);
    return {};
}

QByteArray scheduleDiagramPng(const Schedule &schedule, const QString &kind)
{
    return pngBytes(scheduleDiagramImage(schedule, kind));
}

QImage loadDiagramImage(const DayLoad &load, const QString &title, const QString &axisLabel,
                        const QString &lineLabel, const QString &subtitle, double average, QStringList *texts)
{
    // The peak is taken from the daily values, not from load.peak, so a caller's load needs no
    // more than perDay filled in.
    const double peak = dgm::peakOf(load.perDay);
    const dgm::Scale scale = dgm::loadScale(peak);
    QImage image = dgm::canvas(dgm::kWidth, 820);
    QPainter p(&image);
    dgm::begin(p);
    dgm::label(p, QRectF(0, 14, dgm::kWidth, 40), dgm::kCentre, title, diagramFont(30, true), dgm::kText, texts);
    // The order sets what lies on top: the columns cover the grid, the average line crosses the
    // columns, and the axis closes their feet.
    dgm::drawLoadGrid(p, scale, texts);
    dgm::drawLoadColumns(p, load.perDay, scale, peak);
    dgm::drawAverage(p, scale, average, lineLabel, texts);
    dgm::drawDayAxis(p, load.perDay.size(), texts);
    // Without an average no key is drawn, so a width of 0 gives the subtitle the whole row.
    dgm::drawLoadTitles(p, axisLabel, subtitle, average > 0 ? dgm::averageKeyWidth(lineLabel) : 0, texts);
    return image;
}

QByteArray loadDiagramPng(const DayLoad &load, const QString &title, const QString &axisLabel,
                          const QString &lineLabel, const QString &subtitle, double average)
{
    return pngBytes(loadDiagramImage(load, title, axisLabel, lineLabel, subtitle, average));
}

QFont diagramFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    // Sized in pixels, not points, so that text keeps its proportion to the fixed coordinates
    // whatever the screen's resolution.
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

QByteArray pngBytes(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding gives the same empty array as a null image; the log entry is what tells
    // them apart.
    if (!image.save(&buffer, "PNG")) {
        qCWarning(lcTp) << "PNG encoding failed";
        return {};
    }
    return bytes;
}

QList<QRectF> diagramBoxRow(qreal y, int n)
{
    QList<QRectF> out;
    if (n < 1)
        return out;
    // More boxes than fit a line readably wrap onto further lines of equal
    // width, each centred.
    const int lines = (n + dgm::kBoxesPerLine - 1) / dgm::kBoxesPerLine;
    // Boxes are shared out evenly, not filled up to eight: 9 boxes give lines of 5 and 4, and 17
    // give 6, 6 and 5.
    const int perLine = (n + lines - 1) / lines;
    // The width comes from a full line and holds for the shorter ones too. Five boxes with four
    // gaps of 24 px are 320.8 px wide each; up to three reach the cap of 420.
    const qreal w = std::min<qreal>(420, (1700.0 - 24 * (perLine - 1)) / perLine);
    for (int line = 0, i = 0; line < lines; ++line) {
        const int here = std::min(perLine, n - i);
        // Centres the line between x 60 and 1760, so a line using all 1700 px starts at 60.
        const qreal x0 = (1780 - (here * w + 24 * (here - 1))) / 2 + 20;
        for (int k = 0; k < here; ++k, ++i)
            out.append(QRectF(x0 + k * (w + 24), y + line * (110 + dgm::kBoxLineGap), w, 110));
    }
    return out;
}

qreal diagramBoxRowHeight(int n)
{
    if (n < 1)
        return 0;
    // Must count lines as diagramBoxRow does, or teamScheme sizes the picture wrongly; ten boxes
    // give 2 * 110 + 50 = 270.
    const int lines = (n + dgm::kBoxesPerLine - 1) / dgm::kBoxesPerLine;
    return lines * 110 + (lines - 1) * dgm::kBoxLineGap;
}

void drawDiagramBox(QPainter &painter, const QRectF &box, const QString &text, const QColor &fill, bool bold,
                    QStringList *texts)
{
    painter.setPen(QPen(dgm::kPeak, 2));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 10, 10, Qt::AbsoluteSize);
    // Cleared so that shapes the caller draws next are not filled with this box's colour.
    painter.setBrush(Qt::NoBrush);
    const QRectF inner = box.adjusted(10, 6, -10, -6);
    const bool dark = fill == dgm::kPeak || fill == dgm::kGreen;
    dgm::label(painter, inner, Qt::AlignCenter | Qt::TextWordWrap, text, dgm::fittingFont(inner, text, bold),
               dark ? QColor(Qt::white) : dgm::kText, texts);
}

void drawBoxConnector(QPainter &painter, const QRectF &upper, const QRectF &lower)
{
    // The line turns halfway between the boxes. From the leader's bottom at 330 to experts at 410
    // that is 370, so connectors to several boxes overlap into one shared crossbar.
    const qreal mid = (upper.bottom() + lower.top()) / 2;
    painter.setPen(QPen(dgm::kPeak, 2));
    painter.drawPolyline(QPolygonF{QPointF(upper.center().x(), upper.bottom()), QPointF(upper.center().x(), mid),
                                   QPointF(lower.center().x(), mid), QPointF(lower.center().x(), lower.top())});
}

} // namespace tp
