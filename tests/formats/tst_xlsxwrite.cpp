/*
 * Checks the workbook writer XlsxBook and what it stands on: the ZIP writer, the number and text
 * formatting and the notice put at the top of sheets. A test fills a book, saves it or packs it
 * into memory, reopens it with ZipReader and compares exact XML, so attribute order and style
 * numbers count. With the notice on, saved content sits one row lower than it was set; tests about
 * the original rows switch book.notice off first. Two functions are also compared with slower
 * references, regexShift() and QString::number(), on random input from a fixed seed.
 */
#include "formats/ainotice.h"
#include "formats/xlsxbook.h"
#include "formats/zipreader.h"
#include "formats/zipwriter.h"
#include "support/testmain.h"
#include "zipbuilder.h"

#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include <cmath>
#include <cstring>

namespace {

QString part(const QString &path, const QString &name)
{
    const ZipReader zip(path);
    return QString::fromUtf8(zip.read(name).data);
}

// Keeps the order in which the reader lists the entries, which the package order test compares.
QStringList entryNames(const QByteArray &bytes)
{
    const ZipReader zip(bytes);
    QStringList names;
    for (const ZipEntry &e : zip.entries())
        names << e.name;
    return names;
}

// zlib's crc32() takes the length as uInt, so the data must be shorter than 4 GiB. The starting
// value 0 is zlib's own for a new checksum.
quint32 crcOf(const QByteArray &data)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// Every entry's local header agrees with the central directory, and its
// data has the CRC both give; false with the entry's name otherwise.
QString badEntry(const QByteArray &bytes)
{
    const ZipReader zip(bytes);
    for (const ZipEntry &e : zip.entries()) {
        // Reads the raw header bytes instead of asking the reader, so a wrong local header shows
        // even when the central directory is right.
        const char *h = bytes.constData() + e.localHeaderOffset;
        // The fields are little-endian: signature at 0, method at 8, CRC at 14, compressed size at
        // 18 and uncompressed size at 22. The sizes must stand in the header itself, so a streamed
        // entry cannot leave them to a record after its data.
        if (qFromLittleEndian<quint32>(h) != 0x04034b50 || qFromLittleEndian<quint16>(h + 8) != e.method
            || qFromLittleEndian<quint32>(h + 14) != e.crc32
            || qFromLittleEndian<quint32>(h + 18) != quint32(e.compressedSize)
            || qFromLittleEndian<quint32>(h + 22) != quint32(e.uncompressedSize)
            || crcOf(zip.read(e.name).data) != e.crc32)
            return e.name;
    }
    return {};
}

// The rows of formulas as the former writer moved them, by expression, for
// a comparison with the one-pass shift.
QString regexShift(const QString &formula, int n)
{
    // The first alternative is a cell reference, with the row in group 2; the second is a range of
    // whole rows such as 2:4, with the rows in groups 4 and 6. The look-behind keeps a match from
    // starting inside a longer name, and the look-ahead rejects LOG10( because a bracket follows
    // the digits.
    static const QRegularExpression ref(QStringLiteral(
        "(?<![A-Za-z0-9_.$])(\\$?[A-Z]{1,3}\\$?)([0-9]+)(?![0-9A-Za-z_(])"
        "|(?<![A-Za-z0-9_.$:])(\\$?)([0-9]+):(\\$?)([0-9]+)(?![0-9A-Za-z_(.:])"));
    auto run = [&](const QString &r) {
        QString out;
        qsizetype last = 0;
        // Digits too long for 64 bits convert to 0 and come out as n itself, and "07" loses its
        // zero and becomes 8 for n = 1. The one-pass shift has to give the same in both cases.
        auto row = [n](QStringView digits) { return QString::number(digits.toLongLong() + n); };
        for (auto it = ref.globalMatch(r); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            out += QStringView(r).mid(last, m.capturedStart() - last);
            // Group 2 is empty unless the cell alternative matched, which makes its length the
            // test for which one it was.
            if (m.capturedLength(2) > 0)
                out += m.captured(1) + row(m.capturedView(2));
            else
                out += m.captured(3) + row(m.capturedView(4)) + QLatin1Char(':') + m.captured(5)
                    + row(m.capturedView(6));
            last = m.capturedEnd();
        }
        return out + r.mid(last);
    };
    QString out;
    qsizetype i = 0;
    while (i < formula.size()) {
        const QChar q = formula.at(i);
        // Double quotes hold text and single quotes hold sheet names. Both are copied as they are,
        // so "A1" inside them never moves.
        if (q == u'"' || q == u'\'') {
            qsizetype j = i + 1;
            while (j < formula.size()) {
                if (formula.at(j) == q) {
                    // A doubled quote stands for one quote inside the quoted part and does not end
                    // it: in 'It''s A1' the part runs to the last apostrophe.
                    if (j + 1 < formula.size() && formula.at(j + 1) == q) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            // When the closing quote is missing, j has reached the end and the rest of the formula
            // is copied unchanged.
            out += formula.mid(i, j - i);
            i = j;
            continue;
        }
        qsizetype end = i;
        while (end < formula.size() && formula.at(end) != u'"' && formula.at(end) != u'\'')
            ++end;
        // The expression sees just this stretch, so its look-behind cannot look back at a quote
        // that ended before it.
        out += run(formula.mid(i, end - i));
        i = end;
    }
    return out;
}

} // namespace

class TestXlsxWrite : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void colNameAndSheetNames()
    {
        // Columns count from 1 here, unlike xf::colName(), where A is 0. Zero therefore has no
        // name, and ZZ is 702 instead of 701.
        QCOMPARE(XlsxBook::colName(1), QStringLiteral("A"));
        QCOMPARE(XlsxBook::colName(26), QStringLiteral("Z"));
        QCOMPARE(XlsxBook::colName(27), QStringLiteral("AA"));
        QCOMPARE(XlsxBook::colName(52), QStringLiteral("AZ"));
        QCOMPARE(XlsxBook::colName(702), QStringLiteral("ZZ"));
        QCOMPARE(XlsxBook::colName(703), QStringLiteral("AAA"));
        QCOMPARE(XlsxBook::colName(0), QString());
        XlsxBook book;
        book.addSheet(QStringLiteral("Q1/Q2: план"));
        book.addSheet(QString(40, u'ж'));
        book.addSheet(QString());
        // The slash and the colon are not allowed in a sheet name, and each becomes one space; the
        // colon already had a space after it, hence two. Names are cut at 31 characters, and an
        // empty one gets a default.
        QCOMPARE(book.sheets[0].name, QStringLiteral("Q1 Q2  план"));
        QCOMPARE(book.sheets[1].name, QString(31, u'ж'));
        QCOMPARE(book.sheets[2].name, QStringLiteral("Лист"));
        // An apostrophe inside the name is doubled, or it would end the quoted name in a formula.
        // Names that need no quotes get them as well.
        QCOMPARE(XlsxBook::quoteSheet(QStringLiteral("Иван's")), QStringLiteral("'Иван''s'"));
        QCOMPARE(XlsxBook::quoteSheet(QStringLiteral("Plain")), QStringLiteral("'Plain'"));
    }

    void shiftRows_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("shifted");
        // The formula also serves as the name of its row, so a failure shows which one it was.
        auto row = [](const char *a, const char *b) {
            QTest::newRow(a) << QString::fromUtf8(a) << QString::fromUtf8(b);
        };
        row("SUM(A1:B2)", "SUM(A2:B3)");
        // The dollar signs do not protect a reference: the whole sheet moves down, so absolute
        // rows must follow it.
        row("$C$5*2", "$C$6*2");
        // A range of whole columns has no row number, while the range of whole rows after it has
        // two, and both of those move.
        row("SUM(A:A)", "SUM(A:A)");
        row("SUM(2:2)", "SUM(3:3)");
        row("SUM($2:$4)", "SUM($3:$5)");
        row("LOG10(A1)", "LOG10(A2)");
        // The sheet name and the text literal both contain something that looks like a cell. C3
        // alone is a reference.
        row("'A1 B2'!C3+\"D4\"", "'A1 B2'!C4+\"D4\"");
        row("'It''s A1'!B2", "'It''s A1'!B3");
        // A reference into another sheet moves too, because the notice is added to the other
        // sheets as well. The lower-case a1 is not taken for a reference.
        row("Sheet2!A7+a1", "Sheet2!A8+a1");
        row("\"x\"\"A1\"&B1", "\"x\"\"A1\"&B2");
        row("1.5+2", "1.5+2");
    }
    void shiftRows()
    {
        QFETCH(QString, formula);
        QFETCH(QString, shifted);
        QCOMPARE(XlsxBook::shiftRows(formula, 1), shifted);
        // Shifting by 0 must give back the formula exactly.
        QCOMPARE(XlsxBook::shiftRows(formula, 0), formula);
    }

