/*
 * Checks the low-level readers for MS Project files on byte streams built in memory, so no real
 * file is needed. The table tests assemble field records and meta items, write them into a
 * compound file under one storage T, mostly through load(), and read the BlockSet that
 * mpp::loadBlocks makes of them with itemView and the field getters. The remaining tests hand
 * their input straight to the readers. Many inputs are cut, out of range or contradictory, and
 * must end in an empty, failed or fallback result.
 */
#include "cfbwriter.h"
#include "formats/cfbfile.h"
#include "formats/mppblocks.h"
#include "mppwriter.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// A field-map record: field id, offset (0xFFFF for none), category, size.
QByteArray fieldRecord(int id, int offset, int category = 1, int size = 4)
{
    // The offset goes to byte 4, the id to 12 under the fixed upper half 0x0B40, the category to
    // 20 and the size to 22; the rest stays zero. An id must fit in 16 bits, or it would alter
    // that upper half.
    QByteArray rec(28, '\0');
    rec.replace(4, 2, mppw::u16(quint16(offset)));
    rec.replace(12, 4, mppw::i32(0x0B400000 | id));
    rec.replace(20, 2, mppw::u16(quint16(category)));
    rec.replace(22, 2, mppw::u16(quint16(size)));
    return rec;
}

// The data offset takes bytes 4 to 7. A smaller item has no room for it and stays zero, since
// replace() would lengthen it beyond the size asked for.
QByteArray metaItem(int size, qint32 offset)
{
    QByteArray item(size, '\0');
    if (size >= 8)
        item.replace(4, 4, mppw::i32(offset));
    return item;
}

// A block set loaded from a compound file holding one table.
struct Loaded
{
    CfbFile file;
    mpp::BlockSet set;
    bool ok = false;
};

// Hands its result out through a pointer, as QVERIFY2 needs a function returning void. A failure
// there leaves just this helper: the caller goes on, with ok still false. The 8 given to
// loadBlocks matches the size of the FixedMeta items the callers build.
void load(Loaded *out, const QList<QByteArray> &items, const QByteArray &fixed, const QByteArray &map,
          const QByteArray &fixed2Meta = {}, const QByteArray &fixed2 = {})
{
    CfbWriter w;
    w.add(QStringLiteral("T/FixedMeta"), mppw::metaStream(items));
    w.add(QStringLiteral("T/FixedData"), fixed);
    w.add(QStringLiteral("T/Fixed2Meta"), fixed2Meta);
    w.add(QStringLiteral("T/Fixed2Data"), fixed2);
    QString error;
    QVERIFY2(out->file.openData(w.bytes(), &error), qPrintable(error));
    out->ok = mpp::loadBlocks(&out->set, out->file, QStringLiteral("T"), 8, map);
}

} // namespace

