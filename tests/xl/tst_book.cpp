// The workbook reader on files written by make_xl_fixtures.py: cells of
// every type, shared formulas, number formats and dates, the sheet list,
// the values-only read, the cache of six books, and hostile packages.
#include "domains/xl/book.h"
#include "domains/xl/refs.h"
#include "domains/xl/workbook.h"
#include "formats/docreader.h"
#include "formats/zipreader.h"
#include "formats/zipwriter.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace xl;

namespace {

// The folder comes from the environment. With the variable unset the path starts at the root, and
// the check in initTestCase() reports the absent file.
QString fixture(const QString &name)
{
    return qEnvironmentVariable("ZMO_XL_FIXTURES") + QLatin1Char('/') + name;
}

// Returns null both for a reference that doesn't parse and for a cell that isn't stored. The
// pointer leads into the sheet's own hash, so the book must outlive it; tests keep the BookData in
// a local for that reason.
const Cell *cellAt(const BookSheet &s, const QString &ref)
{
    int row = 0, col = 0;
    if (!parseCellRef(ref, &row, &col))
        return nullptr;
    const auto it = s.cells.constFind(cellKey(row, col));
    return it == s.cells.cend() ? nullptr : &*it;
}

// QFile::copy() refuses to overwrite, hence the removal first.
bool copyTo(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

class TestXlBook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them all if it fails, so absent fixtures
    // give one clear message instead of a failure per test.
    void initTestCase()
    {
        QVERIFY2(QFile::exists(fixture(QStringLiteral("cells.xlsx"))), "run make_xl_fixtures.py first (ctest does)");
    }

    // A folder and a path that doesn't exist must both give the same error.
    void missing()
    {
        QTemporaryDir dir;
        for (const QString &path : {dir.path(), dir.filePath(QStringLiteral("нищо.xlsx"))}) {
            const BookData b = readBook(path);
            QVERIFY(!b.ok);
            QCOMPARE(b.error, QStringLiteral("Файлът не съществува."));
        }
    }

    // Tells a cache hit from a real read by the disk read counter: ++reads stands for one expected
    // disk read, a bare reads for none.
    void cache()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.xlsx"));
        QVERIFY(copyTo(fixture(QStringLiteral("cells.xlsx")), path));
        // Other tests read books too, so the counter is taken as a starting value and only
        // differences from it are checked.
        qint64 reads = bookDiskReads();
        const BookData first = readBook(path);
        QVERIFY(first.ok);
        QCOMPARE(bookDiskReads(), ++reads);
        QCOMPARE(readBook(path).sheets.first().cells.size(), first.sheets.first().cells.size());
        QCOMPARE(bookDiskReads(), reads);

        // A new time, then a new size, are read again.
        QFile f(path);
        // setFileTime() needs an open file, and ReadWrite opens it without truncating, so the
        // contents and size stay while the time moves back an hour.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        f.close();
        QVERIFY(readBook(path).ok);
        QCOMPARE(bookDiskReads(), ++reads);
        // Five stray bytes behind the end of the package change its size; the book must be read
        // again and still be accepted.
        QVERIFY(f.open(QIODevice::Append));
        f.write("stray");
        f.close();
        QVERIFY(readBook(path).ok);
        QCOMPARE(bookDiskReads(), ++reads);

        // Seven books: the first is pushed out, the other six stay.
        QStringList seven;
        // All seven copies have identical contents, so only the path can keep their entries apart.
        for (int i = 1; i <= 7; ++i) {
            seven << dir.filePath(QStringLiteral("b%1.xlsx").arg(i));
            QVERIFY(copyTo(fixture(QStringLiteral("cells.xlsx")), seven.last()));
            QVERIFY(readBook(seven.last()).ok);
        }
        reads = bookDiskReads();
        // The six later books are checked before the first. Reading the first again puts it back
        // into the full cache and would push out one of the others, spoiling the count.
        for (int i = 1; i < 7; ++i)
            QVERIFY(readBook(seven.at(i)).ok);
        QCOMPARE(bookDiskReads(), reads);
        QVERIFY(readBook(seven.first()).ok);
        QCOMPARE(bookDiskReads(), reads + 1);

        // Failures are never kept.
        const QString bad = dir.filePath(QStringLiteral("bad.xlsx"));
        QFile b(bad);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("no zip");
        b.close();
        // Two reads of the broken file must cost two disk reads; one would mean that the failure
        // had been remembered.
        reads = bookDiskReads();
        QCOMPARE(readBook(bad).error, QStringLiteral("Невалиден .xlsx (няма листове)."));
        QCOMPARE(readBook(bad).ok, false);
        QCOMPARE(bookDiskReads(), reads + 2);
    }

