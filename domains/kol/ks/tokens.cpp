/*
 * Cuts the text of a query into tokens, each with its position and length in UTF-16 units. run()
 * skips white space, and next() chooses a reader by the first character; the reader moves the
 * index past its token and hands it to add(). The first unreadable place stops the work and leaves
 * a LexError as the last token, otherwise the list closes with End. The bracket positions are
 * computed before the loop, because columnRef looks them up.
 */
#include "domains/kol/ks/tokens.h"

#include <QByteArray>

#include <vector>

namespace kol::ks {

namespace {

// “ is an opening mark here, though literal() also takes it as a closing one.
bool isQuoteOpen(QChar c)
{
    return c == QLatin1Char('"') || c == QChar(0x201E) || c == QChar(0x201C);
}

// The code point at i and how many UTF-16 units it takes.
char32_t codePointAt(const QString &s, int i, int *width)
{
    // A surrogate without its partner is returned as it stands with width 1; being neither letter
    // nor digit, it ends up as an unknown sign.
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    }
    *width = 1;
    return c.unicode();
}

bool isWordChar(char32_t cp)
{
    return cp == U'_' || QChar::isLetter(cp) || QChar::isDigit(cp);
}

QString unescapeBraces(QString s)
{
    s.replace(QStringLiteral("{{"), QStringLiteral("{"));
    s.replace(QStringLiteral("}}"), QStringLiteral("}"));
    return s;
}

// Reads one text. m_tooLong says that the text was cut, so whatever touches its end may be
// incomplete.
class Tokenizer
{
public:
    Tokenizer(const QString &text, bool tooLong) : m_s(text), m_n(int(text.size())), m_tooLong(tooLong) {}

    QList<Token> run()
    {
        prepareBrackets();
        int i = 0;
        while (i < m_n) {
            int w = 1;
            const char32_t cp = codePointAt(m_s, i, &w);
            if (QChar::isSpace(cp)) {
                i += w;
                continue;
            }
            // "#" drops the rest of the text, not just of the line. Inside quotes or a column name
            // it is not met here, as those are read whole.
            if (cp == U'#')
                break;
            if (!next(i, cp, w))
                return m_out;
        }
        finish();
        return m_out;
    }

private:
    // Reads one token at i; false when it was a LexError (tokenizing stops).
    bool next(int &i, char32_t cp, int w)
    {
        const QChar c = m_s.at(i);
        if (isQuoteOpen(c))
            return literal(i);
        if (QChar::isDigit(cp))
            return number(i);
        if (QChar::isLetter(cp))
            return word(i);
        // Brackets that hold no column name go on to signKind, and "[" becomes a plain
        // OpenBracket.
        if (c == QLatin1Char('[') && columnRef(i))
            return true;
        // A comma separates only before white space or at the end. The one in 1,5 is taken by
        // number(), and the one in a,b is an unknown sign.
        if (c == QLatin1Char(',')) {
            if (i + 1 == m_n || m_s.at(i + 1).isSpace())
                return sign(i, 1, TokenKind::Comma);
            return unknown(i, 1);
        }
        // The two-character signs are tried first; otherwise "<=" would fall apart into "<" and
        // "=".
        if (c == QLatin1Char('<')) {
            if (i + 1 < m_n && m_s.at(i + 1) == QLatin1Char('='))
                return sign(i, 2, TokenKind::LessEqualSign);
            if (i + 1 < m_n && m_s.at(i + 1) == QLatin1Char('>'))
                return sign(i, 2, TokenKind::NotEqualSign);
            return sign(i, 1, TokenKind::LessSign);
        }
        if (c == QLatin1Char('>')) {
            if (i + 1 < m_n && m_s.at(i + 1) == QLatin1Char('='))
                return sign(i, 2, TokenKind::GreaterEqualSign);
            return sign(i, 1, TokenKind::GreaterSign);
        }
        // LexError stands here for "not a sign" and produces no token by itself.
        const TokenKind k = signKind(c);
        if (k != TokenKind::LexError)
            return sign(i, 1, k);
        return unknown(i, w);
    }

