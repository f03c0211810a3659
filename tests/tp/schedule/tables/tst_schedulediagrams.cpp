/*
 * Builds small schedules with the tablefx fixtures and checks the diagrams drawn from them in
 * three ways: the colour of chosen pixels, the texts in the order they were drawn, and the
 * geometry helpers for ticks and boxes. A picture goes through PNG encoding and back before its
 * pixels are read, while the texts come from a second, separate drawing of the same schedule. The
 * tests set the length in days by hand after the task tree is built. Pixel positions assume the
 * fixed layout, a picture 1800 px wide, so a change of margins or row heights in the drawing code
 * has to be followed here.
 */
#include "domains/kss/schedule.h"
#include "domains/tp/schedule/schedulediagrams.h"
#include "support/testmain.h"
#include "tablefixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMap>
#include <QTest>

using tablefx::activity;
using tablefx::groupTask;
using tablefx::withTree;

namespace {
// Coordinates are cut to whole pixels, not rounded, and alpha is dropped. The result is upper
// case, so an expected colour must be written as #3E5C80 and never as #3e5c80.
QString hex(const QImage &image, double x, double y)
{
    return image.pixelColor(int(x), int(y)).name(QColor::HexRgb).toUpper();
}

// The diagram as PNG, written beside the test binary for a look and read back.
QImage throughPng(const tp::Schedule &schedule, const QString &kind, const QString &name)
{
    // An empty PNG becomes a null image, which then fails the caller's size or isNull check. The
    // picture is decoded from the bytes in memory, so a directory or file that can't be written
    // loses only the copy for viewing and doesn't fail the test.
    const QByteArray png = tp::scheduleDiagramPng(schedule, kind);
    if (png.isEmpty())
        return {};
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/diagram-pictures");
    QDir().mkpath(dir);
    QFile file(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (file.open(QIODevice::WriteOnly))
        file.write(png);
    return QImage::fromData(png, "PNG");
}

// Draws the diagram only for its texts and throws the image away. Callers rely on the list being
// in drawing order: they use first(), last() and fixed positions in it.
QStringList textsOf(const tp::Schedule &schedule, const QString &kind)
{
    QStringList texts;
    (void)tp::scheduleDiagramImage(schedule, kind, &texts);
    return texts;
}

// The number n also goes into the name, so tasks made in a loop stay distinct. The head count is
// set afterwards because the fixture's activity() isn't given one.
tp::ScheduleTask worker(int n, int first, int last, double workers)
{
    tp::ScheduleTask t = activity(n, QStringLiteral("Дейност %1").arg(n), first, last);
    t.workers = workers;
    return t;
}

// The smallest schedule that still gives a workforce diagram: one worker on one day.
// nothingToDraw_data starts from it and takes away or leaves out a single thing, so each of those
// rows has one cause.
tp::Schedule oneDay()
{
    tp::Schedule s = withTree({worker(1, 1, 1, 1)});
    s.days = 1;
    return s;
}

// The numbers among the texts: the ticks and scale labels.
QStringList numbers(const QStringList &texts)
{
    QStringList out;
    // Only a text that is a whole integer passes: "10" is kept, while "2–9" or "R_ср = 1" is not.
    // Order and duplicates are preserved, so a repeated tick would show up in the comparison.
    for (const QString &t : texts) {
        bool ok = false;
        t.toInt(&ok);
        if (ok)
            out << t;
    }
    return out;
}

// These strings are the keys by which a diagram is asked for, and kindsAndCaptions also fixes
// their order in the list of kinds.
const QString kWorkforce = QStringLiteral("diagrama-rabotna-raka");
const QString kMachinery = QStringLiteral("diagrama-mehanizacia");
const QString kStages = QStringLiteral("diagrama-etapi");
const QString kTeam = QStringLiteral("diagrama-ekip");
} // namespace

// Lets a Schedule travel through the QVariant columns behind addColumn and QFETCH. The macro
// specialises a template of Qt's, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(tp::Schedule)

class TestScheduleDiagrams : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void kindsAndCaptions()
    {
        QCOMPARE(tp::scheduleDiagramKinds(), (QStringList{kWorkforce, kMachinery, kStages, kTeam}));
        QCOMPARE(tp::scheduleDiagramCaption(kStages),
                 QStringLiteral("Етапите и частите на изпълнението по линейния календарен график"));
        QCOMPARE(tp::scheduleDiagramCaption(kTeam),
                 QStringLiteral("Организационна схема — ключовият екип и бригадите по фронтове"));
        // Kinds are matched with regard to case: a capital D alone makes the kind unknown, and its
        // caption comes back empty.
        QCOMPARE(tp::scheduleDiagramCaption(QStringLiteral("Diagrama-etapi")), QString());
        // QFontInfo reports the font really matched, not the one asked for. This fails where the
        // font isn't available, which would also shift the text widths measured in
        // longScheduleHeader.
        QCOMPARE(QFontInfo(tp::diagramFont(22, true)).family(), QStringLiteral("Liberation Sans"));
    }

