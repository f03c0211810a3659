#pragma once
// Line framing of a server-sent event stream. Feeds on raw bytes as they
// arrive (chunk boundaries anywhere) and returns the data payloads of the
// completed events; it never decodes text.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace llm {

class SseParser
{
public:
    // Caps against a stream that never ends a line or an event: a longer line
    // or event is dropped whole and overflowed() turns true.
    static constexpr qsizetype kDefaultMaxLine = 8 * 1024 * 1024;
    static constexpr qsizetype kDefaultMaxEvent = 16 * 1024 * 1024;

    QList<QByteArray> feed(QByteArrayView bytes);
    // The payloads still held at the end of the stream (a last line without
    // its line feed, a last event without its empty line).
    QList<QByteArray> finish();
    void reset();

    bool overflowed() const { return m_overflowed; }
    void setLimits(qsizetype maxLine, qsizetype maxEvent);
    // When set, the stream ends at the first overflow: feed returns only the
    // payloads completed before it, and everything after it is ignored.
    void setStopAtOverflow(bool stop) { m_stopAtOverflow = stop; }

private:
    void handleLine(QByteArrayView line, QList<QByteArray> &out);
    void overflow();
    // True (and the buffers emptied) once the stream ended at an overflow.
    bool stopped();

    QByteArray m_line;     // bytes that do not yet end in a line feed
    QByteArray m_data;     // joined data values of the event being read
    bool m_pending = false; // a data line of the current event was seen
    qsizetype m_scanFrom = 0;  // m_line holds no line feed before this offset
    bool m_skipLine = false;   // the current line passed the cap; drop until its end
    bool m_dropEvent = false;  // the current event passed the cap; drop it whole
    bool m_overflowed = false;
    bool m_stopAtOverflow = false;
    qsizetype m_maxLine = kDefaultMaxLine;
    qsizetype m_maxEvent = kDefaultMaxEvent;
};

} // namespace llm