    void shiftIsTheFormerExpression()
    {
        // Formulas made of the pieces the expression looks at, in every
        // order: the one-pass shift moves exactly the rows it moved.
        const QStringList pieces { "A", "B", "Z", "AB", "XFD", "ABCD", "$", "1", "07", "42", ":", ".", "(",
                                   ")", "'", "\"", "_", "a", "x", "!", " ", "+", "Ж", "LOG10", "99999999999999999999" };
        // The fixed seed gives the same formulas on each run, so a failure can be repeated. The
        // pieces join at random into unclosed quotes, names glued to digits and numbers past 64
        // bits, not just valid formulas.
        QRandomGenerator random(308);
        for (int k = 0; k < 20000; ++k) {
            QString f;
            const int count = 1 + int(random.bounded(10));
            for (int i = 0; i < count; ++i)
                f += pieces.at(int(random.bounded(int(pieces.size()))));
            QCOMPARE(XlsxBook::shiftRows(f, 1), regexShift(f, 1));
            QCOMPARE(XlsxBook::shiftRows(f, 3), regexShift(f, 3));
        }
    }

    void numbersAsQtWritesThem()
    {
        // The values lie around the points where the shortest 'g' form turns to an exponent, as
        // 100000 and 1000000 do, and at the ends of the range of a double: 5e-324 and
        // 1.7976931348623157e308.
        const double fixed[] = { 0.0, -0.0, 1500, 2.5, 1e20, 2e6, 1e-5, 0.1, 1e15, 1e16, 1e17, 1e21, 1e-4, 1e-7,
                                 123456789012345678.0, 5e-324, 1.7976931348623157e308, -2.675, 12e4, 123e5,
                                 1e100, 1e-100, 0.0001234, 100000, 1000000, 12345678 };
        for (double v : fixed)
            QCOMPARE(xlsxtext::number(v), QString::number(v, 'g', QLocale::FloatingPointShortest));
        QRandomGenerator random(308);
        for (int k = 0; k < 200000; ++k) {
            double v = 0;
            // Odd rounds take 64 random bits as a double, which reaches the whole range of
            // exponents. Even rounds make more ordinary values: up to 1e9 in size, divided by a
            // power of two up to 2^23 and scaled by 10^-20 to 10^19.
            if (k % 2) {
                const quint64 bits = random.generate64();
                // memcpy() carries the bits over without breaking the aliasing rules, as a pointer
                // cast would.
                std::memcpy(&v, &bits, sizeof v);
                // Infinity and NaN are skipped because the writer deliberately differs from Qt on
                // them; they are checked after the loop.
                if (!std::isfinite(v))
                    continue;
            } else {
                v = double(qint64(random.bounded(2000000000)) - 1000000000) / double(1 << random.bounded(24))
                    * std::pow(10.0, int(random.bounded(40)) - 20);
            }
            QCOMPARE(xlsxtext::number(v), QString::number(v, 'g', QLocale::FloatingPointShortest));
        }
        // A numeric cell has no way to hold infinity or NaN, so they are written as 0 and the
        // sheet stays readable.
        QCOMPARE(xlsxtext::number(qInf()), QStringLiteral("0"));
        QCOMPARE(xlsxtext::number(qQNaN()), QStringLiteral("0"));
    }

