/*
 * Converts an act between its Markdown text and the Act structure. parseAct goes line by line as a
 * small state machine: a "## " heading picks the Mode, and the lines under it are read by that
 * mode's rules. render does the reverse but walks the form, not the act, so the form decides which
 * fields and tables appear and in what order. The grammar is held twice, as patterns and heading
 * texts for reading and as line builders for writing, so a change to one side needs the same
 * change on the other.
 */
#include "domains/akt/acttext.h"

#include "domains/akt/forms.h"
#include "domains/akt/identity.h"
#include "domains/akt/tablerows.h"

#include <QRegularExpression>

namespace akt {

namespace {

// Groups: 1 file, 2 page, 3 to 6 region x y w h, 7 sketch, 8 caption. "- чертеж: план, етаж 1.pdf,
// стр. 3, в Скица — Фасада" gives the file "план, етаж 1.pdf", page 3, no region, sketch "Скица"
// and caption "Фасада". Group 1 is lazy but grows until ", стр. N" follows, so a file name may
// hold commas. The optional parts must come in this order, the one attachmentLine writes.
const QRegularExpression &drawingPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "^-\\s*чертеж:\\s*(.+?),\\s*стр\\.\\s*(\\d+)"
        "(?:\\s*,\\s*участък\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+))?"
        "(?:\\s*,\\s*в\\s+(.+?))?\\s*(?:—\\s*(.*))?$"));
    return re;
}

const QRegularExpression &documentPattern()
{
    static const QRegularExpression re(QStringLiteral("^-\\s*документ:\\s*(.+)$"));
    return re;
}

// A bare pipe would end the cell and a line break would end the row, so the pipe is escaped and
// the break becomes a space. A cell with several lines is therefore stored as one line.
QString escapeCell(QString text)
{
    text.replace(u'|', QStringLiteral("\\|"));
    text.replace(u'\n', u' ');
    return text;
}

// The cells "a|b" and "c" become "| a\|b | c |".
QString tableRowText(const QStringList &cells)
{
    QStringList escaped;
    escaped.reserve(cells.size());
    for (const QString &cell : cells)
        escaped.append(escapeCell(cell));
    return QStringLiteral("| ") + escaped.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

// One decimal, without a trailing ".0".
QString regionNumber(double value)
{
    // 150.0 is written as "150" and 150.46 as "150.5".
    QString text = QString::number(value, 'f', 1);
    if (text.endsWith(QStringLiteral(".0")))
        text.chop(2);
    return text;
}

QString attachmentLine(const Attachment &a)
{
    if (a.kind == Attachment::Document)
        return QStringLiteral("- документ: ") + a.caption;
    // The two-argument arg fills both places in one pass, so a "%2" inside a file name stays as it
    // is.
    QString line = QStringLiteral("- чертеж: %1, стр. %2").arg(a.file, QString::number(a.page));
    // A region without width or height means the whole page, so it is left out, and parseAct then
    // leaves the region at its empty default.
    if (a.region.width() > 0 && a.region.height() > 0) {
        line += QStringLiteral(", участък %1 %2 %3 %4")
                    .arg(regionNumber(a.region.x()), regionNumber(a.region.y()),
                         regionNumber(a.region.width()), regionNumber(a.region.height()));
    }
    if (!a.sketch.isEmpty())
        line += QStringLiteral(", в ") + a.sketch;
    if (!a.caption.isEmpty())
        line += QStringLiteral(" — ") + a.caption;
    return line;
}

QString quotedLine(const QString &line)
{
    // Keeps an error message short when the bad line is a long paragraph.
    return line.left(80);
}

// The part of the text that parseAct is in. Ignored covers the lines under an unknown heading: the
// heading is reported once and its content brings no further messages.
enum class Mode { Header, Fields, Table, Attachments, Sources, Ignored };

QString render(const Act &act, const Form &form, bool skeleton)
{
    QStringList out;
    out.append(QStringLiteral("# ") + actTitle(form, act.number)
               + (act.name.isEmpty() ? QString() : QStringLiteral(" — ") + act.name));
    out.append(QStringLiteral("Образец: ") + form.id);
    out.append(QStringLiteral("Номер: %1").arg(act.number));
    out.append(QStringLiteral("Дата: ") + act.date);
    if (skeleton || !act.name.isEmpty())
        out.append(QStringLiteral("Наименование: ") + act.name);
    if (!act.onlySections.isEmpty())
        out.append(QStringLiteral("Само раздели: ") + act.onlySections.join(QStringLiteral(", ")));

    // Builds the lines of one section, or of the common part when the section is empty. A value is
    // looked up by the field's key but written under its plain name, because the heading above
    // already tells the section.
    const auto items = [&](const QString &section) {
        QStringList lines;
        for (const FormField &field : form.fields) {
            if (field.section != section)
                continue;
            // The common date is already in the header line "Дата:". parseAct copies it back into
            // the fields, so nothing is lost by leaving it out here.
            if (section.isEmpty() && field.key == u"Дата")
                continue;
            const auto it = act.fields.constFind(field.key);
            const QString value = it == act.fields.constEnd() ? QString() : *it;
            if (!skeleton && value.isEmpty())
                continue;
            // The first line of a value follows the colon and the others are indented by two
            // spaces, which parseAct joins again. The value "a\nb" of a field X gives "X: a" and "
            // b". An empty first line leaves "X:" with no trailing space.
            const QStringList parts = value.split(u'\n');
            lines.append(field.name + u':' + (parts.first().isEmpty() ? QString() : u' ' + parts.first()));
            for (qsizetype i = 1; i < parts.size(); ++i)
                lines.append(QStringLiteral("  ") + parts.at(i));
        }
        return lines;
    };

    const QStringList common = items(QString());
    if (!common.isEmpty()) {
        out << QString() << QStringLiteral("## Полета");
        out += common;
    }
    for (const FormSection &section : form.sections) {
        const QStringList lines = items(section.id);
        if (lines.isEmpty())
            continue;
        out << QString() << QStringLiteral("## Раздел ") + section.id;
        out += lines;
    }
    for (const FormTable &table : form.tables) {
        QList<QStringList> rows;
        // Rows may have been entered under the table's key or its name. The key wins when both are
        // there, and the heading below is written with the key, so a stored text uses keys alone.
        if (act.tables.contains(table.key))
            rows = act.tables.value(table.key);
        else if (act.tables.contains(table.name))
            rows = act.tables.value(table.name);
        // The skeleton keeps a table without rows, so that its column header shows what to fill
        // in.
        if (rows.isEmpty() && !skeleton)
            continue;
        out << QString() << QStringLiteral("## Таблица ") + table.key;
        out << tableRowText(table.columns);
        // Three columns give "|---|---|---|".
        out << u'|' + QStringList(table.columns.size(), QStringLiteral("---")).join(u'|') + u'|';
        for (const QStringList &row : std::as_const(rows))
            out << tableRowText(row);
    }
    if (!act.attachments.isEmpty()) {
        out << QString() << QStringLiteral("## Приложения");
        for (const Attachment &a : act.attachments)
            out << attachmentLine(a);
    }
    if (!act.sources.isEmpty()) {
        out << QString() << QStringLiteral("## Източници");
        for (const QString &source : act.sources)
            out << QStringLiteral("- ") + source;
    }
    return out.join(u'\n') + u'\n';
}

} // namespace

