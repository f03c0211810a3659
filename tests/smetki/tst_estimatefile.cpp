// Reading earlier estimates: the date of the prices, refused files, bills
// by their headers, kinds, analysis sheets, Zamrik files and hostile
// packages. The workbooks come from openpyxl and xlwt (make_price_fixtures.py),
// the Zamrik files from the program's own writers.
#include "domains/an/export.h"
#include "domains/kc/export.h"
#include "domains/smetki/estimatefile.h"
#include "domains/smetki/readrules.h"
#include "formats/doccontent.h"
#include "formats/zipbuilder.h"
#include "kindmeta.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>
#include <QTest>
#include <QtEndian>

using smetki::Entry;
using smetki::Kind;
using smetki::Parsed;


namespace {

// Gives an empty string when the variable is unset; initTestCase stops the run in that case.
QString fixtures()
{
    return qEnvironmentVariable("ZMO_PRICE_FIXTURES");
}

// Reads a file by its path relative to the folder, with no column mappings, so the headers alone
// decide which columns are used.
Parsed parse(const QString &path, const QString &folder = fixtures())
{
    return smetki::parseFile(folder, path, {});
}

// Picks entries by the start of their place text. The closing quote is part of the prefix, so
// asking for „Цени“ does not also return lines of a sheet „Цени 2“.
QList<Entry> onSheet(const Parsed &p, const QString &sheet)
{
    QList<Entry> out;
    const QString prefix = QStringLiteral("лист „%1“").arg(sheet);
    for (const Entry &e : p.entries) {
        if (e.place.startsWith(prefix))
            out << e;
    }
    return out;
}

// Compares names exactly, with case. It returns a list so that tests can check the number of
// matches; on an empty one, value(0) gives a default Entry where first() would assert.
QList<Entry> named(const QList<Entry> &lines, const QString &name)
{
    QList<Entry> out;
    for (const Entry &e : lines) {
        if (e.name == name)
            out << e;
    }
    return out;
}

// Flattens an analysis into one string, so that kinds, names, units, amounts and their order are
// checked in a single comparison. A component reads as "труд Бетонджия ч.ч. 1.5", and components
// are joined by "; ".
QString analysisText(const Entry &e)
{
    QStringList parts;
    for (const smetki::Component &c : e.analysis)
        parts << QStringLiteral("%1 %2 %3 %4").arg(smetki::kindName(c.kind), c.name, c.unit).arg(c.amount);
    return parts.join(QStringLiteral("; "));
}

// Truncates, so a test may write the same name twice. A failed check marks the test as failed but
// returns from this helper only, and the caller runs on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(),
             qPrintable(path));
}

// A copy of a ZIP package (without a comment) grown to `size` bytes by a
// hole before its central directory: a large file that costs no disk.
void growZip(const QString &from, const QString &to, qint64 size)
{
    QFile in(from);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray zip = in.readAll();
    // The end-of-directory record is 22 bytes long when the package has no comment, so it starts
    // at a known place. The signature check on the next line fails if that does not hold.
    const qsizetype end = zip.size() - 22;
    QVERIFY(qFromLittleEndian<quint32>(zip.constData() + end) == 0x06054B50u);
    // Byte 16 of the end record holds the offset of the central directory as a 32-bit
    // little-endian number.
    const quint32 dirOffset = qFromLittleEndian<quint32>(zip.constData() + end + 16);
    QByteArray tail = zip.mid(dirOffset);
    // The tail is moved to end exactly at the wanted size. With a 10,000-byte package whose
    // directory starts at 9,000, the tail is 1,000 bytes, and for 62,914,560 bytes it goes to
    // 62,913,560. The offset field has 32 bits, so the size has to stay below 4 GiB.
    const qint64 newOffset = size - tail.size();
    // The end record now sits at end - dirOffset within the tail, so its offset field is 16 bytes
    // further. In the same example that is 978 + 16 = 994. Without this patch a reader would look
    // for the directory in the hole.
    qToLittleEndian<quint32>(quint32(newOffset), tail.data() + (end - dirOffset) + 16);
    QFile out(to);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The entries keep their place at the start of the file, so the local header offsets listed in
    // the directory stay valid without a change.
    QVERIFY(out.write(zip.left(dirOffset)) == dirOffset);
    // Seeking past the end and then writing leaves the gap unwritten; a file system with sparse
    // files stores no blocks for it.
    QVERIFY(out.seek(newOffset));
    QVERIFY(out.write(tail) == tail.size());
    out.close();
    QCOMPARE(QFileInfo(to).size(), size);
}

// Starts with a space so that it can follow an element name directly. The r prefix has to be
// declared because the workbook part uses r:id.
const QByteArray kSheetNs = " xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
                            " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A header row and one priced work. Tests that read it successfully expect one entry with the
// price 21.
const QByteArray kPricedRows
    = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Наименование</t></is></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is><t>Мярка</t></is></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><t>Ед. цена</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Изкоп ръчен</t></is></c>"
      "<c r=\"B2\" t=\"inlineStr\"><is><t>м3</t></is></c><c r=\"C2\"><v>21</v></c></row>";

