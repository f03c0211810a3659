/*
 * Turns a montage into a text in Markdown style and back. render writes headings for sheets and
 * clips, "key: value" lines for their fields and a table row per mark. parse goes through the
 * lines once, remembers the current sheet and clip, and gives each field to the innermost one
 * open. Known kinds and colours are written by name and read back as ids, unknown ones pass
 * through as text. parse does not stop at a line it cannot read, so it returns a montage for any
 * text.
 */
#include "domains/sgl/textform.h"

#include <QRegularExpression>

namespace sgl {

namespace {

// A line break inside a value would be read back as a line of its own, so values are flattened
// first.
QString oneLine(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.simplified();
}

QString kindName(const QString &kind)
{
    const Kind *k = findKind(kind);
    return k ? k->name : kind;
}

// An empty colour is written as the first row's name and so comes back as that row's id.
QString colorName(const QString &color)
{
    const Color *c = findColor(color);
    return c ? c->name : color;
}

// The title after "## " or "### ": the part after the first ":" when there is one.
QString headingTitle(const QString &rest)
{
    // "Лист 2: Детайл: горе" gives "Детайл: горе". The number is dropped, because the position in
    // the text sets the order.
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    return (colon >= 0 ? rest.mid(colon + 1) : rest).trimmed();
}

// Cells of a table row; "\|" stands for "|" inside a cell.
QStringList cellsOf(const QString &line)
{
    // Expects a line that starts with "|", as parse has checked. The line "| 1 | a\|b |" gives the
    // cells "1" and "a|b".
    QString rest = line.mid(1);
    // The closing bar would add an empty last cell; an escaped one is part of the text and stays.
    if (rest.endsWith(QLatin1Char('|')) && !rest.endsWith(QLatin1String("\\|")))
        rest.chop(1);
    QStringList cells;
    QString cell;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar ch = rest.at(i);
        if (ch == QLatin1Char('\\') && i + 1 < rest.size() && rest.at(i + 1) == QLatin1Char('|')) {
            cell += QLatin1Char('|');
            ++i;
        } else if (ch == QLatin1Char('|')) {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += ch;
        }
    }
    // With the closing bar gone nothing ends the last cell inside the loop, so it is added here.
    cells << cell.trimmed();
    return cells;
}

// A row of empty cells passes as well, so parse skips it like a separator.
bool isSeparator(const QStringList &cells)
{
    for (const QString &c : cells)
        for (const QChar ch : c)
            if (!ch.isSpace() && ch != QLatin1Char('-') && ch != QLatin1Char(':'))
                return false;
    return true;
}

// Points "x y; x y"; stops at the first bad pair. False when a pair fails or none is read.
bool readPoints(const QString &cell, QList<QPointF> *points)
{
    const QStringList parts = cell.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList xy = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        double x = 0;
        double y = 0;
        // A comma here is a decimal sign, which is why spaces part x from y and semicolons part
        // the points. "10,5 20; 30" adds (10.5, 20) and then fails on the single number.
        if (xy.size() != 2 || !parseNum(xy.at(0), &x) || !parseNum(xy.at(1), &y))
            return false;
        points->append(QPointF(x, y));
    }
    return !points->isEmpty();
}

} // namespace

