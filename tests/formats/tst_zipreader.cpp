/*
 * Checks the ZIP reader, and the Word reading built on it, against packages made in memory.
 * ZipBuilder lays out the bytes, some tests then spoil single bytes of the result, and ZipReader
 * is asked for its entries, its parts and their flags. A part can be read whole or as a stream,
 * and the two ways are compared. Tests that go on to DocReader first write the package to a
 * temporary folder and pass its path. The offsets counted from the end of a package follow the
 * record layout of ZipBuilder, so a change there moves them.
 */
#include "formats/docreader.h"
#include "formats/zipreader.h"
#include "packages.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace packages;

// The slots share one temporary folder, so the files they write need names that do not clash:
// bomb.docx, many.docx, and stray- with the tag of the row.
class TestZipReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A deflate stream of the head followed by `mebibytes` MiB of one letter,
    // made of one compressed MiB repeated (a full flush makes the pieces
    // independent of each other).
    static QByteArray bombStream(const QByteArray &head, int mebibytes)
    {
        // Negative window bits give a raw stream without the zlib header and checksum, the form a
        // ZIP entry holds. One z_stream serves the pieces in turn, so together they make a single
        // deflate stream.
        z_stream zs {};
        deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        auto piece = [&zs](const QByteArray &in, int flush) {
            // The 64 spare bytes leave room for the marker a flush adds. The buffer has to take a
            // whole piece, because deflate is called once and its result is not looked at.
            QByteArray out(int(deflateBound(&zs, uLong(in.size()))) + 64, Qt::Uninitialized);
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
            zs.avail_in = uInt(in.size());
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = uInt(out.size());
            ::deflate(&zs, flush);
            // avail_out was set to the full buffer just before, so the difference is what this
            // call wrote. zs.total_out would not do here, as it adds up over the pieces.
            out.resize(out.size() - qsizetype(zs.avail_out));
            return out;
        };
        QByteArray stream = piece(head, Z_FULL_FLUSH);
        // The full flush ends the piece on a byte boundary and drops the history, so the
        // compressed MiB refers to nothing before it and can be appended again and again as it
        // stands.
        const QByteArray mib = piece(QByteArray(1024 * 1024, 'A'), Z_FULL_FLUSH);
        for (int i = 0; i < mebibytes; ++i)
            stream += mib;
        // Empty input with Z_FINISH writes the final block. Without it the stream has no end and
        // inflate does not reach Z_STREAM_END.
        stream += piece(QByteArray(), Z_FINISH);
        deflateEnd(&zs);
        return stream;
    }

    // Counts the bytes a raw deflate stream really gives, by inflating it to the end and throwing
    // the output away. Gives -1 when the stream is broken or stops before its final block.
    static qint64 inflatedSize(const QByteArray &raw)
    {
        z_stream zs {};
        inflateInit2(&zs, -MAX_WBITS);
        QByteArray out(1024 * 1024, Qt::Uninitialized);
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
        zs.avail_in = uInt(raw.size());
        int rc = Z_OK;
        while (rc == Z_OK) {
            // The same buffer is offered afresh on each turn, so 512 MiB pass through without
            // being held in memory. Z_OK means there is more to do; the end, bad data and input
            // that runs out give other codes and leave the loop.
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = uInt(out.size());
            rc = inflate(&zs, Z_NO_FLUSH);
        }
        const qint64 total = qint64(zs.total_out);
        inflateEnd(&zs);
        return rc == Z_STREAM_END ? total : -1;
    }

