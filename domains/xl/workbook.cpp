// The own workbook's model: cell values from and to their text, names,
// style attributes, clearing and counting.
#include "domains/xl/workbook.h"

#include "domains/xl/refs.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace xl {

namespace {

// Accepts "1 234,5" with plain or no-break spaces; "1.5", "+5" and "5%" don't fit and are read as
// texts.
const QRegularExpression &numberPattern()
{
    static const QRegularExpression re(QStringLiteral("^-?\\d[\\d \\x{00A0}]*(?:,\\d+)?$"));
    return re;
}

// Texts that reading would take for a number, so that they need the
// apostrophe.
const QRegularExpression &numberLikePattern()
{
    // Wider than numberPattern: a plus, a decimal point and a percent sign fit too. An apostrophe
    // too many costs nothing, as reading takes it off again.
    static const QRegularExpression re(QStringLiteral("^[-+]?\\d[\\d \\x{00A0}]*(?:[.,]\\d+)?\\s*%?$"));
    return re;
}

const QRegularExpression &bookNamePattern()
{
    static const QRegularExpression re(QStringLiteral("^[a-z0-9][a-z0-9-]{0,39}$"));
    return re;
}

const QRegularExpression &forbiddenSheetChars()
{
    static const QRegularExpression re(QStringLiteral("[\\[\\]:*?/\\\\]"));
    return re;
}

const QRegularExpression &colourPattern()
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-F]{6}$"));
    return re;
}

} // namespace

void Sheet::clear(int row1, int col1, int row2, int col2)
{
    // The whole map is walked, since a column's cells are spread over the rows. erase() returns
    // the next cell, so only the other branch steps on.
    for (auto it = cells.begin(); it != cells.end();) {
        const int row = keyRow(it.key());
        const int col = keyCol(it.key());
        // With a first row of 0, row2 is not looked at: clear(0, 3, 0, 3) empties column D.
        const bool inRows = row1 == 0 || (row >= row1 && row <= row2);
        if (inRows && col >= col1 && col <= col2)
            it = cells.erase(it);
        else
            ++it;
    }
}

int Sheet::lastRow() const
{
    // The row is in the high bits of the key, so the last key has the largest row. The largest
    // column can be in any row, which is why colCount() looks at all keys.
    return cells.isEmpty() ? 0 : keyRow(cells.lastKey());
}

int Sheet::colCount() const
{
    int cols = 0;
    for (auto it = cells.keyBegin(); it != cells.keyEnd(); ++it)
        cols = std::max(cols, keyCol(*it) + 1);
    return cols;
}

