/*
 * Holds a workbook in memory while it is filled, and gives texts and numbers the form the sheet
 * XML needs. The cell setters of XlsxBook look up the style's index, put any text into the sheet's
 * shared byte buffer through XlsxCells, and fill in a slot with the kind, the buffer offset or
 * number, and the style; cellAt() goes back from slot to buffer. A sheet must be in the list
 * before a setter names it, since the setters index the list directly. Overwriting a cell changes
 * only its slot: the old text stays in the buffer.
 */
#include "formats/xlsxbook.h"

#include "formats/xlsxformula.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

namespace xlsxtext {

namespace {

// Control characters that escape() removes.
constexpr bool removed(char16_t c)
{
    // XML 1.0 allows no characters below U+0020 but these three.
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
}

} // namespace

QString escape(const QString &text)
{
    // The first pass only looks for a character that needs work; without one the text itself comes
    // back, shared and not copied.
    qsizetype i = 0;
    const qsizetype n = text.size();
    const QChar *s = text.constData();
    while (i < n) {
        const char16_t c = s[i].unicode();
        if (c < 0x3f && (c == u'&' || c == u'<' || c == u'>' || c == u'"' || removed(c)))
            break;
        ++i;
    }
    if (i == n)
        return text;
    QString out;
    out.reserve(n + 16);
    out.append(s, i);
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        switch (c) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default:
            if (!removed(c))
                out += s[i];
        }
    }
    return out;
}

void appendUtf8(QByteArray &out, QStringView text, bool escaped)
{
    const qsizetype n = text.size();
    const char16_t *s = text.utf16();
    const qsizetype start = out.size();
    // A UTF-16 unit takes at most three bytes, and a surrogate pair four for its two units. Only
    // the entities, up to six bytes for one unit, can outgrow this.
    out.resize(start + 3 * n); // room for all but the entities
    char *p = out.data() + start;
    char *end = out.data() + out.size();
    auto room = [&](qsizetype need) {
        if (end - p >= need)
            return;
        // resize() may move the buffer, so the position is kept as an offset and both pointers are
        // taken anew.
        const qsizetype at = p - out.data();
        out.resize(out.size() + std::max<qsizetype>(need + 3 * n, out.size() / 2));
        p = out.data() + at;
        end = out.data() + out.size();
    };
    auto put = [&](const char *text, int length) {
        room(length);
        std::memcpy(p, text, size_t(length));
        p += length;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            if (!escaped) {
                room(1);
                *p++ = char(c);
                continue;
            }
            switch (c) {
            case u'&': put("&amp;", 5); break;
            case u'<': put("&lt;", 4); break;
            case u'>': put("&gt;", 4); break;
            case u'"': put("&quot;", 6); break;
            default:
                if (!removed(c)) {
                    room(1);
                    *p++ = char(c);
                }
            }
        } else if (c < 0x800) {
            room(2);
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            room(3);
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            // When escaping, a pair may stand on both sides of removed control
            // characters: it is one character once they are gone.
            qsizetype j = i + 1;
            while (escaped && j < n && removed(s[j]))
                ++j;
            // Only a high surrogate followed by a low one makes a pair. D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
            if (c < 0xDC00 && j < n && s[j] >= 0xDC00 && s[j] <= 0xDFFF) {
                const char32_t u = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (s[j] - 0xDC00);
                room(4);
                *p++ = char(0xF0 | (u >> 18));
                *p++ = char(0x80 | ((u >> 12) & 0x3F));
                *p++ = char(0x80 | ((u >> 6) & 0x3F));
                *p++ = char(0x80 | (u & 0x3F));
                // Jumps to the low surrogate, past any control characters between. After a lone
                // surrogate i stays, and the loop drops those characters itself.
                i = j;
            } else {
                room(1);
                *p++ = '?';
            }
        }
    }
    out.resize(p - out.data());
}

