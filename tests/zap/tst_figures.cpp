// The figures of an inquiry over a stand-in source of montages and drawings:
// pictures, legends, the figure check, and the warnings against the words of
// the drawing "plan.pdf" attached to a real order.
#include "domains/zap/figures.h"
#include "ordertools/fixture.h"
#include "support/testmain.h"
#include "zapfixture.h"

#include <QTest>

// Figures of an inquiry are drawn, checked and compared with the words of a drawing, mostly over
// fake montages and drawings put in place for a single test. The first class covers figuraImage,
// which gives a picture with its legend and source, proveriFiguri, which lists unusable figures,
// the cache that spares repeated builds, and the cutting of a PDF page. The second class attaches
// the plan to a real order and covers zabelezhkiFiguri, which warns about clips, captions and
// marks that clash with the page's words. The sources are shared by the whole program, so a test
// that replaces them has to leave usable ones behind. The two metatypes let the test tables carry
// figures and clips as column values.
Q_DECLARE_METATYPE(zap::Figura)
Q_DECLARE_METATYPE(sgl::Clip)

using namespace zap;
using zapfix::clip;
using zapfix::clipFigure;
using zapfix::mark;
using zapfix::montageOf;

namespace {

// In page points: a square from 150 to 400 both ways, well inside the 595 by 842 page of the plan.
const QRectF kArea(150, 150, 250, 250);

// Only the figures of the stock inquiry are replaced, so differences between results come from
// them.
Zapitvane withFigures(const QList<Figura> &figures)
{
    Zapitvane z = zapfix::roofInquiry();
    z.figuri = figures;
    return z;
}

} // namespace

class TestZapFigures : public QObject
{
    Q_OBJECT

    QByteArray m_plan;

private Q_SLOTS:
    // The plan is made once and shared by the tests, which only read it.
    void initTestCase() { m_plan = zapfix::planPdf(); }

    // Four marks go in and two legend lines come out: the arrow and the ellipse. The frame's
    // caption is blank and the text mark shows its words in the picture, so neither takes a
    // number.
    void clipPictureLegendAndSource()
    {
        zapfix::FakeSourcesInstalled src;
        src.fake->sheetPdf = m_plan;
        src.fake->montages.insert(
            "m", montageOf({{clip(kArea, {mark("arrow", {{160, 160}, {200, 200}}, " A\n "),
                                         mark("frame", {{160, 160}, {170, 170}}, "  "),
                                         mark("text", {{160, 160}}, "B"),
                                         mark("ellipse", {{160, 160}, {190, 190}}, "C")})}}));
        // The list starts with an entry to show that figuraImage adds to the caller's legend and
        // does not clear it.
        QList<QString> legend{QStringLiteral("earlier")};
        QString source;
        QString error;
        const QImage image = figuraImage(nullptr, {}, clipFigure("Ф-01"), 400, &legend, &source, &error, nullptr);
        QVERIFY2(!image.isNull(), qPrintable(error));
        // The clip grown by 2 points each side, its longer side 400 pixels.
        QCOMPARE(std::max(image.width(), image.height()), 400);
        // The arrow's caption loses its outer spaces and line break. Numbers go only to the marks
        // that are listed, so the ellipse, fourth in the clip, is number 2.
        QCOMPARE(legend, (QList<QString>{"earlier", "1 — A", "2 — C"}));
        QCOMPARE(source, QStringLiteral("plan.pdf, стр. 1"));
        QVERIFY(error.isEmpty());
    }

    // A figure that names a drawing takes its picture from the whole sheet: 420 by 297 with the
    // longer side at 840 is a scale of 2, hence 840 by 594. The ground is painted white, and the
    // source line names no file.
    void schemePicture()
    {
        zapfix::FakeSourcesInstalled src;
        det::StoredDrawing drawing;
        drawing.document.sheetWidth = 420;
        drawing.document.sheetHeight = 297;
        src.fake->drawings.insert("ulk", drawing);
        Figura f;
        f.id = QStringLiteral("Ф-01");
        f.chertezh = QStringLiteral("ulk");
        QList<QString> legend;
        QString source;
        // The error and cache pointers may be null, and so may the legend and source, as other
        // calls in this class show.
        const QImage image = figuraImage(nullptr, {}, f, 840, &legend, &source, nullptr, nullptr);
        QCOMPARE(image.size(), QSize(840, 594));
        QCOMPARE(image.pixelColor(10, 10), QColor(Qt::white));
        QVERIFY(legend.isEmpty());
        QCOMPARE(source, QStringLiteral("схема, начертана за запитването"));
    }

