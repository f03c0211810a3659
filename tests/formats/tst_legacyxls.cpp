/*
 * Assembles Excel 97 record streams in memory, stores them in OLE2 files and checks the sheets,
 * text, notes and errors read from them. The helpers nest: le16 and le32 feed record, cell and
 * biffString, and workbook() joins their output into a whole stream around the cell records a test
 * passes in. Tests therefore describe the first worksheet's cells and nothing else, while the
 * formats, the shared string "Цена" and a chart sheet come with it. otherFormats() writes bare
 * bytes to disk instead, because those formats have no container.
 */
#include "cfbwriter.h"
#include "formats/docreader.h"
#include "formats/legacyformats.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<quint16>(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// The length counts the payload without the four header bytes, so an empty record takes 4 bytes;
// workbook() relies on that when it adds up offsets.
QByteArray record(quint16 type, const QByteArray &payload)
{
    return le16(type) + le16(quint16(payload.size())) + payload;
}

QByteArray wide(const QString &s)
{
    QByteArray b;
    for (const QChar c : s)
        b += le16(c.unicode());
    return b;
}

// A BIFF8 string with 16-bit characters.
QByteArray biffString(const QString &s)
{
    // The length is in characters, not bytes, and the flag byte 1 says that each takes two: "Цена"
    // becomes 4, 1 and 8 bytes of text, 11 bytes in all.
    return le16(quint16(s.size())) + QByteArray(1, '\x01') + wide(s);
}

// The common start of a cell record. xf is the position of a format record in the globals: in
// workbook() 0 is general and 1 is the date format.
QByteArray cell(quint16 row, quint16 col, quint16 xf = 0)
{
    return le16(row) + le16(col) + le16(xf);
}

QByteArray bof(quint16 kind, quint16 version = 0x0600)
{
    return record(0x0809, le16(version) + le16(kind) + QByteArray(12, '\0'));
}

QByteArray number(double v)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &v, 8);
    return b;
}

// Globals with two XFs (general, format 14), the worksheet "Сметка" and a
// chart sheet; the worksheet's records follow.
QByteArray workbook(const QByteArray &sheetCells, bool withPassword = false)
{
    QByteArray globalsHead = bof(0x0005);
    // The password record goes right behind the opening record, ahead of everything it would
    // encrypt. Its presence is what the test needs, so its content is zeros.
    if (withPassword)
        globalsHead += record(0x002F, QByteArray(6, '\0'));
    globalsHead += record(0x00E0, QByteArray(20, '\0')) + record(0x00E0, le16(0) + le16(14) + QByteArray(16, '\0'));
    const QByteArray sst = record(0x00FC, le32(1) + le32(1) + biffString(QStringLiteral("Цена")));
    auto sheetRecord = [](quint32 offset, quint8 type, const QString &name) {
        return record(0x0085, le32(offset) + QByteArray(1, '\0') + QByteArray(1, char(type))
                                  + QByteArray(1, char(name.size())) + QByteArray(1, '\x01') + wide(name));
    };
    // Sheet records hold absolute offsets that depend on the size of the globals, which include
    // those same records. Their size does not depend on the offset, so they are measured with 0
    // first; the last 4 is the closing record. A record added to the globals has to be counted
    // here too, or both offsets point to the wrong place.
    const qsizetype globalsSize =
        globalsHead.size() + sheetRecord(0, 0, QStringLiteral("Сметка")).size()
        + sheetRecord(0, 2, QStringLiteral("Графи")).size() + sst.size() + 4;
    const QByteArray sheet = bof(0x0010) + sheetCells + record(0x000A, {});
    // The chart sheet holds a cell "x" on purpose: if it were read as a worksheet, a second sheet
    // would turn up in the results.
    const QByteArray chart = bof(0x0020) + record(0x0204, cell(0, 0) + biffString(QStringLiteral("x")))
                             + record(0x000A, {});
    return globalsHead + sheetRecord(quint32(globalsSize), 0, QStringLiteral("Сметка"))
           + sheetRecord(quint32(globalsSize + sheet.size()), 2, QStringLiteral("Графи"))
           + sst + record(0x000A, {}) + sheet + chart;
}

} // namespace