char *writeNumber(char *out, double value)
{
    // Negative zero compares equal to 0 and loses its sign here.
    if (!std::isfinite(value) || value == 0) {
        *out = '0';
        return out + 1;
    }
    // The shortest digits that read back as the value, then Qt's choice
    // between the decimal and the exponent form: the shorter, the decimal
    // one on a tie.
    char sci[40];
    const std::to_chars_result r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const char *p = sci;
    char *o = out;
    if (*p == '-')
        *o++ = *p++;
    char digits[24];
    int count = 0;
    while (*p != 'e') {
        if (*p != '.')
            digits[count++] = *p;
        ++p;
    }
    int exponent = 0;
    // p stands on the 'e'. from_chars() takes no plus sign, so the sign is skipped and applied by
    // hand.
    std::from_chars(p + 2, r.ptr, exponent);
    if (p[1] == '-')
        exponent = -exponent;
    // 123.45 comes as 1.2345e+02: digits 12345, count 5, exponent 2, point 3.
    const int point = exponent + 1; // digits before the decimal point
    int bias = 4; // "e", the sign and two digits
    // The decimal point counts too: 1200000 has none where 1.2e+06 has one, and 0.001 has one
    // where 1e-03 has none.
    if (count <= point && count > 1)
        ++bias;
    else if (count == 1 && point <= 0)
        --bias;
    // The cases are a value below 1, one whose digits reach the decimal point, and one that needs
    // zeros before it. 0.001 has point -2 and bias 3: 3 <= 3 keeps it decimal, while 0.0001 gives
    // 4 <= 3 and becomes 1e-04. 10000 has point 5 against 1 + 4 and stays; 100000 has 6 and
    // becomes 1e+05.
    const bool decimal = point <= 0 ? 1 - point <= bias : point <= count ? 0 <= bias : point <= count + bias;
    if (decimal) {
        if (point <= 0) {
            *o++ = '0';
            *o++ = '.';
            // 0.00123 has digits 123 and point -2, so two zeros follow the "0.".
            for (int i = 0; i < -point; ++i)
                *o++ = '0';
            std::memcpy(o, digits, size_t(count));
            o += count;
        } else if (point >= count) {
            std::memcpy(o, digits, size_t(count));
            o += count;
            for (int i = count; i < point; ++i)
                *o++ = '0';
        } else {
            std::memcpy(o, digits, size_t(point));
            o += point;
            *o++ = '.';
            std::memcpy(o, digits + point, size_t(count - point));
            o += count - point;
        }
        return o;
    }
    *o++ = digits[0];
    if (count > 1) {
        *o++ = '.';
        std::memcpy(o, digits + 1, size_t(count - 1));
        o += count - 1;
    }
    *o++ = 'e';
    int x = point - 1;
    *o++ = x < 0 ? '-' : '+';
    if (x < 0)
        x = -x;
    if (x < 10)
        *o++ = '0';
    // An exponent has at most three digits. The longest result is a sign, 17 digits, the point and
    // "e-308", 24 characters.
    return std::to_chars(o, o + 4, x).ptr;
}

QString number(double value)
{
    char buffer[32];
    const char *end = writeNumber(buffer, value);
    return QString::fromLatin1(buffer, end - buffer);
}

} // namespace xlsxtext

// The reference holds only until another cell is added to the same row, as the vector may move its
// slots. Columns stay strictly ascending within a row; the binary searches here and in find()
// depend on it.
XlsxCells::Slot &XlsxCells::at(int row, int column)
{
    Row *cells = nullptr;
    if (!m_rows.empty() && std::prev(m_rows.end())->first <= row) {
        const auto last = std::prev(m_rows.end());
        if (last->first == row) {
            cells = &last->second;
        } else {
            // Rows mostly come in order and as wide as the one before.
            const size_t wide = last->second.size();
            cells = &m_rows.emplace_hint(m_rows.end(), row, Row())->second;
            cells->reserve(wide);
        }
    } else {
        cells = &m_rows[row];
    }
    // Filling from left to right appends without a search.
    if (cells->empty() || cells->back().column < column) {
        cells->push_back(Slot());
        cells->back().column = column;
        return cells->back();
    }
    const auto it = std::lower_bound(cells->begin(), cells->end(), column,
                                     [](const Slot &s, int c) { return s.column < c; });
    if (it != cells->end() && it->column == column)
        return *it;
    Slot slot;
    slot.column = column;
    return *cells->insert(it, slot);
}

// Null for a missing cell, and no cell is made. The pointer lasts until the row gets another cell.
const XlsxCells::Slot *XlsxCells::find(int row, int column) const
{
    const auto r = m_rows.find(row);
    if (r == m_rows.end())
        return nullptr;
    const auto it = std::lower_bound(r->second.begin(), r->second.end(), column,
                                     [](const Slot &s, int c) { return s.column < c; });
    return it != r->second.end() && it->column == column ? &*it : nullptr;
}

