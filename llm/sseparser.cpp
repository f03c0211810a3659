/*
 * Cuts a byte stream into lines and joins the data lines of each event into one payload. The
 * unfinished line waits in m_line between calls of feed(), and values collect in m_data until an
 * empty line closes the event. A line or event past its cap drops the current event; parsing then
 * goes on with the next one or, when set to stop, yields nothing more until reset().
 */
#include "llm/sseparser.h"

namespace llm {

void SseParser::setLimits(qsizetype maxLine, qsizetype maxEvent)
{
    m_maxLine = qMax<qsizetype>(1, maxLine);
    m_maxEvent = qMax<qsizetype>(1, maxEvent);
}

// The limits and the stop setting survive a reset.
void SseParser::reset()
{
    m_line.clear();
    m_data.clear();
    m_pending = false;
    m_scanFrom = 0;
    m_skipLine = false;
    m_dropEvent = false;
    m_overflowed = false;
}

void SseParser::overflow()
{
    m_overflowed = true;
    m_dropEvent = true;
    m_data.clear();
}

bool SseParser::stopped()
{
    if (!m_overflowed || !m_stopAtOverflow)
        return false;
    m_line.clear();
    m_data.clear();
    m_scanFrom = 0;
    m_pending = false;
    return true;
}

QList<QByteArray> SseParser::feed(QByteArrayView bytes)
{
    QList<QByteArray> out;
    if (stopped())
        return out;
    m_line.append(bytes.data(), bytes.size());
    qsizetype start = 0;
    for (;;) {
        // The search resumes where the last call stopped, so a long line that arrives in many
        // chunks is not scanned again from its start.
        const qsizetype nl = m_line.indexOf('\n', qMax(start, m_scanFrom));
        if (nl < 0)
            break;
        QByteArrayView line(m_line.constData() + start, nl - start);
        if (m_skipLine) {
            m_skipLine = false; // the tail of an over-long line
        } else if (line.size() > m_maxLine) {
            overflow();
        } else {
            if (line.endsWith('\r'))
                line.chop(1);
            handleLine(line, out);
        }
        if (stopped())
            return out;
        start = nl + 1;
    }
    m_line.remove(0, start);
    m_scanFrom = m_line.size();
    // The unfinished line is thrown away at once to keep memory bounded; m_skipLine makes the loop
    // above discard the rest of it up to its line feed.
    if (m_line.size() > m_maxLine) {
        overflow();
        m_skipLine = true;
        m_line.clear();
        m_scanFrom = 0;
    }
    return out;
}

QList<QByteArray> SseParser::finish()
{
    QList<QByteArray> out;
    if (stopped())
        return out;
    if (!m_line.isEmpty() && !m_skipLine) {
        QByteArrayView line(m_line);
        if (line.endsWith('\r'))
            line.chop(1);
        handleLine(line, out);
    }
    m_line.clear();
    m_scanFrom = 0;
    m_skipLine = false;
    if (stopped())
        return out;
    if (m_pending && !m_dropEvent)
        out.append(m_data);
    m_data.clear();
    m_pending = false;
    m_dropEvent = false;
    return out;
}

void SseParser::handleLine(QByteArrayView line, QList<QByteArray> &out)
{
    if (line.isEmpty()) {
        // The end of an event.
        if (m_pending && !m_dropEvent)
            out.append(m_data);
        m_data.clear();
        m_pending = false;
        m_dropEvent = false;
        return;
    }
    if (line.startsWith(':'))
        return; // comment
    if (!line.startsWith("data:"))
        return; // event name, id, retry and unknown fields are not used
    QByteArrayView value = line.sliced(5);
    // Only one space belongs to the syntax; further spaces are part of the value.
    if (value.startsWith(' '))
        value = value.sliced(1);
    if (m_dropEvent) {
        m_pending = true;
        return;
    }
    // The 1 stands for the joining line feed and is counted for the first value too: with a cap of
    // 10, a first value of 9 bytes fits and one of 10 does not.
    if (m_data.size() + value.size() + 1 > m_maxEvent) {
        overflow();
        m_pending = true;
        return;
    }
    // Tests m_pending, not whether m_data is empty, so that an empty first value followed by "b"
    // gives a line feed and "b".
    if (m_pending)
        m_data.append('\n');
    m_data.append(value.data(), value.size());
    m_pending = true;
}

} // namespace llm
