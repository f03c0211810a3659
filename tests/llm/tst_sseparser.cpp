/*
 * Tests a parser that turns a server-sent event stream, fed in arbitrary byte chunks, into a list
 * of data payloads. Payloads come back from feed as events are completed, and finish hands over
 * what is still pending at the end. The parser keeps partial lines and events between calls, so a
 * test case starts with a new parser. The tests cover line framing, independence from chunk
 * borders, and the size limits.
 */
#include "llm/sseparser.h"
#include "support/testmain.h"

#include <QTest>

namespace {
// Gathers the payloads of a whole stream. finish must come after the last chunk, since it releases
// an event whose closing blank line never arrived. The parser is passed by reference so the caller
// can still ask it about overflow.
QList<QByteArray> sseAll(llm::SseParser &p, const QList<QByteArray> &chunks)
{
    QList<QByteArray> out;
    for (const QByteArray &chunk : chunks)
        out += p.feed(chunk);
    out += p.finish();
    return out;
}
} // namespace

class TestSseParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void framing_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QList<QByteArray>>("payloads");
        QTest::newRow("no space") << QByteArray("data:x\n\n") << QList<QByteArray>{"x"};
        QTest::newRow("one space") << QByteArray("data: x\n\n") << QList<QByteArray>{"x"};
        // Only one space after the colon belongs to the syntax; a second one is part of the
        // payload.
        QTest::newRow("two spaces") << QByteArray("data:  x\n\n") << QList<QByteArray>{" x"};
        QTest::newRow("two data lines") << QByteArray("data: a\ndata:b\n\n") << QList<QByteArray>{"a\nb"};
        // A data line with no value still yields one empty payload, whereas blank lines with no
        // data line before them yield none.
        QTest::newRow("empty value counts") << QByteArray("data:\n\n") << QList<QByteArray>{""};
        QTest::newRow("blank line without data") << QByteArray("\n\ndata: a\n\n\n") << QList<QByteArray>{"a"};
        QTest::newRow("other fields ignored")
            << QByteArray(": ping\nevent: message_stop\nid: 4\ndata: {}\n\n") << QList<QByteArray>{"{}"};
        QTest::newRow("crlf lines") << QByteArray("data: a\r\n\r\ndata: b\r\n\r\n")
                                    << QList<QByteArray>{"a", "b"};
        QTest::newRow("lone cr ends no line") << QByteArray("data: a\rb\n\n") << QList<QByteArray>{"a\rb"};
        QTest::newRow("last event without blank line") << QByteArray("data: a\n\ndata: b\n")
                                                       << QList<QByteArray>{"a", "b"};
        // The carriage return at the very end is dropped even though no line feed follows, unlike
        // one in the middle of a line.
        QTest::newRow("last line without line feed") << QByteArray("data: a\n\ndata: b\r")
                                                     << QList<QByteArray>{"a", "b"};
    }
    void framing()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QList<QByteArray>, payloads);
        llm::SseParser p;
        QCOMPARE(sseAll(p, {stream}), payloads);
        QVERIFY(!p.overflowed());
    }

    // Chunk boundaries anywhere (inside "data:", inside a UTF-8 letter,
    // between CR and LF) give the same payloads as the whole stream.
    void splitAnywhere()
    {
        const QByteArray stream = QStringLiteral(
            "event: content_block_delta\r\ndata: {\"text\":\"Щъ\"}\r\n\r\n"
            ": comment\ndata: първи ред\ndata:втори\n\ndata:  Ж\r\n\r\ndata: край")
                                      .toUtf8();
        llm::SseParser whole;
        const QList<QByteArray> expected = sseAll(whole, {stream});
        // The fourth payload has no line ending in the stream, so it comes only from finish.
        QCOMPARE(expected.size(), 4);
        QCOMPARE(QString::fromUtf8(expected.at(1)), QStringLiteral("първи ред\nвтори"));

        // The first cut visits all byte positions, and the second moves on from it in steps of 7
        // to limit the number of runs. When i equals j, or a cut lies at either end, some chunks
        // are empty and must change nothing.
        for (qsizetype i = 0; i <= stream.size(); ++i) {
            for (qsizetype j = i; j <= stream.size(); j += 7) {
                llm::SseParser p;
                const QList<QByteArray> got =
                    sseAll(p, {stream.left(i), stream.mid(i, j - i), stream.mid(j)});
                QVERIFY2(got == expected, qPrintable(QStringLiteral("split at %1, %2").arg(i).arg(j)));
            }
        }
        // With one byte per chunk, no chunk holds a complete Cyrillic letter, which takes two
        // bytes in UTF-8.
        llm::SseParser bytewise;
        QList<QByteArray> bytes;
        for (char c : stream)
            bytes.append(QByteArray(1, c));
        QCOMPARE(sseAll(bytewise, bytes), expected);
    }

    void oversizedLineAndEventAreDropped()
    {
        llm::SseParser p;
        // The first limit is for a line, the second for an event. The lines with letters are 14
        // bytes, under 16, but their three values make 24 bytes plus two joining line feeds, 26 in
        // all, which is over 24.
        p.setLimits(16, 24);
        QList<QByteArray> out;
        // An over-long line arriving in chunks without a line feed.
        out += p.feed("data: 0123456789");
        // The first chunk is exactly 16 bytes, so this one takes the line over its limit. The rest
        // of that line, "tail", must be thrown away too and not be read as a new line.
        out += p.feed("0123456789");
        out += p.feed("tail\n\n");
        // An event over its cap made of short lines.
        out += p.feed("data: aaaaaaaa\ndata: bbbbbbbb\ndata: cccccccc\n\n");
        // Later events still arrive.
        out += p.feed("data: ok\n\n");
        out += p.finish();
        QCOMPARE(out, QList<QByteArray>{"ok"});
        // The flag stays set after later events parse normally, until reset clears it.
        QVERIFY(p.overflowed());
        p.reset();
        QVERIFY(!p.overflowed());
    }
};

ZMO_TEST(TestSseParser)
#include "tst_sseparser.moc"