class TestLegacyXls : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QList<std::pair<QString, QByteArray>> &streams)
    {
        CfbWriter w;
        for (const auto &[n, b] : streams)
            w.add(n, b);
        const QString path = m_dir.filePath(name);
        QFile f(path);
        const QByteArray bytes = w.bytes();
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    void readsCells()
    {
        // The five records give four cells. The first takes string 0 of the shared table, "Цена".
        // The number 45658 has format 1 and reads as the date 01.01.2025. The bytes 1 and 0 mean
        // true and not an error. The formula's cached result ends in 0xFFFF, which marks it as no
        // number, and its first byte 0 says that the text follows in the next record, so the
        // string record must stay right behind it.
        const QByteArray cells = record(0x00FD, cell(0, 0) + le32(0))
                                 + record(0x0203, cell(0, 1, 1) + number(45658))
                                 + record(0x0205, cell(0, 2) + QByteArray("\x01\x00", 2))
                                 + record(0x0006, cell(0, 3) + QByteArray(6, '\0') + le16(0xFFFF) + QByteArray(8, '\0'))
                                 + record(0x0207, biffString(QStringLiteral("общо")));
        const DocContent c = DocReader::read(write(QStringLiteral("a.xls"), {{QStringLiteral("Workbook"), workbook(cells)}}));
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.format, QStringLiteral("xls"));
        QCOMPARE(DocReader::toAgentText(c), QStringLiteral("## Лист: Сметка (1 ред)\n1: Цена | 01.01.2025 | ИСТИНА | общо"));
        QVERIFY(c.note.isEmpty());
    }

    // A wrapped cell stays in its row's line.
    void cellWithLineBreaks()
    {
        // The line break inside the text has to come out as a space, or the row would be split
        // over two lines.
        const QByteArray cells = record(0x0204, cell(0, 0) + biffString(QStringLiteral("Бетон\nC20/25")))
                                 + record(0x0204, cell(0, 1) + biffString(QStringLiteral("м3")));
        const DocContent c = DocReader::read(write(QStringLiteral("wrap.xls"), {{QStringLiteral("Workbook"), workbook(cells)}}));
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(DocReader::toAgentText(c), QStringLiteral("## Лист: Сметка (1 ред)\n1: Бетон C20/25 | м3"));
    }

    void rowCap()
    {
        // Rows count from 0, so 60000 is the row after the cap. It is stored before row 1, which
        // must still be read: the cap skips a cell and does not end the sheet. In the packed
        // number bit 0 means divide by 100 and bit 1 means an integer, so 12345 reads as 123.45.
        const QByteArray cells = record(0x0203, cell(0, 0) + number(-7)) + record(0x0203, cell(60000, 0) + number(1))
                                 + record(0x027E, cell(1, 0) + le32((12345u << 2) | 3));
        const DocContent c = LegacyFormats::readXls(write(QStringLiteral("cap.xls"), {{QStringLiteral("Workbook"), workbook(cells)}}));
        QVERIFY(c.ok);
        QCOMPARE(c.sheets.size(), 1);
        QCOMPARE(c.sheets.at(0).rows, (QList<QStringList> {{QStringLiteral("-7")}, {QStringLiteral("123.45")}}));
        QCOMPARE(c.note, QStringLiteral("Листовете са прочетени само до ред 60000."));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("stream");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // The stream's name settles the case before any record is looked at, since "x" is not a
        // record.
        QTest::newRow("Excel 95") << QStringLiteral("Book") << QByteArray("x")
                                  << QStringLiteral("Файлът е от Excel 5/95 — този стар формат не се поддържа. Запишете го като .xlsx.");
        QTest::newRow("not Excel") << QStringLiteral("Other") << QByteArray("x")
                                   << QStringLiteral("Файлът не съдържа Excel работна книга.");
        QTest::newRow("password") << QStringLiteral("Workbook") << workbook({}, true)
                                  << QStringLiteral("Файлът е защитен с парола.");
        QTest::newRow("BIFF5") << QStringLiteral("Workbook") << bof(0x0005, 0x0500)
                               << QStringLiteral("Файлът е от стара версия на Excel (преди 97) — не се поддържа. Запишете го като .xlsx.");
    }
    void refusals()
    {
        QFETCH(QString, stream);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const DocContent c = LegacyFormats::readXls(write(QStringLiteral("r.xls"), {{stream, bytes}}));
        QVERIFY(!c.ok);
        QCOMPARE(c.error, error);
    }

    // Excel 2 to 4 write their records bare, not in an OLE2 file; Excel 2003
    // XML is saved under .xls too: each is named with what to do.
    void otherFormats_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QString old = QStringLiteral(
            "Книгата е от %1 — този стар формат не се поддържа. Отворете я в Excel и я запишете отново като .xlsx.");
        // The first two bytes are the record type in little-endian order, 0x0209 for Excel 3 and
        // 0x0409 for Excel 4; the high byte tells them apart.
        QTest::newRow("Excel 3") << QByteArray::fromHex("0902060000001000") << old.arg(QStringLiteral("Excel 3"));
        QTest::newRow("Excel 4") << QByteArray::fromHex("0904060000001000") << old.arg(QStringLiteral("Excel 4"));
        QTest::newRow("Excel 2003 XML")
            << QByteArray("<?xml version=\"1.0\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>"
                          "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"/>")
            << QStringLiteral("Книгата е във формат Excel 2003 XML, записан като .xls — този формат не се "
                              "поддържа. Отворете я в Excel и я запишете отново като .xlsx.");
        QTest::newRow("plain text") << QByteArray("1;2\n")
                                    << QStringLiteral("Файлът не е във формат OLE2 (стар Office формат).");
    }
    void otherFormats()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const QString path = m_dir.filePath(QStringLiteral("o.xls"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        // f stays in scope until the end of the slot, so it is closed here to get buffered bytes
        // onto the disk before the read.
        f.close();
        const DocContent c = LegacyFormats::readXls(path);
        QVERIFY(!c.ok);
        QCOMPARE(c.error, error);
    }
};

ZMO_TEST(TestLegacyXls)
#include "tst_legacyxls.moc"