    // One line per unusable figure, with the figure's id, in figure order.
    void check_data()
    {
        QTest::addColumn<QList<Figura>>("figures");
        QTest::addColumn<QString>("buildError");
        QTest::addColumn<QList<QString>>("lines");
        // A figure needs exactly one source. This one has a montage clip and a drawing, and the
        // next has neither, since its montage name is empty.
        Figura both = clipFigure("Ф-01");
        both.chertezh = QStringLiteral("d");
        Figura none = clipFigure("Ф-02", 1, 1, {});
        QTest::newRow("usable") << QList<Figura>{clipFigure("Ф-01")} << QString() << QList<QString>{};
        // The first figure on a clip is accepted and the later one is reported.
        QTest::newRow("two figures on one clip")
            << QList<Figura>{clipFigure("Ф-01"), clipFigure("Ф-02")} << QString()
            << QList<QString>{"Ф-02: същата фигура вече е в запитването (сглобка m, лист 1, изрезка 1)"};
        QTest::newRow("both sources, none")
            << QList<Figura>{both, none} << QString()
            << QList<QString>{"Ф-01: фигурата е или изрезка от проекта (sglobka, list, izrezka), или начертана "
                              "схема (chertezh) — точно едно от двете",
                              "Ф-02: фигурата е или изрезка от проекта (sglobka, list, izrezka), или начертана "
                              "схема (chertezh) — точно едно от двете"};
        // Sheets are numbered from 1, so with a single sheet both 2 and 0 are out of range.
        QTest::newRow("sheet 2") << QList<Figura>{clipFigure("Ф-01", 2)} << QString()
                                 << QList<QString>{"Ф-01: сглобката „m“ има 1 лист — няма лист 2"};
        QTest::newRow("sheet 0") << QList<Figura>{clipFigure("Ф-01", 0)} << QString()
                                 << QList<QString>{"Ф-01: сглобката „m“ има 1 лист — няма лист 0"};
        // The sheet exists here, so the message is about the clip and says how many clips that
        // sheet has.
        QTest::newRow("clip one past the last")
            << QList<Figura>{clipFigure("Ф-01", 1, 2)} << QString()
            << QList<QString>{"Ф-01: лист 1 на сглобката „m“ има 1 изрезка — няма изрезка 2"};
        QTest::newRow("other montage") << QList<Figura>{clipFigure("Ф-01", 1, 1, "x")} << QString()
                                       << QList<QString>{"Ф-01: няма сглобка „x“ — направи я с write_montage"};
        // The montage "bad" carries two problems, and only the first is quoted in the line.
        QTest::newRow("montage with errors")
            << QList<Figura>{clipFigure("Ф-01", 1, 1, "bad")} << QString()
            << QList<QString>{"Ф-01: сглобката „bad“ е с грешки: Лист 1: няма чертеж „x.pdf“."};
        // The montage itself is sound here; the failure comes from building it, and the builder's
        // reason is passed on in the line.
        QTest::newRow("montage not built")
            << QList<Figura>{clipFigure("Ф-01")} << "няма място"
            << QList<QString>{"Ф-01: сглобката „m“ не може да се сглоби: няма място"};
        Figura scheme;
        scheme.id = QStringLiteral("Ф-01");
        scheme.nadpis = QStringLiteral("Схема");
        scheme.chertezh = QStringLiteral("ulk");
        // The test installs montages but no drawings, so "ulk" cannot be found.
        QTest::newRow("no drawing") << QList<Figura>{scheme} << QString()
                                    << QList<QString>{"Ф-01: няма чертеж „ulk“ — начертай го с write_drawing"};
    }
    void check()
    {
        QFETCH(QList<Figura>, figures);
        QFETCH(QString, buildError);
        QFETCH(QList<QString>, lines);
        zapfix::FakeSourcesInstalled src;
        src.fake->sheetPdf = m_plan;
        src.fake->buildError = buildError;
        // The montage "m" has one sheet with one clip, and the limits in the expected lines depend
        // on that.
        src.fake->montages.insert("m", montageOf({{clip(kArea)}}));
        sgl::Stored bad = montageOf({{clip(kArea)}});
        bad.problems = QStringList{QStringLiteral("Лист 1: няма чертеж „x.pdf“."), QStringLiteral("второ")};
        src.fake->montages.insert("bad", bad);
        QCOMPARE(proveriFiguri(nullptr, {}, withFigures(figures)), lines);
    }

