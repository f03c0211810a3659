/*
 * Reads A1-style references and formula text, and rewrites formulas while keeping what it does not
 * change. readRef decides what counts as a reference: the cell and range parsers build on it, and
 * tokenize asks it whether an identifier is a Ref or a Name. shiftFormula and withFilePrefixes
 * walk the tokens and copy the text between edits by position, so the tokens must come from that
 * very string. normalizeFormula works on plain characters instead.
 */
#include "domains/xl/refs.h"

#include <QSet>

namespace xl {

namespace {

// ASCII only, because readRef turns a letter into a number by its distance from 'A';
// QChar::isLetter would also accept letters of other scripts.
bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

} // namespace

// Text that is no reference gives a default RefParts, whose col of -1 makes valid() false. Spaces
// are not skipped, so callers with free text trim it first.
RefParts readRef(const QString &text)
{
    // ^(\$?)([A-Za-z]{1,3})(?:(\$?)(\d{1,7}))?$ read by hand: it runs for
    // every identifier of every formula.
    RefParts r;
    const int n = text.size();
    int i = 0;
    bool colAbs = false;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        colAbs = true;
        ++i;
    }
    int c = 0;
    int letters = 0;
    // Base 26 with A as 1 and Z as 26: "AB" gives 1 * 26 + 2 = 28, so col 27. A fourth letter
    // stays unread and fails below, where a digit is expected.
    while (i < n && isAsciiLetter(text.at(i)) && letters < 3) {
        c = c * 26 + (text.at(i).toUpper().unicode() - 'A' + 1);
        ++i;
        ++letters;
    }
    if (letters == 0)
        return {};
    bool rowAbs = false;
    int row = -1;
    if (i < n) {
        if (text.at(i) == QLatin1Char('$')) {
            rowAbs = true;
            ++i;
        }
        int digits = 0;
        qint64 value = 0;
        // Seven digits are enough for kMaxRow and cannot overflow value. An eighth leaves i short
        // of n and is rejected below, as is the "B" in "A1B".
        while (i < n && isAsciiDigit(text.at(i)) && digits < 7) {
            value = value * 10 + (text.at(i).unicode() - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || i != n)
            return {};
        if (value < 1 || value > kMaxRow)
            return {};
        row = int(value);
    }
    // c counts from 1, col from 0: "XFD" is 24 * 676 + 6 * 26 + 4 = 16384, so col 16383, the last
    // one allowed.
    if (c - 1 > kMaxCol)
        return {};
    r.row = row;
    r.col = c - 1;
    r.rowAbsolute = rowAbs;
    r.colAbsolute = colAbs;
    return r;
}

bool parseCellRef(const QString &text, int *row, int *col)
{
    const RefParts r = readRef(text.trimmed());
    if (!r.valid() || r.row < 1)
        return false;
    *row = r.row;
    *col = r.col;
    return true;
}

bool parseRange(const QString &text, int *row1, int *col1, int *row2, int *col2)
{
    // Without a colon the single part is both first and last, so "B2" yields a range of one cell.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() > 2)
        return false;
    const RefParts a = readRef(parts.first().trimmed());
    const RefParts b = readRef(parts.last().trimmed());
    if (!a.valid() || !b.valid())
        return false;
    if ((a.row < 0) != (b.row < 0))
        return false;
    // A lone "B" is refused, while "B:B" is a whole column. No cell has row 0, so it can mark that
    // case.
    if (a.row < 0) {
        if (parts.size() == 1)
            return false;
        *row1 = 0;
        *row2 = 0;
    } else {
        *row1 = std::min(a.row, b.row);
        *row2 = std::max(a.row, b.row);
    }
    *col1 = std::min(a.col, b.col);
    *col2 = std::max(a.col, b.col);
    return true;
}

// Reverses the letter sum of readRef, last letter first. For col 27, m is 27 and gives 'B', n
// becomes 27 / 26 = 1, then m is 0 and gives 'A': "AB". A negative col gives an empty string.
QString colLetters(int col)
{
    if (col < 0)
        return {};
    QString s;
    int n = col + 1;
    while (true) {
        const int m = n - 1;
        s.prepend(QChar(u'A' + m % 26));
        if (m < 26)
            break;
        n = m / 26;
    }
    return s;
}

QString cellName(int row, int col)
{
    return colLetters(col) + QString::number(row);
}

namespace {

// Digits are left out, as they start a number. The '$' is included so that "$A$1" reaches readRef
// in one piece.
bool isIdentStart(QChar c)
{
    return isAsciiLetter(c) || c == QLatin1Char('$') || c == QLatin1Char('_') || (c.unicode() > 127 && c.isLetter());
}

bool isIdentPart(QChar c)
{
    return c.isDigit() || isAsciiLetter(c) || c == QLatin1Char('$') || c == QLatin1Char('.') || c == QLatin1Char('_')
        || (c.unicode() > 127 && c.isLetterOrNumber());
}

// The first character at or after i that is not white space; a null QChar
// at the end.
QChar nextNonSpace(const QString &s, int i)
{
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return i < s.size() ? s.at(i) : QChar();
}

// A quoted text from the opening quote at i; doubled quotes stand for one.
// Returns the index after the closing quote, or -1 when it is missing.
int readQuoted(const QString &s, int i, QChar quote, QString *out)
{
    ++i;
    while (i < s.size()) {
        if (s.at(i) == quote) {
            if (i + 1 < s.size() && s.at(i + 1) == quote) {
                out->append(quote);
                i += 2;
                continue;
            }
            return i + 1;
        }
        out->append(s.at(i));
        ++i;
    }
    return -1;
}

} // namespace

QList<Token> tokenize(const QString &f)
{
    QList<Token> tokens;
    const int n = f.size();
    auto add = [&tokens](Token::Kind kind, const QString &text, int pos, int len, double number = 0) {
        tokens.append(Token{kind, text, number, pos, len});
    };
    int i = 0;
    while (i < n) {
        const QChar c = f.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const int start = i;
        if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && f.at(i + 1).isDigit())) {
            while (i < n && (f.at(i).isDigit() || f.at(i) == QLatin1Char('.')))
                ++i;
            // The exponent is taken only when a digit follows: "1E+5" is one number, but in
            // "1E+A1" the number ends at 1 and E becomes a Name.
            if (i < n && (f.at(i) == QLatin1Char('e') || f.at(i) == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (f.at(j) == QLatin1Char('+') || f.at(j) == QLatin1Char('-')))
                    ++j;
                if (j < n && f.at(j).isDigit()) {
                    i = j;
                    while (i < n && f.at(i).isDigit())
                        ++i;
                }
            }
            const QString text = f.mid(start, i - start);
            bool ok = false;
            const double v = text.toDouble(&ok);
            if (ok)
                add(Token::Number, text, start, i - start, v);
            else
                add(Token::Bad, text, start, i - start);
            continue;
        }
        if (c == QLatin1Char('"')) {
            QString text;
            const int end = readQuoted(f, i, QLatin1Char('"'), &text);
            if (end < 0) {
                add(Token::Bad, text, start, n - start);
                i = n;
            } else {
                add(Token::String, text, start, end - start);
                i = end;
            }
            continue;
        }
        if (c == QLatin1Char('\'')) {
            QString text;
            const int end = readQuoted(f, i, QLatin1Char('\''), &text);
            if (end >= 0 && end < n && f.at(end) == QLatin1Char('!')) {
                add(Token::SheetPrefix, text, start, end + 1 - start);
                i = end + 1;
            } else {
                const int stop = end < 0 ? n : end;
                add(Token::Bad, text, start, stop - start);
                i = stop;
            }
            continue;
        }
        if (isIdentStart(c)) {
            ++i;
            while (i < n && isIdentPart(f.at(i)))
                ++i;
            const QString text = f.mid(start, i - start);
            // Tested before readRef, so that the sheet name in "A1!B2" becomes a prefix and not a
            // cell.
            if (i < n && f.at(i) == QLatin1Char('!')) {
                add(Token::SheetPrefix, text, start, i + 1 - start);
                ++i;
                continue;
            }
            const QChar after = nextNonSpace(f, i);
            Token::Kind kind = Token::Name;
            // A following parenthesis makes it a call: "LOG10(" would otherwise read as column
            // LOG, row 10. Letters alone count as a column only beside a colon, as on both sides
            // of "A:C"; elsewhere "AB" stays a Name.
            if (after != QLatin1Char('(')) {
                const RefParts r = readRef(text);
                if (r.valid()) {
                    if (r.row >= 0 || (!tokens.isEmpty() && tokens.last().kind == Token::Colon))
                        kind = Token::Ref;
                    else if (after == QLatin1Char(':'))
                        kind = Token::Ref;
                }
            }
            add(kind, text, start, i - start);
            continue;
        }
        ++i;
        switch (c.unicode()) {
        case '(':
            add(Token::LeftParen, QStringLiteral("("), start, 1);
            continue;
        case ')':
            add(Token::RightParen, QStringLiteral(")"), start, 1);
            continue;
        case ',':
        case ';':
            // A semicolon gets the text "," too, so users of the tokens see one kind of separator;
            // pos still points at the original character.
            add(Token::Separator, QStringLiteral(","), start, 1);
            continue;
        case ':':
            add(Token::Colon, QStringLiteral(":"), start, 1);
            continue;
        default:
            break;
        }
        if (c == QLatin1Char('<') && i < n && (f.at(i) == QLatin1Char('=') || f.at(i) == QLatin1Char('>'))) {
            add(Token::Operator, f.mid(start, 2), start, 2);
            ++i;
            continue;
        }
        if (c == QLatin1Char('>') && i < n && f.at(i) == QLatin1Char('=')) {
            add(Token::Operator, f.mid(start, 2), start, 2);
            ++i;
            continue;
        }
        if (QStringLiteral("+-*/^&=<>%").contains(c))
            add(Token::Operator, QString(c), start, 1);
        else
            add(Token::Bad, QString(c), start, 1);
    }
    add(Token::End, QString(), n, 0);
    return tokens;
}

