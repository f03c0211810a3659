// The text form of an own workbook: "# Таблица:", "## Лист:", key lines and
// cell lines, read line by line with numbered messages, and written back.
#include "domains/xl/refs.h"
#include "domains/xl/workbook.h"

#include <QRegularExpression>

namespace xl {

namespace {

// Tests only the shape of a cell line and captures the address and all that follows the first bar:
// "B3 | a | b" gives "B3" and " a | b". An address of this shape can still be off the sheet, so
// cells() checks it again.
const QRegularExpression &cellLinePattern()
{
    static const QRegularExpression re(QStringLiteral("^(\\$?[A-Za-z]{1,3}\\$?\\d{1,7})\\s*\\|(.*)$"));
    return re;
}

// A width line touches at most this many columns a piece.
constexpr int kMaxWidthColumns = 500;

// The values of a cell line after its first "|", unescaped and trimmed.
QStringList cellValues(const QString &text)
{
    // Only a bar without a backslash splits: "a\|b | c" gives "a|b" and "c". Empty values stay in
    // the list, because cells() takes a value's place as its column offset.
    QStringList values;
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('|')) {
            values << value.trimmed();
            value.clear();
        } else if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            // "\n" becomes a line feed and any other escaped character stands for itself. A lone
            // backslash at the very end fails the size test and is kept.
            const QChar n = text.at(++i);
            value += n == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : n;
        } else {
            value += c;
        }
    }
    values << value.trimmed();
    return values;
}

QString shortLine(const QString &line)
{
    return line.left(60);
}

// Gathers the workbook line by line. The lines must come in file order, since a key line or a cell
// line goes to the sheet opened by the last heading. Problems become messages and reading goes on.
class Reader
{
public:
    Workbook book;

    void line(int number, const QString &raw)
    {
        m_number = number;
        // Trimming also drops the carriage return that a "\r\n" ending leaves after the split.
        const QString t = raw.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1String("<!--")))
            return;
        if (t.startsWith(QLatin1String("## "))) {
            heading(t.mid(3).trimmed());
            return;
        }
        if (t.startsWith(QLatin1String("# "))) {
            const QString rest = t.mid(2).trimmed();
            const QString key = QStringLiteral("Таблица:");
            book.title = rest.startsWith(key) ? rest.mid(key.size()).trimmed() : rest;
            return;
        }
        const QRegularExpressionMatch m = cellLinePattern().match(t);
        if (m.hasMatch()) {
            cells(m.captured(1), m.captured(2));
            return;
        }
        keyLine(t);
    }

private:
    // The number goes in first, so a "%1" inside the quoted text is not taken for its place.
    void message(const QString &text) { book.errors << QStringLiteral("ред %1: %2").arg(m_number).arg(text); }

    // The pointer holds only until the next sheet is appended, which may move the list's items;
    // m_sheet therefore keeps an index and each line asks anew.
    Sheet *current() { return m_sheet >= 0 ? &book.sheets[m_sheet] : nullptr; }

    void heading(const QString &rest)
    {
        const QString key = QStringLiteral("Лист:");
        if (!rest.startsWith(key)) {
            message(QStringLiteral("очаква се „## Лист: име“"));
            // The lines under a broken heading must not land in the sheet before it, so there is
            // no current sheet until the next good heading.
            m_sheet = -1;
            return;
        }
        Sheet sheet;
        sheet.name = rest.mid(key.size()).trimmed();
        // Looked up before the append, or the sheet would find itself. A repeated name is reported
        // yet still gets its own sheet, so its lines don't mix with those of the first.
        if (book.sheetIndex(sheet.name) >= 0)
            message(QStringLiteral("листът „%1“ е два пъти").arg(sheet.name));
        book.sheets.append(sheet);
        m_sheet = int(book.sheets.size()) - 1;
    }

    void cells(const QString &reference, const QString &rest)
    {
        Sheet *sheet = current();
        if (!sheet) {
            message(QStringLiteral("клетки преди „## Лист: …“"));
            return;
        }
        int row = 0;
        int col = 0;
        if (!parseCellRef(reference.toUpper(), &row, &col)) {
            message(QStringLiteral("грешен адрес „%1“").arg(reference));
            return;
        }
        const QStringList values = cellValues(rest);
        // The place of a value gives its column: "B3 | 5 | | x" fills B3 and D3 and leaves C3 as
        // it was.
        for (int j = 0; j < values.size(); ++j) {
            if (values.at(j).isEmpty())
                continue;
            // The columns of a sheet end at XFD: the values past it are refused.
            if (col + j > kMaxCol) {
                message(QStringLiteral("грешен адрес „%1“").arg(colLetters(col + j) + QString::number(row)));
                return;
            }
            sheet->cells.insert(cellKey(row, col + j), cellFromText(values.at(j)));
        }
    }

    void widths(Sheet *sheet, const QString &value)
    {
        // Each piece stands alone: a bad one brings a message and the next is still read. "B=12;
        // C:E=10,5" sets B to 12 and C, D and E to 10.5.
        const QStringList pieces = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &piece : pieces) {
            const QStringList sides = piece.split(QLatin1Char('='));
            bool valid = sides.size() == 2;
            double width = 0;
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            if (valid) {
                QString number = sides.at(1).trimmed();
                number.replace(QLatin1Char(','), QLatin1Char('.'));
                bool ok = false;
                width = number.toDouble(&ok);
                valid = ok && width > 0 && width <= 255;
            }
            if (valid) {
                QString columns = sides.at(0).trimmed().toUpper();
                // A single column is doubled, "B" to "B:B", so that parseRange gets a range.
                if (!columns.contains(QLatin1Char(':')))
                    columns = columns + QLatin1Char(':') + columns;
                valid = parseRange(columns, &r1, &c1, &r2, &c2);
            }
            if (!valid) {
                message(QStringLiteral("ширина „%1“ — очаква се „B=12“ или „C:E=10“").arg(piece.trimmed()));
                continue;
            }
            // Both ends are included, hence the minus one: "A:XFD" sets the 500 columns from 0 to
            // 499.
            const int last = std::min(c2, c1 + kMaxWidthColumns - 1);
            for (int c = c1; c <= last; ++c)
                sheet->widths.insert(c, width);
        }
    }

    void keyLine(const QString &t)
    {
        QString key;
        QString value;
        // Only the first colon divides, so "Сливания: A1:B2" keeps the colon of its range. With no
        // colon, or one in front, the key stays empty and the line ends as unknown.
        const qsizetype colon = t.indexOf(QLatin1Char(':'));
        if (colon >= 1) {
            key = t.left(colon).trimmed();
            value = t.mid(colon + 1).trimmed();
        }
        Sheet *sheet = current();
        if (!sheet) {
            if (key == QStringLiteral("Основа"))
                book.base = value;
            else
                message(QStringLiteral("непознат ред преди листовете: „%1“").arg(shortLine(t)));
            return;
        }
        if (key == QStringLiteral("Ширини")) {
            widths(sheet, value);
        } else if (key == QStringLiteral("Замразени")) {
            sheet->freeze = value.toUpper();
        } else if (key == QStringLiteral("Сливания") || key == QStringLiteral("Изчистени")) {
            // Repeated lines add to the list, whereas a repeated "Замразени" replaces the value.
            // The ranges are stored as text and not parsed here.
            QStringList &list = key == QStringLiteral("Сливания") ? sheet->merges : sheet->cleared;
            for (const QString &piece : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString range = piece.trimmed().toUpper();
                if (!range.isEmpty())
                    list << range;
            }
        } else if (key == QStringLiteral("Стил")) {
            // The first "=" ends the range; later ones belong to the attributes, for instance to a
            // number format.
            const qsizetype eq = value.indexOf(QLatin1Char('='));
            if (eq < 1) {
                message(QStringLiteral("очаква се „Стил: обхват = оформление“"));
                return;
            }
            Style style;
            QString reason;
            if (parseStyle(value.left(eq).trimmed(), value.mid(eq + 1), &style, &reason))
                sheet->styles << style;
            else
                message(reason);
        } else {
            message(QStringLiteral("непознат ред: „%1“").arg(shortLine(t)));
        }
    }

    int m_number = 0;
    int m_sheet = -1;
};