class TestMppBlocks : public QObject
{
    Q_OBJECT

private slots:
    void formats_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("storage");
        QTest::newRow("template 14") << "MSProject.MPT14" << 14 << true << "   114";
        QTest::newRow("global 14") << "MSProject.GLOBAL14" << 14 << true << "   114";
        QTest::newRow("MPP 11") << "MSProject.MPP11" << 11 << false << "   111";
        QTest::newRow("MPP 9") << "MSProject.MPP9" << 9 << true << "   19";
        QTest::newRow("trailing blank") << "MSProject.MPP14 " << 0 << false << "";
        QTest::newRow("trailing newline") << "MSProject.MPP14\n" << 0 << false << "";
        QTest::newRow("lower case") << "msproject.mpp14" << 0 << false << "";
        // The digits overflow a 32-bit int, so the number becomes 0. The prefix did match, though,
        // and the storage is still built as blanks, a 1 and that 0, where text that does not match
        // leaves it empty.
        QTest::newRow("too large") << "MSProject.MPP99999999999" << 0 << false << "   10";
    }
    void formats()
    {
        QFETCH(QString, text);
        mpp::FormatInfo info;
        QTEST(mpp::detectFormat(text, &info), "known");
        QTEST(info.number, "number");
        QTEST(info.projectStorage, "storage");
        if (info.number == 14)
            QCOMPARE(info.secondStorage, QStringLiteral("   214"));
    }

    void compObj()
    {
        const mpp::CompObj c = mpp::readCompObj(mppw::compObj(QStringLiteral("Microsoft Project 14.0"),
                                                              QStringLiteral("MSProject.MPP14")));
        QVERIFY(c.found);
        QCOMPARE(c.application, QStringLiteral("Microsoft Project 14.0"));
        QCOMPARE(c.formatString, QStringLiteral("MSProject.MPP14"));
        QByteArray cut = mppw::compObj(QStringLiteral("App"), QStringLiteral("MSProject.MPP14"));
        // The missing 10 bytes damage the format string but not the application name before it, so
        // the name is still read while found stays false.
        cut.chop(10);
        const mpp::CompObj short_ = mpp::readCompObj(cut);
        QCOMPARE(short_.application, QStringLiteral("App"));
        QVERIFY(!short_.found);
        QVERIFY(!mpp::readCompObj(QByteArray(31, '\x7f')).found);
    }

    void props()
    {
        // The second entry has an odd length: the third lies one byte further on.
        const QByteArray stream = mppw::propStream(
            {{1, "abcd"}, {2, "xyz"}, {3, mppw::i32(-7)}, {3, mppw::u16(9)}});
        mpp::PropMap map;
        QVERIFY(mpp::readProps(stream, &map));
        QCOMPARE(map.value(2), QByteArray("xyz"));
        QCOMPARE(map.value(3), mppw::u16(9)); // the later entry of an id wins
        QCOMPARE(mpp::propShort(map, 3), 9);
        QCOMPARE(mpp::propInt(map, 3), 0); // shorter than 4 bytes
        QCOMPARE(mpp::propInt(map, 1), 0x64636261);
        // An entry of length 0 ends the reading, whatever the count promises.
        QByteArray stopped = mppw::propStream({{1, "ab"}, {2, "cd"}});
        // The stream header takes 16 bytes and the first entry 14, a 12-byte entry header and the
        // 2 bytes of "ab". The length of the second entry is therefore at byte 30.
        stopped.replace(16 + 14, 4, mppw::i32(0));
        QVERIFY(mpp::readProps(stopped, &map));
        QCOMPARE(map.keys(), QList<qint32> {1});
        // One byte short of the stream header: the reading fails and also clears what the map held
        // before.
        QVERIFY(!mpp::readProps(QByteArray(15, '\0'), &map));
        QVERIFY(map.isEmpty());
    }

    // Offsets 0, 4, 8, 2, 10: the drop to 2 starts block 1 for good.
    void fieldMapBlocks()
    {
        const QByteArray map = fieldRecord(1, 0) + fieldRecord(2, 4) + fieldRecord(3, 8, 1, 6)
            + fieldRecord(4, 2) + fieldRecord(5, 10, 1, 1) + fieldRecord(1, 20, 1, 2)
            + fieldRecord(6, 0xFFFF, 11) + fieldRecord(7, 0xFFFF, 5) + fieldRecord(8, 3, 100);
        Loaded l;
        load(&l, {metaItem(8, 0)}, QByteArray(16, '\0'), map);
        QVERIFY(l.ok);
        const mpp::FieldMap &f = l.set.fields;
        QCOMPARE(f.value(1).block, 0);
        QCOMPARE(f.value(1).offset, 0); // the first record of an id wins …
        QCOMPARE(f.value(2).block, 0);
        QCOMPARE(f.value(3).block, 0);
        QCOMPARE(f.value(4).block, 1);
        QCOMPARE(f.value(5).block, 1);
        // A record is as long as the furthest end of a field in its block: field 3 ends at 8 + 6 =
        // 14 in block 0, the second record of field 1 at 20 + 2 = 22 in block 1.
        QCOMPARE(l.set.recordSize[0], 14);
        QCOMPARE(l.set.recordSize[1], 22); // … but the second still sizes block 1
        QVERIFY(f.value(6).unplaced);
        QVERIFY(f.value(7).variable);
        QVERIFY(f.value(8).unplaced);
        QCOMPARE(f.value(8).block, -1);
    }

    void fixedRecords()
    {
        // Items at 0, 0 and 10 in 24 bytes of data; field 2 lies at the
        // record's end, field 3 beyond it, field 4 of size 1 gives 2 bytes.
        const QByteArray map = fieldRecord(1, 0, 1, 8) + fieldRecord(4, 2, 1, 1) + fieldRecord(2, 7, 1, 4)
            + fieldRecord(3, 9);
        QByteArray data;
        for (int i = 0; i < 24; ++i)
            data.append(char(i));
        Loaded l;
        // The record size is 13, from field 3 with 4 bytes at 9. From offset 10 there are 14 bytes
        // left, so the third item loses one.
        load(&l, {metaItem(8, 0), metaItem(8, 0), metaItem(8, 10), metaItem(8, -3)}, data, map);
        QCOMPARE(l.set.itemOffsets, (QList<qint32> {-3, 0, 10}));
        // Items 0 and 1 share offset 0. Both run to 10, the next larger offset, so the duplicate
        // does not leave the first one empty.
        const mpp::ItemView a = mpp::itemView(l.set, 0);
        QCOMPARE(a.fixed, data.left(10));
        QCOMPARE(mpp::itemView(l.set, 1).fixed, a.fixed);
        QCOMPARE(mpp::fieldBytes(a, 2), data.mid(7, 3)); // clipped at the record's end
        QCOMPARE(mpp::fieldBytes(a, 3), QByteArray());   // offset + 2 beyond the record
        QCOMPARE(mpp::fieldBytes(a, 4), data.mid(2, 2));
        // Field 2 has the 3 bytes 7, 8 and 9 left: enough for a short, low byte first, but not for
        // a 4-byte int, which gives the fallback 77.
        QCOMPARE(mpp::fieldShort(a, 2, 77), quint16(0x0807));
        QCOMPARE(mpp::fieldInt(a, 2, 77), 77u);
        // The last item runs to the end of the data, cut to the record size (13).
        QCOMPARE(mpp::itemView(l.set, 2).fixed, data.mid(10, 13));
        QVERIFY(mpp::itemView(l.set, 3).fixed.isEmpty());
    }

    void secondBlock()
    {
        // The offset drops from 4 to 0, so field 2 belongs to block 1 and is read from Fixed2Data.
        const QByteArray map = fieldRecord(1, 4) + fieldRecord(2, 0);
        QByteArray fixed2;
        for (int i = 0; i < 12; ++i)
            fixed2.append(char(0x40 + i));
        Loaded fits;
        load(&fits, {metaItem(8, 0), metaItem(8, 8)}, QByteArray(16, '\0'), map,
             mppw::metaStream({metaItem(9, 8), metaItem(9, 4)}), fixed2);
        QCOMPARE(mpp::fieldBytes(mpp::itemView(fits.set, 0), 2), fixed2.mid(8, 4));
        QCOMPARE(mpp::fieldBytes(mpp::itemView(fits.set, 1), 2), fixed2.mid(4, 4));
        Loaded odd;
        // One byte after the two 9-byte items makes the length uneven for the item count. The
        // second block's meta is then dropped as a whole, and a field placed there reads as empty.
        load(&odd, {metaItem(8, 0), metaItem(8, 8)}, QByteArray(16, '\0'), map,
             mppw::metaStream({metaItem(9, 8), metaItem(9, 4)}) + "x", fixed2);
        QVERIFY(odd.set.fixed2MetaItems.isEmpty());
        QCOMPARE(mpp::fieldBytes(mpp::itemView(odd.set, 0), 2), QByteArray());
    }

    void unusableTable()
    {
        CfbWriter w;
        QByteArray meta = mppw::metaStream({metaItem(8, 0)});
        // Spoiling the first byte makes the meta stream unacceptable, though its item and the data
        // are in place. The failed load must not leave data or fields in the set.
        meta[0] = 0;
        w.add(QStringLiteral("T/FixedMeta"), meta);
        w.add(QStringLiteral("T/FixedData"), "abcdefgh");
        CfbFile file;
        QString error;
        QVERIFY(file.openData(w.bytes(), &error));
        mpp::BlockSet set;
        QVERIFY(!mpp::loadBlocks(&set, file, QStringLiteral("T"), 8, fieldRecord(1, 0)));
        QVERIFY(set.fixedData.isEmpty() && set.fields.isEmpty());
        QVERIFY(!mpp::loadBlocks(&set, file, QStringLiteral("missing"), 8, {}));
    }

    void variableData()
    {
        // A value is a 4-byte length and then its bytes: here -1 at offset 0, and 4 at offset 4
        // followed by two UTF-16 letters.
        QByteArray data = mppw::i32(-1) + mppw::i32(4) + mppw::text(QStringLiteral("аб")).left(4);
        QByteArray meta(24, '\0');
        meta.replace(0, 4, mppw::i32(qint32(0xFADFADBA)));
        meta.replace(8, 4, mppw::i32(4)); // one item more than the stream holds
        auto item = [](quint32 uid, qint32 offset, quint16 type) {
            return mppw::i32(qint32(uid)) + mppw::i32(offset) + mppw::u16(type) + mppw::u16(0);
        };
        meta += item(7, 0, 14) + item(7, 4, 15) + item(8, -1, 14);
        mpp::VarIndex index;
        mpp::readVarMeta(&index, meta);
        // Reading stops at the 3 items present. The one with offset -1 is indexed as well, and its
        // uid is listed; it is hasVarData that turns it down.
        QCOMPARE(index.offsets.size(), 3);
        QVERIFY(mpp::varBytes(data, index, 7, 14).isEmpty());
        QVERIFY(mpp::hasVarData(index, 7, 14)); // present, though its length is -1
        QCOMPARE(mpp::varText(data, index, 7, 15), QStringLiteral("аб"));
        QVERIFY(!mpp::hasVarData(index, 8, 14)); // a negative offset
        QVERIFY(!mpp::hasVarData(index, 9, 14));
        QVERIFY(index.uniqueIds.contains(8));
        QVERIFY(mpp::varBytes(data.left(9), index, 7, 15).isEmpty()); // length beyond the data
    }

    void dates_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("day 99") << mppw::dayNumber(99) << QDateTime();
        // Day 100 is accepted and 99 is not. With 31 December 1983 as day 0, March 1984 ends on
        // day 91, so day 100 is 9 April.
        QTest::newRow("day 100") << mppw::dayNumber(100) << QDateTime(QDate(1984, 4, 9), QTime(0, 0));
        QTest::newRow("600 tenths") << mppw::dayNumber(100, 600) << QDateTime(QDate(1984, 4, 9), QTime(1, 0));
        QTest::newRow("no time") << mppw::dayNumber(100, 0xFFFF) << QDateTime(QDate(1984, 4, 9), QTime(0, 0));
        QTest::newRow("no day") << mppw::dayNumber(0xFFFF) << QDateTime();
        QTest::newRow("short") << mppw::u16(600) << QDateTime();
    }
    void dates()
    {
        QFETCH(QByteArray, bytes);
        QTEST(mpp::dateFromBytes(bytes), "expected");
    }

    void units_data()
    {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<QString>("code");
        QTest::newRow("35") << 35 << 7 << "m";
        QTest::newRow("21 takes the fallback") << 21 << 5 << "h";
        QTest::newRow("0 takes the fallback") << 0 << 40 << "ed";
        // Code 1 means d by itself: had it taken the fallback 5, the result would be h, as in the
        // row for 21.
        QTest::newRow("code 1") << 1 << 5 << "d";
        QTest::newRow("months elapsed") << 12 << 7 << "emo";
        QTest::newRow("13") << 13 << 7 << "d";
        QTest::newRow("percent") << 19 << 7 << "%";
        QTest::newRow("elapsed percent") << 20 << 7 << "e%";
    }
    void units()
    {
        QFETCH(int, units);
        QFETCH(int, fallback);
        QTEST(mpp::unitsCode(units, fallback), "code");
    }

    void notes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The explicit length 5 keeps the leading NUL, at which a QByteArray made from a plain C
        // string would end. What follows the NUL must not reach the text.
        QTest::newRow("rtf, then a NUL and more")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'d2\\'e5\\'ea\\'f1\\'f2}") + QByteArray("\0junk", 5)
            << "Текст";
        QTest::newRow("windows-1251") << QByteArray("  \xc1\xe5\xeb\xe5\xe6\xea\xe0 \n") << "Бележка";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void notes()
    {
        QFETCH(QByteArray, bytes);
        QTEST(mpp::notesText(bytes), "text");
    }

    void propertySets()
    {
        // A FILETIME counts in UTC, while the reader gives local time. The expected text goes
        // through toLocalTime() too, so the test does not depend on the machine's time zone.
        const QDateTime saved(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::UTC);
        const QByteArray set = mppw::propertySet(
            {mppw::setString(2, "\xd1\xea\xeb\xe0\xe4"), mppw::setCodePage(1251),
             mppw::setUnicode(4, QStringLiteral(" Иван ")), mppw::setFileTime(12, {}),
             mppw::setFileTime(13, saved), mppw::setString(3, "")});
        const QHash<int, QString> p = mpp::readPropertySet(set);
        QCOMPARE(p.value(2), QStringLiteral("Склад")); // the code page applies to earlier entries too
        QCOMPARE(p.value(4), QStringLiteral("Иван"));
        QVERIFY(!p.contains(12));
        QCOMPARE(p.value(13), saved.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        QByteArray other = set;
        other[0] = 'x';
        QVERIFY(mpp::readPropertySet(other).isEmpty());
        other = set;
        // Byte 44 holds the start of the section, after a 28-byte header and a 16-byte format id.
        // Set to 4 bytes before the end, it leaves no room for the size and count that open a
        // section.
        other.replace(44, 4, mppw::i32(set.size() - 4));
        QVERIFY(mpp::readPropertySet(other).isEmpty());
        QVERIFY(mpp::readPropertySet(set.left(60)).isEmpty());
    }

    void dumpHelpers()
    {
        QCOMPARE(mpp::hexBytes("\x01\xab\xff", 1, 5), QStringLiteral("ab ff"));
        QCOMPARE(mpp::hexBytes("\x01", 4, 2), QString());
        QList<QByteArray> slices;
        QList<qint64> offsets;
        // An item's end is sought among the items after it. The one at 4 passes over 0 and ends at
        // 8; the one at 0 also runs to 8, as the 4 stands before it. The slice at 8 is cut at the
        // 10 bytes of data, and 30 lies beyond them.
        mpp::splitFixedData({metaItem(8, 4), metaItem(8, 0), metaItem(8, 8), metaItem(8, 30)}, "0123456789",
                            &slices, &offsets);
        QCOMPARE(offsets, (QList<qint64> {4, 0, 8, 30}));
        QCOMPARE(slices, (QList<QByteArray> {"4567", "01234567", "89", ""}));
    }
};

ZMO_TEST(TestMppBlocks)
#include "tst_mppblocks.moc"