// A semicolon outside double quotes decides how commas are read. "SUM(1,5;2)" has one and becomes
// "SUM(1.5,2)"; "SUM(1,5)" has none and keeps its comma as a separator.
QString normalizeFormula(const QString &text)
{
    QString s = text.trimmed();
    int lead = 0;
    while (lead < s.size() && s.at(lead) == QLatin1Char('='))
        ++lead;
    s.remove(0, lead);

    bool inString = false;
    bool semicolon = false;
    for (const QChar c : std::as_const(s)) {
        // A doubled quote inside a string flips the flag twice and so leaves it unchanged.
        if (c == QLatin1Char('"'))
            inString = !inString;
        else if (!inString && c == QLatin1Char(';')) {
            semicolon = true;
            break;
        }
    }
    if (!semicolon)
        return s;

    QString out;
    out.reserve(s.size());
    inString = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"'))
            inString = !inString;
        // With semicolons as separators, a comma between two digits becomes the decimal point. The
        // neighbours are read from s, so replacements already made in out do not affect the test.
        if (!inString && c == QLatin1Char(';')) {
            out.append(QLatin1Char(','));
        } else if (!inString && c == QLatin1Char(',') && i > 0 && i + 1 < s.size() && s.at(i - 1).isDigit()
                   && s.at(i + 1).isDigit()) {
            out.append(QLatin1Char('.'));
        } else {
            out.append(c);
        }
    }
    return out;
}