    // An upper-case suffix still gets the full reader, seen by the four formulas and the empty
    // note. A .xltx must agree with whatever DocReader makes of the same file.
    void suffixes()
    {
        QTemporaryDir dir;
        const QString upper = dir.filePath(QStringLiteral("КНИГА.XLSX"));
        QVERIFY(copyTo(fixture(QStringLiteral("cells.xlsx")), upper));
        const BookData full = readBook(upper);
        QVERIFY(full.ok);
        QVERIFY(full.note.isEmpty());
        QCOMPARE(full.sheets.first().formulas, 4);
        const QString templ = dir.filePath(QStringLiteral("образец.xltx"));
        QVERIFY(copyTo(fixture(QStringLiteral("cells.xlsx")), templ));
        const BookData other = readBook(templ);
        const DocContent doc = DocReader::read(templ);
        // Written to hold whether or not DocReader accepts the suffix: on failure its error is
        // passed on, or a fixed one when it gave none; on success the note must say that only
        // values were read.
        QCOMPARE(other.ok, doc.ok && !doc.sheets.isEmpty());
        if (!other.ok)
            QCOMPARE(other.error, doc.error.isEmpty() ? QStringLiteral("Файлът не е таблица.") : doc.error);
        else
            QVERIFY(other.note.startsWith(QStringLiteral("От .xltx се четат само стойностите")));
    }