Act parseAct(const QString &text, QList<QString> *errors)
{
    Act act;
    Mode mode = Mode::Header;
    QString section;
    QString tableKey;
    bool waitingForHeader = false;
    QString lastKey;
    int lineNo = 0;
    // Captures lineNo by reference, so a message carries the number of the line being read,
    // counted from 1.
    const auto error = [&](const QString &message) {
        if (errors)
            errors->append(QStringLiteral("Ред %1: ").arg(lineNo) + message);
    };

    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        ++lineNo;
        while (line.endsWith(u'\r'))
            line.chop(1);
        // The title line is built from the form, number and name when writing, so its text is not
        // read back.
        if (line.startsWith(QStringLiteral("# ")))
            continue;
        if (line.startsWith(QStringLiteral("## "))) {
            const QString heading = line.mid(3).trimmed();
            // Without this an indented line right under the new heading would be added to the last
            // field of the section before.
            lastKey.clear();
            if (heading == u"Полета") {
                mode = Mode::Fields;
                section.clear();
            } else if (heading.startsWith(QStringLiteral("Раздел "))) {
                mode = Mode::Fields;
                section = heading.mid(7).trimmed();
            } else if (heading.startsWith(QStringLiteral("Таблица "))) {
                mode = Mode::Table;
                tableKey = heading.mid(8).trimmed();
                // The entry exists even if no row follows. A second heading for the same table
                // empties the rows read so far.
                act.tables.insert(tableKey, {});
                waitingForHeader = true;
            } else if (heading == u"Приложения") {
                mode = Mode::Attachments;
            } else if (heading == u"Източници") {
                mode = Mode::Sources;
            } else {
                error(QStringLiteral("непознат раздел „%1“ — разделите са „Полета“, „Раздел …“, "
                                     "„Таблица …“, „Приложения“, „Източници“.")
                          .arg(heading));
                mode = Mode::Ignored;
            }
            continue;
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;

        switch (mode) {
        case Mode::Header: {
            const qsizetype colon = line.indexOf(u':');
            if (colon < 0) {
                error(QStringLiteral("очаква се „Име: стойност“ — „%1“").arg(quotedLine(line)));
                break;
            }
            const QString key = line.left(colon).trimmed();
            const QString value = line.mid(colon + 1).trimmed();
            if (key == u"Образец") {
                // An unknown form keeps its text as written, so that the caller can quote it in
                // its message.
                const QString id = normalizeFormId(value);
                act.form = id.isEmpty() ? value : id;
            } else if (key == u"Номер") {
                // A missing or unreadable number is 0, which write_act takes as a request for the
                // next free one.
                bool ok = false;
                const int n = value.toInt(&ok, 10);
                act.number = ok ? n : 0;
            } else if (key == u"Дата") {
                act.date = value;
            } else if (key == u"Наименование") {
                act.name = value;
            } else if (key == u"Само раздели") {
                const QStringList parts = value.split(u',', Qt::SkipEmptyParts);
                for (const QString &part : parts)
                    act.onlySections.append(part.trimmed());
            } else {
                error(QStringLiteral("непознато в заглавието „%1“ — там са Образец, Номер, Дата, "
                                     "Наименование, Само раздели; полетата са в „## Полета“.")
                          .arg(key));
            }
            break;
        }
        case Mode::Fields: {
            // A continuation needs a field before it. Straight after a heading an indented line is
            // read as a new field instead. Blank lines are skipped earlier and do not end the
            // field.
            if (line.startsWith(QStringLiteral("  ")) && !lastKey.isEmpty()) {
                QString &value = act.fields[lastKey];
                // A value that starts on the line below its name gets no leading line break: "X:"
                // followed by "  a" gives "a".
                if (!value.isEmpty())
                    value += u'\n';
                value += line.mid(2).trimmed();
                break;
            }
            // The separator is a colon with a space, so "Мащаб 1:100: да" splits into the name
            // "Мащаб 1:100" and the value "да". A line without the separator must end in a colon
            // and is then an empty field.
            const qsizetype p = line.indexOf(QStringLiteral(": "));
            QString name;
            QString value;
            if (p < 0) {
                if (!trimmed.endsWith(u':')) {
                    error(QStringLiteral("очаква се „Поле: стойност“ (продължението — с два интервала "
                                         "отпред) — „%1“")
                              .arg(quotedLine(line)));
                    break;
                }
                name = trimmed.chopped(1).trimmed();
            } else {
                name = line.left(p).trimmed();
                value = line.mid(p + 2).trimmed();
            }
            // The same name can occur in several sections, so the section goes into the key:
            // "Дата" under "## Раздел I" becomes "I/Дата". When a key is repeated, the later value
            // replaces the earlier one.
            const QString key = section.isEmpty() ? name : section + u'/' + name;
            act.fields.insert(key, value);
            lastKey = key;
            break;
        }
        case Mode::Table: {
            if (!trimmed.startsWith(u'|')) {
                error(QStringLiteral("в таблицата се очаква ред „| … | … |“"));
                break;
            }
            const QStringList cells = splitTableRow(trimmed);
            // Tested before the header, so that a separator row is not taken for the header. The
            // first other row is then dropped, since the column names come from the form when the
            // act is written.
            if (isSeparatorRow(cells))
                break;
            if (waitingForHeader) {
                waitingForHeader = false;
                break;
            }
            act.tables[tableKey].append(cells);
            break;
        }
        case Mode::Attachments: {
            const auto drawing = drawingPattern().match(trimmed);
            if (drawing.hasMatch()) {
                Attachment a;
                a.kind = Attachment::Drawing;
                a.file = drawing.captured(1).trimmed();
                bool ok = false;
                const int page = drawing.captured(2).toInt(&ok);
                a.page = ok ? page : 0;
                // The four numbers form one optional group of the pattern, so if the first is
                // present, the other three are too.
                if (!drawing.captured(3).isEmpty()) {
                    a.region = QRectF(drawing.captured(3).toDouble(), drawing.captured(4).toDouble(),
                                      drawing.captured(5).toDouble(), drawing.captured(6).toDouble());
                }
                a.sketch = drawing.captured(7).trimmed();
                a.caption = drawing.captured(8).trimmed();
                act.attachments.append(a);
                break;
            }
            const auto document = documentPattern().match(trimmed);
            if (document.hasMatch()) {
                Attachment a;
                a.kind = Attachment::Document;
                a.caption = document.captured(1).trimmed();
                act.attachments.append(a);
                break;
            }
            error(QStringLiteral("приложението е „- чертеж: файл.pdf, стр. N[, участък x y w h][, в "
                                 "<скица>] — надпис“ или „- документ: …“"));
            break;
        }
        case Mode::Sources: {
            QString source = trimmed;
            // The dash is optional here: a plain line under the heading also counts as a source.
            if (source.startsWith(u'-'))
                source = source.mid(1).trimmed();
            act.sources.append(source);
            break;
        }
        case Mode::Ignored:
            break;
        }
    }

    // Keeps the header date and the common field "Дата" filled from each other, so callers can
    // read either one. If both are given and differ, both stay as they are in the Act, but the
    // rendered text carries the header's date.
    const QString dateKey = QStringLiteral("Дата");
    if (!act.date.isEmpty()) {
        if (!act.fields.contains(dateKey))
            act.fields.insert(dateKey, act.date);
    } else {
        act.date = act.fields.value(dateKey);
    }
    return act;
}

QString renderAct(const Act &act, const Form &form)
{
    return render(act, form, false);
}

QString renderSkeleton(const Act &act, const Form &form)
{
    return render(act, form, true);
}

} // namespace akt