    // A montage is built once however many of its clips a cache serves.
    void oneBuildPerCache()
    {
        zapfix::FakeSourcesInstalled src;
        src.fake->sheetPdf = m_plan;
        src.fake->montages.insert("m", montageOf({{clip(kArea), clip(QRectF(10, 10, 50, 50))}}));
        (void)proveriFiguri(nullptr, {}, withFigures({clipFigure("Ф-01"), clipFigure("Ф-02", 1, 2),
                                                       clipFigure("Ф-03")}));
        // Three figures use the same montage, one of them on a clip already taken, yet a single
        // check builds it once.
        QCOMPARE(src.fake->builds, 1);
        // A new cache knows nothing of the check above, so the first picture brings the count to 2
        // and the second picture, on another clip, leaves it there.
        FiguraCache cache;
        // The copy is made while the cache is empty and still holds "m" after the original has
        // been filled, so copies share their contents.
        const FiguraCache copy = cache;
        QVERIFY(!figuraImage(nullptr, {}, clipFigure("Ф-01"), 200, nullptr, nullptr, nullptr, &cache).isNull());
        QVERIFY(copy.holds(QStringLiteral("m")));
        QVERIFY(!figuraImage(nullptr, {}, clipFigure("Ф-02", 1, 2), 200, nullptr, nullptr, nullptr, &cache).isNull());
        QCOMPARE(src.fake->builds, 2);
    }

    // A placed clip the builder did not report, or a sheet it cannot draw.
    void placedAndDrawn()
    {
        zapfix::FakeSourcesInstalled src;
        src.fake->montages.insert("m", montageOf({{clip(kArea)}}));
        FiguraCache cache;
        // Filling the cache by hand avoids a build and lets the test choose what the builder
        // reports. The lists are sheets and, inside them, clips; an empty rectangle stands for a
        // clip that was not placed.
        cache.store(QStringLiteral("m"), QByteArray("%PDF-1.4 broken"), {{QRectF()}});
        QString error;
        QVERIFY(figuraImage(nullptr, {}, clipFigure("Ф-01"), 200, nullptr, nullptr, &error, &cache).isNull());
        QCOMPARE(error, QStringLiteral("изрезка 1 на лист 1 от сглобката „m“ не е намерена"));
        // Storing the same name again replaces the entry. The clip now has a place, so the call
        // gets as far as drawing and fails on the broken PDF, with a different message.
        cache.store(QStringLiteral("m"), QByteArray("%PDF-1.4 broken"), {{kArea}});
        QList<QString> legend;
        // The preset text shows that a failed picture leaves the caller's source alone; the legend
        // likewise stays empty.
        QString source = QStringLiteral("непроменен");
        QVERIFY(figuraImage(nullptr, {}, clipFigure("Ф-01"), 200, &legend, &source, &error, &cache).isNull());
        QCOMPARE(error, QStringLiteral("изрезката от сглобката „m“ не може да се изрисува"));
        QCOMPARE(source, QStringLiteral("непроменен"));
        QVERIFY(legend.isEmpty());
    }

    // The program's own sources find no montage until montages exist.
    void withoutTheFake()
    {
        OrderToolsFixture f;
        QCOMPARE(proveriFiguri(f.store.get(), f.order, withFigures({clipFigure("Ф-01")})),
                 (QList<QString>{"Ф-01: няма сглобка „m“ — направи я с write_montage"}));
    }

    // Sources never installed: nothing is found, and the log says why.
    void noSourcesInstalled()
    {
        zap::installFiguraSources(nullptr);
        // This has to be set before the call that logs. QtTest also fails the test if the expected
        // warning never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             "the inquiry figures have no montages and drawings: no sources installed");
        QCOMPARE(proveriFiguri(nullptr, {}, withFigures({clipFigure("Ф-01")})),
                 (QList<QString>{"Ф-01: няма сглобка „m“ — направи я с write_montage"}));
        // The sources are global, so ordinary ones are put back for whatever runs after this test.
        zap::installFiguraSources(std::make_shared<zap::FiguraSources>());
    }

    // Pages are counted from 0 and regions are in page points. The last case runs over the right
    // edge: from 545 only 50 of its 100 points are on the page, so a region of 50 by 10 at 100
    // pixels gives a scale of 2 and an image of 100 by 20.
    void sheetImageOfAPdf()
    {
        // A page past the end and a region wholly outside the page both give a null image.
        QVERIFY(sgl::sheetImage(m_plan, 2, 400, {}).isNull());
        QVERIFY(sgl::sheetImage(m_plan, 0, 400, QRectF(700, 900, 50, 50)).isNull());
        // An empty region means the whole page; at 842 pixels for 842 points the scale is 1.
        const QImage whole = sgl::sheetImage(m_plan, 0, 842, {});
        QCOMPARE(whole.size(), QSize(595, 842));
        // At most 8 pixels per point: a 10-point region at 400 pixels is 80.
        QCOMPARE(sgl::sheetImage(m_plan, 0, 400, QRectF(0, 0, 10, 5)).size(), QSize(80, 40));
        // Cut to the page first.
        QCOMPARE(sgl::sheetImage(m_plan, 0, 100, QRectF(545, 0, 100, 10)).size(), QSize(100, 20));
    }
};