    // In the rows for machines, stages and team the schedule itself is drawable, but holds nothing
    // of the kind asked for. The last row keeps its task and sets the workers to 0, so the load is
    // zero throughout and there is no peak to scale by.
    void nothingToDraw_data()
    {
        QTest::addColumn<tp::Schedule>("schedule");
        QTest::addColumn<QString>("kind");
        tp::Schedule noDays = oneDay();
        noDays.days = 0;
        QTest::newRow("no days") << noDays << kWorkforce;
        tp::Schedule noTasks;
        noTasks.days = 5;
        QTest::newRow("no tasks") << noTasks << kWorkforce;
        QTest::newRow("unknown kind") << oneDay() << QStringLiteral("diagrama");
        QTest::newRow("no machines") << oneDay() << kMachinery;
        QTest::newRow("no stage") << oneDay() << kStages;
        QTest::newRow("no expert") << oneDay() << kTeam;
        tp::Schedule idle = oneDay();
        idle.tasks[0].workers = 0;
        QTest::newRow("no workers") << idle << kWorkforce;
    }

    void nothingToDraw()
    {
        QFETCH(tp::Schedule, schedule);
        QFETCH(QString, kind);
        QVERIFY(tp::scheduleDiagramPng(schedule, kind).isEmpty());
    }

    void oneDayWorkforce()
    {
        const QImage image = throughPng(oneDay(), kWorkforce, QStringLiteral("one-day"));
        // The plot runs from x 100 to 1760, so the single day has a slot of 1660 px with its
        // middle at 930.
        QCOMPARE(image.size(), QSize(1800, 820));
        // One column over the full height between the axis and the top line.
        QCOMPARE(hex(image, 900, 400), QStringLiteral("#3E5C80"));
        QCOMPARE(hex(image, 900, 100), QStringLiteral("#3E5C80"));
        // Inside the slot but outside the column: the column is narrower than its day, leaving
        // white at the sides.
        QCOMPARE(hex(image, 250, 400), QStringLiteral("#FFFFFF"));
        const QStringList texts = textsOf(oneDay(), kWorkforce);
        // The whole list is compared, which fixes the drawing order: title, scale labels, the
        // average's key, day ticks, the two axis titles and the peak line last. peakDays and
        // longScheduleHeader lean on this order or on these prefixes.
        QCOMPARE(texts, (QStringList{QStringLiteral("Диаграма на работната ръка"), QStringLiteral("0"),
                                     QStringLiteral("1"), QStringLiteral("R_ср = 1 · К1 = 1 · К2 = 0"),
                                     QStringLiteral("1"), QStringLiteral("Календарни дни от началото на изпълнението"),
                                     QStringLiteral("Работници"),
                                     QStringLiteral("R_max = 1 (ден 1) · 1 човекодни")}));
    }