    // Typographic forms share a kind with the plain ones: the en dash and U+2212 are minus, × and
    // ÷ are "*" and "/", and ≠ equals "<>".
    static TokenKind signKind(QChar c)
    {
        switch (c.unicode()) {
        case '(': return TokenKind::OpenParen;
        case ')': return TokenKind::CloseParen;
        case '[': return TokenKind::OpenBracket;
        case ']': return TokenKind::CloseBracket;
        case ';': return TokenKind::Semicolon;
        case '+': return TokenKind::PlusSign;
        case '-': case 0x2013: case 0x2212: return TokenKind::MinusSign;
        case '*': case 0x00D7: return TokenKind::StarSign;
        case '/': case 0x00F7: return TokenKind::SlashSign;
        case '%': return TokenKind::PercentSign;
        case '^': return TokenKind::CaretSign;
        case '&': return TokenKind::AmpSign;
        case '=': return TokenKind::EqualSign;
        case 0x2260: return TokenKind::NotEqualSign;
        case 0x2264: return TokenKind::LessEqualSign;
        case 0x2265: return TokenKind::GreaterEqualSign;
        case ':': return TokenKind::ColonSign;
        default: return TokenKind::LexError;
        }
    }

    // A token that reaches the cut of an over-long query is no token: the
    // query is refused there.
    bool add(Token t)
    {
        // With the cut at 100, a word of 3 characters at 96 is kept, while one at 97 is refused,
        // as its rest may lie beyond the cut.
        if (m_tooLong && t.pos + t.len >= m_n) {
            tooLong(t.pos);
            return false;
        }
        m_out.append(std::move(t));
        return true;
    }

    bool sign(int &i, int len, TokenKind kind)
    {
        Token t;
        t.kind = kind;
        t.text = m_s.mid(i, len);
        t.pos = i;
        t.len = len;
        i += len;
        return add(std::move(t));
    }

    bool unknown(int i, int w)
    {
        lexError(i, w, QStringLiteral("непознат знак „%1“").arg(m_s.mid(i, w)));
        return false;
    }

    // The token's text carries the message for the user, not a piece of the query; position and
    // length mark the place.
    void lexError(int pos, int len, const QString &message)
    {
        Token t;
        t.kind = TokenKind::LexError;
        t.text = message;
        t.pos = pos;
        t.len = len;
        m_out.append(std::move(t));
    }

    void tooLong(int pos)
    {
        lexError(pos, 0, QStringLiteral("заявката е твърде дълга"));
    }

    bool literal(int &i)
    {
        const bool straight = m_s.at(i) == QLatin1Char('"');
        int j = i + 1;
        for (; j < m_n; ++j) {
            const QChar c = m_s.at(j);
            // Curly quotes do not nest: after „ the first “ or ” ends the literal, and a straight
            // quote inside is plain text.
            if (straight ? c == QLatin1Char('"') : (c == QChar(0x201C) || c == QChar(0x201D)))
                break;
        }
        if (j >= m_n) {
            // In a cut text the closing mark may lie beyond the cut, so the length is reported and
            // not the quotes.
            if (m_tooLong)
                tooLong(i);
            else
                lexError(i, m_n - i, QStringLiteral("незатворени кавички"));
            return false;
        }
        Token t;
        t.kind = TokenKind::TextLit;
        // The text leaves out the quote marks, the position and length include them: „аб“ at 0 has
        // the text аб and length 4.
        t.text = unescapeBraces(m_s.mid(i + 1, j - i - 1));
        t.pos = i;
        t.len = j - i + 1;
        i = j + 1;
        return add(std::move(t));
    }

    // A digit run; any Unicode decimal digit counts by its value.
    int digits(int j, QByteArray *ascii) const
    {
        while (j < m_n) {
            int w = 1;
            const char32_t cp = codePointAt(m_s, j, &w);
            if (!QChar::isDigit(cp))
                break;
            ascii->append(char('0' + QChar::digitValue(cp)));
            j += w;
        }
        return j;
    }

    bool digitAt(int j) const
    {
        if (j >= m_n)
            return false;
        int w = 1;
        return QChar::isDigit(codePointAt(m_s, j, &w));
    }

    bool number(int &i)
    {
        QByteArray ascii;
        int j = digits(i, &ascii);
        int separators = 0;
        // A separator belongs to the number only when a digit follows: "5, 6" gives 5, a comma and
        // 6, while "1,5" is one number.
        while (j < m_n && (m_s.at(j) == QLatin1Char('.') || m_s.at(j) == QLatin1Char(','))
               && digitAt(j + 1)) {
            ascii.append('.');
            ++separators;
            j = digits(j + 1, &ascii);
        }
        Token t;
        // 1.2.3 has two separators and becomes a BadNumber without a value. That is no LexError,
        // so tokenizing goes on.
        t.kind = separators <= 1 ? TokenKind::NumberLit : TokenKind::BadNumber;
        t.text = m_s.mid(i, j - i);
        if (separators <= 1)
            t.number = ascii.toDouble();
        t.pos = i;
        t.len = j - i;
        i = j;
        return add(std::move(t));
    }