// The warnings about clip figures against the words of the attached drawing.
class TestZapAnnotations : public QObject
{
    Q_OBJECT

    QByteArray m_plan;
    // The boxes are measured from the PDF itself, and the clips and marks of the table are placed
    // relative to them, so the cases do not depend on fixed coordinates.
    QRectF m_aa;  // "A-A"
    QRectF m_b1;  // "Б1"
    QRectF m_os;  // "Ос"

    // The words come from the file attached to the order, while the clips come from a fake montage
    // "m" with a single sheet. No sheet PDF is set, since the warnings are worked out without a
    // picture.
    QList<QString> warnings(const QList<sgl::Clip> &clips, const QList<Figura> &figures)
    {
        OrderToolsFixture f;
        f.attach(QStringLiteral("plan.pdf"), m_plan);
        zapfix::FakeSourcesInstalled src;
        src.fake->montages.insert("m", montageOf({clips}));
        return zabelezhkiFiguri(f.store.get(), f.order, withFigures(figures));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_plan = zapfix::planPdf();
        m_aa = zapfix::wordBox(m_plan, 1, QStringLiteral("A-A"));
        m_b1 = zapfix::wordBox(m_plan, 1, QStringLiteral("Б1"));
        m_os = zapfix::wordBox(m_plan, 1, QStringLiteral("Ос"));
        // A word that was not found would leave its box without width and put the clips and marks
        // in meaningless places. A failure here stops QtTest from running the rest of the class.
        QVERIFY(m_aa.width() > 0 && m_b1.width() > 0 && m_os.width() > 0);
    }