    void cells()
    {
        const BookData b = readBook(fixture(QStringLiteral("cells.xlsx")));
        QVERIFY(b.ok);
        QCOMPARE(b.sheets.size(), 2);
        const BookSheet &s = b.sheets.first();
        QCOMPARE(s.name, QStringLiteral("Данни"));
        QVERIFY(!s.hidden);
        // An absent cell becomes a "not computed" value carrying its own text, so the comparison
        // fails with a message instead of following a null pointer.
        const auto value = [&](const char *ref) {
            const Cell *c = cellAt(s, QString::fromLatin1(ref));
            return c ? c->value : Value::notComputed(QStringLiteral("няма клетка"));
        };
        QCOMPARE(value("A1"), Value::str(QStringLiteral("Изкоп")));
        QCOMPARE(value("B1"), Value::str(QStringLiteral("бетон"))); // runs joined, the phonetic run left out
        QCOMPARE(value("C1"), Value::str(QString()));               // an index past the table
        QCOMPARE(value("D1"), Value::str(QStringLiteral("вход")));
        QCOMPARE(value("E1"), Value::boolean(true));
        QCOMPARE(value("F1"), Value::boolean(false));
        QCOMPARE(value("G1"), Value::error(QStringLiteral("#DIV/0!")));
        QVERIFY(!cellAt(s, QStringLiteral("H1"))); // a style alone
        // A formula without a stored result: the cell exists with an empty value, and its formula
        // text has no leading "=".
        QCOMPARE(value("I1"), Value());
        QCOMPARE(cellAt(s, QStringLiteral("I1"))->formula, QStringLiteral("1+1"));
        // "A7" inside row 5, a cell without a reference, a lower-case one.
        QCOMPARE(value("A5"), Value::num(7));
        // The row element decides over the cell's own reference: the cell marked A7 is stored at
        // A5 with its 7, and the one without a reference takes the next column, B5.
        QVERIFY(!cellAt(s, QStringLiteral("A7")));
        QCOMPARE(value("B5"), Value::num(8));
        QCOMPARE(value("C5"), Value::num(9));
        QCOMPARE(value("A6"), Value::num(6)); // a row without a number follows row 5
        // Shared formulas: the anchor's follower two rows below, a follower
        // before its anchor, a follower without an anchor.
        QCOMPARE(cellAt(s, QStringLiteral("B8"))->formula, QStringLiteral("A8*2"));
        // The anchor B8 holds A8*2; moved two rows down, the relative reference becomes A10.
        QCOMPARE(cellAt(s, QStringLiteral("B10"))->formula, QStringLiteral("A10*2"));
        // When the anchor isn't known yet, the follower keeps its stored value, here 5, but gets
        // no formula text.
        QCOMPARE(cellAt(s, QStringLiteral("C8"))->formula, QString());
        QCOMPARE(value("C8"), Value::num(5));
        QCOMPARE(cellAt(s, QStringLiteral("D10"))->formula, QString());
        // sharedGroup leads from a cell to its group's id and sharedAnchor from the id to the
        // anchor cell, so B10 leads to group 0 and on to B8. Keys take the row from 1 and the
        // column from 0.
        QCOMPARE(s.sharedGroup.value(cellKey(10, 1)), QStringLiteral("0"));
        QCOMPARE(s.sharedAnchor.value(QStringLiteral("0")), cellKey(8, 1));
        QCOMPARE(s.sharedAnchor.value(QStringLiteral("1")), cellKey(10, 2));
        // The two followers left without a formula, C8 and D10, must not be listed in a group
        // either.
        QVERIFY(!s.sharedGroup.contains(cellKey(8, 2)));
        QVERIFY(!s.sharedGroup.contains(cellKey(10, 3)));
        // I1, B8, B10 and the anchor C10 make four; followers without a formula text aren't
        // counted.
        QCOMPARE(s.formulas, 4);
        QCOMPARE(s.rows, 10);
        QCOMPARE(s.cols, 9);
        QCOMPARE(s.merges, QStringList{QStringLiteral("A1:B1")});
        QCOMPARE(s.widths.value(1), 12.5);
        QCOMPARE(s.widths.value(2), 12.5);
        // The cap matters because a span up to column XFD would otherwise add over 16 000 entries
        // for a single element.
        QCOMPARE(s.widths.size(), 2 + 201); // a span of every column stores 201
        // A sheet whose part is missing.
        QCOMPARE(b.sheets.at(1).name, QStringLiteral("Без част"));
        // The sheet stays in the list with its name and hidden mark although it has no cells, so
        // positions still follow the workbook's own sheet list.
        QVERIFY(b.sheets.at(1).hidden);
        QVERIFY(b.sheets.at(1).cells.isEmpty());

        const BookData none = readBook(fixture(QStringLiteral("no-strings.xlsx")));
        QVERIFY(none.ok);
        QCOMPARE(cellAt(none.sheets.first(), QStringLiteral("A1"))->value, Value::str(QString()));
    }

    // Covers a second workbook, with a very hidden sheet and one that has no cells but must still
    // be listed as visible.
    void openpyxlBook()
    {
        const BookData b = readBook(fixture(QStringLiteral("openpyxl.xlsx")));
        QVERIFY(b.ok);
        QCOMPARE(b.sheets.size(), 3);
        // The lookup trims blanks and ignores case; an unknown name gives -1.
        QCOMPARE(b.sheetIndex(QStringLiteral(" лист1 ")), 0);
        QCOMPARE(b.sheetIndex(QStringLiteral("Лист2")), -1);
        const BookSheet &s = b.sheets.first();
        QCOMPARE(cellAt(s, QStringLiteral("A1"))->value, Value::str(QStringLiteral("Изкоп")));
        QCOMPARE(cellAt(s, QStringLiteral("B1"))->value, Value::num(2.5));
        QCOMPARE(cellAt(s, QStringLiteral("C1"))->value, Value::boolean(true));
        QCOMPARE(cellAt(s, QStringLiteral("D1"))->value, Value::error(QStringLiteral("#N/A")));
        QCOMPARE(cellAt(s, QStringLiteral("A2"))->formula, QStringLiteral("SUM(B1:B3)"));
        QCOMPARE(s.merges, QStringList{QStringLiteral("A4:C4")});
        QVERIFY(s.widths.contains(1));
        QVERIFY(b.sheets.at(1).hidden); // very hidden
        QCOMPARE(b.sheets.at(2).name, QStringLiteral("Диаграма"));
        QVERIFY(b.sheets.at(2).cells.isEmpty());
        QVERIFY(!b.sheets.at(2).hidden);
    }