private Q_SLOTS:
    void partsByName()
    {
        const QByteArray big(200000, 'x');
        const QByteArray bytes = ZipBuilder()
                                     .add("a.txt", "stored text", false)
                                     .add("dir/Кирилица.xml", "<x>дълбоко</x>")
                                     .add("big.bin", big)
                                     .add("empty", QByteArray())
                                     .build();
        const ZipReader zip(bytes);
        QVERIFY(zip.isOpen());
        QCOMPARE(zip.entries().size(), 4);
        QCOMPARE(zip.read(QStringLiteral("a.txt")).data, QByteArray("stored text"));
        QCOMPARE(zip.read(QStringLiteral("dir/Кирилица.xml")).data, QByteArray("<x>дълбоко</x>"));
        const ZipPart bigPart = zip.read(QStringLiteral("big.bin"));
        QCOMPARE(bigPart.data, big);
        QVERIFY(!bigPart.cut);
        // An empty part is found and has no data, while a missing one is not found, so the data
        // alone cannot tell them apart.
        QVERIFY(zip.read(QStringLiteral("empty")).found);
        QVERIFY(zip.read(QStringLiteral("empty")).data.isEmpty());
        // Names are matched with their case: A.TXT is not a.txt.
        QVERIFY(!zip.read(QStringLiteral("A.TXT")).found);
    }

    void damagedPackagesHaveNoEntries_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = ZipBuilder().add("a", "1").build();
        QTest::newRow("empty") << QByteArray();
        // The zeros make the input far longer than the 22 bytes of an end record, so being too
        // short cannot be why it has no entries.
        QTest::newRow("word 97") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)
                + QByteArray(600, '\0');
        // The end record has 22 bytes when there is no comment, so 17 of them are left, with the
        // signature still in place.
        QTest::newRow("end record cut") << good.left(good.size() - 5);
        QByteArray farDirectory = good;
        // The last six bytes are the four of the directory offset, lowest first, and the two of
        // the comment length. The third from the end is thus the highest byte of the offset, and
        // 0x7F there puts it near 2 GiB.
        farDirectory[farDirectory.size() - 3] = '\x7F'; // directory offset far past the end
        QTest::newRow("directory past the end") << farDirectory;
        QByteArray badZip64 = ZipBuilder().add("a", "1").zip64().build();
        // Back from the end come 22 bytes of end record and 20 of locator, whose record offset
        // starts at its byte 8, lowest byte first. The Zip64 record lies at 93 here (34 bytes of
        // entry, 59 of directory), so 0x55 points to 85, inside the directory.
        badZip64[badZip64.size() - 22 - 20 + 8] = '\x55'; // the locator points to garbage
        QTest::newRow("zip64 locator to garbage") << badZip64;
    }
    void damagedPackagesHaveNoEntries()
    {
        QFETCH(QByteArray, bytes);
        const ZipReader zip(bytes);
        QVERIFY(zip.entries().isEmpty());
        QVERIFY(!zip.read(QStringLiteral("a")).found);
    }

    // Stray bytes after the archive (a byte after a Word document, junk
    // after a comment) are passed over as ZIP readers pass over them, and
    // counted: the extraction of archives refuses them.
    void strayBytesAfterTheArchive_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("trailing");
        const QByteArray docx = docxPackage(para("Текст"));
        QTest::newRow("none") << docx << qint64(0);
        QTest::newRow("one byte") << docx + "\n" << qint64(1);
        QTest::newRow("a kilobyte") << docx + QByteArray(1024, '\0') << qint64(1024);
        QByteArray commented = docx;
        // The low byte of the length becomes 5 and the high byte stays 0. The bytes 12345 then
        // belong to the archive as its comment, and the four of "junk" are left to count.
        commented[commented.size() - 2] = 5; // the end record's comment length
        QTest::newRow("junk after a comment") << commented + "12345" + "junk" << qint64(4);
        const QByteArray zip64 = ZipBuilder()
                                     .zip64()
                                     .add("word/document.xml",
                                         wordXml("document", "<w:body>" + para("Текст") + "</w:body>"))
                                     .build();
        QTest::newRow("zip64") << zip64 + "\n" << qint64(1);
    }
    void strayBytesAfterTheArchive()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, trailing);
        const ZipReader zip(bytes);
        // The directory still counts as Ok, so a caller that refuses stray bytes has to ask
        // trailingBytes as well.
        QCOMPARE(zip.directory(), ZipReader::Directory::Ok);
        QCOMPARE(zip.trailingBytes(), trailing);
        const DocContent c = DocReader::read(writeFile(
            m_dir.filePath(QStringLiteral("stray-%1.docx").arg(QLatin1String(QTest::currentDataTag()))),
            bytes));
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.text, QStringLiteral("Текст"));
    }

    void damagedEntriesReadEmpty()
    {
        QByteArray bytes = ZipBuilder().add("a", "first").add("b", "second", false).build();
        // The directory is intact, so both entries are still listed and the loss shows when the
        // part is read. The second entry has its own offset and is not affected.
        bytes[0] = 'X'; // the first local header loses its signature
        const ZipReader zip(bytes);
        QCOMPARE(zip.entries().size(), 2);
        QVERIFY(zip.read(QStringLiteral("a")).data.isEmpty());
        QCOMPARE(zip.read(QStringLiteral("b")).data, QByteArray("second"));

        // An entry whose headers declare less than it holds is cut there.
        ZipBuilder lying;
        // addDeflated also writes 0 as the checksum, so the four bytes must come back although the
        // checksum does not match them.
        lying.addDeflated("c", ZipBuilder::deflate("0123456789"), 4);
        const ZipReader cut(lying.build());
        QCOMPARE(cut.read(QStringLiteral("c")).data, QByteArray("0123"));
        QVERIFY(cut.read(QStringLiteral("c")).cut);
    }

    // The streamed part gives what the whole read gives, also where the part
    // goes on past its declared size.
    void streamMatchesRead_data()
    {
        QTest::addColumn<QByteArray>("package");
        const QByteArray text = QByteArray("0123456789").repeated(30000);
        QTest::newRow("deflated") << ZipBuilder().add("p", text).build();
        QTest::newRow("stored") << ZipBuilder().add("p", text, false).build();
        // 70 001 is one byte more than ten full reads of 7 000, so the cut does not fall on the
        // edge of a chunk in the loop that reads the stream.
        QTest::newRow("deflated, declared short")
            << ZipBuilder().addDeflated("p", ZipBuilder::deflate(text), 70001).build();
        QTest::newRow("empty") << ZipBuilder().add("p", QByteArray()).build();
        // There is no entry p here, yet stream must give an object that can be asked, and its
        // found() must agree with the whole read.
        QTest::newRow("missing") << ZipBuilder().add("q", text).build();
    }
    void streamMatchesRead()
    {
        QFETCH(QByteArray, package);
        const ZipReader zip(package);
        const ZipPart whole = zip.read(QStringLiteral("p"));
        const auto stream = zip.stream(QStringLiteral("p"));
        QByteArray streamed;
        char chunk[7000];
        // Both the end (0) and an error (a negative count) stop the loop, so an early error shows
        // as a shorter result in the comparison.
        for (qint64 n; (n = stream->read(chunk, sizeof chunk)) > 0;)
            streamed.append(chunk, n);
        QCOMPARE(streamed, whole.data);
        QCOMPARE(stream->found(), whole.found);
        QCOMPARE(stream->cut(), whole.cut);
        QVERIFY(!stream->tooLarge());
        QVERIFY(stream->atEnd());
    }

    // A bomb: document.xml inflates to 512 MiB while its headers say 1 000
    // bytes. Only those are inflated, and the cut part reads as broken XML.
    void inflateStopsAtTheDeclaredSize()
    {
        // The closing tag is swapped for opening ones, so the letters that follow are text inside
        // w:t and no element is closed.
        const QByteArray stream = bombStream(
            wordXml("document", "").replace("</w:document>", "<w:body><w:p><w:r><w:t>"), 512);
        // The bomb itself is checked before use: under 600 KiB packed, and more than 512 MiB
        // unpacked because the head comes on top of the letters.
        QVERIFY(stream.size() < 600 * 1024);
        QVERIFY(inflatedSize(stream) > 512LL * 1024 * 1024);
        ZipBuilder b;
        b.add("[Content_Types].xml", "<Types/>").addDeflated("word/document.xml", stream, 1000);
        const QString path = writeFile(m_dir.filePath(QStringLiteral("bomb.docx")), b.build());

        const ZipPart part = ZipReader(path).read(QStringLiteral("word/document.xml"));
        QCOMPARE(part.data.size(), 1000);
        QVERIFY(part.cut);
        const DocContent c = DocReader::read(path);
        QVERIFY(!c.ok);
        QVERIFY2(c.error.startsWith(QStringLiteral("Грешка при разчитане на DOCX: ")),
            qPrintable(c.error));
    }

    void zip64PackageOfManyEntries()
    {
        ZipBuilder b;
        b.zip64();
        // 70 000 is more than the 65 535 a 16-bit count can hold, so the true count stands in the
        // Zip64 record.
        for (int i = 0; i < 70000; ++i)
            b.add("customXml/item" + QByteArray::number(i) + ".xml", QByteArray(), false);
        // Added last, so its directory record comes after the first 65 535 and a reader that stops
        // there does not find it.
        b.add(
            "word/document.xml", wordXml("document", "<w:body>" + para("Последна") + "</w:body>"));
        const QString path = writeFile(m_dir.filePath(QStringLiteral("many.docx")), b.build());
        const ZipReader zip(path);
        QCOMPARE(zip.entries().size(), 70001);
        const DocContent c = DocReader::read(path);
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.text, QStringLiteral("Последна"));
    }
};

ZMO_TEST(TestZipReader)
#include "tst_zipreader.moc"