    void rules_data()
    {
        QTest::addColumn<QList<sgl::Clip>>("clips");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QList<QString>>("lines");
        // A clip around the middle of the page that touches no word.
        const QRectF clear(m_aa.right() + 20, m_aa.bottom() + 20, 10, 10);
        // Tight around the label's height, so that no other word is touched.
        const QRectF halfAa(m_aa.center().x(), m_aa.top() - 5, 60, m_aa.height() + 10);
        QTest::newRow("nothing to say") << QList<sgl::Clip>{clip(clear)} << "Детайл" << QList<QString>{};
        // The clip is on page 2, where the caption "3 бр" draws no warning, although it does for
        // page 1 further down; the row's name points to the few words on the page.
        QTest::newRow("a page of 4 words")
            << QList<sgl::Clip>{clip(QRectF(200, 0, 400, 400), {}, 2)} << "3 бр" << QList<QString>{};
        // The clip starts at the middle of "A-A", so half of the label's width is inside and half
        // is cut off.
        QTest::newRow("label cut in half by the clip")
            << QList<sgl::Clip>{clip(halfAa)} << "Детайл"
            << QList<QString>{"Ф-01: изрезката реже по ръба надписите „A-A“ — ако са от детайла (заглавие, "
                              "размер, позиция на прът), разшири участъка, за да влезе целият."};
        // Moving the left edge out by 0.4 of the width leaves 0.5 + 0.4 = 0.9 of the label inside,
        // which passes as whole.
        QTest::newRow("label nine tenths inside")
            << QList<sgl::Clip>{clip(halfAa.adjusted(-0.4 * m_aa.width(), 0, 0, 0))} << "Детайл"
            << QList<QString>{};
        // Moving it in by 0.4 leaves only 0.1 inside, which passes as lying outside. The warning
        // is for cuts between these two.
        QTest::newRow("label a tenth inside")
            << QList<sgl::Clip>{clip(halfAa.adjusted(0.4 * m_aa.width(), 0, 0, 0))} << "Детайл"
            << QList<QString>{};
        // The count is compared as a whole number, so the 3 at the end of "13 бр." does not
        // satisfy "3 бр". The message lists the counts that the page does have.
        QTest::newRow("count that the page shows only inside a longer number")
            << QList<sgl::Clip>{clip(clear)} << "3 бр"
            << QList<QString>{"Ф-01: „3 бр.“ го няма в текста на „plan.pdf“ (в него са: 13 бр.) — бройките и "
                              "размерите в надписа и пояснението се преписват от текста на чертежа "
                              "(drawing_text), не се четат от картинката. Провери и поправи."};
        // Neither the missing space nor the missing full stop matters when counts are compared.
        QTest::newRow("count written without a space") << QList<sgl::Clip>{clip(clear)} << "13бр" << QList<QString>{};
        // The point is 2 points left of and above the label's corner, outside its box, and still
        // counts as covering it, so the mark is treated as having a size. Its caption is quoted on
        // one line with the outer spaces removed.
        QTest::newRow("point on a label")
            << QList<sgl::Clip>{clip(clear, {mark("point", {m_b1.topLeft() - QPointF(2, 2)}, "  точка\nедно  ")})}
            << "Детайл"
            << QList<QString>{"Ф-01: точката „точка едно“ е върху надписа „Б1“ и го закрива — огради го с рамка "
                              "(frame) или го посочи със стрелка (arrow) от свободно място."};
        // The arrow ends in the middle of "Б1", which is the label it points to and so is not
        // reported. "Ос" is only crossed on the way and is.
        QTest::newRow("arrow resting on a label, its shaft across another")
            << QList<sgl::Clip>{clip(clear, {mark("arrow", {{m_os.left() - 10, m_os.center().y()},
                                                            {m_b1.right() + 30, m_b1.center().y()},
                                                            m_b1.center()},
                                                  "стрелка")})}
            << "Детайл"
            << QList<QString>{"Ф-01: стрелката „стрелка“ минава през надписите „Ос“ — започни я от свободно място, "
                              "така че да не пресича надписи и размери."};
        // One point inside the word's left edge already counts as crossing. The box is shrunk a
        // little before the test, which is why the next row, with a line along the edge itself,
        // gives no warning. A mark without a caption is quoted with empty quotes.
        QTest::newRow("line on the shrunk box's edge")
            << QList<sgl::Clip>{clip(clear, {mark("line", {{m_os.left() + 1, m_os.top() - 5},
                                                           {m_os.left() + 1, m_os.center().y()}})})}
            << "Детайл"
            << QList<QString>{"Ф-01: линията „“ минава през надписите „Ос“ — започни я от свободно място, "
                              "така че да не пресича надписи и размери."};
        QTest::newRow("line on the word's own edge")
            << QList<sgl::Clip>{clip(clear, {mark("line", {{m_os.left(), m_os.top() - 5},
                                                           {m_os.left(), m_os.bottom() + 5}})})}
            << "Детайл" << QList<QString>{};
        // The frame takes the same rectangle as the half-cut clip, so its left side runs through
        // the middle of "A-A". The clip itself touches no word and adds no line of its own.
        QTest::newRow("frame across a label")
            << QList<sgl::Clip>{clip(clear, {mark("frame", {halfAa.topLeft(), halfAa.bottomRight()}, "рамка")})}
            << "Детайл"
            << QList<QString>{"Ф-01: рамката „рамка“ реже надписите „A-A“ — огради целия елемент заедно с "
                              "надписите му или ги остави изцяло отвън."};
    }
    void rules()
    {
        QFETCH(QList<sgl::Clip>, clips);
        QFETCH(QString, caption);
        QFETCH(QList<QString>, lines);
        // The figure points at clip 1 of sheet 1, so each row gives its clip first; the caption is
        // the only other thing that changes.
        Figura f = clipFigure("Ф-01");
        f.nadpis = caption;
        QCOMPARE(warnings(clips, {f}), lines);
    }

    // Figures that cannot be examined are passed over without a word.
    void passedOver()
    {
        // Each figure would have something to report if it were examined: this clip begins at the
        // middle of "A-A" but names a file that is not attached, and the scheme's "3 бр" is a
        // count that draws a warning on a clip. The other two name a sheet and a montage that do
        // not exist, which is left to proveriFiguri to report.
        sgl::Clip elsewhere = clip(QRectF(m_aa.center().x(), 0, 300, 300));
        elsewhere.file = QStringLiteral("drugo.pdf");
        Figura scheme;
        scheme.id = QStringLiteral("Ф-04");
        scheme.nadpis = QStringLiteral("3 бр");
        scheme.chertezh = QStringLiteral("ulk");
        QCOMPARE(warnings({elsewhere}, {clipFigure("Ф-01"), clipFigure("Ф-02", 2), clipFigure("Ф-03", 1, 1, "x"),
                                        scheme}),
                 QList<QString>{});
    }
};

// As both classes with Q_OBJECT are defined in this .cpp, the moc output has to be included after
// them.
ZMO_TEST(TestZapFigures)
ZMO_TEST(TestZapAnnotations)

#include "tst_figures.moc"
