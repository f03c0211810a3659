// The montage check on montages built in code: a sound one, and broken ones
// with their exact findings.
#include "domains/sgl/check.h"
#include "support/testmain.h"

#include <QTest>

// Runs check() on montages built in code and compares the whole list of Bulgarian findings with
// the expected one, so a missing, extra, reworded or reordered finding fails. The rows start from
// sound(), which yields no findings, or from an empty Montage, and then change only the fields
// that the row is about. firstClip(), firstMark() and withMark() reach the part to change, and
// kMark1 supplies the prefix that findings on the first mark share. Declaring the metatype lets a
// Montage travel through the data table.
Q_DECLARE_METATYPE(sgl::Montage)

using namespace sgl;

namespace {

// The kind goes through fromUtf8(), so a Cyrillic kind such as "кръг" arrives intact. The default
// label is not blank, so a row about points does not also trip the rule that a text mark needs
// text.
Mark markOf(const char *kind, QList<QPointF> points, const QString &label = QStringLiteral("м"))
{
    Mark m;
    m.kind = QString::fromUtf8(kind);
    m.points = std::move(points);
    m.label = label;
    return m;
}

// One sheet, one clip of region (100, 100, 200, 100), one frame inside it.
Montage sound()
{
    // Format, page, rotation and colour stay at the model's defaults, so the "sound" row also
    // shows that those defaults pass the check.
    Montage m;
    m.title = QStringLiteral("Шахта");
    Clip c;
    c.title = QStringLiteral("план");
    c.file = QStringLiteral("план.pdf");
    // The region covers x 100 to 300 and y 100 to 200. The rows on points outside it and the
    // typed-out bounds in their messages depend on these numbers.
    c.region = QRectF(100, 100, 200, 100);
    c.marks << markOf("frame", {{110, 110}, {150, 150}});
    Sheet s;
    s.title = QStringLiteral("Ситуация");
    s.clips << c;
    m.sheets << s;
    return m;
}

// Returns a reference into m, so an assignment through it changes the montage itself. m must have
// a sheet with a clip and must outlive the reference.
Clip &firstClip(Montage &m)
{
    return m.sheets[0].clips[0];
}

// Needs the first clip to still have a mark, so do not call it after clearing the marks.
Mark &firstMark(Montage &m)
{
    return firstClip(m).marks[0];
}

// Sheets, clips and marks are numbered from 1 in the findings, while the lists here are indexed
// from 0.
const QString kMark1 = QStringLiteral("Лист 1, изрезка 1, маркировка 1: ");

} // namespace

