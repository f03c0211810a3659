#include "formats/legacyformats.h"
#include "formats/legacytext.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <cctype>

namespace {

// Destinations whose text is never shown.
const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> set = {
        "colortbl", "stylesheet", "info", "pict", "object", "header", "footer", "headerl", "headerr",
        "headerf", "footerl", "footerr", "footerf", "listtable", "listoverridetable", "rsidtbl",
        "themedata", "colorschememapping", "datastore", "latentstyles", "generator", "xmlnstbl",
        "fldinst", "filetbl", "revtbl", "pgdsctbl", "mmathPr", "wgrffmtfilter", "listtext", "pntext",
        "pntxta", "pntxtb", "bkmkstart", "bkmkend"};
    return set;
}

// Control words that stand for one character.
QChar wordCharacter(const QByteArray &word)
{
    static const QHash<QByteArray, char16_t> table = {
        {"par", u'\n'},      {"line", u'\n'},      {"sect", u'\n'},      {"page", u'\n'},
        {"row", u'\n'},      {"tab", u'\t'},       {"cell", u'\t'},      {"emdash", 0x2014},
        {"endash", 0x2013},  {"bullet", 0x2022},   {"lquote", 0x2018},   {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}};
    return QChar(table.value(word, 0));
}

constexpr int MaxGroups = 1000;
constexpr qint64 MaxRtfBytes = 209715200;

struct GroupState
{
    bool skip = false;
    int unicodeSkip = 1;
    int font = -1;
    bool fontTable = false;
};

// One pass over the bytes. Groups nested deeper than MaxGroups are counted
// rather than pushed, so the stack stays bounded.
class RtfScanner
{
public:
    explicit RtfScanner(const QByteArray &rtf) : m_in(rtf) { m_stack.append(GroupState {}); }

    QString run()
    {
        while (m_pos < m_in.size()) {
            const char c = m_in.at(m_pos);
            if (c == '\r' || c == '\n')
                ++m_pos;
            else if (c == '{')
                openGroup();
            else if (c == '}')
                closeGroup();
            else if (c == '\\') {
                if (!control())
                    break;
            } else {
                ++m_pos;
                const auto b = uchar(c);
                put(b >= 0x80 ? decode(b) : QChar(b));
            }
        }
        return m_out;
    }

private:
    GroupState &top() { return m_stack.last(); }

    void openGroup()
    {
        ++m_pos;
        if (m_stack.size() >= MaxGroups) {
            ++m_overflow;
        } else {
            m_stack.append(top());
        }
        if (m_in.mid(m_pos, 2) == "\\*") {
            top().skip = true;
            m_pos += 2;
        }
    }

    void closeGroup()
    {
        ++m_pos;
        if (m_overflow > 0)
            --m_overflow;
        else if (m_stack.size() > 1)
            m_stack.removeLast();
        m_pendingFallback = 0;
    }