    // Digits and "_" continue a word, as in КГ_М, but next() starts one only at a letter.
    int wordEnd(int j) const
    {
        while (j < m_n) {
            int w = 1;
            if (!isWordChar(codePointAt(m_s, j, &w)))
                break;
            j += w;
        }
        return j;
    }

    bool word(int &i)
    {
        int j = wordEnd(i);
        // НАЙ-МАЛКО and НАЙ-МНОГО are one word.
        if (j + 1 < m_n && m_s.at(j) == QLatin1Char('-') && m_s.mid(i, j - i) == QStringLiteral("НАЙ")) {
            // Elsewhere a hyphen ends the word, so А-Б is a word, a minus and a word. НАЙ-5 stays
            // apart too, since a letter must follow.
            int w = 1;
            if (QChar::isLetter(codePointAt(m_s, j + 1, &w)))
                j = wordEnd(j + 1);
        }
        Token t;
        t.kind = TokenKind::Word;
        t.text = m_s.mid(i, j - i);
        t.pos = i;
        t.len = j - i;
        i = j;
        return add(std::move(t));
    }

    // For every position: where the next "]" is, and where the next character
    // is that a column name may not hold (";", a line feed, a quote mark, a
    // comma before white space). Computed once, so that a query full of "["
    // stays linear.
    void prepareBrackets()
    {
        // The value m_n means "none". The extra entry at the end allows a lookup at i + 1 even
        // when "[" is the last character.
        m_nextClose.assign(size_t(m_n) + 1, m_n);
        m_nextBad.assign(size_t(m_n) + 1, m_n);
        // Goes from right to left, so that each position can take over the answer of the next. In
        // "[Ниво]" positions 0 to 5 get 5 as the next "]".
        for (int k = m_n - 1; k >= 0; --k) {
            const QChar c = m_s.at(k);
            m_nextClose[size_t(k)] = c == QLatin1Char(']') ? k : m_nextClose[size_t(k) + 1];
            const bool bad = c == QLatin1Char(';') || c == QLatin1Char('\n') || c == QChar(0x201E)
                             || c == QChar(0x201C) || c == QLatin1Char('"')
                             || (c == QLatin1Char(',') && k + 1 < m_n && m_s.at(k + 1).isSpace());
            m_nextBad[size_t(k)] = bad ? k : m_nextBad[size_t(k) + 1];
        }
    }

    bool columnRef(int &i)
    {
        const int close = m_nextClose[size_t(i) + 1];
        // In "[а; б]" the ";" at 2 comes before the "]" at 5, so this is no column name.
        if (close >= m_n || m_nextBad[size_t(i) + 1] < close)
            return false;
        int k = i + 1;
        while (k < close && m_s.at(k).isSpace())
            ++k;
        int w = 1;
        // The first character after white space must be a letter, which leaves "[1]" and "[ ]" as
        // ordinary brackets.
        if (k >= close || !QChar::isLetter(codePointAt(m_s, k, &w)))
            return false;
        Token t;
        t.kind = TokenKind::ColumnRef;
        t.text = m_s.mid(i + 1, close - i - 1).trimmed();
        t.pos = i;
        t.len = close - i + 1;
        i = close + 1;
        return add(std::move(t));
    }

    void finish()
    {
        // Reached when the cut text ended in white space or a "#" comment: no token touched the
        // cut, yet the query is still refused.
        if (m_tooLong) {
            tooLong(m_n);
            return;
        }
        Token t;
        t.kind = TokenKind::End;
        t.pos = m_n;
        m_out.append(std::move(t));
    }

    // A copy, not a reference: tokenize passes a temporary that is gone before run() starts.
    const QString m_s;
    const int m_n;
    const bool m_tooLong;
    std::vector<int> m_nextClose;
    std::vector<int> m_nextBad;
    QList<Token> m_out;
};

} // namespace

QList<Token> tokenize(const QString &text)
{
    // Only the first MaxQueryLength characters are read at all.
    const bool tooLong = text.size() > MaxQueryLength;
    // A text of exactly MaxQueryLength is read whole and not refused.
    Tokenizer t(tooLong ? text.left(MaxQueryLength) : text, tooLong);
    return t.run();
}

} // namespace kol::ks