// Qt Test pairs the two slots by name: findings_data() fills the table and findings() runs once
// per row, so a new case needs only a new row.
class TestSglCheck : public QObject
{
    Q_OBJECT

private slots:
    void findings_data()
    {
        QTest::addColumn<Montage>("montage");
        QTest::addColumn<QStringList>("findings");

        QTest::newRow("sound") << sound() << QStringList();
        {
            Montage m;
            // A title of spaces counts as no title.
            m.title = QStringLiteral("  ");
            // The format is compared with its case, so "a4" is refused.
            m.format = QStringLiteral("a4");
            QTest::newRow("empty montage") << m
                                           << QStringList{QStringLiteral("Сглобката няма заглавие."),
                                                          QStringLiteral("Листът е A4 или A3."),
                                                          QStringLiteral("Сглобката няма листове.")};
        }
        {
            Montage m = sound();
            const Sheet one = m.sheets.at(0);
            // Thirty copies join the one sheet already there, which makes 31, one over the limit.
            for (int i = 1; i < 31; ++i)
                m.sheets << one;
            m.sheets[30].title.clear(); // the last sheet is still walked
            QTest::newRow("31 sheets") << m
                                       << QStringList{QStringLiteral("Листовете са най-много 30."),
                                                      QStringLiteral("Лист 31: няма заглавие.")};
        }
        {
            Montage m = sound();
            Clip c = firstClip(m);
            for (int i = 1; i < 5; ++i)
                m.sheets[0].clips << c;
            // Index 4 is clip 5. Its finding shows that clips beyond the limit of four are still
            // checked, after the sheet's own finding.
            m.sheets[0].clips[4].file.clear();
            QTest::newRow("five clips")
                << m
                << QStringList{QStringLiteral("Лист 1: изрезките на един лист са най-много 4 — раздели ги на два листа."),
                               QStringLiteral("Лист 1, изрезка 5: няма чертеж.")};
        }
        {
            Montage m = sound();
            m.sheets[0].clips.clear();
            QTest::newRow("no clips") << m << QStringList{QStringLiteral("Лист 1: няма изрезки.")};
        }
        {
            Montage m = sound();
            firstClip(m).title.clear();
            firstClip(m).page = 0;
            // Only the width is below 20. One short side is enough for the finding, however long
            // the other is.
            firstClip(m).region = QRectF(100, 100, 19.9, 300);
            // The frame reaches x 150, far beyond the narrowed region's right edge at 119.9, and
            // would add a finding of its own.
            firstClip(m).marks.clear();
            QTest::newRow("clip fields")
                << m
                << QStringList{QStringLiteral("Лист 1, изрезка 1: няма заглавие (какво показва)."),
                               QStringLiteral("Лист 1, изрезка 1: страницата е от 1."),
                               QStringLiteral("Лист 1, изрезка 1: участъкът е поне 20 × 20 pt (x, y, ширина, височина).")};
        }
        {
            Montage m = sound();
            // Exactly 20 on both sides is the smallest region allowed.
            firstClip(m).region = QRectF(100, 100, 20, 20);
            firstClip(m).marks.clear();
            QTest::newRow("region of 20 passes") << m << QStringList();
        }
        // The angle is not normalised: 360 is not taken as 0, nor -90 as 270.
        for (int r : {-90, 360, 45}) {
            Montage m = sound();
            firstClip(m).rotate = r;
            QTest::addRow("rotation %d", r)
                << m << QStringList{QStringLiteral("Лист 1, изрезка 1: завъртането е 0, 90, 180 или 270.")};
        }
        {
            Montage m = sound();
            const Mark mk = firstMark(m);
            // One mark plus 40 copies makes 41. Identical marks bring no finding of their own.
            for (int i = 0; i < 40; ++i)
                firstClip(m).marks << mk;
            QTest::newRow("41 marks") << m
                                      << QStringList{QStringLiteral("Лист 1, изрезка 1: маркировките са най-много 40.")};
        }
        // Swaps the only mark of a fresh sound montage, so whatever is found concerns that mark
        // and kMark1 fits as the prefix.
        const auto withMark = [](const Mark &mk) {
            Montage m = sound();
            firstMark(m) = mk;
            return m;
        };
        QTest::newRow("frame with one point") << withMark(markOf("frame", {{110, 110}}))
                                              << QStringList{kMark1 + QStringLiteral("„рамка“ иска две точки.")};
        QTest::newRow("frame with three points")
            << withMark(markOf("frame", {{110, 110}, {120, 120}, {130, 130}}))
            << QStringList{kMark1 + QStringLiteral("„рамка“ иска две точки.")};
        QTest::newRow("line with one point") << withMark(markOf("line", {{110, 110}}))
                                             << QStringList{kMark1 + QStringLiteral("„линия“ иска поне 2 точки.")};
        // Both faults are reported, points before text, and a label of one space counts as no
        // text.
        QTest::newRow("text with two points and no text")
            << withMark(markOf("text", {{110, 110}, {120, 120}}, QStringLiteral(" ")))
            << QStringList{kMark1 + QStringLiteral("„надпис“ иска една точка."),
                           kMark1 + QStringLiteral("надписът няма текст.")};
        // Only the text kind requires a label here; a line may go without one.
        QTest::newRow("line with no label passes") << withMark(markOf("line", {{110, 110}, {120, 120}}, QString()))
                                                   << QStringList();
        QTest::newRow("label of 161") << withMark(markOf("point", {{110, 110}}, QString(161, QLatin1Char('a'))))
                                      << QStringList{kMark1 + QStringLiteral("надписът е до 160 знака.")};
        // 98 is 100 - 2: a point may lie up to and including 2 pt outside the region.
        QTest::newRow("2 pt left passes") << withMark(markOf("point", {{98, 150}})) << QStringList();
        QTest::newRow("2 pt past the bottom right passes") << withMark(markOf("point", {{302, 202}})) << QStringList();
        // %1 takes the point's coordinates. The bounds are typed out for the region of sound(), so
        // a row with another region needs its own text.
        const QString outside = QStringLiteral(
            "точка %1 е извън участъка на изрезката (x 100…300, y 100…200) — маркировката е в координатите на "
            "страницата, както ги показват линийките на view_drawing.");
        QTest::newRow("2.1 pt left") << withMark(markOf("point", {{97.9, 150}}))
                                     << QStringList{kMark1 + outside.arg(QStringLiteral("97,9; 150"))};
        {
            Montage m = withMark(markOf("point", {{97.9, 150}}));
            // The right edge is 100.3 + 200 = 300.3 and the bottom 100 + 100.5 = 200.5. Whole
            // numbers are still printed without decimals.
            firstClip(m).region = QRectF(100.3, 100, 200, 100.5);
            QTest::newRow("bounds with decimal commas")
                << m
                << QStringList{kMark1 + QStringLiteral(
                                            "точка 97,9; 150 е извън участъка на изрезката (x 100,3…300,3, y 100…200,5) "
                                            "— маркировката е в координатите на страницата, както ги показват линийките "
                                            "на view_drawing.")};
        }
        {
            // The point (0, 0) is outside the region and the colour is unknown too, yet one
            // finding is expected: an unknown kind ends the checks of that mark.
            Mark mk = markOf("кръг", {{0, 0}});
            mk.color = QStringLiteral("black");
            QTest::newRow("unknown kind only") << withMark(mk) << QStringList{kMark1 + QStringLiteral("непознат вид „кръг“.")};
        }
        {
            Mark mk = markOf("frame", {{110, 110}});
            mk.color = QStringLiteral("black");
            QTest::newRow("unknown colour, other rules run")
                << withMark(mk)
                << QStringList{kMark1 + QStringLiteral("непознат цвят „black“."),
                               kMark1 + QStringLiteral("„рамка“ иска две точки.")};
        }
        {
            QList<QPointF> pts;
            // x grows by 1.5: point 134 is at 301, within the 2 pt allowance, and point 135 is at
            // 302.5, the first one out. The 64 points after it are outside as well but add no
            // findings.
            for (int i = 0; i < 200; ++i)
                pts << QPointF(100 + 1.5 * i, 150);
            QTest::newRow("line of 200 points, first outside reported")
                << withMark(markOf("line", pts)) << QStringList{kMark1 + outside.arg(QStringLiteral("302,5; 150"))};
        }
    }
    void findings()
    {
        QFETCH(Montage, montage);
        QFETCH(QStringList, findings);
        QCOMPARE(check(montage), findings);
    }
};

ZMO_TEST(TestSglCheck)
#include "tst_check.moc"
