#pragma once
// Moving the rows of the A1 references in a formula, in one pass over its
// characters (UTF-16 or UTF-8: every character that matters is ASCII).
#include <QtGlobal>

namespace xlsxformula {

namespace detail {

template<typename Ch>
constexpr bool upper(Ch c)
{
    return c >= 'A' && c <= 'Z';
}

template<typename Ch>
constexpr bool digit(Ch c)
{
    return c >= '0' && c <= '9';
}

template<typename Ch>
constexpr bool letter(Ch c)
{
    return upper(c) || (c >= 'a' && c <= 'z');
}

template<typename Ch>
constexpr bool word(Ch c)
{
    return letter(c) || digit(c) || c == '_';
}

// The digits s[from, to) as a number; 0 when they do not fit, as
// QString::toLongLong gives it.
template<typename Ch>
qint64 value(const Ch *s, qsizetype from, qsizetype to)
{
    constexpr qint64 most = 0x7FFFFFFFFFFFFFFF;
    qint64 v = 0;
    for (qsizetype i = from; i < to; ++i) {
        const int d = int(s[i] - '0');
        if (v > (most - d) / 10)
            return 0;
        v = v * 10 + d;
    }
    return v;
}

inline qint64 moved(qint64 row, int by)
{
    return qint64(quint64(row) + quint64(qint64(by)));
}

template<typename Ch>
qsizetype digitsEnd(const Ch *s, qsizetype i, qsizetype n)
{
    while (i < n && digit(s[i]))
        ++i;
    return i;
}

} // namespace detail

// Walks the formula s[0, n) and hands it on in pieces: copy(from, to) for
// text kept as it is, row(r) for the row number of a reference, moved by
// `by`. A reference is a cell ("B7", "$C$5"; up to three capital letters,
// not part of a longer name, not a function such as LOG10) or a whole-row
// range ("2:2", "$3:$5"); whole-column ranges have no row and stay, and so
// does everything inside '…' and "…" quotes (a doubled quote stays inside).
template<typename Ch, typename Copy, typename Row>
void shift(const Ch *s, qsizetype n, int by, Copy &&copy, Row &&row)
{
    using namespace detail;
    qsizetype kept = 0; // start of the text not handed on yet
    qsizetype i = 0;
    while (i < n) {
        const Ch c = s[i];
        if (c == '"' || c == '\'') {
            qsizetype j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            i = j;
            continue;
        }
        const Ch before = i > 0 ? s[i - 1] : Ch(' ');
        // A cell: [$]A[BC][$]123, not after a name character, a dot or a $,
        // not before a name character or "(".
        if (!(word(before) || before == '.' || before == '$')) {
            qsizetype j = i + (c == '$' ? 1 : 0);
            qsizetype letters = j;
            while (letters < n && upper(s[letters]) && letters - j < 4)
                ++letters;
            const qsizetype count = letters - j;
            if (count >= 1 && count <= 3 && !(letters < n && upper(s[letters]))) {
                qsizetype d = letters < n && s[letters] == '$' ? letters + 1 : letters;
                const qsizetype end = digitsEnd(s, d, n);
                if (end > d && !(end < n && (word(s[end]) || s[end] == '('))) {
                    copy(kept, d);
                    row(moved(value(s, d, end), by));
                    kept = i = end;
                    continue;
                }
            }
        }
        // A row range: [$]12:[$]34, not after a name character, a dot, a $
        // or a colon, not before a name character, "(", a dot or a colon.
        if (!(word(before) || before == '.' || before == '$' || before == ':')) {
            const qsizetype d1 = i + (c == '$' ? 1 : 0);
            const qsizetype e1 = digitsEnd(s, d1, n);
            if (e1 > d1 && e1 < n && s[e1] == ':') {
                const qsizetype d2 = e1 + 1 < n && s[e1 + 1] == '$' ? e1 + 2 : e1 + 1;
                const qsizetype e2 = digitsEnd(s, d2, n);
                if (e2 > d2 && !(e2 < n && (word(s[e2]) || s[e2] == '(' || s[e2] == '.' || s[e2] == ':'))) {
                    copy(kept, d1);
                    row(moved(value(s, d1, e1), by));
                    copy(e1, d2);
                    row(moved(value(s, d2, e2), by));
                    kept = i = e2;
                    continue;
                }
            }
        }
        ++i;
    }
    copy(kept, n);
}

} // namespace xlsxformula