    // A cell marked as a date carries an empty format, because the mark alone decides how it is
    // shown. Other numbers keep their format text. Ids 14 and 46 count as dates, while the custom
    // mm:ss and [h]:mm:ss don't.
    void formats_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<bool>("date");
        QTest::addColumn<QString>("format");
        QTest::newRow("general") << "A1" << false << "";
        QTest::newRow("id 14") << "B1" << true << "";
        QTest::newRow("id 46") << "C1" << true << "";
        QTest::newRow("yyyy-mm-dd") << "D1" << true << "";
        QTest::newRow("dd.mm.yy") << "E1" << true << "";
        QTest::newRow("h:mm") << "F1" << true << "";
        // The d in [Red] must not be taken for a day; letters in brackets or between quotes say
        // nothing about dates.
        QTest::newRow("colour and 0.00") << "G1" << false << "[Red]0.00";
        QTest::newRow("mm:ss") << "H1" << false << "mm:ss";
        QTest::newRow("custom [h]:mm:ss") << "I1" << false << "[h]:mm:ss";
        QTest::newRow("d between quotes") << "J1" << false << "0.0 \"дни\"";
        QTest::newRow("id 4") << "K1" << false << "#,##0.00";
        // The date mark belongs to numbers only: a text cell with a date style stays unmarked,
        // whereas an ordinary number format is kept even on a text.
        QTest::newRow("date style on a text") << "A2" << false << "";
        QTest::newRow("format on a text") << "B2" << false << "#,##0.00";
        // A style index beyond the list falls back to no mark and no format instead of failing the
        // read.
        QTest::newRow("style past the list") << "C2" << false << "";
    }
    void formats()
    {
        QFETCH(QString, ref);
        QFETCH(bool, date);
        QFETCH(QString, format);
        const BookData b = readBook(fixture(QStringLiteral("formats.xlsx")));
        QVERIFY(b.ok);
        const Cell *c = cellAt(b.sheets.first(), ref);
        QVERIFY(c);
        QCOMPARE(c->date, date);
        QCOMPARE(c->format, format);
        // One expected text serves all date rows, so their cells must hold the same moment;
        // cellTexts() gets this text from 45292.5.
        if (date)
            QCOMPARE(cellText(*c, true), QStringLiteral("01.01.2024 12:00"));
    }

    // Serial numbers count days from 30.12.1899, with the time as the fraction: 45292 is
    // 01.01.2024 and 0.75 is 0.75 × 24 = 18:00. A whole number shows no time, and a bare fraction
    // shows no date.
    void cellTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("date");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("day") << 45292.0 << true << "" << "01.01.2024";
        QTest::newRow("day and time") << 45292.5 << true << "" << "01.01.2024 12:00";
        QTest::newRow("time alone") << 0.75 << true << "" << "18:00";
        // The missing 0.00000001 of a day is under a millisecond, so rounding moves on to the next
        // day. The time still appears, as the number isn't whole.
        QTest::newRow("rounded to midnight") << 45292.99999999 << true << "" << "02.01.2024 00:00";
        QTest::newRow("negative") << -0.5 << true << "" << "30.12.1899";
        // A date mark on a number no calendar can hold falls back to the plain digits.
        QTest::newRow("beyond any calendar") << 1e9 << true << "" << "1000000000";
        QTest::newRow("no mark") << 45292.5 << false << "" << "45292,5";
        // Groups are parted by a no-break space and decimals by a comma, so an ordinary space in
        // the expected text would not match.
        QTest::newRow("format") << 1234.5 << false << "#,##0.00" << "1\u00A0234,50";
    }
    // Builds the cell by hand, so that a failure here points to cellText() and not to the reader.
    void cellTexts()
    {
        QFETCH(double, value);
        QFETCH(bool, date);
        QFETCH(QString, format);
        QFETCH(QString, text);
        Cell c;
        c.value = Value::num(value);
        c.date = date;
        c.format = format;
        QCOMPARE(cellText(c, true), text);
    }

    // CSV has no cell types, so the reader decides from the text. A decimal comma, a leading plus
    // or a leading blank keeps the field a text, exactly as written, while a minus sign is
    // accepted.
    void csvValues()
    {
        const BookData b = readBook(fixture(QStringLiteral("values.csv")));
        QVERIFY2(b.ok, qPrintable(b.error));
        QCOMPARE(b.note, QStringLiteral("От .csv се четат само стойностите — без формулите, оформлението и слетите клетки."));
        QCOMPARE(b.sheets.size(), 1);
        const BookSheet &s = b.sheets.first();
        QCOMPARE(cellAt(s, QStringLiteral("A1"))->value, Value::num(1.5));
        QCOMPARE(cellAt(s, QStringLiteral("B1"))->value, Value::num(-2000));
        QCOMPARE(cellAt(s, QStringLiteral("C1"))->value, Value::str(QStringLiteral("1,5")));
        QCOMPARE(cellAt(s, QStringLiteral("D1"))->value, Value::str(QStringLiteral("+5")));
        QCOMPARE(cellAt(s, QStringLiteral("E1"))->value, Value::str(QStringLiteral(" 5")));
        QCOMPARE(cellAt(s, QStringLiteral("A2"))->value, Value::str(QStringLiteral("а")));
        QCOMPARE(s.rows, 2);
        QCOMPARE(s.cols, 5);
        QCOMPARE(s.formulas, 0);
    }

    // Hostile packages are cut or refused with a note; nothing else of the
    // book is lost.
    void hostile_data()
    {
        // Each row gives the number of sheets kept, the cells left in the first sheet and the
        // whole note, which must name the sheet and the reason.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<int>("cellsOfFirst");
        QTest::addColumn<QString>("note");
        // The one cell before the bad row survives: reading stops at the first address outside the
        // grid and keeps what came earlier.
        QTest::newRow("row 2 000 000 000") << "row-2e9.xlsx" << 1 << 1
                                           << "Листът „Ред“ е прочетен само до адрес извън A1:XFD1048576 („2000000000“).";
        QTest::newRow("cell ZZZZZZZ1") << "column-zzzzzzz.xlsx" << 1 << 1
                                       << "Листът „Колона“ е прочетен само до адрес извън A1:XFD1048576 („ZZZZZZZ1“).";
        // The part is refused as a whole, so its sheet is listed with 0 cells; hostile() also
        // checks that the sheet after it is still read.
        QTest::newRow("1 GiB of zeros") << "bomb.xlsx" << 2 << 0
                                        << "Листът „Бомба“ не е прочетен: частта „xl/worksheets/sheet1.xml“ е "
                                           "по-голяма от 256 МБ.";
        // The three cells of row 1 were complete before the error, which is why the note can give
        // A1:C1 as the range read.
        QTest::newRow("XML error in row 2") << "broken-xml.xlsx" << 1 << 3
                                            << "Листът „Повреден“ е повреден (грешка в XML) — прочетен е само "
                                               "обхватът A1:C1.";
        QTest::newRow("100 000 sheets") << "sheets-100000.xlsx" << 1000 << 1
                                        << "Книгата има над 1000 листа — прочетени са първите 1000.";
    }
    void hostile()
    {
        QFETCH(QString, file);
        QFETCH(int, sheets);
        QFETCH(int, cellsOfFirst);
        QFETCH(QString, note);
        const BookData b = readBook(fixture(file));
        // A cut book still counts as read; only the note tells the caller that something is
        // absent.
        QVERIFY2(b.ok, qPrintable(b.error));
        QCOMPARE(b.note, note);
        QCOMPARE(b.sheets.size(), sheets);
        QCOMPARE(b.sheets.first().cells.size(), cellsOfFirst);
        // The extent must stay within the grid even when the file claims row 2 000 000 000, since
        // callers may size loops by it.
        QVERIFY(b.sheets.first().rows <= kMaxRow);
        if (file == QLatin1String("bomb.xlsx"))
            QCOMPARE(b.sheets.at(1).cells.size(), 1);
    }

    void notAPackage()
    {
        // The bytes begin with a zip signature but hold no usable package. The space after \x04
        // also ends the hex escape, which would otherwise take in the b of "broken".
        const ZipReader none{QByteArray("PK\x03\x04 broken")};
        const BookData b = readPackage(none);
        QVERIFY(!b.ok);
        QCOMPARE(b.error, QStringLiteral("Невалиден .xlsx (няма листове)."));
        // A path that can't be opened must give a different error from a package that opens but
        // has no sheets.
        const ZipReader unopened{QStringLiteral("/nonexistent/file.xlsx")};
        QCOMPARE(readPackage(unopened).error, QStringLiteral("Файлът не може да бъде отворен като .xlsx."));
    }
};