    // A backslash at m_pos; false when it is the last byte.
    bool control()
    {
        if (m_pos + 1 >= m_in.size())
            return false;
        const char next = m_in.at(m_pos + 1);
        if (next == '\'') {
            bool ok = false;
            const uint value = m_in.mid(m_pos + 2, 2).toUInt(&ok, 16);
            m_pos += 4;
            put(decode(ok && m_in.mid(m_pos - 2, 2).size() == 2 ? uchar(value) : 0));
        } else if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
            controlWord();
        } else {
            m_pos += 2;
            symbol(next);
        }
        return true;
    }

    void symbol(char c)
    {
        switch (c) {
        case '\n': case '\r': put(QChar(u'\n')); break;
        case '~': put(QChar(0x00A0)); break;
        case '_': put(QChar(u'-')); break;
        case '\\': case '{': case '}': put(QChar(QLatin1Char(c))); break;
        default: break;
        }
    }

    void controlWord()
    {
        qsizetype at = m_pos + 1;
        while (at < m_in.size() && std::isalpha(uchar(m_in.at(at))))
            ++at;
        const QByteArray word = m_in.mid(m_pos + 1, at - m_pos - 1);
        bool hasParam = false;
        int param = 0;
        if (at < m_in.size() && (m_in.at(at) == '-' || std::isdigit(uchar(m_in.at(at))))) {
            const qsizetype begin = at++;
            while (at < m_in.size() && std::isdigit(uchar(m_in.at(at))))
                ++at;
            hasParam = true;
            param = m_in.mid(begin, at - begin).toInt();
        }
        if (at < m_in.size() && m_in.at(at) == ' ')
            ++at;
        m_pos = at;
        applyWord(word, hasParam, param);
    }

    void applyWord(const QByteArray &word, bool hasParam, int param)
    {
        if (word == "bin") {
            // Binary data: the parameter's count of bytes is not RTF.
            m_pos += qMax(0, param);
            return;
        }
        if (skippedDestinations().contains(word))
            top().skip = true;
        if (word == "fonttbl") {
            top().fontTable = true;
            return;
        }
        if (top().fontTable) {
            if (word == "f" && hasParam)
                m_fontDefined = param;
            else if (word == "fcharset" && hasParam && m_fontDefined >= 0)
                m_charsets.insert(m_fontDefined, param);
            return;
        }
        if (hasParam && formattingWord(word, param))
            return;
        const QChar ch = wordCharacter(word);
        if (!ch.isNull())
            put(ch);
    }

    // Words with a parameter that change the state; true when handled.
    bool formattingWord(const QByteArray &word, int param)
    {
        if (word == "f")
            top().font = param;
        else if (word == "deff")
            m_defaultFont = param;
        else if (word == "ansicpg")
            m_codePage = param;
        else if (word == "uc")
            top().unicodeSkip = param;
        else if (word == "u") {
            put(QChar(char16_t(uint(param) & 0xFFFF)));
            m_pendingFallback = top().unicodeSkip;
        } else
            return false;
        return true;
    }

    QChar decode(uchar b) const
    {
        const int font = m_stack.last().font >= 0 ? m_stack.last().font : m_defaultFont;
        const int charset = m_charsets.value(font, -1);
        const QByteArray one(1, char(b));
        if (charset == 204)
            return LegacyFormats::decodeCp1251(one).at(0);
        if (charset == 238)
            return LegacyFormats::decodeCp1252(one).at(0);
        return m_codePage == 1251 ? LegacyFormats::decodeCp1251(one).at(0)
                                  : LegacyFormats::decodeCp1252(one).at(0);
    }

    void put(QChar ch)
    {
        if (top().skip || top().fontTable)
            return;
        if (m_pendingFallback > 0) {
            --m_pendingFallback;
            return;
        }
        m_out.append(ch);
    }

    const QByteArray &m_in;
    qsizetype m_pos = 0;
    QList<GroupState> m_stack;
    qint64 m_overflow = 0;
    int m_pendingFallback = 0;
    int m_codePage = 1252;
    int m_defaultFont = -1;
    int m_fontDefined = -1;
    QHash<int, int> m_charsets;
    QString m_out;
};

QString shapeRtfText(const QString &raw)
{
    QStringList lines = raw.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = legacyTableLine(line);
    static const QRegularExpression runs(QStringLiteral("\n{3,}"));
    return lines.join(QLatin1Char('\n')).replace(runs, QStringLiteral("\n\n")).trimmed();
}

} // namespace

QString LegacyFormats::rtfToText(const QByteArray &rtf)
{
    return shapeRtfText(RtfScanner(rtf).run());
}

DocContent LegacyFormats::readRtf(const QString &path)
{
    DocContent c;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        c.error = QStringLiteral("Файлът не може да бъде отворен.");
        return c;
    }
    if (f.size() > MaxRtfBytes) {
        c.error = QStringLiteral("Файлът е твърде голям (над 200 MB).");
        return c;
    }
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith("{\\rtf")) {
        c.error = QStringLiteral("Файлът не е валиден RTF.");
        return c;
    }
    c.ok = true;
    c.kind = QStringLiteral("text");
    c.format = QStringLiteral("rtf");
    c.text = rtfToText(bytes);
    return c;
}