// Only Ref tokens are rewritten; strings and spacing are copied as they stand. Moving "A1+$B2" one
// down and one right gives "B2+$B3": the '$' holds column B while its row still moves.
QString shiftFormula(const QString &formula, int dRow, int dCol)
{
    if (dRow == 0 && dCol == 0)
        return formula;
    QString out;
    int copied = 0;
    for (const Token &t : tokenize(formula)) {
        if (t.kind != Token::Ref)
            continue;
        const RefParts r = readRef(t.text);
        if (!r.valid())
            continue;
        out += QStringView(formula).mid(copied, t.pos - copied);
        // Widened to 64 bits so that the sum cannot overflow int before it is tested.
        const qint64 col = r.colAbsolute ? r.col : qint64(r.col) + dCol;
        const qint64 row = r.row < 0 || r.rowAbsolute ? r.row : qint64(r.row) + dRow;
        // A reference pushed off the top or left edge becomes #REF!, as "A1" does one row up.
        // Whole columns keep row -1 and must skip the row test.
        if (col < 0 || (r.row >= 0 && row < 1)) {
            out += QStringLiteral("#REF!");
        } else {
            if (r.colAbsolute)
                out += QLatin1Char('$');
            out += colLetters(int(std::min<qint64>(col, INT_MAX)));
            if (r.row >= 0) {
                if (r.rowAbsolute)
                    out += QLatin1Char('$');
                out += QString::number(row);
            }
        }
        copied = t.pos + t.len;
    }
    out += QStringView(formula).mid(copied);
    return out;
}

