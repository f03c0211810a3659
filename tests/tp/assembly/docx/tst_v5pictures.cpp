/*
 * Converts short picture markup through a fixture that writes image files to a folder of its own,
 * then checks both the returned body elements and the counters, media list and warnings left in
 * the shared state. A usable picture gives two elements, the drawing and its figure caption. One
 * fixture can convert several times: figure numbers run on, while each conversion returns its own
 * elements. The last test goes through the full assembly to show how picture errors end it.
 */
#include "docxtestutil.h"
#include "domains/tp/assembly/v5pictures.h"
#include "support/testmain.h"

#include <QRegularExpression>
#include <QTest>

namespace picturesTest {

// Takes the first drawing size in the text, or an empty string when there is none, so a missing
// drawing shows up as a failed comparison.
QString extent(const QString &xml)
{
    static const QRegularExpression re(QStringLiteral(R"(<wp:extent cx="\d+" cy="\d+"/>)"));
    return re.match(xml).captured(0);
}

// Builds the expected caption paragraph. The number is the stored result of a sequence field,
// placed between its separator and its end, so Word can renumber it. The tail includes its own
// punctuation: "." for an empty caption, ". Изкоп" for a written one.
QString figure(int number, const QString &tail)
{
    return QStringLiteral(
               R"(<w:p><w:pPr><w:pStyle w:val="Caption"/></w:pPr><w:r><w:t xml:space="preserve">Фигура </w:t></w:r>)"
               R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> SEQ Фигура \* ARABIC </w:instrText></w:r>)"
               R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t xml:space="preserve">%1</w:t></w:r>)"
               R"(<w:r><w:fldChar w:fldCharType="end"/></w:r><w:r><w:t xml:space="preserve">%2</w:t></w:r></w:p>)")
        .arg(number)
        .arg(tail);
}

} // namespace picturesTest

using namespace picturesTest;
using docxtest::gridCols;