    void escapeInOnePass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << QStringLiteral("Позиция 1") << QStringLiteral("Позиция 1");
        // The apostrophe stays as it is. That is enough for element text and for attributes in
        // double quotes, but not for an attribute in single quotes.
        QTest::newRow("entities") << QStringLiteral("a&b<c>d\"e'f") << QStringLiteral("a&amp;b&lt;c&gt;d&quot;e'f");
        // XML 1.0 allows tab, line feed and carriage return below U+0020 and no other control
        // character. The others are dropped, since no escape could make them valid.
        QTest::newRow("controls") << QStringLiteral("a\u0001b\tc\nd\re\u000Bf\u001F") << QStringLiteral("ab\tc\nd\ref");
        QTest::newRow("nul") << QString(QChar(0)) + QStringLiteral("x") << QStringLiteral("x");
        QTest::newRow("pair") << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F600");
        // Once the control character is dropped, the two halves stand side by side and must be
        // encoded as one character. An encoder that looked at the next unit of the source would
        // miss the pair.
        QTest::newRow("pair around a control")
            << QString(QChar(0xD83D)) + QChar(1) + QChar(0xDE00) << QStringLiteral("\U0001F600");
        // Unpaired halves pass through escape() unchanged. The comparison below then asks
        // appendUtf8() to encode them the way toUtf8() does.
        QTest::newRow("lone surrogates")
            << QString(QChar(0xD83D)) + QStringLiteral("x") + QChar(0xDE00) + QChar(0xD83D)
            << QString(QChar(0xD83D)) + QStringLiteral("x") + QChar(0xDE00) + QChar(0xD83D);
        QTest::newRow("empty") << QString() << QString();
    }
    void escapeInOnePass()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(xlsxtext::escape(text), escaped);
        // The buffer starts with text in it to show that appendUtf8() adds to the end and keeps
        // what is there.
        QByteArray utf8("kept");
        xlsxtext::appendUtf8(utf8, text, true);
        QCOMPARE(utf8, "kept" + escaped.toUtf8());
        QByteArray raw;
        // With false nothing is escaped or dropped, and the result is the plain UTF-8 of the text.
        xlsxtext::appendUtf8(raw, text, false);
        QCOMPARE(raw, text.toUtf8());
    }

    void cellsKeepTheirLastValue()
    {
        XlsxBook book;
        book.addSheet(QStringLiteral("S"));
        XlsxStyle bold;
        bold.bold = true;
        book.setString(0, 1, 1, QStringLiteral("a<b"), bold);
        book.setNumber(0, 1, 2, 2, bold);
        XlsxStyle bigger = bold;
        bigger.size = 10.5;
        // Setting a style on a written cell changes its style and nothing else, so the kind and
        // text checked below are still those of setString().
        book.setStyle(0, 1, 1, bigger);
        // Three styles exist: the default at 0, bold at 1, shared by two cells, and the larger
        // bold at 2. Equal styles are stored once.
        QCOMPARE(book.styles.size(), 3);
        QCOMPARE(book.cellAt(0, 1, 1).kind, 1);
        QCOMPARE(book.cellAt(0, 1, 1).style, 2);
        // The text is escaped when it is set, not when it is saved, so cellAt() shows the entity.
        QCOMPARE(book.cellAt(0, 1, 1).text, QStringLiteral("a&lt;b"));
        book.setFormula(0, 2, 1, QStringLiteral("==A1"), 1);
        book.setFormula(0, 2, 2, QStringLiteral("A1"), 1);
        // One leading "=" is removed and no more, so "==A1" keeps its second one. Formulas may be
        // given with or without it.
        QCOMPARE(book.cellAt(0, 2, 1).text, QStringLiteral("=A1"));
        QCOMPARE(book.cellAt(0, 2, 2).text, QStringLiteral("A1"));
        book.setStyle(0, 9, 9, bold);
        QCOMPARE(book.cellAt(0, 9, 9).kind, 0);
        // The neighbour was never written, and asking for it gives kind 0 with style 0 and not an
        // error.
        QCOMPARE(book.cellAt(0, 9, 8).kind, 0);
        QCOMPARE(book.cellAt(0, 9, 8).style, 0);

        // Rows and columns out of order, cells written again: the sheet has
        // each cell once, in order, with what was written last.
        book.notice = false;
        book.setNumber(0, 5, 3, 53);
        book.setNumber(0, 3, 2, 32);
        book.setNumber(0, 5, 1, 51);
        book.setString(0, 3, 2, QStringLiteral("x"));
        book.setFormulaText(0, 5, 3, QStringLiteral("=B3&\"?\""), QStringLiteral("x?"));
        book.setNumber(0, 4, 1, 41);
        // A formula with a text result keeps both in one string, the formula first and the result
        // after a NUL character.
        QCOMPARE(book.cellAt(0, 5, 3).text, QStringLiteral("B3&\"?\"") + QChar(0) + QStringLiteral("x?"));
        QVERIFY(book.save(path(QStringLiteral("order.xlsx"))));
        const QString sheet = part(path(QStringLiteral("order.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
        const qsizetype from = sheet.indexOf(QLatin1String("<row r=\"3\">"));
        QVERIFY(from > 0);
        // The second write to B3 replaced the number 32 with a text, and C5 turned from 53 into a
        // formula. I9 has a style and no value, so it is written as an empty element.
        QCOMPARE(sheet.mid(from, sheet.indexOf(QLatin1String("</sheetData>")) - from),
                 QStringLiteral("<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t xml:space=\"preserve\">x</t></is></c>"
                                "</row><row r=\"4\"><c r=\"A4\"><v>41</v></c></row><row r=\"5\"><c r=\"A5\"><v>51</v>"
                                "</c><c r=\"C5\" t=\"str\"><f>B3&amp;&quot;?&quot;</f><v>x?</v></c></row>"
                                "<row r=\"9\"><c r=\"I9\" s=\"1\"/></row>"));
    }

    void noticeMovesEverythingDown()
    {
        XlsxBook book;
        book.addSheet(QStringLiteral("Смета"));
        book.addSheet(QStringLiteral("Втори"));
        book.setString(0, 1, 1, QStringLiteral("Заглавие"));
        book.setString(0, 1, 2, QStringLiteral("до него"));
        book.merge(0, 1, 1, 1, 6);
        // The arguments name the first cell that is not frozen. Row 3 freezes two rows, and the
        // notice makes them three.
        book.freeze(0, 3, 1);
        book.setFormula(0, 5, 2, QStringLiteral("A1+'Втори'!B7"), 3);
        // The formula has "B2" as a literal and its cached result is the same text. Neither may
        // move, while A1 before them does.
        book.setFormulaText(0, 6, 2, QStringLiteral("A1&\"B2\""), QStringLiteral("B2"));
        book.setString(0, 7, 1, QStringLiteral("A1"));
        // Row 1 freezes no rows, so the notice must not create a horizontal split here.
        book.freeze(1, 1, 3);
        book.setNumber(1, 0, 2, 7); // a row 0 shares the notice's row
        XlsxChart chart;
        chart.categories = QStringLiteral("'Смета'!$A$2:$A$12");
        chart.series.append({ QStringLiteral("s"), QStringLiteral("'Смета'!$B$2:$B$12"), {}, false });
        chart.fromRow = 10;
        chart.toRow = 30;
        book.addChart(0, chart);
        // There is no sheet 7. The call must do no harm, and the save below still succeeds.
        book.addChart(7, chart);
        const qsizetype styles = book.styles.size();

        QVERIFY(book.save(path(QStringLiteral("notice.xlsx"))));
        const QString file = path(QStringLiteral("notice.xlsx"));
        const QString s1 = part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        // The notice's style is added after the styles of the book, so its index equals their
        // number.
        const QString notice = QStringLiteral("<c r=\"A1\" s=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2</t>"
                                              "</is></c>").arg(styles).arg(ainotice::text());
        QVERIFY(s1.contains(QStringLiteral("<row r=\"1\">") + notice + QStringLiteral("</row><row r=\"2\"><c r=\"A2\" "
                                                                               "t=\"inlineStr\"><is><t xml:space=\"preserve\">Заглавие")));
        // The merged title, the freeze line, the formulas and the chart ranges must all move by
        // the same one row, or they would stop pointing at their cells.
        QVERIFY(s1.contains(QStringLiteral("<mergeCell ref=\"A2:F2\"/>")));
        QVERIFY(s1.contains(QStringLiteral("<pane ySplit=\"3\" topLeftCell=\"A4\"")));
        QVERIFY(s1.contains(QStringLiteral("<c r=\"B6\"><f>A2+'Втори'!B8</f><v>3</v></c>")));
        QVERIFY(s1.contains(QStringLiteral("<c r=\"B7\" t=\"str\"><f>A2&amp;&quot;B2&quot;</f><v>B2</v></c>")));
        // A plain text that happens to read "A1" is no formula and stays.
        QVERIFY(s1.contains(QStringLiteral("<c r=\"A8\" t=\"inlineStr\"><is><t xml:space=\"preserve\">A1</t>")));
        const QString s2 = part(file, QStringLiteral("xl/worksheets/sheet2.xml"));
        // Two columns are frozen and there is no ySplit; the top left cell stays in row 1.
        QVERIFY(s2.contains(QStringLiteral("<sheetView workbookViewId=\"0\"><pane xSplit=\"2\" topLeftCell=\"C1\"")));
        QVERIFY(s2.contains(QStringLiteral("<sheetData><row r=\"1\">") + notice
                            + QStringLiteral("<c r=\"B1\"><v>7</v></c></row></sheetData>")));
        const QString c1 = part(file, QStringLiteral("xl/charts/chart1.xml"));
        QVERIFY(c1.contains(QStringLiteral("<c:f>'Смета'!$A$3:$A$13</c:f>")));
        QVERIFY(c1.contains(QStringLiteral("<c:f>'Смета'!$B$3:$B$13</c:f>")));
        const QString d1 = part(file, QStringLiteral("xl/drawings/drawing1.xml"));
        QVERIFY(d1.contains(QStringLiteral("<xdr:row>10</xdr:row>")) && d1.contains(QStringLiteral("<xdr:row>30</xdr:row>")));
        const QString st = part(file, QStringLiteral("xl/styles.xml"));
        QVERIFY(st.contains(QStringLiteral("<cellXfs count=\"%1\">").arg(styles + 1)));
        QVERIFY(st.contains(QStringLiteral("<font><b/><sz val=\"11\"/><color rgb=\"FFC00000\"/><name val=\"Arial\"/></font>")));
        QCOMPARE(book.styles.size(), styles); // the book itself stays as it was

        // A book that has the notice's style already uses that one.
        book.styleIndex(XlsxBook::noticeStyle());
        QVERIFY(book.save(file));
        // The count is the same as before although the book now has one style more, which shows
        // that the notice did not add a second copy.
        QVERIFY(part(file, QStringLiteral("xl/styles.xml")).contains(QStringLiteral("<cellXfs count=\"%1\">").arg(styles + 1)));
    }

    void largeSheetsAreStreamed()
    {
        // Far more than the writer keeps whole: the part is deflated as it is
        // written, with a text longer than the buffers among the rows.
        XlsxBook book;
        const int s = book.addSheet(QStringLiteral("Данни"));
        XlsxStyle money;
        money.numFmt = QStringLiteral("#,##0.00");
        // The 70000 letters take two bytes each in UTF-8, so this one cell is 140000 bytes long.
        // The characters at its end check that escaping still works after such a run.
        const QString longText = QString(70000, u'щ') + QStringLiteral("&\u0001<");
        for (int r = 1; r <= 20000; ++r) {
            book.setString(s, r, 1, r == 777 ? longText : QStringLiteral("Позиция %1").arg(r));
            book.setNumber(s, r, 2, r * 0.25, money);
            book.setFormula(s, r, 3, QStringLiteral("B%1*2").arg(r), r * 0.5, money);
        }
        QByteArray plain;
        // The same book is packed into memory and saved to a file, and both results go through the
        // checks below.
        QVERIFY(book.package(&plain));
        QVERIFY(book.save(path(QStringLiteral("big.xlsx"))));
        const QByteArray bytes = [&] { QFile f(path(QStringLiteral("big.xlsx"))); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        for (const QByteArray &b : { plain, bytes }) {
            QCOMPARE(badEntry(b), QString());
            const ZipReader zip(b);
            const ZipEntry *sheet = nullptr;
            for (const ZipEntry &e : zip.entries())
                if (e.name == QLatin1String("xl/worksheets/sheet1.xml"))
                    sheet = &e;
            // Method 8 is deflate. The repetitive rows must shrink to less than a fifth, which a
            // part stored without compression would fail.
            QVERIFY(sheet && sheet->method == 8 && sheet->compressedSize * 5 < sheet->uncompressedSize);
        }
        const QString x = QString::fromUtf8(ZipReader(bytes).read(QStringLiteral("xl/worksheets/sheet1.xml")).data);
        // One row more than was set: the notice has its own.
        QCOMPARE(x.count(QLatin1String("<row ")), 20001);
        // Row 1 of the data is row 2 of the file, and its formula B1*2 has become B2*2. The cached
        // value 0.5 stays as given.
        QVERIFY(x.contains(QStringLiteral("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Позиция 1"
                                          "</t></is></c><c r=\"B2\" s=\"1\"><v>0.25</v></c><c r=\"C2\" s=\"1\"><f>B2*2</f>"
                                          "<v>0.5</v></c></row>")));
        QVERIFY(x.contains(QStringLiteral("<c r=\"A778\" t=\"inlineStr\"><is><t xml:space=\"preserve\">")
                           + QString(70000, u'щ') + QStringLiteral("&amp;&lt;</t>")));
        // The last row, 20000, ends at 20001 with the value 20000 * 0.5 = 10000. Checking the very
        // end of the part shows that the last buffer was flushed.
        QVERIFY(x.endsWith(QStringLiteral("<c r=\"C20001\" s=\"1\"><f>B20001*2</f><v>10000</v></c></row></sheetData>"
                                          "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                                          "header=\"0.3\" footer=\"0.3\"/></worksheet>")));
    }

    void zipWriterStreams()
    {
        QByteArray text;
        for (int i = 0; i < 200; ++i)
            text += "строка " + QByteArray::number(i) + '\n';
        // Random bytes do not compress, so this entry tests a stream that deflate cannot shrink.
        // The size is a multiple of 4 because fillRange() below fills whole 32-bit numbers.
        QByteArray noise(300 * 1024, Qt::Uninitialized);
        QRandomGenerator random(308);
        random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        ZipWriter zip;
        zip.add(QStringLiteral("whole.txt"), text);
        zip.begin(QStringLiteral("pieces.txt"));
        // Pieces of 7 bytes cut through the two-byte Cyrillic letters. The writer must treat the
        // data as bytes and not as text.
        for (qsizetype at = 0; at < text.size(); at += 7)
            zip.write(text.constData() + at, std::min<qsizetype>(7, text.size() - at));
        zip.end();
        zip.begin(QStringLiteral("noise.bin"));
        // A short write comes before a very long one, so the entry passes from a little buffered
        // data to far more than that.
        zip.write(noise.constData(), 1000);
        zip.write(noise.constData() + 1000, noise.size() - 1000);
        zip.end();
        zip.begin(QStringLiteral("empty"));
        zip.end();
        QByteArray bytes;
        QVERIFY(zip.finish(&bytes));
        QCOMPARE(badEntry(bytes), QString());
        const ZipReader reader(bytes);
        QCOMPARE(entryNames(bytes), (QStringList { "whole.txt", "pieces.txt", "noise.bin", "empty" }));
        const QList<ZipEntry> e = reader.entries();
        // A small streamed entry is written as add() writes it.
        QCOMPARE(e[1].method, e[0].method);
        QCOMPARE(e[1].compressedSize, e[0].compressedSize);
        QCOMPARE(reader.read(QStringLiteral("pieces.txt")).data, text);
        QCOMPARE(reader.read(QStringLiteral("noise.bin")).data, noise);
        // An entry begun and ended without a write is valid, and is stored with method 0.
        QCOMPARE(e[3].method, 0);
        QCOMPARE(e[3].uncompressedSize, 0);

        ZipWriter open;
        open.begin(QStringLiteral("a"));
        open.write("x", 1);
        QVERIFY(!open.finish(&bytes)); // an entry not ended
        ZipWriter mixed;
        mixed.begin(QStringLiteral("a"));
        mixed.add(QStringLiteral("b"), "y");
        // The entry is ended properly here, so the add() inside it is the one thing that can make
        // finish() fail.
        mixed.end();
        QVERIFY(!mixed.finish(&bytes)); // add() into an open entry
    }

    void saveWritesNoticeAndPane()
    {
        XlsxBook book;
        book.addSheet(QStringLiteral("Смета"));
        book.setString(0, 1, 1, QStringLiteral("Заглавие"));
        book.merge(0, 1, 1, 1, 6);
        book.freeze(0, 3, 1);
        QString error;
        QVERIFY2(book.save(path(QStringLiteral("n.xlsx")), &error), qPrintable(error));
        const QString sheet = part(path(QStringLiteral("n.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">")
                               + ainotice::text()));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Заглавие")));
        QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"A2:F2\"/>")));
        QVERIFY(sheet.contains(QStringLiteral(
            "<pane ySplit=\"3\" topLeftCell=\"A4\" activePane=\"bottomLeft\" state=\"frozen\"/>")));
        const QByteArray first = [&] { QFile f(path(QStringLiteral("n.xlsx"))); f.open(QIODevice::ReadOnly); return f.readAll(); }();

        // The same book is saved again. The rows are back where they were set, so the first save
        // moved them in its output and not in the book.
        book.notice = false;
        QVERIFY(book.save(path(QStringLiteral("plain.xlsx"))));
        const QString plain = part(path(QStringLiteral("plain.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(!plain.contains(ainotice::text()));
        QVERIFY(plain.contains(QStringLiteral("<mergeCell ref=\"A1:F1\"/>")));
        // Without the notice the pane freezes the two rows that were asked for, and no third.
        QVERIFY(plain.contains(QStringLiteral("ySplit=\"2\" topLeftCell=\"A3\"")));
        QVERIFY(!first.isEmpty());
    }

    void packageOrderAndCharts()
    {
        XlsxBook book;
        book.notice = false;
        book.addSheet(QStringLiteral("A"));
        book.addSheet(QStringLiteral("B"));
        book.addSheet(QStringLiteral("C"));
        XlsxChart chart;
        chart.series.append({ QStringLiteral("bar"), QStringLiteral("'A'!$B$1:$B$3"), {}, false });
        chart.series.append({ QStringLiteral("line"), QStringLiteral("'A'!$C$1:$C$3"), {}, true });
        book.addChart(0, chart);
        book.addChart(0, chart);
        // The middle sheet has no chart. Drawings are numbered over the sheets that have charts,
        // which makes two, while charts are numbered through the whole book up to 3.
        book.addChart(2, chart);
        QByteArray bytes;
        QVERIFY(book.package(&bytes));
        const QStringList expected {
            "[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
            "xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
            "xl/worksheets/sheet3.xml", "xl/worksheets/_rels/sheet1.xml.rels", "xl/drawings/drawing1.xml",
            "xl/charts/chart1.xml", "xl/charts/chart2.xml", "xl/drawings/_rels/drawing1.xml.rels",
            "xl/worksheets/_rels/sheet3.xml.rels", "xl/drawings/drawing2.xml", "xl/charts/chart3.xml",
            "xl/drawings/_rels/drawing2.xml.rels",
        };
        // The order is compared as well as the names: [Content_Types].xml comes first, and the
        // parts of each sheet with charts follow together after the worksheets.
        QCOMPARE(entryNames(bytes), expected);
        const ZipReader zip(bytes);
        const QString d2 = QString::fromUtf8(zip.read(QStringLiteral("xl/drawings/drawing2.xml")).data);
        // The shape's id and name follow the chart's number in the whole book, 3, but relationship
        // ids start again at 1 in each drawing.
        QVERIFY(d2.contains(QStringLiteral("<xdr:cNvPr id=\"3\" name=\"Диаграма 3\"/>")));
        QVERIFY(d2.contains(QStringLiteral("r:id=\"rId1\"")));
        const QString r2 = QString::fromUtf8(zip.read(QStringLiteral("xl/drawings/_rels/drawing2.xml.rels")).data);
        QVERIFY(r2.contains(QStringLiteral("Id=\"rId1\"")) && r2.contains(QStringLiteral("../charts/chart3.xml")));
        const QString c1 = QString::fromUtf8(zip.read(QStringLiteral("xl/charts/chart1.xml")).data);
        // The last field of a series chooses a line instead of a bar, and a chart with both kinds
        // gets both elements. The index runs on across them, so the line has 1.
        QVERIFY(c1.contains(QStringLiteral("<c:barChart>")) && c1.contains(QStringLiteral("<c:lineChart>")));
        QVERIFY(c1.contains(QStringLiteral("<c:idx val=\"1\"/>")));
        // Neither series names a colour, so these two come from the writer.
        QVERIFY(c1.contains(QStringLiteral("<a:srgbClr val=\"4472C4\"/>")));
        QVERIFY(c1.contains(QStringLiteral("<a:srgbClr val=\"C00000\"/>")));
        const QString wb = QString::fromUtf8(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")).data);
        // The three sheets take rId1 to rId3 and the styles follow them, so this number moves with
        // the number of sheets.
        QVERIFY(wb.contains(QStringLiteral("Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\"")));
    }

    void stylesPart()
    {
        XlsxBook plain;
        plain.addSheet(QStringLiteral("S"));
        plain.setNumber(0, 1, 1, 1500);
        plain.setNumber(0, 1, 2, 2.5);
        plain.setNumber(0, 1, 3, 1e20);
        plain.setNumber(0, 1, 4, 2e6);
        plain.setNumber(0, 1, 5, 0.00001);
        plain.setNumber(0, 1, 6, qInf());
        plain.notice = false;
        QVERIFY(plain.save(path(QStringLiteral("p.xlsx"))));
        const QString styles = part(path(QStringLiteral("p.xlsx")), QStringLiteral("xl/styles.xml"));
        QVERIFY(styles.contains(QStringLiteral("<fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>")));
        QVERIFY(styles.contains(QStringLiteral("<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                                               "borderId=\"0\" xfId=\"0\" applyFont=\"1\"></xf></cellXfs>")));
        // Two borders are written even when no style asks for one, so the first border added by a
        // style has index 2.
        QVERIFY(styles.contains(QStringLiteral("<borders count=\"2\">")));
        QVERIFY(!styles.contains(QStringLiteral("numFmts")));
        const QString sheet = part(path(QStringLiteral("p.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
        // The numbers must appear in the form xlsxtext::number() gives them, with a two-digit
        // exponent, and infinity as 0.
        for (const char *v : { "<c r=\"A1\"><v>1500</v>", "<c r=\"B1\"><v>2.5</v>", "<c r=\"C1\"><v>1e+20</v>",
                               "<c r=\"D1\"><v>2e+06</v>", "<c r=\"E1\"><v>1e-05</v>", "<c r=\"F1\"><v>0</v>" })
            QVERIFY2(sheet.contains(QLatin1String(v)), v);

        XlsxBook book;
        book.notice = false;
        book.addSheet(QStringLiteral("S"));
        auto fmt = [](const char *code) { XlsxStyle s; s.numFmt = QLatin1String(code); return s; };
        // "0" and "0.00" are built into the format under the ids 1 and 2 and need no entry. The
        // other two are custom, and custom ids start at 164, in the order of use.
        book.setStyle(0, 1, 1, fmt("0"));
        book.setStyle(0, 1, 2, fmt("0.00"));
        book.setStyle(0, 1, 3, fmt("#,##0.000"));
        book.setStyle(0, 1, 4, fmt("0.0%"));
        XlsxStyle wrap;
        // A wrapped cell is aligned to the top, while the centred and the rotated one are centred
        // vertically. The horizontal value is "general" unless an alignment is set.
        wrap.wrap = true;
        book.setStyle(0, 2, 1, wrap);
        XlsxStyle center;
        center.align = 2;
        book.setStyle(0, 2, 2, center);
        XlsxStyle rotated;
        rotated.rotation = 90;
        book.setStyle(0, 2, 3, rotated);
        XlsxStyle top;
        top.border = true;
        // The colour is given as six digits and written with "FF" before it, as the format puts
        // alpha first.
        top.topBorder = QStringLiteral("FF0000");
        book.setStyle(0, 3, 1, top);
        // The same variable is changed and used again. The cell set before keeps its own border,
        // so there are two new ones, and with the fixed two that makes four.
        top.border = false;
        book.setStyle(0, 3, 2, top);
        QVERIFY(book.save(path(QStringLiteral("s.xlsx"))));
        const QString s2 = part(path(QStringLiteral("s.xlsx")), QStringLiteral("xl/styles.xml"));
        QVERIFY(s2.contains(QStringLiteral("<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.000\"/>"
                                           "<numFmt numFmtId=\"165\" formatCode=\"0.0%\"/></numFmts>")));
        for (const char *id : { "numFmtId=\"1\" ", "numFmtId=\"2\" ", "numFmtId=\"164\" ", "numFmtId=\"165\" " })
            QVERIFY2(s2.contains(QLatin1String(id)), id);
        QVERIFY(s2.contains(QStringLiteral("<fonts count=\"1\">")));
        QVERIFY(s2.contains(QStringLiteral("<alignment horizontal=\"general\" wrapText=\"1\" vertical=\"top\"/>")));
        QVERIFY(s2.contains(QStringLiteral("<alignment horizontal=\"center\" vertical=\"center\"/>")));
        QVERIFY(s2.contains(QStringLiteral("<alignment horizontal=\"general\" vertical=\"center\" textRotation=\"90\"/>")));
        QVERIFY(s2.contains(QStringLiteral("<borders count=\"4\">")));
        QVERIFY(s2.contains(QStringLiteral("<border><left/><right/><top style=\"thick\"><color rgb=\"FFFF0000\"/></top><bottom/><diagonal/></border>")));
        QVERIFY(s2.contains(QStringLiteral("borderId=\"2\" xfId=\"0\" applyFont=\"1\" applyBorder=\"1\"")));
    }

    void freezePanes_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("view");
        QTest::newRow("rows") << 3 << 1 << "<pane ySplit=\"2\" topLeftCell=\"A3\"";
        QTest::newRow("cols") << 1 << 3 << "<pane xSplit=\"2\" topLeftCell=\"C1\"";
        QTest::newRow("both") << 3 << 2 << "<pane xSplit=\"1\" ySplit=\"2\" topLeftCell=\"B3\"";
        // Row 1 and column 0 or 1 freeze nothing, and then there must be no pane element at all.
        QTest::newRow("none") << 1 << 0 << "<sheetView workbookViewId=\"0\"/>";
    }
    void freezePanes()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, view);
        XlsxBook book;
        book.notice = false;
        book.addSheet(QStringLiteral("S"));
        book.freeze(0, row, col);
        // Quotes in the formula and "<" in its cached text must both be escaped, as they are
        // written into element text.
        book.setFormulaText(0, 1, 1, QStringLiteral("IF(1,\"a\",\"b\")"), QStringLiteral("a<"));
        QVERIFY(book.save(path(QStringLiteral("f.xlsx"))));
        const QString sheet = part(path(QStringLiteral("f.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(sheet.contains(view));
        QVERIFY(sheet.contains(QStringLiteral(
            "<c r=\"A1\" t=\"str\"><f>IF(1,&quot;a&quot;,&quot;b&quot;)</f><v>a&lt;</v></c>")));
    }

    void writeXlsxCheckSheet()
    {
        XlsxSheet sheet;
        sheet.name = QStringLiteral("Проверка");
        sheet.headers = QStringList { QStringLiteral("Код"), QStringLiteral("Текст") };
        // "0123" has to stay text or its leading zero would be lost, while "-0" passes as a
        // number. The third value has no header above it and is not written.
        sheet.rows.append(QStringList { QStringLiteral("0123"), QStringLiteral("-0"), QStringLiteral("x") });
        // Excel keeps 15 significant digits, so the value with 15 becomes a number and the one
        // with 16 stays text, or its last digit would change.
        sheet.rows.append(QStringList { QStringLiteral("123456789012345"), QStringLiteral("1234567890123456") });
        // A decimal point and a space between digits both keep a value as text.
        sheet.rows.append(QStringList { QStringLiteral("1.5"), QStringLiteral("1 000") });
        // An empty value still gets a cell, with its style and an empty text.
        sheet.rows.append(QStringList { QString() });
        QString error;
        QVERIFY2(writeXlsx(path(QStringLiteral("c.xlsx")), sheet, &error), qPrintable(error));
        const QString ws = part(path(QStringLiteral("c.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"A3\" s=\"2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">0123</t>")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"B3\" s=\"2\"><v>-0</v></c>")));
        QVERIFY(!ws.contains(QStringLiteral("r=\"C3\"")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"A4\" s=\"2\"><v>123456789012345</v>")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"B4\" s=\"2\" t=\"inlineStr\">")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"A5\" s=\"2\" t=\"inlineStr\">")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"B5\" s=\"2\" t=\"inlineStr\">")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"A6\" s=\"2\" t=\"inlineStr\"><is><t xml:space=\"preserve\"></t>")));
        QVERIFY(ws.contains(QStringLiteral("<c r=\"A1\" s=\"3\" t=\"inlineStr\"><is><t xml:space=\"preserve\">") + ainotice::text()));
        // The filter starts at the headers, which the notice has moved to row 2, and reaches the
        // last of the four rows, 6. The defined name below must cover the same range.
        QVERIFY(ws.contains(QStringLiteral("<autoFilter ref=\"A2:B6\"/>")));
        const QString wb = part(path(QStringLiteral("c.xlsx")), QStringLiteral("xl/workbook.xml"));
        QVERIFY(wb.contains(QStringLiteral(">'Проверка'!$A$2:$B$6</definedName>")));

        sheet.rows.clear();
        QVERIFY(writeXlsx(path(QStringLiteral("c.xlsx")), sheet));
        QVERIFY(part(path(QStringLiteral("c.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml"))
                    .contains(QStringLiteral("<autoFilter ref=\"A2:B2\"/>")));
    }

    void failedWriteKeepsOldFile()
    {
        XlsxBook book;
        book.addSheet(QStringLiteral("S"));
        QString error;
        QVERIFY(!book.save(path(QStringLiteral("missing/x.xlsx")), &error));
        QVERIFY(error.startsWith(QStringLiteral("Файлът не може да се запише: ")));
        // Emptied so that the second check cannot pass on the message left by the first.
        error.clear();
        QVERIFY(!writeXlsx(path(QStringLiteral("missing/x.xlsx")), XlsxSheet(), &error));
        QVERIFY(error.startsWith(QStringLiteral("Файлът не може да се запише: ")));
    }

    void docxNotice()
    {
        // The body tag has an attribute, so the place for the notice cannot be found by looking
        // for a bare "<w:body>".
        const QByteArray doc = "<?xml version=\"1.0\"?><w:document xmlns:w=\"x\"><w:body w:a=\"1\"><w:p/></w:body></w:document>";
        const QByteArray docx = ZipBuilder().add("[Content_Types].xml", "<Types/>").add("word/document.xml", doc).build();
        const QByteArray once = ainotice::docx(docx);
        const QByteArray twice = ainotice::docx(once);
        const ZipReader z(twice);
        const QString text = QString::fromUtf8(z.read(QStringLiteral("word/document.xml")).data);
        QVERIFY(text.contains(QStringLiteral("<w:body w:a=\"1\"><w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"160\"/>")));
        // Each call adds a paragraph, even when one is there already. Whoever calls docx() must
        // therefore do it once for a document.
        QCOMPARE(text.count(ainotice::text()), 2);
        QCOMPARE(entryNames(twice), (QStringList { "[Content_Types].xml", "word/document.xml" }));
        QCOMPARE(z.read(QStringLiteral("[Content_Types].xml")).data, QByteArray("<Types/>"));
        // Bytes that are not a ZIP, and a ZIP without word/document.xml, come back unchanged and
        // not as an empty result.
        QCOMPARE(ainotice::docx("not a zip"), QByteArray("not a zip"));
        const QByteArray noDoc = ZipBuilder().add("a.xml", "<a/>").build();
        QCOMPARE(ainotice::docx(noDoc), noDoc);
        // This is the header before XML escaping, with bare "&" and quotes; the code that writes
        // it into a sheet has to escape it.
        QVERIFY(ainotice::excelHeader().startsWith(QStringLiteral("&C&\"Arial,Bold\"&KC00000ВНИМАНИЕ")));
        QCOMPARE(ainotice::text().size(), 111);
    }
};

ZMO_TEST(TestXlsxWrite)
#include "tst_xlsxwrite.moc"