namespace {

// The functions a workbook file names with the "_xlfn." prefix: those added
// to spreadsheet programs after the file format was first defined.
const QSet<QString> &prefixedFunctions()
{
    // Filled on the first call and then kept. The lookup is exact, so callers must pass upper
    // case.
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const char *n :
             {"ACOT", "ACOTH", "AGGREGATE", "ARABIC", "ARRAYTOTEXT", "BASE", "BETA.DIST", "BETA.INV",
              "BINOM.DIST", "BINOM.DIST.RANGE", "BINOM.INV", "BITAND", "BITLSHIFT", "BITOR", "BITRSHIFT",
              "BITXOR", "BYCOL", "BYROW", "CEILING.MATH", "CEILING.PRECISE", "CHISQ.DIST", "CHISQ.DIST.RT",
              "CHISQ.INV", "CHISQ.INV.RT", "CHISQ.TEST", "CHOOSECOLS", "CHOOSEROWS", "COMBINA", "CONCAT",
              "CONFIDENCE.NORM", "CONFIDENCE.T", "COT", "COTH", "COVARIANCE.P", "COVARIANCE.S", "CSC", "CSCH",
              "DAYS", "DECIMAL", "DROP", "ENCODEURL", "ERF.PRECISE", "ERFC.PRECISE", "EXPAND", "EXPON.DIST",
              "F.DIST", "F.DIST.RT", "F.INV", "F.INV.RT", "F.TEST", "FIELDVALUE", "FILTERXML", "FLOOR.MATH",
              "FLOOR.PRECISE", "FORECAST.ETS", "FORECAST.ETS.CONFINT", "FORECAST.ETS.SEASONALITY",
              "FORECAST.ETS.STAT", "FORECAST.LINEAR", "FORMULATEXT", "GAMMA", "GAMMA.DIST", "GAMMA.INV",
              "GAMMALN.PRECISE", "GAUSS", "HSTACK", "HYPGEOM.DIST", "IFNA", "IFS", "IMAGE", "IMCOSH", "IMCOT",
              "IMCSC", "IMCSCH", "IMSEC", "IMSECH", "IMSINH", "IMTAN", "ISFORMULA", "ISOMITTED", "ISOWEEKNUM",
              "LAMBDA", "LET", "LOGNORM.DIST", "LOGNORM.INV", "MAKEARRAY", "MAP", "MAXIFS", "MINIFS",
              "MODE.MULT", "MODE.SNGL", "MUNIT", "NEGBINOM.DIST", "NETWORKDAYS.INTL", "NORM.DIST", "NORM.INV",
              "NORM.S.DIST", "NORM.S.INV", "NUMBERVALUE", "PDURATION", "PERCENTILE.EXC", "PERCENTILE.INC",
              "PERCENTRANK.EXC", "PERCENTRANK.INC", "PERMUTATIONA", "PHI", "POISSON.DIST", "QUARTILE.EXC",
              "QUARTILE.INC", "QUERYSTRING", "RANDARRAY", "RANK.AVG", "RANK.EQ", "REDUCE", "RRI", "SCAN", "SEC",
              "SECH", "SEQUENCE", "SHEET", "SHEETS", "SINGLE", "SKEW.P", "SORTBY", "STDEV.P", "STDEV.S",
              "STOCKHISTORY", "SWITCH", "T.DIST", "T.DIST.2T", "T.DIST.RT", "T.INV", "T.INV.2T", "T.TEST",
              "TAKE", "TEXTAFTER", "TEXTBEFORE", "TEXTJOIN", "TEXTSPLIT", "TOCOL", "TOROW", "UNICHAR",
              "UNICODE", "UNIQUE", "VALUETOTEXT", "VAR.P", "VAR.S", "VSTACK", "WEBSERVICE", "WEIBULL.DIST",
              "WORKDAY.INTL", "WRAPCOLS", "WRAPROWS", "XLOOKUP", "XMATCH", "XOR", "Z.TEST"})
            s.insert(QString::fromLatin1(n));
        return s;
    }();
    return names;
}