// Pictures: files, sizes, media parts, drawings and figure captions.
class TestV5Pictures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstPicture()
    {
        docxtest::V5Fixture f;
        f.picture(QStringLiteral("snimki/a.png"), 1200, 800);
        const QStringList body = f.convert(QStringLiteral("![](snimki/a.png)"));
        QCOMPARE(body.size(), 2);
        QVERIFY(body.at(0).startsWith(QStringLiteral(R"(<w:p><w:pPr><w:pStyle w:val="Figura"/></w:pPr><w:r><w:drawing>)")));
        // Sizes are in EMU, 360000 to the centimetre: 4320000 is 12 cm, and the 3:2 proportion of
        // 1200 by 800 pixels makes the height 8 cm. The size is written twice in the drawing, and
        // both places must agree.
        QCOMPARE(extent(body.at(0)), QStringLiteral(R"(<wp:extent cx="4320000" cy="2880000"/>)"));
        // Drawing ids start at 1001, while the media file and its relationship are numbered from
        // 1.
        QVERIFY(body.at(0).contains(QStringLiteral(R"(<wp:docPr id="1001" name="Picture 1001" descr="snimki/a.png"/>)")));
        QVERIFY(body.at(0).contains(QStringLiteral(R"(<pic:cNvPr id="1001" name="zmo001.png"/>)")));
        QVERIFY(body.at(0).contains(QStringLiteral(R"(<a:blip r:embed="rIdZmo1"/>)")));
        QVERIFY(body.at(0).contains(QStringLiteral(R"(<a:ext cx="4320000" cy="2880000"/>)")));
        QCOMPARE(body.at(1), figure(1, QStringLiteral(".")));
        QCOMPARE(f.state->media.size(), 1);
        QCOMPARE(f.state->media.first().name, QStringLiteral("zmo001.png"));
        QCOMPARE(f.state->relationships,
                 QStringList {QStringLiteral("<Relationship Id=\"rIdZmo1\" Type=\"http:/" "/schemas.openxmlformats.org/officeDocument/"
                                             "2006/relationships/image\" Target=\"media/zmo001.png\"/>")});
        // An empty caption is no error: the figure keeps its number and the warning names the file
        // whose text is still to be written.
        QCOMPARE(f.result.warnings,
                 QStringList {QStringLiteral("Фигура 1: надписът „“ не е написан за обекта (snimki/a.png)")});
    }

    void sizes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("expected");
        const auto e = [](int cx, int cy) { return QStringLiteral(R"(<wp:extent cx="%1" cy="%2"/>)").arg(cx).arg(cy); };
        // Without a given width, the pixel width decides: 1200 pixels give 12 cm, 500 give 9 cm
        // and 300 give 6.5 cm.
        QTest::newRow("photo") << QStringLiteral("a.png") << QSize(1200, 800) << QString() << false << e(4320000, 2880000);
        QTest::newRow("middle") << QStringLiteral("a.jpg") << QSize(500, 500) << QString() << false << e(3240000, 3240000);
        QTest::newRow("small") << QStringLiteral("a.tif") << QSize(300, 300) << QString() << false << e(2340000, 2340000);
        // 20 cm would be 7200000, more than the text width, so the width is limited to 5939683.
        QTest::newRow("text width") << QStringLiteral("a.bmp") << QSize(300, 300) << QStringLiteral("{w=20}") << false << e(5939683, 5939683);
        // The height is limited too: at 6.5 cm wide this strip would be 130 cm high, so it is held
        // to 18 cm and the width shrinks in proportion to 0.9 cm. On a landscape page the limit is
        // 12 cm, which gives 0.6 cm.
        QTest::newRow("strip") << QStringLiteral("a.png") << QSize(100, 2000) << QString() << false << e(324000, 6480000);
        QTest::newRow("strip landscape") << QStringLiteral("a.png") << QSize(100, 2000) << QString() << true << e(216000, 4320000);
        // A decimal comma is accepted: 2,5 cm times 360000 is 900000.
        QTest::newRow("comma width") << QStringLiteral("a.png") << QSize(100, 100) << QStringLiteral("{w=2,5}") << false << e(900000, 900000);
        // When the pixel size cannot be read, a 4:3 shape is assumed: 2340000 times 3/4 is
        // 1755000. A given width keeps that shape, so 10 cm gives a height of 7.5 cm.
        QTest::newRow("no reader") << QStringLiteral("a.emf") << QSize() << QString() << false << e(2340000, 1755000);
        QTest::newRow("no reader, width") << QStringLiteral("a.wmf") << QSize() << QStringLiteral("{w=10}") << false << e(3600000, 2700000);
    }
    void sizes()
    {
        QFETCH(QString, file);
        QFETCH(QSize, pixels);
        QFETCH(QString, suffix);
        QFETCH(bool, landscape);
        QFETCH(QString, expected);
        docxtest::V5Fixture f;
        // A default QSize is invalid and marks the rows whose file has no readable size; these get
        // plain bytes in place of an encoded image. For the others the file suffix also selects
        // the image format.
        if (pixels.isValid())
            f.picture(file, pixels.width(), pixels.height(), QFileInfo(file).suffix().toUpper().toLatin1().constData());
        else
            f.file(file, "not a picture header");
        const QString markup = QStringLiteral("%1![Снимка](%2)%3").arg(landscape ? QStringLiteral("<!-- landscape -->\n") : QString(), file, suffix);
        const QStringList body = f.convert(markup);
        QVERIFY2(f.result.errors.isEmpty(), qPrintable(f.result.errors.join(QLatin1Char('\n'))));
        // The landscape mark puts a section break before the drawing, which moves it to index 1.
        QCOMPARE(extent(body.at(landscape ? 1 : 0)), expected);
    }

    void formats()
    {
        docxtest::V5Fixture f;
        f.picture(QStringLiteral("a.JPEG"), 20, 10, "JPEG");
        f.picture(QStringLiteral("b.webp"), 20, 10, "WEBP");
        f.picture(QStringLiteral("c.ppm"), 20, 10, "PPM");
        // The first file is used twice on purpose: each use gets a media file of its own, and the
        // use count, kept by full path, rises to 2.
        f.convert(QStringLiteral("![x](a.JPEG)\n![y](b.webp)\n![z](c.ppm)\n![x](a.JPEG)"));
        QVERIFY(f.result.errors.isEmpty());
        QStringList names;
        for (const tp::MediaFile &m : std::as_const(f.state->media))
            names.append(m.name);
        QCOMPARE(names, (QStringList {QStringLiteral("zmo001.jpg"), QStringLiteral("zmo002.png"), QStringLiteral("zmo003.png"),
                                      QStringLiteral("zmo004.jpg")}));
        // The converted data must really be PNG, not just carry the extension. The hex escape ends
        // before the P because P is no hex digit.
        QVERIFY(f.state->media.at(1).data.startsWith("\x89PNG"));
        QCOMPARE(f.state->imageUses.value(f.root.path() + QStringLiteral("/a.JPEG")), 2);
        QCOMPARE(f.state->mediaExtensions, (QSet<QString> {QStringLiteral("jpg"), QStringLiteral("png")}));
        // Despite its name the counter holds the last id given out: four pictures from 1001 end at
        // 1004.
        QCOMPARE(f.state->nextDrawingId, 1004);
    }

    // A missing file has its own message; files that exist but cannot be read or decoded share
    // another.
    void unusable_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << QStringLiteral("![x](snimki/x.png)")
                                 << QStringLiteral("Липсва снимка „snimki/x.png“ — снимка не се пропуска.");
        QTest::newRow("bad header") << QStringLiteral("![x](bad.png)")
                                    << QStringLiteral("Снимката „bad.png“ не може да се прочете/преобразува.");
        QTest::newRow("bad jpeg") << QStringLiteral("![x](bad.jpg)")
                                  << QStringLiteral("Снимката „bad.jpg“ не може да се прочете/преобразува.");
        QTest::newRow("not decodable") << QStringLiteral("![x](bad.xyz)")
                                       << QStringLiteral("Снимката „bad.xyz“ не може да се прочете/преобразува.");
    }
    void unusable()
    {
        QFETCH(QString, markup);
        QFETCH(QString, error);
        docxtest::V5Fixture f;
        for (const char *name : {"bad.png", "bad.jpg", "bad.xyz"})
            f.file(QString::fromLatin1(name), "garbage bytes");
        f.picture(QStringLiteral("ok.png"), 10, 10);
        // The broken picture stands between a good one and a caption line. The line must not be
        // taken over by the earlier picture, so it remains as a third element after the drawing
        // and its caption.
        QVERIFY(f.convert(QStringLiteral("![a](ok.png)\n") + markup + QStringLiteral("\nФигура 1. Късно")).size() == 3);
        QCOMPARE(f.result.errors, QStringList {error});
        // A failed picture uses up no media number, figure number or drawing id, and it resets the
        // last picture to -1 so that a later caption has nothing to attach to.
        QCOMPARE(f.state->mediaNo, 1);
        QCOMPARE(f.state->figureNo, 1);
        QCOMPARE(f.state->nextDrawingId, 1001);
        QCOMPARE(f.state->lastPicture, -1);
    }

    // A placeholder caption gives way to the caption line after it; a
    // second placeholder is swallowed and the warning stays.
    void provisionalCaption()
    {
        docxtest::V5Fixture f;
        f.picture(QStringLiteral("a.png"), 10, 10);
        // The typed number 4 is ignored in favour of the running number 1; the text after it
        // replaces the placeholder, and no warning remains.
        QStringList body = f.convert(QStringLiteral("![⟦НАДПИС⟧](a.png)\nФигура 4. Изкоп"));
        QCOMPARE(body.at(1), figure(1, QStringLiteral(". Изкоп")));
        QVERIFY(f.result.warnings.isEmpty());
        QVERIFY(!f.state->pictureCaptionAuto);

        body = f.convert(QStringLiteral("![Фигура от източника](a.png)\nФигура 5. ⟦ОПИШИ⟧"));
        // The second caption line leaves no element of its own, and the text given with the
        // picture is kept although it is a placeholder too.
        QCOMPARE(body.size(), 2);
        QCOMPARE(body.at(1), figure(2, QStringLiteral(". Фигура от източника")));
        QCOMPARE(f.result.warnings, QStringList {QStringLiteral("Фигура 2: надписът „Фигура от източника“ не е написан за обекта (a.png)")});
    }

    void forbidden()
    {
        docxtest::V5Fixture f;
        f.picture(QStringLiteral("REF3/karti/logo.png"), 10, 10);
        // The entry has no REF3/ prefix, yet it matches the path in the markup. The drawing's
        // description drops the prefix as well, while the warning quotes the path as written. The
        // picture is still placed, since this is a warning and not an error.
        f.state->forbiddenImages.insert(QStringLiteral("karti/logo.png"));
        const QStringList body = f.convert(QStringLiteral("![Лого](REF3/karti/logo.png)"));
        QCOMPARE(body.size(), 2);
        QVERIFY(body.at(0).contains(QStringLiteral(R"(descr="karti/logo.png")")));
        QCOMPARE(f.result.warnings,
                 QStringList {QStringLiteral("ЗАБРАНЕНА снимка (лого/чужд обект – karti/ne-polzvai.txt): REF3/karti/logo.png – сменете я")});
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("placeholder");
        // A caption counts as unwritten when it is empty, contains the marker brackets, is just
        // the figure label with a number in whatever case, or says that it comes from the source.
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("marker") << QStringLiteral("Схема ⟦x⟧") << true;
        QTest::newRow("label") << QStringLiteral("фигура 3") << true;
        QTest::newRow("source") << QStringLiteral("Снимка от източника") << true;
        QTest::newRow("real") << QStringLiteral("Изкоп на траншея") << false;
    }
    void placeholders()
    {
        QFETCH(QString, text);
        QFETCH(bool, placeholder);
        QCOMPARE(tp::isPlaceholderCaption(text), placeholder);
    }

    // Nine missing pictures fail the assembly with the first eight named.
    void assemblyFails()
    {
        docxtest::V5Fixture f;
        QString chapter;
        for (int i = 1; i <= 9; ++i)
            chapter += QStringLiteral("![](s/%1.png)\n").arg(i);
        // Works on a copy, so the fixture's own input keeps its chapters unchanged.
        tp::AssembleInput in = f.input;
        in.chapters.append({QStringLiteral("tp/glava-01"), 1, chapter});
        const tp::AssembleResult r = tp::assembleDocxV5(in);
        QVERIFY(!r.ok);
        QVERIFY(r.docx.isEmpty());
        QStringList first;
        for (int i = 1; i <= 8; ++i)
            first.append(QStringLiteral("Липсва снимка „s/%1.png“ — снимка не се пропуска.").arg(i));
        // Nine errors are collected before the assembly fails: eight are quoted and the remaining
        // one is given as a count. No package bytes are returned.
        QCOMPARE(r.error, QStringLiteral("ТП не е сглобено: ") + first.join(QStringLiteral("; ")) + QStringLiteral(" … и още 1"));
    }
};

// As this class too is declared in a source file, its moc output is included below it.
ZMO_TEST(TestV5Pictures)
#include "tst_v5pictures.moc"