void XlsxCells::append(QStringView text, bool escaped)
{
    const qsizetype at = m_texts.size();
    // Four bytes are held for the length, which is known only once the text is encoded. memcpy()
    // writes it because the offset need not be aligned.
    m_texts.append("\0\0\0\0", 4);
    xlsxtext::appendUtf8(m_texts, text, escaped);
    const quint32 n = quint32(m_texts.size() - at - 4);
    std::memcpy(m_texts.data() + at, &n, 4);
}

quint32 XlsxCells::storeText(QStringView text)
{
    const qint64 at = m_texts.size();
    append(text, true);
    // Offsets are 32 bits wide. Once the buffer passes 0xFFFFFFFF the flag stays set, since later
    // offsets would wrap.
    m_overflow = m_overflow || m_texts.size() > qint64(0xFFFFFFFF);
    return quint32(at);
}

quint32 XlsxCells::storeFormula(QStringView formula)
{
    const qint64 at = m_texts.size();
    append(formula, false);
    m_overflow = m_overflow || m_texts.size() > qint64(0xFFFFFFFF);
    return quint32(at);
}

quint32 XlsxCells::storeFormulaText(QStringView formula, QStringView cached)
{
    const qint64 at = m_texts.size();
    append(formula, false);
    // The cached text lies right behind the formula, so one offset finds both.
    append(cached, true);
    m_overflow = m_overflow || m_texts.size() > qint64(0xFFFFFFFF);
    return quint32(at);
}

QByteArrayView XlsxCells::text(quint32 at, int index) const
{
    // After an overflow an offset may point at a different text, so nothing is read.
    if (m_overflow || qsizetype(at) + 4 > m_texts.size())
        return {};
    const char *p = m_texts.constData() + at;
    quint32 n = 0;
    std::memcpy(&n, p, 4);
    // Index 1 is valid only for an offset from storeFormulaText(): it steps over the first length
    // and text. The view points into the buffer, so it must not be kept while more texts are
    // stored.
    if (index > 0) {
        p += 4 + n;
        std::memcpy(&n, p, 4);
    }
    return QByteArrayView(p + 4, n);
}

QString XlsxBook::colName(int column)
{
    // The letters have no zero digit, hence n - 1: 28 gives d = 27 and 'B', then n = 1 gives 'A',
    // so "AB". Zero or less gives an empty string.
    QString s;
    int n = column;
    while (n > 0) {
        const int d = n - 1;
        s.prepend(QChar(u'A' + d % 26));
        n = d / 26;
    }
    return s;
}

QString XlsxBook::cleanSheetName(const QString &name)
{
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    QString s = name;
    s.replace(bad, QStringLiteral(" "));
    if (s.size() > 31)
        s.truncate(31);
    return s.isEmpty() ? QStringLiteral("Лист") : s;
}