// The functions named with the worksheet prefix inside it as well.
bool worksheetPrefixed(const QString &upper)
{
    return upper == QLatin1String("SORT") || upper == QLatin1String("FILTER");
}

const QString kFunctionPrefix = QStringLiteral("_xlfn.");
const QString kWorksheetPrefix = QStringLiteral("_xlws.");

} // namespace

// Only a Name followed by a parenthesis token is a call, so function names inside strings stay
// alone. "IFNA(A1,0)" becomes "_xlfn.IFNA(A1,0)".
QString withFilePrefixes(const QString &formula)
{
    const QList<Token> tokens = tokenize(formula);
    QString out;
    int copied = 0;
    bool changed = false;
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        const Token &t = tokens.at(i);
        if (t.kind != Token::Name || tokens.at(i + 1).kind != Token::LeftParen)
            continue;
        // A prefix already written is part of the token text, so "_XLFN.CONCAT" is not found in
        // the set and gets no second one.
        const QString upper = t.text.toUpper();
        QString prefix;
        if (worksheetPrefixed(upper))
            prefix = kFunctionPrefix + kWorksheetPrefix;
        else if (prefixedFunctions().contains(upper))
            prefix = kFunctionPrefix;
        else
            continue;
        out += QStringView(formula).mid(copied, t.pos - copied);
        out += prefix;
        // Set to the start of the name, not its end, so the next copy brings the name along in its
        // original case.
        copied = t.pos;
        changed = true;
    }
    if (!changed)
        return formula;
    out += QStringView(formula).mid(copied);
    return out;
}

QString withoutFilePrefixes(const QString &name)
{
    QString bare = name;
    // Each round removes one prefix from the front, in either order, until none is left:
    // "_xlfn._xlws.SORT" takes two rounds.
    for (;;) {
        if (bare.startsWith(kFunctionPrefix, Qt::CaseInsensitive))
            bare.remove(0, kFunctionPrefix.size());
        else if (bare.startsWith(kWorksheetPrefix, Qt::CaseInsensitive))
            bare.remove(0, kWorksheetPrefix.size());
        else
            return bare;
    }
}

} // namespace xl
