#include "formats/legacyformats.h"
#include "formats/legacytext.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <array>
#include <cctype>
#include <map>
#include <optional>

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

// The code page that a font's \fcharset names; 0 for the charsets that name
// none (default, symbol, OEM and unknown ones) and for ANSI (0): their fonts
// follow the document's \ansicpg, except ANSI in a document of a double-byte
// page (RtfScanner::codePage).
int charsetCodePage(int charset)
{
    switch (charset) {
    case 77: return 10000;  // Mac Roman
    case 128: return 932;   // Shift JIS
    case 129: return 949;   // Hangul
    case 130: return 1361;  // Johab
    case 134: return 936;   // GB2312
    case 136: return 950;   // Big5
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Central European
    case 254: return 437;   // PC 437
    default: return 0;
    }
}

// Whether the byte starts a two-byte character in a double-byte code page.
bool isLeadByte(int codePage, uchar b)
{
    switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    case 1361: return (b >= 0x84 && b <= 0xD3) || (b >= 0xD8 && b <= 0xDE) || (b >= 0xE0 && b <= 0xF9);
    default: return false;
    }
}

// One code page's decoding of bytes from 0x80 up. Windows-1251 and -1252 use
// the program's own tables; others the platform's converters, where it has
// one. A page without a decoder reads as Windows-1252.
class CodePage
{
public:
    explicit CodePage(int number)
    {
        if (number == 1251 || number == 1252) {
            for (int b = 0x80; b <= 0xFF; ++b)
                m_high[b - 0x80] = ownTable(number, uchar(b));
            return;
        }
        const QByteArray names[] = {number == 10000 ? QByteArray("macintosh") : "windows-" + QByteArray::number(number),
                                    "cp" + QByteArray::number(number)};
        for (const QByteArray &name : names) {
            QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
            if (decoder.isValid()) {
                m_decoder.emplace(std::move(decoder));
                break;
            }
        }
        bool anyDecoded = false;
        for (int b = 0x80; m_decoder && b <= 0xFF; ++b) {
            const auto byte = uchar(b);
            if (isLeadByte(number, byte))
                continue;
            m_high[b - 0x80] = one(m_decoder->decode(QByteArray(1, char(byte))));
            anyDecoded = anyDecoded || m_high[b - 0x80] != QChar(QChar::ReplacementCharacter);
        }
        // A page of longer sequences (UTF-8, GB18030) decodes no byte alone;
        // this reader does not read such pages.
        m_decodable = anyDecoded || (m_decoder && isLeadByte(number, 0x81));
        if (!m_decodable) {
            for (int b = 0x80; b <= 0xFF; ++b)
                m_high[b - 0x80] = ownTable(1252, uchar(b));
        }
    }

    bool decodable() const { return m_decodable; }
    // A byte from 0x80 up that is not a lead byte.
    QChar high(uchar b) const { return m_high[b - 0x80]; }
    // A lead byte and its trail.
    QChar pair(uchar lead, uchar trail) const
    {
        const char bytes[2] = {char(lead), char(trail)};
        return one(m_decoder->decode(QByteArray(bytes, 2)));
    }

private:
    static QChar ownTable(int number, uchar b)
    {
        const QByteArray byte(1, char(b));
        return (number == 1251 ? LegacyFormats::decodeCp1251(byte) : LegacyFormats::decodeCp1252(byte)).at(0);
    }
    static QChar one(const QString &decoded)
    {
        return decoded.size() == 1 ? decoded.at(0) : QChar(QChar::ReplacementCharacter);
    }

    bool m_decodable = true;
    mutable std::optional<QStringDecoder> m_decoder; // stateless: decoding leaves it as it was
    std::array<QChar, 128> m_high {};
};

constexpr int MaxGroups = 1000;
constexpr int MaxCodePages = 16;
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
                putByte(uchar(c));
            }
        }
        flushLead();
        return m_out;
    }

    // The code pages that had no decoder for bytes of the text, in the order met.
    QList<int> undecodedPages() const { return m_undecoded; }

private:
    GroupState &top() { return m_stack.last(); }

    void openGroup()
    {
        ++m_pos;
        flushLead();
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
        flushLead();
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
            putByte(ok && m_in.mid(m_pos - 2, 2).size() == 2 ? uchar(value) : 0);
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

    // The code page of text in the current font.
    int codePage() const
    {
        const int font = m_stack.last().font >= 0 ? m_stack.last().font : m_defaultFont;
        const int charset = m_charsets.value(font, -1);
        // ANSI is Windows-1252. Writers put the letters of a single-byte
        // document page under it too (Cyrillic in a 1251 document), so there
        // the document's page is kept; a double-byte page cannot be what an
        // ANSI font's bytes mean.
        if (charset == 0)
            return isLeadByte(m_codePage, 0x81) ? 1252 : m_codePage;
        const int named = charsetCodePage(charset);
        return named != 0 ? named : m_codePage;
    }

    // A document names a handful of code pages; past MaxCodePages of them
    // the rest read as Windows-1252 (with the note), so that a file naming
    // thousands costs no more than a few.
    const CodePage &page(int number)
    {
        auto it = m_pages.find(number);
        if (it == m_pages.end()) {
            if (m_pages.size() >= std::size_t(MaxCodePages))
                return m_pages.try_emplace(0, 0).first->second;
            it = m_pages.try_emplace(number, number).first;
        }
        return it->second;
    }

    // One byte of text, as a text byte or a \'hh escape. A fallback after \u
    // counts bytes, so both bytes of a double-byte character are skipped.
    void putByte(uchar b)
    {
        if (top().skip || top().fontTable)
            return;
        if (m_pendingFallback > 0) {
            --m_pendingFallback;
            return;
        }
        if (m_lead >= 0) {
            const uchar lead = uchar(m_lead);
            m_lead = -1;
            m_out.append(page(m_leadPage).pair(lead, b));
            return;
        }
        if (b < 0x80) {
            m_out.append(QChar(b));
            return;
        }
        const int number = codePage();
        const CodePage &cp = page(number);
        if (!cp.decodable() && !m_undecoded.contains(number) && m_undecoded.size() < MaxCodePages)
            m_undecoded.append(number);
        if (cp.decodable() && isLeadByte(number, b)) {
            m_lead = b;
            m_leadPage = number;
            return;
        }
        m_out.append(cp.high(b));
    }

    // A lead byte whose trail did not follow within its group.
    void flushLead()
    {
        if (m_lead >= 0)
            m_out.append(QChar(QChar::ReplacementCharacter));
        m_lead = -1;
    }

    void put(QChar ch)
    {
        if (top().skip || top().fontTable)
            return;
        flushLead();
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
    std::map<int, CodePage> m_pages;
    QList<int> m_undecoded;
    int m_lead = -1;
    int m_leadPage = 0;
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

QString LegacyFormats::rtfToText(const QByteArray &rtf, QString *note)
{
    RtfScanner scanner(rtf);
    const QString text = shapeRtfText(scanner.run());
    if (note) {
        QStringList notes;
        for (const int number : scanner.undecodedPages())
            notes << QStringLiteral("Кодовата страница %1 на документа не може да бъде декодирана — "
                                    "буквите извън латиницата може да са показани грешно.")
                         .arg(number);
        *note = notes.join(QLatin1Char(' '));
    }
    return text;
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
    c.text = rtfToText(bytes, &c.note);
    return c;
}