QString XlsxBook::quoteSheet(const QString &name)
{
    // Cleaned as in addSheet(), so the reference names the sheet as it is stored. Apostrophes are
    // doubled after the cut to 31 characters: Q1's becomes 'Q1''s'.
    QString s = cleanSheetName(name);
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString XlsxBook::shiftRows(const QString &formula, int n)
{
    if (n == 0)
        return formula;
    QString out;
    out.reserve(formula.size() + 8);
    const char16_t *s = reinterpret_cast<const char16_t *>(formula.utf16());
    // shift() reports in two ways: stretches of the formula to copy as they are, and row numbers
    // to write out between them.
    xlsxformula::shift(s, formula.size(), n, [&](qsizetype from, qsizetype to) {
        out.append(QStringView(s + from, to - from));
    }, [&](qint64 row) { out += QString::number(row); });
    return out;
}

XlsxStyle XlsxBook::noticeStyle()
{
    XlsxStyle style;
    style.bold = true;
    style.size = 11;
    style.color = QStringLiteral("C00000");
    return style;
}

int XlsxBook::addSheet(const QString &name)
{
    Sheet s;
    s.name = cleanSheetName(name);
    sheets.append(std::move(s));
    return int(sheets.size() - 1);
}

void XlsxBook::setWidth(int sheet, int column, double width)
{
    sheets[sheet].widths.insert(column, width);
}

int XlsxBook::styleIndex(const XlsxStyle &style)
{
    // Cells mostly come in runs of one style.
    if (m_lastStyle < styles.size() && styles.at(m_lastStyle) == style)
        return m_lastStyle;
    // Styles are only appended here, so an index stored in a slot stays valid. Index 0 is the
    // default style the list starts with.
    qsizetype i = styles.indexOf(style);
    if (i < 0) {
        styles.append(style);
        i = styles.size() - 1;
    }
    m_lastStyle = int(i);
    return m_lastStyle;
}

XlsxBook::Cell XlsxBook::cellAt(int sheet, int row, int column) const
{
    // A missing sheet or cell reads like a cell that has only style 0.
    Cell c;
    if (sheet < 0 || sheet >= sheets.size())
        return c;
    const XlsxCells &cells = sheets.at(sheet).cells;
    const XlsxCells::Slot *s = cells.find(row, column);
    if (!s)
        return c;
    c.kind = s->kind;
    c.number = s->number;
    c.style = s->style;
    // The kind decides which fields count: setNumber() leaves an old text offset in the slot, and
    // setString() an old number.
    if (c.kind == 1 || c.kind == 3)
        c.text = QString::fromUtf8(cells.text(s->text));
    else if (c.kind == 4)
        c.text = QString::fromUtf8(cells.text(s->text)) + QChar(0) + QString::fromUtf8(cells.text(s->text, 1));
    return c;
}

namespace {

QStringView withoutEquals(const QString &formula)
{
    return formula.startsWith(QLatin1Char('=')) ? QStringView(formula).mid(1) : QStringView(formula);
}

} // namespace

void XlsxBook::setString(int sheet, int row, int column, const QString &text, const XlsxStyle &style)
{
    const int s = styleIndex(style);
    XlsxCells &cells = sheets[sheet].cells;
    const quint32 at = cells.storeText(text);
    XlsxCells::Slot &c = cells.at(row, column);
    c.kind = 1;
    c.text = at;
    c.style = s;
}

void XlsxBook::setNumber(int sheet, int row, int column, double value, const XlsxStyle &style)
{
    const int s = styleIndex(style);
    XlsxCells::Slot &c = sheets[sheet].cells.at(row, column);
    c.kind = 2;
    c.number = value;
    c.style = s;
}

void XlsxBook::setFormula(int sheet, int row, int column, const QString &formula, double cached,
                          const XlsxStyle &style)
{
    const int s = styleIndex(style);
    XlsxCells &cells = sheets[sheet].cells;
    const quint32 at = cells.storeFormula(withoutEquals(formula));
    XlsxCells::Slot &c = cells.at(row, column);
    c.kind = 3;
    c.text = at;
    c.number = cached;
    c.style = s;
}

void XlsxBook::setFormulaText(int sheet, int row, int column, const QString &formula,
                              const QString &cached, const XlsxStyle &style)
{
    const int s = styleIndex(style);
    // A U+0000 in the formula ends it: what follows goes to the cached text.
    QStringView f = withoutEquals(formula);
    XlsxCells &cells = sheets[sheet].cells;
    quint32 at = 0;
    // "A1", U+0000, "x" with the cached text "y" is stored as formula "A1" and cached "xy".
    // Escaping removes U+0000 from the cached text, so the one cellAt() puts between the two is
    // the only one.
    const qsizetype zero = f.indexOf(QChar(0));
    if (zero >= 0)
        at = cells.storeFormulaText(f.left(zero), f.mid(zero + 1).toString() + cached);
    else
        at = cells.storeFormulaText(f, cached);
    XlsxCells::Slot &c = cells.at(row, column);
    c.kind = 4;
    c.text = at;
    c.style = s;
}

void XlsxBook::setStyle(int sheet, int row, int column, const XlsxStyle &style)
{
    const int s = styleIndex(style);
    sheets[sheet].cells.at(row, column).style = s;
}

void XlsxBook::merge(int sheet, int row1, int column1, int row2, int column2)
{
    // Rows 1 to 2 of columns 1 to 3 give "A1:C2". The corners are not sorted, so the caller passes
    // the top left one first.
    sheets[sheet].merges.append(colName(column1) + QString::number(row1) + QLatin1Char(':')
                                + colName(column2) + QString::number(row2));
}

void XlsxBook::freeze(int sheet, int row, int column)
{
    sheets[sheet].freezeRow = row;
    sheets[sheet].freezeCol = column;
}

void XlsxBook::addChart(int sheet, const XlsxChart &chart)
{
    if (sheet < 0 || sheet >= sheets.size())
        return;
    sheets[sheet].charts.append(chart);
}