    void peakDays()
    {
        // Two workers on days 3–5 and 9, one on the other days up to 10.
        tp::Schedule s = withTree({worker(1, 1, 10, 1), worker(2, 3, 5, 1), worker(3, 9, 9, 1)});
        s.days = 10;
        const QImage image = throughPng(s, kWorkforce, QStringLiteral("peak-days"));
        const QStringList texts = textsOf(s, kWorkforce);
        // The 14 is 10 + 3 + 1 worker-days from the three tasks. Neighbouring peak days are joined
        // into a range and separate ones divided by a semicolon.
        QVERIFY(texts.last().startsWith(QStringLiteral("R_max = 2 (дни 3–5; 9) · 14 човекодни")));
        // 14 worker-days over 10 days give 1,4. The 0,7 equals 1,4 / 2, and the 0,4 equals the 4
        // days above the average out of 10. Numbers are written with a decimal comma. The same
        // text serves below as the point from which ticks are collected, because the scale labels,
        // which are integers too, are drawn before it.
        QVERIFY(texts.contains(QStringLiteral("R_ср = 1,4 · К1 = 0,7 · К2 = 0,4")));
        // Ticks on day 1 and every second day.
        QCOMPARE(numbers(texts.mid(texts.indexOf(QStringLiteral("R_ср = 1,4 · К1 = 0,7 · К2 = 0,4")))),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6"),
                              QStringLiteral("8"), QStringLiteral("10")}));
        // 1660 px of plot shared by 10 days.
        const double slot = 166;
        for (int day = 1; day <= 10; ++day) {
            const bool peak = (day >= 3 && day <= 5) || day == 9;
            // Samples the middle of each day, from x 183 for day 1 to 1677 for day 10. The height
            // of 690 is just above the axis at 710, so it hits the half-height columns of one
            // worker as well as the peaks, and only the colour tells them apart.
            QCOMPARE(hex(image, 100 + (day - 0.5) * slot, 690), peak ? QStringLiteral("#3E5C80") : QStringLiteral("#6F8CAD"));
        }
    }

    void machinery()
    {
        tp::ScheduleTask t = activity(1, QStringLiteral("Изкоп"), 1, 4);
        // The five workers must stay out of the machine load. With 2 machines over 4 days the
        // average is 2 and the total 8; had the workers been counted, the average would be 7.
        t.resources = {{QStringLiteral("Багер"), 2}, {QStringLiteral("Общи работници"), 5}};
        tp::Schedule s = withTree({t});
        s.days = 4;
        const QStringList texts = textsOf(s, kMachinery);
        QCOMPARE(texts.first(), QStringLiteral("Диаграма на механизацията"));
        QVERIFY(texts.contains(QStringLiteral("средно 2 на ден")));
        QVERIFY(texts.contains(QStringLiteral("Машини и оборудване")));
        QCOMPARE(texts.last(), QStringLiteral("най-много 2 едновременно (дни 1–4) · 8 машинодни"));
        QCOMPARE(throughPng(s, kMachinery, QStringLiteral("machinery")).size(), QSize(1800, 820));
    }

    // The tick step depends on the length: up to 40 days fits a step of 5, while 41 already takes
    // 10. With 4 days the first multiple of 5 lies past the end, so the axis has no numbers at
    // all.
    void stages_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("ticks");
        QTest::newRow("40 days") << 40
                                 << QStringList{QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"),
                                                QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("30"),
                                                QStringLiteral("35"), QStringLiteral("40")};
        QTest::newRow("41 days") << 41
                                 << QStringList{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"),
                                                QStringLiteral("40")};
        QTest::newRow("4 days, no tick") << 4 << QStringList{};
    }

    void stages()
    {
        QFETCH(int, days);
        QFETCH(QStringList, ticks);
        // Only groups of levels 1 and 2 get a row, so the activity and the level-3 group are
        // passed over and three rows remain. The bracketed days in two names are there to be
        // stripped from the row labels.
        tp::Schedule s = withTree({groupTask(1, QStringLiteral("Подготовка (дни 1–10)"), 1, 1, days),
                                   activity(2, QStringLiteral("Доставка"), 1, 1),
                                   groupTask(3, QStringLiteral("Кофраж (12 дни)"), 2, 1, 1),
                                   groupTask(4, QStringLiteral("Детайл"), 3, 1, 1),
                                   groupTask(5, QStringLiteral("Завършване"), 1, days, days)});
        s.days = days;
        const QImage image = throughPng(s, kStages, QStringLiteral("stages-%1").arg(days));
        // Three rows of 40 px plus 180 px for header and axis.
        QCOMPARE(image.size(), QSize(1800, 300));
        // Rows begin at y 90, so these two samples fall in the first and the second row and show
        // the alternating background.
        QCOMPARE(hex(image, 5, 95), QStringLiteral("#F5F7FA"));
        QCOMPARE(hex(image, 5, 135), QStringLiteral("#FFFFFF"));
        const QStringList texts = textsOf(s, kStages);
        QCOMPARE(texts.first(), QStringLiteral("Етапи и части на изпълнението (%1 календарни дни)").arg(days));
        QCOMPARE(texts.mid(1, ticks.size()), ticks);
        // After the title and the ticks, a row adds its name and then its bar label. The first bar
        // spans the whole schedule and is labelled, which puts the second name two places further
        // on, indented by three spaces for level 2.
        QCOMPARE(texts.at(ticks.size() + 1), QStringLiteral("Подготовка"));
        QCOMPARE(texts.at(ticks.size() + 3), QStringLiteral("   Кофраж"));
        QVERIFY(!texts.contains(QStringLiteral("   Детайл"))); // level 3
        QCOMPARE(texts.last(), QStringLiteral("Календарни дни от началото на изпълнението"));
        // A level-1 bar is green and a level-2 bar blue-grey.
        QCOMPARE(hex(image, 645, 90 + 20), QStringLiteral("#4E9A6A"));
        QCOMPARE(hex(image, 641, 130 + 20), QStringLiteral("#6F8CAD"));
    }

    // A bar is labelled only when it is wider than 70 px; a one-day stage by
    // its single day.
    void barLabels()
    {
        tp::Schedule s = withTree({groupTask(1, QStringLiteral("Етап"), 1, 3, 3),
                                   groupTask(2, QStringLiteral("Дълъг"), 1, 2, 9)});
        s.days = 10;
        QStringList texts = textsOf(s, kStages);
        // With 10 days the ticks are 5 and 10, and with 41 they are tens, so a text "3" can only
        // be the label of the one-day bar.
        QVERIFY(texts.contains(QStringLiteral("3")));
        QVERIFY(texts.contains(QStringLiteral("2–9")));
        // The same tasks on a longer axis: the one-day bar shrinks below the limit and loses its
        // label, while the eight-day bar keeps its own.
        s.days = 41;
        texts = textsOf(s, kStages);
        QVERIFY(!texts.contains(QStringLiteral("3")));
        QVERIFY(texts.contains(QStringLiteral("2–9")));
    }

    // Thousands of groups draw at most 300 rows.
    void stagesAreBounded()
    {
        QList<tp::ScheduleTask> tasks;
        for (int i = 1; i <= 1000; ++i)
            tasks << groupTask(i, QStringLiteral("Етап %1").arg(i), 1, 1, 2);
        tp::Schedule s = withTree(tasks);
        s.days = 2;
        // The same formula as for the three rows in stages(): 300 rows give 12180 px, where 1000
        // would give 40180.
        QCOMPARE(tp::scheduleDiagramImage(s, kStages).height(), 40 * 300 + 180);
    }

    void leaderOnly()
    {
        tp::ScheduleTask t = activity(1, QStringLiteral("Изкоп"));
        // The bracketed remark at the end is dropped from the drawn text, as the expected list
        // below shows.
        t.experts = QStringLiteral("инж. Иван Петров – технически ръководител (ключов експерт)");
        tp::Schedule s = withTree({t});
        s.days = 1;
        const QImage image = throughPng(s, kTeam, QStringLiteral("leader-only"));
        QCOMPARE(image.size(), QSize(1800, 420));
        // A lone box is held to 420 px and centred between the margins at 60 and 1760. The picture
        // height of 420 is the box top at 220, its height of 110 and 90 px below.
        QCOMPARE(tp::diagramBoxRow(220, 1), (QList<QRectF>{QRectF(700, 220, 420, 110)}));
        // The samples lie 5 to 8 px inside the edges, clear of the text in the middle, and the two
        // white ones 5 px outside, so a box that moved or changed its width would be noticed.
        QCOMPARE(hex(image, 705, 275), QStringLiteral("#3E5C80"));
        QCOMPARE(hex(image, 910, 228), QStringLiteral("#3E5C80"));
        QCOMPARE(hex(image, 1115, 322), QStringLiteral("#3E5C80"));
        QCOMPARE(hex(image, 695, 275), QStringLiteral("#FFFFFF"));
        QCOMPARE(hex(image, 1125, 275), QStringLiteral("#FFFFFF"));
        QCOMPARE(hex(image, 705, 40), QStringLiteral("#4E9A6A")); // the top box
        QCOMPARE(textsOf(s, kTeam),
                 (QStringList{QStringLiteral("Ръководство на Изпълнителя (управител)"),
                              QStringLiteral("инж. Иван Петров – технически ръководител")}));
    }

    void teamWithCrews()
    {
        tp::ScheduleTask a = activity(2, QStringLiteral("Кофраж"), 1, 2, 3);
        a.experts = QStringLiteral("инж. А – технически ръководител; инж. В – геодезист");
        a.quantity = 12;
        tp::ScheduleTask b = activity(4, QStringLiteral("Зидария"), 3, 4, 3);
        // Experts may be separated by a semicolon or a line break. The one named in both tasks
        // must appear once, and a lone dash must give no box.
        b.experts = QStringLiteral("инж. Б – Технически ръководител\nинж. В – геодезист\n–");
        b.quantity = 5;
        // The leading "1. " and the bracketed days must not reach the crew's name, which is drawn
        // as „Фронт север“.
        tp::Schedule s = withTree({groupTask(1, QStringLiteral("1. Фронт север (дни 1–2)"), 2, 1, 2), a,
                                   groupTask(3, QStringLiteral("Фронт юг"), 2, 3, 4), b});
        s.days = 4;
        const QImage image = throughPng(s, kTeam, QStringLiteral("team"));
        // The rows of boxes start at 220, 410 and 600: one leader, the two other experts, then the
        // crews. The last row ends at 710, and 90 px follow.
        QCOMPARE(image.size(), QSize(1800, 800));
        QCOMPARE(textsOf(s, kTeam),
                 (QStringList{QStringLiteral("Ръководство на Изпълнителя (управител)"),
                              QStringLiteral("инж. Б – Технически ръководител"),
                              QStringLiteral("инж. А – технически ръководител"), QStringLiteral("инж. В – геодезист"),
                              QStringLiteral("Бригада „Фронт север“"), QStringLiteral("Бригада „Фронт юг“")}));
        // The bus runs down the left edge and across above the crews.
        QCOMPARE(hex(image, 16, 500), QStringLiteral("#3E5C80"));
        const QList<QRectF> crews = tp::diagramBoxRow(600, 2);
        QCOMPARE(hex(image, crews.at(0).center().x(), 580), QStringLiteral("#3E5C80"));
        QCOMPARE(hex(image, crews.at(1).left() + 5, 655), QStringLiteral("#EEF6F0"));
        QCOMPARE(hex(image, tp::diagramBoxRow(410, 2).at(0).left() + 5, 465), QStringLiteral("#E4EBF3"));
    }

    // However long the schedule, the axis numbers keep apart: the step grows
    // past 30 days.
    void axisNumbersKeepApart_data()
    {
        QTest::addColumn<int>("days");
        QTest::newRow("40") << 40;
        QTest::newRow("400") << 400;
        QTest::newRow("1492") << 1492;
        QTest::newRow("4000") << 4000;
    }

    void axisNumbersKeepApart()
    {
        QFETCH(int, days);
        // loadAxisTicks takes a number one above the last day, stageAxisTicks the last day itself.
        // Both must end at or before the same day, which the check after the inner loop confirms.
        for (const QList<tp::AxisTick> &ticks : {tp::loadAxisTicks(days + 1), tp::stageAxisTicks(days)}) {
            // With fewer than two ticks the loop over neighbours would check nothing and pass.
            QVERIFY(ticks.size() >= 2);
            for (int i = 1; i < ticks.size(); ++i) {
                QVERIFY(ticks.at(i).day > ticks.at(i - 1).day);
                QVERIFY2(ticks.at(i - 1).box.right() + 8 <= ticks.at(i).box.left(),
                         qPrintable(QStringLiteral("%1 and %2 touch").arg(ticks.at(i - 1).day).arg(ticks.at(i).day)));
            }
            QVERIFY(ticks.last().day <= days);
        }
    }

    // A long schedule whose peak falls on many separate days: the peak line
    // fits the header beside the average's key, and the key stands above the
    // columns, so that no red lies on a column except the dashed line.
    void longScheduleHeader()
    {
        QList<tp::ScheduleTask> tasks;
        // Nine workers come every third day, 498 days from 1 to 1492, on top of two who are there
        // throughout. The peak of 11 therefore falls on days that never touch and can't be joined
        // into ranges.
        for (int d = 1; d <= 1492; d += 3)
            tasks << worker(int(tasks.size()) + 1, d, d, 9);
        tasks << worker(int(tasks.size()) + 1, 1, 1492, 2);
        tp::Schedule s = withTree(tasks);
        s.days = 1492;
        const QImage image = throughPng(s, kWorkforce, QStringLiteral("long-workforce"));
        QVERIFY(!image.isNull());
        const QStringList texts = textsOf(s, kWorkforce);
        QString peakLine;
        for (const QString &t : texts)
            if (t.startsWith(QStringLiteral("R_max")))
                peakLine = t;
        // The total stands at the end of the line, so this shows that shortening the list of days
        // didn't cut it off.
        QVERIFY(peakLine.endsWith(QStringLiteral("човекодни")));
        QString key;
        for (const QString &t : texts)
            if (t.startsWith(QStringLiteral("R_ср")))
                key = t;
        QVERIFY(!key.isEmpty());
        const QFontMetricsF fm(tp::diagramFont(22, true));
        // Both texts and 100 px of spacing must fit the plot width of 1660; the extra 1 allows for
        // rounding.
        QVERIFY(fm.horizontalAdvance(peakLine) + fm.horizontalAdvance(key) + 70 + 30 <= 1660 + 1);
        const QRgb red = qRgb(0xC0, 0x39, 0x2B);
        // Counts red pixels for each y that has any. The match is exact, so blended edge pixels
        // are ignored.
        QMap<int, int> redRows;
        for (int y = 90; y < 710; ++y)
            for (int x = 100; x < 1760; ++x)
                if (image.pixel(x, y) == red)
                    ++redRows[y];
        QVERIFY(!redRows.isEmpty());
        // The dashed line crosses the whole plot, so its row holds the most red. The emptiness
        // check above must come first, since the maximum of an empty map has no key to read.
        const int lineY = std::max_element(redRows.cbegin(), redRows.cend()).key();
        for (auto it = redRows.cbegin(); it != redRows.cend(); ++it)
            QVERIFY2(std::abs(it.key() - lineY) <= 2, qPrintable(QStringLiteral("red at y %1").arg(it.key())));
    }

    // Seventy crews wrap onto lines of boxes that stay readable and apart.
    void manyCrewsWrap()
    {
        QList<tp::ScheduleTask> tasks;
        for (int i = 0; i < 70; ++i) {
            // Group and activity numbers interleave: 1 and 2 for the first crew, 139 and 140 for
            // the last.
            tp::ScheduleTask g = groupTask(2 * i + 1, QStringLiteral("Фронт %1").arg(i + 1), 2, 1, 1);
            tp::ScheduleTask a = activity(2 * i + 2, QStringLiteral("Работа %1").arg(i + 1), 1, 1, 3);
            a.experts = QStringLiteral("инж. А – технически ръководител");
            a.quantity = 1;
            tasks << g << a;
        }
        tp::Schedule s = withTree(tasks);
        s.days = 1;
        const QList<QRectF> boxes = tp::diagramBoxRow(410, 70);
        QCOMPARE(boxes.size(), 70);
        for (int i = 0; i < boxes.size(); ++i) {
            QVERIFY(boxes.at(i).width() >= 150);
            QVERIFY(boxes.at(i).left() >= 0 && boxes.at(i).right() <= 1800);
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY(!boxes.at(i).intersects(boxes.at(j)));
        }
        const QImage image = throughPng(s, kTeam, QStringLiteral("many-crews"));
        QVERIFY(!image.isNull());
        // All activities name the same leader, so there is no row of further experts and the crews
        // start at 410 instead of 600.
        QCOMPARE(qreal(image.height()), 410 + tp::diagramBoxRowHeight(70) + 90);
        // The top box, the leader and 70 crews.
        QCOMPARE(textsOf(s, kTeam).size(), 72);
    }

    void boxRows()
    {
        const QList<QRectF> seven = tp::diagramBoxRow(410, 7);
        QCOMPARE(seven.size(), 7);
        // Seven boxes share 1700 px less six gaps of 24, about 222.3 px each. The row then runs
        // exactly from margin to margin, compared with a tolerance because the width isn't a whole
        // number.
        QVERIFY(qAbs(seven.first().width() - (1700.0 - 144) / 7) < 1e-9);
        QVERIFY(qAbs(seven.first().left() - 60) < 1e-9);
        QVERIFY(qAbs(seven.last().right() - 1760) < 1e-9);
        QVERIFY(tp::diagramBoxRow(30, 0).isEmpty());
    }
};

ZMO_TEST(TestScheduleDiagrams)
#include "tst_schedulediagrams.moc"