// A book past the cell limit: the sheet in which it is reached ends there,
// later sheets are left out. Builds and reads some 3 000 000 cells, so it
// runs only under the "slow" label (ZMO_XL_SLOW set).
class TestXlBookLimit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellLimit()
    {
        // Skipping comes first, before a temporary folder or any of the large package is made.
        if (!qEnvironmentVariableIsSet("ZMO_XL_SLOW"))
            QSKIP("a slow test: ctest -L slow runs it");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("голяма.xlsx"));
        // The first two sheets hold 3 000 010 cells together, so the limit of 3 000 000 falls ten
        // cells before the end of the second. The third has one cell only to show that it is left
        // out.
        const int perSheet[] = {2000000, 1000010, 1};
        ZipWriter zip;
        const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
        QByteArray listed;
        QByteArray rels;
        for (int s = 0; s < 3; ++s) {
            // The number s + 1 ties the three places together: the sheet's r:id names a
            // relationship, whose target names the part written below.
            listed += "<sheet name=\"Л" + QByteArray::number(s + 1) + "\" r:id=\"rId" + QByteArray::number(s + 1) + "\"/>";
            rels += "<Relationship Id=\"rId" + QByteArray::number(s + 1) + "\" Target=\"worksheets/sheet"
                + QByteArray::number(s + 1) + ".xml\"/>";
            zip.begin(QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1));
            const QByteArray head = "<worksheet " + ns + "><sheetData>";
            zip.write(head.constData(), head.size());
            QByteArray row;
            // Ten cells a row keep the largest sheet at 200 000 rows, well within the grid, so the
            // cell limit is what stops the reading. The inner bound cuts the last row short, down
            // to a single cell on the third sheet.
            for (int i = 0; i < perSheet[s]; i += 10) {
                row = "<row r=\"" + QByteArray::number(i / 10 + 1) + "\">";
                for (int k = 0; k < 10 && i + k < perSheet[s]; ++k)
                    row += "<c><v>1</v></c>";
                row += "</row>";
                // Written row by row, so the sheet's XML never exists as one string in memory.
                zip.write(row.constData(), row.size());
            }
            const QByteArray tail = "</sheetData></worksheet>";
            zip.write(tail.constData(), tail.size());
            zip.end();
        }
        zip.add(QStringLiteral("xl/workbook.xml"), "<workbook " + ns + "><sheets>" + listed + "</sheets></workbook>");
        zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), "<Relationships>" + rels + "</Relationships>");
        QByteArray bytes;
        QVERIFY(zip.finish(&bytes));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // Releases the package before the read, which needs memory for millions of cells.
        bytes.clear();

        const BookData b = readBook(path);
        QVERIFY(b.ok);
        QCOMPARE(b.note, QStringLiteral("Файлът е много голям — прочетени са първите 3000000 клетки."));
        // Two sheets, not three: the one where the limit falls is kept in part, the next isn't
        // listed at all.
        QCOMPARE(b.sheets.size(), 2);
        QCOMPARE(b.sheets.at(0).cells.size(), 2000000);
        QCOMPARE(b.sheets.at(1).cells.size(), 1000000);
    }
};

// The moc include at the end is needed because both Q_OBJECT classes are defined in this source
// file and not in a header.
ZMO_TEST(TestXlBook)
ZMO_TEST(TestXlBookLimit)
#include "tst_book.moc"