// A workbook of one sheet; its part given deflated with the size its
// headers declare, and the core properties when given.
QByteArray workbook(const QByteArray &sheetDeflated, quint64 declared, const QByteArray &core = {})
{
    // The declared size is taken apart from the data so that a caller can state one that does not
    // match, as the row "1 GB sheet declared small" does.
    ZipBuilder zip;
    zip.add("xl/workbook.xml", "<workbook" + kSheetNs
                                   + "><sheets><sheet name=\"Цени\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    zip.add("xl/_rels/workbook.xml.rels",
            "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    if (!core.isEmpty())
        zip.add("docProps/core.xml", core);
    zip.addDeflated("xl/worksheets/sheet1.xml", sheetDeflated, declared);
    return zip.build();
}

// The plain case: it deflates the sheet and declares its true size. The second argument picks the
// overload, a number meaning data already deflated and a byte array meaning core properties.
QByteArray workbook(const QByteArray &sheet, const QByteArray &core = {})
{
    return workbook(ZipBuilder::deflate(sheet), quint64(sheet.size()), core);
}

// The prolog goes before the root element, the one place where XML allows a DOCTYPE.
QByteArray sheetXml(const QByteArray &rows, const QByteArray &prolog = {})
{
    return prolog + "<worksheet" + kSheetNs + "><sheetData>" + rows + "</sheetData></worksheet>";
}

// Resident memory of this process in MB: the peak ("VmHWM:") or now ("VmRSS:").
double statusMb(const char *field)
{
    // Where /proc is missing the function returns -1, which no real reading can be.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // Both field names are six characters long, colon included, so mid(6) leaves the number
        // and its unit. The kernel reports kB: "VmRSS:  20480 kB" gives 20. A field name of
        // another length would need another cut.
        if (line.startsWith(field))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Resets the peak to the present size; false where the system cannot.
bool resetPeak()
{
    // On Linux, writing "5" here sets the peak resident size back to the present one. Without it
    // VmHWM would still show the largest test run earlier in this process.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The analyses estimate: three analysed positions, labour priced by the
// hourly rate.
an::Book zm7Book()
{
    // The lambdas append to this book through a captured reference, while line() returns its value
    // for use in the lists below. Lines name their resource by text, so the names have to match
    // the resources spelled out first.
    an::Book book;
    const auto resource = [&book](an::Kind kind, const char *name, const char *unit, double price) {
        an::Resource r;
        r.kind = kind;
        r.name = QString::fromUtf8(name);
        r.unit = QString::fromUtf8(unit);
        r.price = price;
        book.resources << r;
    };
    // Labour resources carry the price 0 because their cost comes from the hourly rate, which
    // zamrikFiles writes into the XML afterwards.
    resource(an::Kind::Labour, "Бетонджия", "ч.ч.", 0);
    resource(an::Kind::Labour, "Зидар", "ч.ч.", 0);
    resource(an::Kind::Materials, "Бетон C20/25", "м3", 150);
    resource(an::Kind::Materials, "Тухла", "бр", 0.42);
    resource(an::Kind::Materials, "Разтвор", "м3", 95);
    resource(an::Kind::Machinery, "Автобетонпомпа", "маш.ч", 200);
    const auto analysis = [&book](const char *code, const char *name, const char *unit, const char *group,
                                  QList<an::Line> lines) {
        an::Analysis a;
        a.code = QString::fromUtf8(code);
        a.name = QString::fromUtf8(name);
        a.unit = QString::fromUtf8(unit);
        a.group = QString::fromUtf8(group);
        // The same quantity for the three analyses; zamrikFiles expects to read this 5 back.
        a.quantity = 5;
        a.hasQuantity = true;
        a.lines = lines;
        book.analyses << a;
    };
    const auto line = [](an::Kind kind, const char *name, double norm, double k = 1) {
        an::Line l;
        l.kind = kind;
        l.resource = QString::fromUtf8(name);
        l.norm = norm;
        l.coefficient = k;
        return l;
    };
    // With an hourly rate of 12.5 the direct costs are 2 × 12.5 = 25 for labour, 1.02 × 150 = 153
    // for concrete and 0.05 × 200 = 10 for the pump.
    analysis("1.1", "Подложен бетон", "м3", "Фундаменти",
             {line(an::Kind::Labour, "Бетонджия", 2), line(an::Kind::Materials, "Бетон C20/25", 1.02),
              line(an::Kind::Machinery, "Автобетонпомпа", 0.05)});
    // The group path has two levels; the separator " › " has to come back unchanged in the entry's
    // group.
    analysis("2.1", "Зидария с тухли", "м2", "Стени › Вътрешни",
             {line(an::Kind::Labour, "Зидар", 1.1), line(an::Kind::Materials, "Тухла", 52)});
    // The one line with a coefficient other than 1: 0.02 × 1.05 = 0.021 m³ at 95 gives 1.995, a
    // value that shows how cents are rounded.
    analysis("3.1", "Мазилка", "м2", "Стени",
             {line(an::Kind::Materials, "Разтвор", 0.02, 1.05)});
    return book;
}

kc::Position pricedPosition(const char *number, const char *name, const char *unit, double price,
                            kc::Source source)
{
    kc::Position p;
    p.number = QString::fromUtf8(number);
    p.name = QString::fromUtf8(name);
    p.unit = QString::fromUtf8(unit);
    p.quantity = 100;
    p.hasQuantity = true;
    p.unitPrice = price;
    // A price of 0 stands for a position without a price, which zamrikFiles uses for a row that
    // must not come back as an entry.
    p.hasUnitPrice = price > 0;
    p.source = source;
    p.group = QStringLiteral("Земни работи");
    return p;
}

} // namespace

// Reads estimates the way the price store does, through smetki::parseFile, and compares the
// returned Parsed: date, error, entries and the sheets left unread. Some tests call the smaller
// rules directly, such as priceDate, kindOfRow and headerLabel. Prepared workbooks come from the
// fixtures folder, while files made by a test go to a temporary folder shared by the class, so
// tests use different names there unless they mean to overwrite.
class TestEstimateFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // Probes one known fixture before anything else. When initTestCase fails, Qt Test runs
        // none of the tests, so a wrong folder gives this one message instead of a failure in each
        // test.
        QVERIFY2(QFileInfo(fixtures() + QStringLiteral("/Ремонт.xlsx")).isFile(),
                 "ZMO_PRICE_FIXTURES names no folder of make_price_fixtures.py");
        QVERIFY(m_dir.isValid());
    }

    void dates_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("from");
        // A month without a day counts as its first day.
        QTest::newRow("year and month") << "Оферта 2024-03.xlsx" << QDate(2024, 3, 1) << "името";
        // A two-digit year is read as 20yy, and the date is found although the name holds other
        // text before it.
        QTest::newRow("day.month.yy") << "Обект/КСС 17.05.23.xls" << QDate(2023, 5, 17) << "името";
        // The name has no date, so the workbook's own properties are the next source.
        QTest::newRow("properties") << "Ремонт.xlsx" << QDate(2023, 4, 12) << "свойствата";
        // An invalid date in the table stands for the file's modification time. The year 2051 is
        // not taken from the name, and a CSV has no properties to ask.
        QTest::newRow("2051 is no year") << "Оферта 2051.csv" << QDate() << "файла";
    }
    void dates()
    {
        QFETCH(QString, path);
        QFETCH(QDate, date);
        QFETCH(QString, from);
        const Parsed p = parse(path);
        QCOMPARE(p.dateFrom, from);
        const QFileInfo info(fixtures() + QLatin1Char('/') + path);
        // The modification time is read from the disk, since copying or unpacking the fixtures may
        // change it.
        QCOMPARE(p.date, date.isValid() ? date : info.lastModified().date());
        QCOMPARE(p.size, info.size());
        QCOMPARE(p.mtime, info.lastModified().toMSecsSinceEpoch());
        // The path is handed back relative to the folder, as it was given.
        QCOMPARE(p.path, path);
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
    }

    void namedDates_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QDate>("date");
        // A year alone counts as 1 January, and folder names are searched when the file name has
        // no date.
        QTest::newRow("a folder's year") << "Обекти/2022/Оферта.xlsx" << QDate(2022, 1, 1);
        QTest::newRow("the file before its folders") << "2021/Оферта 2023_05_17.csv" << QDate(2023, 5, 17);
        QTest::newRow("day.month.year") << "КСС 7.5.2024.xls" << QDate(2024, 5, 7);
        // Dates are weighed against 1 June 2025, which the test passes as today, so one day ahead
        // is still accepted.
        QTest::newRow("tomorrow counts") << "Оферта 2025-06-02.xlsx" << QDate(2025, 6, 2);
        // Two days ahead is too late for a full date, but the year 2025 in it is not, so the
        // result falls back to 1 January 2025.
        QTest::newRow("a later day gives its year") << "Оферта 2025-06-03.xlsx" << QDate(2025, 1, 1);
        // Here the year itself lies ahead as well, so nothing in the name counts and the
        // modification time is used.
        QTest::newRow("a later year") << "Оферта 2026-01-05.xlsx" << QDate();
        // 31 February does not exist, so the day and month are dropped and the year is kept.
        QTest::newRow("invalid day falls to the year") << "КСС 31.02.2023.xls" << QDate(2023, 1, 1);
        // The name without its last extension is "Оферта.2024", so the year survives the cut.
        QTest::newRow("only the last extension goes") << "Оферта.2024.csv" << QDate(2024, 1, 1);
        // The digits 2024 are part of the longer number 12024, so they are not read as a year.
        QTest::newRow("digits around") << "12024-03.xlsx" << QDate();
    }
    void namedDates()
    {
        QFETCH(QString, path);
        QFETCH(QDate, date);
        const qint64 mtime = QDateTime(QDate(2020, 2, 2), QTime(12, 0)).toMSecsSinceEpoch();
        // Today and the modification time are fixed values, so the rows do not depend on the day
        // of the run. The file need not exist, because only its path is examined here.
        const smetki::PriceDate d = smetki::priceDate(path, QString(), mtime, QDate(2025, 6, 1), false);
        QCOMPARE(d.date, date.isValid() ? date : QDate(2020, 2, 2));
        QCOMPARE(d.from, date.isValid() ? QStringLiteral("името") : QStringLiteral("файла"));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("PDF") << "Сметка.pdf" << QByteArray("%PDF-1.4\n") << "цените от PDF не се четат — запишете сметката като Excel";
        // The bytes are no real package. The extension alone is enough for this refusal, and the
        // RTF row shows that its case does not matter.
        QTest::newRow("DOCX") << "Оферта.docx" << QByteArray("PK") << "цените от DOCX не се четат — запишете сметката като Excel";
        QTest::newRow("RTF") << "Оферта.RTF" << QByteArray("{\\rtf1}") << "цените от RTF не се четат — запишете сметката като Excel";
        // The file opens and is read normally, but "30 дни" is no price, so the outcome is an
        // error and not an empty success.
        QTest::newRow("no line") << "Бележки.csv" << QByteArray("Срок;30 дни\n") << "няма ред с наименование и цена";
        // An empty error in this table means that some message is required, without fixing its
        // wording.
        QTest::newRow("not a workbook") << "Счупена.xlsx" << QByteArray("не е ZIP") << "";
    }
    void refused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        writeBytes(m_dir.filePath(name), bytes);
        const Parsed p = parse(name, m_dir.path());
        if (error.isEmpty())
            QVERIFY(!p.error.isEmpty()); // the workbook reader's own sentence
        else
            QCOMPARE(p.error, error);
        QVERIFY(p.entries.isEmpty());
        // A refused file still reports its size and a date from the file itself, so the caller
        // gets a complete record for it.
        QCOMPARE(p.size, qint64(bytes.size()));
        QCOMPARE(p.dateFrom, QStringLiteral("файла"));
        // With nothing read from the file, both vat and object hold -1.
        QCOMPARE(p.vat, -1);
        QCOMPARE(p.object, -1);
    }

    void missingZm7()
    {
        // The name is never written to the temporary folder, so this takes the path of a file that
        // cannot be opened.
        const Parsed p = parse(QStringLiteral("Няма.zm7"), m_dir.path());
        QCOMPARE(p.error, QStringLiteral("файлът не се отваря"));
        QVERIFY(p.entries.isEmpty());
    }

    // A file of 60 MiB is read; one byte more is refused before anything
    // opens it, so its date cannot come from its properties.
    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        // The limit itself is included: kMaxEstimateBytes passes and the next byte does not.
        QTest::newRow("60 MiB") << smetki::kMaxEstimateBytes << true;
        QTest::newRow("one byte more") << smetki::kMaxEstimateBytes + 1 << false;
    }
    void sizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        const QString name = QStringLiteral("Голяма %1.xlsx").arg(read ? QStringLiteral("а") : QStringLiteral("б"));
        // Ремонт.xlsx is the source because it carries a date in its properties. That lets the
        // date's origin tell whether the package was opened: "свойствата" when it was, "файла"
        // when it was refused by size.
        growZip(fixtures() + QStringLiteral("/Ремонт.xlsx"), m_dir.filePath(name), size);
        const Parsed p = parse(name, m_dir.path());
        QCOMPARE(p.size, size);
        if (read) {
            QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
            QVERIFY(!p.entries.isEmpty());
            QCOMPARE(p.dateFrom, QStringLiteral("свойствата"));
        } else {
            QCOMPARE(p.error, QStringLiteral("файлът е твърде голям"));
            QVERIFY(p.entries.isEmpty());
            QCOMPARE(p.dateFrom, QStringLiteral("файла"));
        }
    }

    void bills_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("currency"); // "€", "лв" or "" when unknown
        QTest::addColumn<bool>("withVat");
        // The rows name a sheet and a work and give the price expected for it, so each shows one
        // way of choosing or deriving a price from the headers.
        QTest::newRow("euro over leva") << "Оферта 2024-03.xlsx" << "КСС" << "Изкоп с багер" << 5.0 << "€" << false;
        QTest::newRow("with VAT, leva") << "Ремонт.xlsx" << "С ДДС" << "Шпакловка по стени" << 14.4 << "лв" << true;
        // The sheet offers the price both with and without VAT; the one without is taken, and
        // withVat stays false.
        QTest::newRow("without VAT wins") << "Ремонт.xlsx" << "Две цени" << "Полагане на теракот" << 10.0 << ""
                                          << false;
        // No single column gives this work's price, so its parts are summed; the next row, from
        // the same sheet, has a whole price, which is preferred to the sum.
        QTest::newRow("labour and materials added") << "Ремонт.xlsx" << "Разбивка" << "Мазилка вътрешна" << 10.5
                                                    << "" << false;
        QTest::newRow("the whole price first") << "Ремонт.xlsx" << "Разбивка" << "Шпакловка гипсова" << 5.5 << ""
                                               << false;
        // The sheet gives a value and a quantity instead of a unit price, so the price is the
        // value divided by the quantity.
        QTest::newRow("value by quantity") << "Ремонт.xlsx" << "Стойност" << "Демонтаж на плочки" << 12.5 << "лв"
                                           << false;
        // A CSV has no sheets; its one sheet takes the file's name without the extension.
        QTest::newRow("CSV") << "Оферта 2051.csv" << "Оферта 2051" << "Хидроизолация 10мм" << 18.5 << "" << false;
        // The currency appears in the title above the table, not in the price header, and still
        // reaches the line.
        QTest::newRow("Excel 97, leva in the title") << "Обект/КСС 17.05.23.xls" << "КСС" << "Полагане на бетон"
                                                     << 30.0 << "лв" << false;
    }
    void bills()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(QString, name);
        QFETCH(double, price);
        QFETCH(QString, currency);
        QFETCH(bool, withVat);
        const QList<Entry> lines = named(onSheet(parse(file), sheet), name);
        // Exactly one match is required, so a total or a repeated row read under the same name
        // fails here too.
        QCOMPARE(lines.size(), 1);
        const Entry &e = lines.first();
        QCOMPARE(e.price, price);
        // An empty currency in the table means the sheet does not tell it. The eur flag is then
        // false as well, so it has meaning only together with currencyKnown.
        QCOMPARE(e.currencyKnown, !currency.isEmpty());
        QCOMPARE(e.eur, currency == u"€");
        QCOMPARE(e.withVat, withVat);
        // Reading leaves these fields at their starting values. An entry from parseFile therefore
        // has no id, search words or price in euro yet, and code that needs them has to fill them
        // first.
        QVERIFY(e.id.isEmpty() && e.words.isEmpty() && e.priceEur == 0 && e.fileIndex == -1);
    }

    // Groups, totals, VAT and percentages: only the two priced works are lines.
    void billRows()
    {
        const Parsed p = parse(QStringLiteral("Оферта 2024-03.xlsx"));
        // Two entries out of the whole sheet show that the other rows are dropped instead of
        // becoming works with odd names.
        QCOMPARE(p.entries.size(), 2);
        const Entry &e = p.entries.first();
        QCOMPARE(e.name, QStringLiteral("Изкоп с багер"));
        QCOMPARE(e.unit, QStringLiteral("м3"));
        QCOMPARE(e.group, QStringLiteral("Земни работи"));
        // The row in the place text is the one a person sees in Excel, counted from 1 with the
        // header rows included.
        QCOMPARE(e.place, QStringLiteral("лист „КСС“, ред 5"));
        QVERIFY(e.hasQty);
        QCOMPARE(e.qty, 120.0);
        QCOMPARE(e.kind, Kind::Smr);
        QCOMPARE(e.label, QString());
        QCOMPARE(p.entries.at(1).name, QStringLiteral("Обратен насип"));
        QVERIFY(p.unread.isEmpty() && p.ai.isEmpty());
    }

    void kindOfRow_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<Kind>("kind");
        // The first four rows show that an hour or shift unit decides before the group: "ч.ч."
        // under Материали is labour, and "машиносмяна" under Труд is machinery.
        QTest::newRow("маш.-час") << "" << "" << "" << "маш.-час" << Kind::Machinery;
        QTest::newRow("машиносмяна") << "" << "" << "Труд" << "машиносмяна" << Kind::Machinery;
        QTest::newRow("човекочас") << "" << "" << "" << "човекочас" << Kind::Labour;
        QTest::newRow("ч.ч. in a materials group") << "" << "" << "Материали" << "ч.ч." << Kind::Labour;
        // A group called Труд does not make a square metre of work into labour. With no unit to
        // say otherwise, as in the next row, the group does decide.
        QTest::newRow("м2 under Труд") << "" << "" << "Труд" << "м2" << Kind::Smr;
        QTest::newRow("no unit under Труд") << "" << "" << "Труд" << "" << Kind::Labour;
        // The last level of the group names works, so the word Материали above it has no effect;
        // the next row turns the levels round and gives Material.
        QTest::newRow("materials' works") << "" << "" << "Материали › Бетонови работи" << "м3" << Kind::Smr;
        QTest::newRow("the last level counts") << "" << "" << "Бетонови работи › Материали:" << "м3"
                                               << Kind::Material;
        QTest::newRow("machines' header") << "" << "Машини" << "" << "ден" << Kind::Machinery;
        // Group and sheet disagree here, and the group wins because it is nearer to the row.
        QTest::newRow("the group before the sheet") << "Материали" << "" << "Механизацията" << "бр"
                                                    << Kind::Machinery;
        QTest::newRow("the sheet") << "Материали" << "Наименование" << "" << "бр" << Kind::Material;
        // A title that names two kinds cannot choose between them, so the row stays a work.
        QTest::newRow("two kinds name none") << "Материали и механизация" << "" << "" << "бр" << Kind::Smr;
        // The word for materials is present, but the group describes an activity, so the row
        // counts as a work.
        QTest::newRow("монтаж") << "" << "" << "Монтаж на материали" << "бр" << Kind::Smr;
    }
    void kindOfRow()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, header);
        QFETCH(QString, group);
        QFETCH(QString, unit);
        QFETCH(Kind, kind);
        QCOMPARE(smetki::kindOfRow(sheet, header, group, unit), kind);
    }

    void labels()
    {
        // Pairs a header text with what three separate rules must say of it. "Плевен" holds the
        // letters "лев" and must not pass for leva, "без ДДС" mentions the tax but means a price
        // without it, and "ме- ханизация" is a word broken across lines that must still be
        // recognised.
        const struct
        {
            const char *text;
            int currency;
            bool vat;
            bool kind;
        } cases[] = {
            {"Ед. цена с ДДС, лв.", smetki::Leva, true, false},
            {"Цена вкл. ДДС (EUR)", smetki::Euro, true, false},
            {"Цена без ДДС", smetki::NoCurrency, false, false},
            {"Цена в лв. / €", smetki::BothCurrencies, false, false},
            {"Ед. цена ме- ханизация", smetki::NoCurrency, false, true},
            {"Материали, лева", smetki::Leva, false, true},
            {"Плевен", smetki::NoCurrency, false, false},
        };
        for (const auto &c : cases) {
            const QString text = QString::fromUtf8(c.text);
            QCOMPARE(smetki::currencyOf(text), c.currency);
            QCOMPARE(smetki::mentionsVat(text), c.vat);
            QCOMPARE(smetki::namesKind(text), c.kind);
        }
        QVERIFY(smetki::isPriceLine(QStringLiteral("Изкоп"), QStringLiteral("м3")));
        // These texts come from summary and surcharge rows or hold no words at all. They are tried
        // with an empty unit, so the name alone has to rule them out.
        for (const char *row : {"Общо за раздела", "ДДС 20%", "Допълнителни разходи", "Печалба 10%", "В т.ч. труд",
                                "12", "Σ"}) {
            QVERIFY2(!smetki::isPriceLine(QString::fromUtf8(row), QString()), row);
        }
        // An ordinary name is refused because of its unit: a percent sign marks a surcharge, and
        // the spaces around it are ignored.
        QVERIFY(!smetki::isPriceLine(QStringLiteral("Транспорт"), QStringLiteral(" % ")));
    }

    void kindsOfLines()
    {
        const Parsed bill = parse(QStringLiteral("Обект/КСС 17.05.23.xls"));
        const QList<QPair<QString, Kind>> kinds = {
            {QStringLiteral("Полагане на бетон"), Kind::Smr},
            {QStringLiteral("Автокран"), Kind::Machinery},
            {QStringLiteral("Кофриране"), Kind::Smr},
            {QStringLiteral("Общ работник"), Kind::Labour},
            {QStringLiteral("Бригадир"), Kind::Labour},
        };
        // The totals match the table, so no row is read beyond the five named ones.
        QCOMPARE(bill.entries.size(), kinds.size());
        for (const auto &[name, kind] : kinds) {
            const QList<Entry> lines = named(bill.entries, name);
            QCOMPARE(lines.size(), 1);
            QCOMPARE(lines.first().kind, kind);
        }
        // This work stands in the group Труд and is still Smr in the table above, which confirms
        // on a real file that the group alone does not decide.
        QCOMPARE(named(bill.entries, QStringLiteral("Кофриране")).value(0).group, QStringLiteral("Труд"));

        const Parsed labour = parse(QStringLiteral("Труд 2024.xlsx"));
        QCOMPARE(labour.entries.size(), 3);
        // The label tells which price column was used. It is the same for the three lines although
        // their kinds differ, so label and kind have to be kept apart.
        for (const Entry &e : labour.entries)
            QCOMPARE(e.label, QStringLiteral("труд"));
        QCOMPARE(named(labour.entries, QStringLiteral("Зидар")).value(0).kind, Kind::Labour);
        QCOMPARE(named(labour.entries, QStringLiteral("Общ работник")).value(0).kind, Kind::Labour);
        QCOMPARE(named(labour.entries, QStringLiteral("Монтаж на гипсокартон")).value(0).kind, Kind::Smr);
        QVERIFY(labour.entries.first().eur && labour.entries.first().currencyKnown);
    }

    void unreadSheet()
    {
        const Parsed p = parse(QStringLiteral("Ремонт.xlsx"));
        // A sheet whose columns are not recognised is named in unread, and it raises no error for
        // the file, whose other sheets still give their lines.
        QCOMPARE(p.unread, QStringList{QStringLiteral("Ценоразпис")});
        QVERIFY(onSheet(p, QStringLiteral("Ценоразпис")).isEmpty());
    }

    // A mapping given for a sheet: its price column, and the label of that
    // column when it names a kind.
    void mappedSheet()
    {
        // The indexes count from 0, so headerRow 1 is the second row of the sheet and the first
        // line of data is row 3 in the place text below.
        tp::KssColumns columns;
        columns.headerRow = 1;
        columns.number = 0;
        columns.name = 1;
        columns.unit = 2;
        columns.qty = 3;
        columns.price = 4;
        // The mapping is keyed by sheet name, so the other sheets of the workbook are still read
        // by their headers.
        const Parsed p = smetki::parseFile(fixtures(), QStringLiteral("Ремонт.xlsx"),
                                           {{QStringLiteral("Разбивка"), columns}});
        // The sheet read through a given mapping is listed in ai; in billRows, where none is
        // given, that list is empty.
        QCOMPARE(p.ai, QStringList{QStringLiteral("Разбивка")});
        const QList<Entry> lines = onSheet(p, QStringLiteral("Разбивка"));
        QCOMPARE(lines.size(), 2);
        // The mapped column holds the labour part alone. The bills test reads the same sheet by
        // its headers and gets sums or whole prices instead, which is why the label below must say
        // what this price covers.
        QCOMPARE(lines.at(0).price, 4.0);
        QCOMPARE(lines.at(0).label, QStringLiteral("Ед. цена труд"));
        QCOMPARE(lines.at(0).place, QStringLiteral("лист „Разбивка“, ред 3"));
        QCOMPARE(lines.at(1).price, 2.0);
    }

    // A header merged over its parts gives each part its label; a part
    // under an empty cell beyond the merge takes none.
    void mergedHeader()
    {
        // Two header rows and one line of data. Column 1 starts a merge over columns 1 to 3, whose
        // other cells read as empty, and column 5 is empty without belonging to a merge.
        const smetki::SheetRows rows = {
            {QStringLiteral("Наименование"), QStringLiteral("Ед. цена"), QString(), QString(), QStringLiteral("Цена"),
             QString(), QStringLiteral("Стойност")},
            {QString(), QStringLiteral("труд"), QStringLiteral("материали"), QStringLiteral("механизация"), QString(),
             QStringLiteral("общо")},
            {QStringLiteral("Изкоп"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("6")}};
        // A label joins the upper and the lower text with a space. Column 5 has no upper text, so
        // its label keeps the leading space, as " общо".
        const QStringList labels = {QStringLiteral("Наименование"),         QStringLiteral("Ед. цена труд"),
                                    QStringLiteral("Ед. цена материали"),   QStringLiteral("Ед. цена механизация"),
                                    QStringLiteral("Цена"),                 QStringLiteral(" общо"),
                                    QStringLiteral("Стойност")};
        // The head is the upper text by itself, repeated under the merge. It stays empty for
        // column 5, which must not borrow "Цена" from its left neighbour.
        const QStringList heads = {QStringLiteral("Наименование"), QStringLiteral("Ед. цена"),
                                   QStringLiteral("Ед. цена"),     QStringLiteral("Ед. цена"),
                                   QStringLiteral("Цена"),         QString(),
                                   QStringLiteral("Стойност")};
        for (int c = 0; c < labels.size(); ++c) {
            QString head;
            QCOMPARE(smetki::headerLabel(rows, 0, c, &head), labels.at(c));
            QCOMPARE(head, heads.at(c));
        }
        // The last argument is -1 when no price column is prescribed. Column 4 is then chosen as
        // the whole price, and the three parts are returned beside it so that they can stand in
        // for it.
        const smetki::PriceColumns chosen = smetki::priceColumns(rows, 0, -1);
        QCOMPARE(chosen.column, 4);
        QCOMPARE(chosen.kindColumns, (QList<int>{1, 2, 3}));
    }

    // Rows outside the sheet and short rows read as empty cells.
    void shortRows()
    {
        DocSheet sheet;
        sheet.name = QStringLiteral("Цени");
        // The offset counts the sheet rows before the first one kept. The drill is at index 2, so
        // its place is row 4 + 2 + 1 = 7.
        sheet.rowOffset = 4;
        sheet.rows = {{QStringLiteral("Наименование"), QStringLiteral("Мярка"), QString(), QStringLiteral("Цена, €")},
                      {QStringLiteral("Инструменти")},
                      {QStringLiteral("Бормашина"), QStringLiteral("бр"), QString(), QStringLiteral("120")},
                      {QStringLiteral("Ъглошлайф"), QStringLiteral("бр")}};
        // The second row has one cell and becomes the group of the lines after it. The last row
        // ends before the price column, which reads as no price, so the row is dropped without an
        // index running past its end.
        const QList<Entry> lines = smetki::parseSheet(sheet, QStringLiteral("Цени.csv"), nullptr);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().group, QStringLiteral("Инструменти"));
        QCOMPARE(lines.first().place, QStringLiteral("лист „Цени“, ред 7"));
        QVERIFY(lines.first().eur && lines.first().currencyKnown);
        // Row 9 does not exist in the four given rows, and the answer is an empty label.
        QCOMPARE(smetki::headerLabel(sheet.rows, 9, 2), QString());
        // A prescribed column is returned as it is, even with no header row and with an index
        // beyond the sheet's columns.
        QCOMPARE(smetki::priceColumns(sheet.rows, -1, 5).column, 5);
    }

    void analysisSheet()
    {
        // The workbook holds a bill and the analyses of its positions on separate sheets. The test
        // follows how the two are merged: where both describe a work, the bill's line stays and
        // receives the components.
        const Parsed p = parse(QStringLiteral("Анализи.xlsx"));
        QVERIFY2(p.error.isEmpty(), qPrintable(p.error));
        // The bill's line takes the analysis of its position, which goes.
        const QList<Entry> concrete = named(p.entries, QStringLiteral("Бетон C20/25 за фундаменти"));
        QCOMPARE(concrete.size(), 1);
        // The place shows which of the two lines survived: the one from the bill, not its twin on
        // the analyses sheet.
        QCOMPARE(concrete.first().place, QStringLiteral("лист „КСС“, ред 2"));
        QCOMPARE(concrete.first().price, 250.0);
        QCOMPARE(analysisText(concrete.first()),
                 QStringLiteral("труд Бетонджия ч.ч. 1.5; материал Бетон C20/25 м3 1.02; материал Гвоздеи кг 0.1; "
                                "механизация Автобетонпомпа маш.ч 0.1"));
        // A position without a bill line stays, with its analysis and the
        // bill's currency.
        const QList<Entry> formwork = named(p.entries, QStringLiteral("Кофраж на фундаменти"));
        QCOMPARE(formwork.size(), 1);
        const Entry &f = formwork.first();
        QCOMPARE(f.kind, Kind::Smr);
        QCOMPARE(f.unit, QStringLiteral("м2"));
        QCOMPARE(f.price, 24.8);
        QCOMPARE(f.place, QStringLiteral("лист „Анализи“, ред 14"));
        QCOMPARE(analysisText(f), QStringLiteral("труд Кофражист ч.ч. 1; материал Гвоздеи кг 0.2; материал Дъска м3 0.01"));
        // The analyses sheet does not have to state a currency itself; the line takes over the one
        // known from the bill.
        QVERIFY(f.currencyKnown && f.eur);
        // Resources: the nails of both positions are one line.
        QCOMPARE(named(p.entries, QStringLiteral("Гвоздеи")).size(), 1);
        const QList<Entry> worker = named(p.entries, QStringLiteral("Бетонджия"));
        QCOMPARE(worker.size(), 1);
        QCOMPARE(worker.first().kind, Kind::Labour);
        QCOMPARE(worker.first().price, 12.0);
        // For a resource found on the analyses sheet, the place points to the row where it is
        // listed there.
        QCOMPARE(worker.first().place, QStringLiteral("лист „Анализи“, ред 5"));
        QCOMPARE(named(p.entries, QStringLiteral("Автобетонпомпа")).value(0).kind, Kind::Machinery);
        // The total fits two works and the six different resources named in their analyses: two
        // trades, concrete, nails, boards and the pump.
        QCOMPARE(p.entries.size(), 8);
    }

    // Equal resource lines are one; equal work items both stay.
    void repeatedLines()
    {
        Entry nails;
        nails.kind = Kind::Material;
        nails.name = QStringLiteral("Гвоздеи");
        nails.unit = QStringLiteral("кг");
        nails.price = 3.2;
        // The copy differs in letter case, in the spelling of the unit and in its place, and still
        // counts as the same resource. Name and unit are therefore compared in a normalised form,
        // and the place is not compared.
        Entry again = nails;
        again.name = QStringLiteral("ГВОЗДЕИ");
        again.unit = QStringLiteral("kg");
        again.place = QStringLiteral("другаде");
        // A different price, even by 0.05, makes a separate line, so no price is lost.
        Entry dearer = nails;
        dearer.price = 3.25;
        // No kind is set, so the entry keeps the default, and it is put into the list twice to
        // show that works are not merged.
        Entry work;
        work.name = QStringLiteral("Изкоп");
        work.price = 10;
        QList<Entry> lines = {nails, work, again, dearer, work};
        // Edits the list in place. From nails, work, again, dearer and work, the third goes, which
        // leaves the dearer nails at index 2 and the second work at index 3.
        smetki::dropRepeatedResources(lines);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(2).price, 3.25);
        QCOMPARE(lines.at(3).name, QStringLiteral("Изкоп"));
    }

    void zamrikFiles()
    {
        // The analyses, written while the hourly rate was unset; the rate
        // given since prices the labour. The third row lost its bill number,
        // as a row added by hand in Zamrik has none.
        QByteArray xml = an::zm7Xml(zm7Book(), an::ExportInfo{QStringLiteral("Училище"), {}, {}}, an::Zm7Guids());
        const QByteArray unset = "<RecommendedHourPrice>0</RecommendedHourPrice>";
        const QByteArray numbered = QStringLiteral("<Notes>№ по КСС: 3.1</Notes>").toUtf8();
        // Replacing text that is not there would change nothing and raise no error, so both
        // strings are first shown to be in the exported XML. This fails at once if the writer's
        // format changes.
        QVERIFY(xml.contains(unset) && xml.contains(numbered));
        xml.replace(unset, "<RecommendedHourPrice>12.5</RecommendedHourPrice>");
        xml.replace(numbered, "<Notes></Notes>");
        writeBytes(m_dir.filePath(QStringLiteral("Анализи.zm7")), xml);
        const Parsed a = parse(QStringLiteral("Анализи.zm7"), m_dir.path());
        QVERIFY2(a.error.isEmpty(), qPrintable(a.error));

        const QList<Entry> footing = named(a.entries, QStringLiteral("Подложен бетон"));
        QCOMPARE(footing.size(), 1);
        QCOMPARE(footing.first().kind, Kind::Smr);
        QCOMPARE(footing.first().place, QStringLiteral("анализ на поз. 1.1"));
        // The name given in the export info becomes the top level of the group path, before the
        // analysis's own group.
        QCOMPARE(footing.first().group, QStringLiteral("Училище › Фундаменти"));
        // The percentages apply to labour, materials and machinery in that order: 50 + 168.30 + 12
        // = 230.30, and with the profit 253.33.
        QCOMPARE(footing.first().price, 253.33); // 25 + 153 + 10 with 100/10/20 % and 10 % profit
        QVERIFY(footing.first().hasQty && footing.first().qty == 5);
        QCOMPARE(analysisText(footing.first()),
                 QStringLiteral("труд Бетонджия ч.ч. 2; материал Бетон C20/25 м3 1.02; механизация Автобетонпомпа маш.ч 0.05"));
        QVERIFY(!footing.first().currencyKnown);
        const QList<Entry> wall = named(a.entries, QStringLiteral("Зидария с тухли"));
        QCOMPARE(wall.size(), 1);
        QCOMPARE(wall.first().place, QStringLiteral("анализ на поз. 2.1"));
        QCOMPARE(wall.first().group, QStringLiteral("Училище › Стени › Вътрешни"));
        // Labour is 13.75 × 2 = 27.50 and the bricks 21.84 × 1.1 = 24.024. Carried through
        // unrounded the price would be 56.68, so the expected 56.67 depends on rounding along the
        // way, as with 51.52 × 1.1 = 56.672.
        QCOMPARE(wall.first().price, 56.67);
        const QList<Entry> plaster = named(a.entries, QStringLiteral("Мазилка"));
        QCOMPARE(plaster.size(), 1);
        // The bill number was removed from the XML above, so the place has none to show and the
        // line is still read.
        QCOMPARE(plaster.first().place, QStringLiteral("анализ"));
        // Unrounded, 1.995 × 1.1 × 1.1 is 2.414. With cents rounded on the way it runs 2.00, 2.20,
        // 2.42, so this line fails if rounding is left to the end.
        QCOMPARE(plaster.first().price, 2.42);
        const QList<Entry> worker = named(a.entries, QStringLiteral("Бетонджия"));
        QCOMPARE(worker.size(), 1);
        QCOMPARE(worker.first().kind, Kind::Labour);
        // The resource was exported with the price 0; its price here comes from the hourly rate
        // put into the XML.
        QCOMPARE(worker.first().price, 12.5);
        QCOMPARE(worker.first().place, QStringLiteral("ресурсите на сметката"));
        QCOMPARE(named(a.entries, QStringLiteral("Тухла")).value(0).kind, Kind::Material);
        // Three analyses and six resources.
        QCOMPARE(a.entries.size(), 9);

        // The priced bill: flat rows by their bill numbers.
        kc::Priced priced;
        // A group row is a heading: it gives no entry of its own, so it is not among the three
        // counted below.
        kc::Position group;
        group.isGroup = true;
        group.name = QStringLiteral("Земни работи");
        priced.positions << group << pricedPosition("5", "Изкоп", "м3", 9.5, kc::Source::Library)
                         << pricedPosition("6", "Кран", "маш.ч", 80, kc::Source::Manual)
                         << pricedPosition("", "Почистване", "м2", 2.5, kc::Source::None)
                         << pricedPosition("7", "Извозване", "м3", 0, kc::Source::None);
        writeBytes(m_dir.filePath(QStringLiteral("Оферта.zm7")),
                   kc::zm7Xml(nullptr, QString(), priced, an::ExportInfo{QStringLiteral("Училище"), {}, {}}));
        const Parsed b = parse(QStringLiteral("Оферта.zm7"), m_dir.path());
        // Four positions were written, and Извозване has no price, so it is left out.
        QCOMPARE(b.entries.size(), 3);
        QCOMPARE(b.entries.at(0).name, QStringLiteral("Изкоп"));
        QCOMPARE(b.entries.at(0).place, QStringLiteral("поз. 5"));
        QCOMPARE(b.entries.at(0).price, 9.5);
        QCOMPARE(b.entries.at(0).kind, Kind::Smr);
        QVERIFY(b.entries.at(0).hasQty && b.entries.at(0).qty == 100);
        // The crane is machinery because of its unit, маш.ч, by the same rule as in a workbook.
        QCOMPARE(b.entries.at(1).kind, Kind::Machinery);
        // This position has no bill number, so the place says what sort of row it is instead of
        // naming a position.
        QCOMPARE(b.entries.at(2).place, QStringLiteral("ред без анализ"));
    }

    // The price store reads on a worker thread while a mapping is tried on
    // the GUI thread: files read side by side give what they give alone.
    void parallelReading()
    {
        const QStringList files = {QStringLiteral("Оферта 2024-03.xlsx"), QStringLiteral("Ремонт.xlsx"),
                                   QStringLiteral("Труд 2024.xlsx"),      QStringLiteral("Анализи.xlsx"),
                                   QStringLiteral("Обект/КСС 17.05.23.xls"), QStringLiteral("Оферта 2051.csv")};
        // Turns a result into one string, so that a difference in a field or in the order of lines
        // shows up as unequal text. It also calls normName and normUnit, which puts those rules
        // under the same parallel load.
        const auto text = [](const QString &path) {
            const Parsed p = parse(path);
            QStringList lines{p.path, p.dateFrom, p.error, p.unread.join(u',')};
            for (const Entry &e : p.entries)
                lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                             .arg(smetki::kindName(e.kind), e.name, e.place, smetki::normName(e.name),
                                  smetki::normUnit(e.unit), analysisText(e))
                             .arg(e.price);
            return lines.join(u'\n');
        };
        // The sequential results are taken first and serve as the reference, before other threads
        // are running.
        QStringList alone;
        for (const QString &f : files)
            alone << text(f);
        QStringList many;
        // Eight rounds of the six files make 48 jobs, so the same file can be open in several
        // threads at once.
        for (int i = 0; i < 8; ++i)
            many += files;
        // The std::function wrapper states the result type that blockingMapped needs. Results come
        // back in the order of the input, so job i belongs to file i % 6.
        const QStringList together = QtConcurrent::blockingMapped(many, std::function<QString(const QString &)>(text));
        for (int i = 0; i < together.size(); ++i)
            QCOMPARE(together.at(i), alone.at(i % files.size()));
    }

    // Hostile packages end in the reader's error without taking memory.
    void hostile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray head = "<worksheet" + kSheetNs + "><sheetData>" + kPricedRows;
        const QByteArray tail = "</sheetData></worksheet>";
        // Four bytes repeated 250,000 times make a piece of 1,000,000 bytes; a thousand of those
        // give the 10^9 bytes of the sheet.
        const QByteArray piece = QByteArray("<x/>").repeated(250000);
        const qint64 times = 1000; // 10^9 bytes
        // The piece is passed with a repeat count, so the test does not have to build the whole
        // gigabyte as one byte array.
        const QByteArray bomb = ZipBuilder::deflateRepeated(head, piece, times, tail);
        const quint64 bombSize = quint64(head.size() + piece.size() * times + tail.size());
        QTest::newRow("1 GB sheet, as declared") << workbook(bomb, bombSize);
        // The declared size is a small lie, so a reader that trusts the header would not expect
        // the gigabyte that follows.
        QTest::newRow("1 GB sheet declared small") << workbook(bomb, 4096);
        // The rows are valid and would give a price, so an error here is due to the DOCTYPE alone.
        QTest::newRow("DOCTYPE") << workbook(sheetXml(
            kPricedRows, "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"x\"><!ENTITY f \"&e;&e;&e;\">]>"));
    }
    void hostile()
    {
        QFETCH(QByteArray, bytes);
        // Confirms that the package is small on disk. The 60 MiB limit on file size therefore
        // cannot be what refuses it.
        QVERIFY(bytes.size() < 1024 * 1024);
        writeBytes(m_dir.filePath(QStringLiteral("Бомба.xlsx")), bytes);
        // The peak is reset and the present size noted just before reading, so their difference
        // covers the parse and not the building of the test data.
        const bool peak = resetPeak();
        const double before = statusMb("VmRSS:");
        const Parsed p = parse(QStringLiteral("Бомба.xlsx"), m_dir.path());
        QVERIFY(!p.error.isEmpty());
        // That sentence would mean the sheet had been read through and found without prices, which
        // is not the refusal wanted here.
        QVERIFY(p.error != u"няма ред с наименование и цена");
        QVERIFY(p.entries.isEmpty());
        // The memory check is skipped where the peak cannot be reset, since the figure would then
        // include earlier tests. The allowed growth is 128 MB, far below the 1 GB of the unpacked
        // sheet.
        if (peak)
            QVERIFY2(statusMb("VmHWM:") - before < 128, qPrintable(QString::number(statusMb("VmHWM:") - before)));
    }

    // A Zamrik file whose element texts would nest deeper than the readers
    // can recurse, or that declares entities, is refused before it is read.
    void hostileZm7_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("error");
        // A complete priced row cut in two inside RowName, so that the table can place its hostile
        // text where a name is expected.
        const QByteArray row = "<Rows><RowBase xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                               "xsi:type=\"FlatRowModel\"><RowName>";
        const QByteArray end = "</RowName><UnitPriceWithProfitRate>5</UnitPriceWithProfitRate></RowBase></Rows>";
        // Far beyond the 256 levels that the expected message names as the limit.
        const int levels = 200000;
        QTest::newRow("nested 200 000 deep")
            << "<EstimatingModel>" + row + QByteArray("<a>").repeated(levels) + "x"
                   + QByteArray("</a>").repeated(levels) + end + "</EstimatingModel>"
            << "Грешка при разчитане на ZM7: XML елементите са вложени по-дълбоко от 256 нива.";
        QTest::newRow("DOCTYPE")
            << "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"Изкоп\">]><EstimatingModel>" + row + "&e;" + end
                   + "</EstimatingModel>"
            << "Грешка при разчитане на ZM7: декларации DOCTYPE не се приемат.";
        // The XML breaks off inside a tag after one whole row. The expected error is empty: a
        // damaged end does not discard what was read before it.
        QTest::newRow("cut short, read up to the fault")
            << "<EstimatingModel>" + row + "Изкоп" + end + "<Rows><RowBase" << "";
    }
    void hostileZm7()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, error);
        writeBytes(m_dir.filePath(QStringLiteral("Зле.zm7")), xml);
        const Parsed p = parse(QStringLiteral("Зле.zm7"), m_dir.path());
        QCOMPARE(p.error, error);
        // A refused file gives no entries, and the file that was cut short gives its one whole
        // row.
        QCOMPARE(p.entries.size(), error.isEmpty() ? 1 : 0);
    }

    // The core properties are read under the package readers' bounds: a
    // DOCTYPE there gives no date, and the sheets are still read.
    void hostileProperties()
    {
        // The date is reachable only by expanding an entity. If the declaration were honoured, the
        // test would see "свойствата" instead of "файла".
        const QByteArray core = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY d \"2023-04-12T00:00:00Z\">]>"
                                "<cp:coreProperties xmlns:cp=\"c\" xmlns:dcterms=\"d\">"
                                "<dcterms:modified>&d;</dcterms:modified></cp:coreProperties>";
        writeBytes(m_dir.filePath(QStringLiteral("Свойства.xlsx")), workbook(sheetXml(kPricedRows), core));
        const Parsed p = parse(QStringLiteral("Свойства.xlsx"), m_dir.path());
        QCOMPARE(p.dateFrom, QStringLiteral("файла"));
        QCOMPARE(p.entries.size(), 1);
        QCOMPARE(p.entries.first().price, 21.0);

        // Two dates in turn: 2051 is not accepted as a year, so the reader has to go on to the
        // second element instead of giving up on the properties.
        const QByteArray good = "<cp:coreProperties xmlns:cp=\"c\" xmlns:dcterms=\"d\">"
                                "<dcterms:modified>2051-01-01T00:00:00Z</dcterms:modified>"
                                "<dcterms:modified>2019-11-30T22:00:00Z</dcterms:modified></cp:coreProperties>";
        // Overwrites the first file under the same name, so the second parse has to see the new
        // content.
        writeBytes(m_dir.filePath(QStringLiteral("Свойства.xlsx")), workbook(sheetXml(kPricedRows), good));
        const Parsed q = parse(QStringLiteral("Свойства.xlsx"), m_dir.path());
        QCOMPARE(q.dateFrom, QStringLiteral("свойствата"));
        // The day is taken as written in UTC. At 22:00 it is already 1 December two hours further
        // east, so a conversion to local time there would change the result.
        QCOMPARE(q.date, QDate(2019, 11, 30));
    }
};

ZMO_TEST(TestEstimateFile)
#include "tst_estimatefile.moc"