int Workbook::sheetIndex(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (int i = 0; i < sheets.size(); ++i) {
        if (sheets.at(i).name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Workbook::cellCount() const
{
    qsizetype n = 0;
    for (const Sheet &s : sheets)
        n += s.cells.size();
    return int(n);
}

// The first character is tested before the number pattern, so "'12" stays a text. What fits no
// test, an empty text included, becomes a text as it stands.
TCell cellFromText(const QString &text)
{
    const QString t = text.trimmed();
    TCell cell;
    if (t.startsWith(QLatin1Char('='))) {
        // Kept in the comma style, as every stored formula.
        cell.kind = TCell::Formula;
        cell.text = normalizeFormula(t.mid(1).trimmed());
        return cell;
    }
    if (t.startsWith(QLatin1Char('\''))) {
        cell.kind = TCell::Text;
        // Blanks after the apostrophe stay: "'  a" gives a text with two leading blanks.
        cell.text = t.mid(1);
        return cell;
    }
    if (numberPattern().match(t).hasMatch()) {
        QString digits = t;
        digits.remove(QLatin1Char(' '));
        digits.remove(QChar(0x00A0));
        digits.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double n = digits.toDouble(&ok);
        // A run of digits too long for a double falls through and is kept as a text.
        if (ok && std::isfinite(n)) {
            // Taken at 15 significant digits, as a spreadsheet takes a typed
            // number, so that the written text reads back as the same value.
            cell.kind = TCell::Number;
            cell.number = QString::number(n, 'g', 15).toDouble();
            return cell;
        }
    }
    cell.kind = TCell::Text;
    cell.text = t;
    return cell;
}

QString numberText(double value)
{
    // 1234.5 gives "1234,5" directly, while 0.00001 comes out as "1e-05", is written again as
    // "0.00001" and ends as "0,00001".
    QString s = QString::number(value, 'g', 15);
    // Beyond the general form's range the fixed form with as many decimals as
    // the value needs: a fixed count would write a small number as 0.
    if (s.contains(QLatin1Char('e')))
        s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Without the test for a point the zeros of a whole number such as 100 would be cut.
    if (s.contains(QLatin1Char('.'))) {
        int end = int(s.size());
        while (end > 0 && s.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end > 0 && s.at(end - 1) == QLatin1Char('.'))
            --end;
        s.truncate(end);
    }
    // Comes last, as the steps above look for a point.
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString escapeCellText(const QString &text)
{
    // cellValues() undoes this in reading. A value must fit on one line and between two bars, so
    // "a|b" becomes "a\|b". Carriage returns are dropped.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('|'))
            out += QLatin1String("\\|");
        else if (c != QLatin1Char('\r'))
            out += c;
    }
    return out;
}

QString cellToText(const TCell &cell)
{
    switch (cell.kind) {
    case TCell::Formula:
        return QLatin1Char('=') + escapeCellText(cell.text);
    case TCell::Number:
        return numberText(cell.number);
    case TCell::Text:
        break;
    }
    // The tests run on the trimmed text because reading trims first; the text written is the
    // untrimmed one. A text "'a" is written "''a", and reading takes off one apostrophe.
    const QString t = cell.text.trimmed();
    // An empty text and one with leading blanks keep their apostrophe, or the
    // next reading would skip the value (and shift the row) or trim it.
    const bool quote = t.startsWith(QLatin1Char('=')) || t.startsWith(QLatin1Char('\''))
        || numberLikePattern().match(t).hasMatch() || cell.text.isEmpty()
        || (!cell.text.isEmpty() && cell.text.at(0).isSpace());
    return (quote ? QStringLiteral("'") : QString()) + escapeCellText(cell.text);
}

bool validSheetName(const QString &name, QString *reason)
{
    // The first rule broken gives the reason, and an empty one means valid. *reason is therefore
    // emptied on success.
    QString why;
    if (name.trimmed().isEmpty())
        why = QStringLiteral("името на листа е празно");
    else if (name.size() > 31)
        why = QStringLiteral("името на листа „%1“ е над 31 знака").arg(name);
    else if (name.contains(forbiddenSheetChars()))
        why = QStringLiteral("в името на листа „%1“ има забранен знак ([ ] : * ? / \\)").arg(name);
    else if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        why = QStringLiteral("името на листа „%1“ започва или завършва с апостроф").arg(name);
    if (reason)
        *reason = why;
    return why.isEmpty();
}

bool validBookName(const QString &name)
{
    return bookNamePattern().match(name).hasMatch();
}

QString styleText(const Style &style)
{
    // The words are those parseStyle() reads: bold with a fill gives "получер; фон D9E1F2". Unset
    // attributes are left out, and a style without attributes gives an empty text.
    QStringList parts;
    if (style.bold)
        parts << QStringLiteral("получер");
    if (style.italic)
        parts << QStringLiteral("курсив");
    if (style.border)
        parts << QStringLiteral("рамка");
    if (style.wrap)
        parts << QStringLiteral("пренос");
    if (!style.align.isEmpty())
        parts << style.align;
    if (!style.fill.isEmpty())
        parts << QStringLiteral("фон ") + style.fill;
    if (!style.color.isEmpty())
        parts << QStringLiteral("цвят ") + style.color;
    if (style.size > 0)
        parts << QStringLiteral("размер ") + numberText(style.size);
    // Last: reading takes everything after "формат " as the format.
    if (!style.format.isEmpty())
        parts << QStringLiteral("формат ") + style.format;
    return parts.join(QStringLiteral("; "));
}

bool parseStyle(const QString &range, const QString &attributes, Style *out, QString *reason)
{
    const auto failWith = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Filled piece by piece and copied to *out only at the end, which is what keeps *out unchanged
    // on failure.
    Style s;
    s.range = range.trimmed().toUpper();
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!parseRange(s.range, &r1, &c1, &r2, &c2))
        return failWith(QStringLiteral("„%1“ не е обхват (A3:E3, D:D)").arg(range));
    QString rest = attributes;
    const QString formatWord = QStringLiteral("формат ");
    // Taken out before the split because a format may hold semicolons itself: "получер; формат
    // 0,00;-0,00" gives the format "0,00;-0,00" and leaves "получер; " for the loop.
    const qsizetype at = attributes.indexOf(formatWord);
    if (at >= 0) {
        s.format = attributes.mid(at + formatWord.size()).trimmed();
        rest = attributes.left(at);
    }
    const QStringList pieces = rest.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &raw : pieces) {
        const QString written = raw.trimmed();
        // Words are compared in lower case; messages quote them as written.
        const QString piece = written.toLower();
        if (piece.isEmpty())
            continue;
        if (piece == QStringLiteral("получер")) {
            s.bold = true;
        } else if (piece == QStringLiteral("курсив")) {
            s.italic = true;
        } else if (piece == QStringLiteral("рамка")) {
            s.border = true;
        } else if (piece == QStringLiteral("пренос")) {
            s.wrap = true;
        } else if (piece == QStringLiteral("ляво") || piece == QStringLiteral("център") || piece == QStringLiteral("дясно")) {
            s.align = piece;
        } else if (piece.startsWith(QStringLiteral("фон ")) || piece.startsWith(QStringLiteral("цвят "))) {
            // Upper-cased again, since the pattern takes only A to F: "#d9e1f2" becomes "D9E1F2".
            QString value = piece.mid(piece.indexOf(QLatin1Char(' ')) + 1).trimmed().toUpper();
            if (value.startsWith(QLatin1Char('#')))
                value.remove(0, 1);
            if (!colourPattern().match(value).hasMatch())
                return failWith(QStringLiteral("„%1“: цветът е шест шестнайсетични знака (D9E1F2)").arg(written));
            if (piece.startsWith(QStringLiteral("фон ")))
                s.fill = value;
            else
                s.color = value;
        } else if (piece.startsWith(QStringLiteral("размер "))) {
            QString value = piece.mid(piece.indexOf(QLatin1Char(' ')) + 1).trimmed();
            value.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            double size = value.toDouble(&ok);
            if (!ok)
                size = 0;
            // The negated form also refuses a NaN, for which both comparisons are false. Text that
            // is no number arrives as 0 and fails the same way.
            if (!(size >= 6 && size <= 72))
                return failWith(QStringLiteral("размерът на шрифта е от 6 до 72"));
            s.size = size;
        } else {
            // One unknown piece rejects the whole line, also the attributes read before it.
            return failWith(QStringLiteral("непознато оформление „%1“ (получер, курсив, рамка, пренос, ляво, център, "
                                           "дясно, фон RRGGBB, цвят RRGGBB, размер N, формат …)")
                                .arg(written));
        }
    }
    *out = s;
    return true;
}

} // namespace xl