// Joins neighbouring columns of equal width: 1→12, 2→10, 3→10, 4→10, 6→10 gives "B=12; C:E=10;
// G=10". The map is ordered by column, so one pass is enough.
QString widthRuns(const QMap<int, double> &widths)
{
    QStringList runs;
    auto it = widths.cbegin();
    while (it != widths.cend()) {
        const int first = it.key();
        const double width = it.value();
        int last = first;
        auto next = std::next(it);
        while (next != widths.cend() && next.key() == last + 1 && next.value() == width) {
            last = next.key();
            ++next;
        }
        QString run = colLetters(first);
        if (last > first)
            run += QLatin1Char(':') + colLetters(last);
        runs << run + QLatin1Char('=') + numberText(width);
        it = next;
    }
    return runs.join(QStringLiteral("; "));
}

} // namespace

Workbook parse(const QString &text)
{
    Reader reader;
    if (text.isEmpty())
        return reader.book;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        reader.line(i + 1, lines.at(i));
    return reader.book;
}

// The messages in errors are not written. Each sheet's lines follow its heading, because the
// reader gives them to the last heading seen.
QString render(const Workbook &book)
{
    QString out = QStringLiteral("# Таблица: ") + book.title.simplified() + QLatin1Char('\n');
    if (!book.base.isEmpty())
        out += QStringLiteral("Основа: ") + book.base + QLatin1Char('\n');
    for (const Sheet &sheet : book.sheets) {
        out += QStringLiteral("\n## Лист: ") + sheet.name + QLatin1Char('\n');
        if (!sheet.widths.isEmpty())
            out += QStringLiteral("Ширини: ") + widthRuns(sheet.widths) + QLatin1Char('\n');
        if (!sheet.freeze.isEmpty())
            out += QStringLiteral("Замразени: ") + sheet.freeze + QLatin1Char('\n');
        if (!sheet.merges.isEmpty())
            out += QStringLiteral("Сливания: ") + sheet.merges.join(QStringLiteral("; ")) + QLatin1Char('\n');
        for (const Style &style : sheet.styles)
            out += QStringLiteral("Стил: ") + style.range + QStringLiteral(" = ") + styleText(style) + QLatin1Char('\n');
        if (!sheet.cleared.isEmpty())
            out += QStringLiteral("Изчистени: ") + sheet.cleared.join(QStringLiteral("; ")) + QLatin1Char('\n');
        auto it = sheet.cells.cbegin();
        // One line takes a run of adjacent cells of a row: A1, B1 and D1 give "A1 | x | y" and "D1
        // | z". A gap or a new row breaks the expected key and ends the run.
        while (it != sheet.cells.cend()) {
            const int row = keyRow(it.key());
            int col = keyCol(it.key());
            out += cellName(row, col);
            do {
                out += QStringLiteral(" | ") + cellToText(it.value());
                ++it;
                ++col;
            } while (it != sheet.cells.cend() && it.key() == cellKey(row, col));
            out += QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace xl