QString render(const Montage &m)
{
    QStringList lines;
    lines << QStringLiteral("# Сглобка: %1").arg(oneLine(m.title));
    if (!m.question.trimmed().isEmpty())
        lines << QStringLiteral("Въпрос: %1").arg(oneLine(m.question));
    if (!m.answer.trimmed().isEmpty())
        lines << QStringLiteral("Отговор: %1").arg(oneLine(m.answer));
    lines << QStringLiteral("Лист: %1 %2")
                 .arg(m.format, m.landscape ? QStringLiteral("легнал") : QStringLiteral("изправен"));
    for (qsizetype si = 0; si < m.sheets.size(); ++si) {
        const Sheet &sheet = m.sheets.at(si);
        lines << QString() << QStringLiteral("## Лист %1: %2").arg(si + 1).arg(oneLine(sheet.title));
        if (!sheet.note.trimmed().isEmpty())
            lines << QStringLiteral("Бележка: %1").arg(oneLine(sheet.note));
        for (qsizetype ci = 0; ci < sheet.clips.size(); ++ci) {
            const Clip &c = sheet.clips.at(ci);
            lines << QString() << QStringLiteral("### Изрезка %1: %2").arg(QString::number(ci + 1), oneLine(c.title));
            lines << QStringLiteral("Чертеж: %1, стр. %2").arg(c.file, QString::number(c.page));
            // Coordinates keep one decimal: 12.34 is written as "12,3" and read back as 12.3.
            lines << QStringLiteral("Участък: %1 %2 %3 %4")
                         .arg(num(c.region.x(), 1), num(c.region.y(), 1), num(c.region.width(), 1),
                              num(c.region.height(), 1));
            // Left out at 0, the value a new clip starts with in parse.
            if (c.rotate != 0)
                lines << QStringLiteral("Завъртане: %1").arg(c.rotate);
            if (c.marks.isEmpty())
                continue;
            // parse takes the first row of a table for its header and skips it, so these lines
            // have to come before the marks.
            lines << QStringLiteral("| № | Вид | Точки, pt | Надпис | Цвят | Запълване |")
                  << QStringLiteral("|---|---|---|---|---|---|");
            for (qsizetype mi = 0; mi < c.marks.size(); ++mi) {
                const Mark &mk = c.marks.at(mi);
                QStringList pts;
                for (const QPointF &p : mk.points)
                    pts << num(p.x(), 1) + QLatin1Char(' ') + num(p.y(), 1);
                // Every text cell escaped: an unknown kind or colour is kept as
                // written and must not open a column of its own.
                const auto cellText = [](const QString &t) {
                    return oneLine(t).replace(QLatin1Char('|'), QLatin1String("\\|"));
                };
                // A single arg call fills the six places at once; chained calls would also replace
                // a "%1" typed into a label.
                lines << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |")
                             .arg(QString::number(mi + 1), cellText(kindName(mk.kind)), pts.join(QLatin1String("; ")),
                                  cellText(mk.label), cellText(colorName(mk.color)),
                                  mk.fill ? QStringLiteral("да") : QString());
            }
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

Montage parse(const QString &text, QStringList *messages)
{
    // The first group is lazy but the end is anchored, so commas in a file name survive: "план,
    // A.pdf, стр. 3" gives "план, A.pdf" and 3.
    static const QRegularExpression drawingRe(QStringLiteral("^(.*?),\\s*стр\\.?\\s*(\\d+)\\s*$"));
    Montage m;
    QStringList found;
    // Both pointers lead into lists whose items can move on append, so they are taken anew after
    // each one. Appending a clip does not move the sheet that holds it.
    Sheet *sheet = nullptr;
    Clip *clip = nullptr;
    // True once the header row of the current table has passed. Blank lines, sheet and clip
    // headings and field lines reset it, so that the next table has its own header skipped.
    bool header = false;
    const QStringList parts = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < parts.size(); ++n) {
        const QString label = QStringLiteral("ред %1").arg(n + 1);
        const QString line = parts.at(n).trimmed();
        if (line.isEmpty()) {
            header = false;
        } else if (line.startsWith(QLatin1String("### "))) {
            header = false;
            // clip is still null at this point, so the lines that follow are read as fields of the
            // montage.
            if (!sheet) {
                found << QStringLiteral("%1: изрезка преди лист.").arg(label);
                continue;
            }
            sheet->clips.append(Clip{});
            clip = &sheet->clips.last();
            clip->title = headingTitle(line.mid(4));
        } else if (line.startsWith(QLatin1String("## "))) {
            header = false;
            m.sheets.append(Sheet{});
            sheet = &m.sheets.last();
            // Without this, fields and marks after the new heading would go to the last clip of
            // the previous sheet.
            clip = nullptr;
            sheet->title = headingTitle(line.mid(3));
        } else if (line.startsWith(QLatin1String("# "))) {
            QString t = line.mid(2).trimmed();
            if (t.startsWith(QStringLiteral("Сглобка:")))
                t = t.mid(8).trimmed();
            m.title = t;
        } else if (line.startsWith(QLatin1Char('|'))) {
            const QStringList cells = cellsOf(line);
            // Tested before the header flag, so that a separator is not taken for the header or a
            // mark.
            if (isSeparator(cells))
                continue;
            if (!header) {
                header = true;
                continue;
            }
            if (!clip) {
                found << QStringLiteral("%1: маркировка извън изрезка.").arg(label);
                continue;
            }
            // Short rows read as if their missing cells were empty. Cell 0, the row number, is not
            // used.
            const auto cell = [&cells](int i) { return i < cells.size() ? cells.at(i) : QString(); };
            Mark mark;
            const Kind *k = findKind(cell(1));
            mark.kind = k ? k->id : cell(1);
            if (!readPoints(cell(2), &mark.points))
                found << QStringLiteral("%1: точките са „x y; x y“ в pt.").arg(label);
            mark.label = cell(3);
            const Color *c = findColor(cell(4));
            mark.color = c ? c->id : cell(4);
            mark.fill = cell(5).simplified().toLower() == QStringLiteral("да");
            // Added even after a message about its points, with the pairs read before the bad one,
            // so the later marks keep their numbers.
            clip->marks.append(mark);
        } else {
            header = false;
            // Without a colon, or with one in first place, the key stays empty and matches no
            // field.
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            const QString key = colon > 0 ? line.left(colon).trimmed() : QString();
            const QString value = colon > 0 ? line.mid(colon + 1).trimmed() : QString();
            bool known = true;
            // A key is known at its own level alone: "Лист" before the first sheet, "Бележка"
            // between a sheet's heading and its first clip, "Участък" inside a clip.
            if (clip) {
                if (key == QStringLiteral("Чертеж")) {
                    const QRegularExpressionMatch mt = drawingRe.match(value);
                    if (mt.hasMatch()) {
                        clip->file = mt.captured(1).trimmed();
                        bool ok = false;
                        const int page = mt.captured(2).toInt(&ok);
                        // Page 0 becomes 1, and so does a number too large for an int.
                        clip->page = ok ? std::max(page, 1) : 1;
                    } else {
                        clip->file = value;
                        clip->page = 1;
                    }
                } else if (key == QStringLiteral("Участък")) {
                    const QStringList nums = value.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    double v[4] = {0, 0, 0, 0};
                    bool ok = nums.size() == 4;
                    // Stops at the first bad number: "10 20 x 40" leaves 10, 20, 0, 0 and a
                    // message. With a wrong count the four values stay 0.
                    for (int i = 0; ok && i < 4; ++i)
                        ok = parseNum(nums.at(i), &v[i]);
                    if (!ok)
                        found << QStringLiteral("%1: участъкът е „x y ширина височина“ в pt.").arg(label);
                    clip->region = QRectF(v[0], v[1], v[2], v[3]);
                } else if (key == QStringLiteral("Завъртане")) {
                    bool ok = false;
                    // Whole numbers are kept as read, whatever the angle; other text gives 0.
                    const int r = value.toInt(&ok);
                    clip->rotate = ok ? r : 0;
                } else {
                    known = false;
                }
            } else if (sheet) {
                if (key == QStringLiteral("Бележка"))
                    sheet->note = value;
                else
                    known = false;
            } else if (key == QStringLiteral("Въпрос")) {
                m.question = value;
            } else if (key == QStringLiteral("Отговор")) {
                m.answer = value;
            } else if (key == QStringLiteral("Лист")) {
                // Takes both the Latin and the Cyrillic letter, which look alike on screen; other
                // texts become A4.
                m.format = value.contains(QLatin1String("A3")) || value.contains(QStringLiteral("А3"))
                               ? QStringLiteral("A3")
                               : QStringLiteral("A4");
                // Lying is the default, so just the word for upright is looked for.
                m.landscape = !value.contains(QStringLiteral("изправен"));
            } else {
                known = false;
            }
            if (!known)
                found << QStringLiteral("%1: неразбран ред „%2“.").arg(label, line.left(60));
        }
    }
    // Replaces what the caller's list held; null is allowed when the messages are not wanted.
    if (messages)
        *messages = found;
    return m;
}

} // namespace sgl
