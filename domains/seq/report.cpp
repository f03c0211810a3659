/*
 * Writes a check report as Markdown and reads it back. Rendering emits a parameter section and a
 * table of findings; parsing goes line by line, remembers the latest second-level heading and
 * hands each line to the reader of that section. The two halves must change together, because the
 * reader recognises the very labels, phrases and column order that the writer emits. Loading
 * fetches the order's current document and parses it.
 */
#include "domains/seq/report.h"

#include "domains/seq/log.h"
#include "orders/orderstore.h"

namespace seq {

namespace {

// These phrases are shared by writer and reader. If one changes, stored reports read differently:
// an old open status, for instance, would be taken for a reason.
const QString kOwnSchedule = QStringLiteral("графикът на програмата");
const QString kFilePrefix = QStringLiteral("файл: ");
const QString kOpen = QStringLiteral("открита");

// A table cell: pipes escaped, white space collapsed onto one line.
QString cell(QString text)
{
    // A bare pipe would split the cell when the row is read back, and a line break would end the
    // row.
    text.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    return text.simplified();
}

QString numberCell(int n)
{
    // Zero is written as an empty cell, and integer() turns an empty or unreadable cell back into
    // zero, so the value survives the round trip.
    return n == 0 ? QString() : QString::number(n);
}

// The cells of a table row; "\|" is a pipe inside a cell.
QStringList rowCells(QString line)
{
    line.remove(0, 1);
    // The closing pipe must go or it would yield an extra empty cell; an escaped one is text and
    // stays. The row "| 1 | a\|b |" gives the cells "1" and "a|b".
    if (line.endsWith(QLatin1Char('|')) && !line.endsWith(QStringLiteral("\\|")))
        line.chop(1);
    QStringList cells;
    QString current;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('|')) {
            current += QLatin1Char('|');
            ++i;
        } else if (c == QLatin1Char('|')) {
            cells << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // No separator follows the last cell, so it is added after the loop.
    cells << current.trimmed();
    return cells;
}

int integer(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

void readParameter(const QString &line, Report &report)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    const QString label = line.left(colon).trimmed().toLower();
    const QString value = line.mid(colon + 1).trimmed();
    if (label == QStringLiteral("източник")) {
        report.sourceText = value;
        if (value.startsWith(kOwnSchedule)) {
            report.source = QStringLiteral("lkg");
        } else {
            // A value without the file prefix, or with nothing after it, is kept whole as the
            // source.
            const qsizetype at = value.indexOf(kFilePrefix);
            const QString name = at < 0 ? QString() : value.mid(at + kFilePrefix.size()).trimmed();
            report.source = name.isEmpty() ? value : name;
        }
    } else if (label.startsWith(QStringLiteral("срок"))) {
        // The label is tested by its beginning because the writer adds the unit to it ("Срок, кал.
        // дни").
        report.deadline = integer(value);
    } else if (label == QStringLiteral("проверено")) {
        report.checked = value;
    } else if (label == QStringLiteral("дейности")) {
        report.activities = integer(value);
    }
}

void readFinding(const QString &line, Report &report)
{
    const QStringList cells = rowCells(line);
    // The header row is known by its "№" cell. Rows with fewer than seven cells are dropped, and
    // cells beyond the seventh are ignored.
    if (cells.size() < 7 || cells.at(0) == QStringLiteral("№"))
        return;
    Finding f;
    f.sev = cells.at(1).startsWith(QStringLiteral("греш")) ? Sev::Error : Sev::Warning;
    f.code = cells.at(2);
    f.n = integer(cells.at(3));
    f.related = integer(cells.at(4));
    f.text = cells.at(5);
    f.reason = cells.at(6) == kOpen ? QString() : cells.at(6);
    // The table has no column for this flag, so it is derived from the code.
    f.model = f.code == QStringLiteral("model");
    report.findings << f;
}

} // namespace

QString sevName(Sev sev)
{
    return sev == Sev::Error ? QStringLiteral("грешка") : QStringLiteral("внимание");
}

QString Finding::key() const
{
    // Severity, wording and reason stay out of the key, so a finding whose days have shifted keeps
    // its identity: code "order" for activity 12 against 7 is "order|12|7".
    return QStringLiteral("%1|%2|%3").arg(code, QString::number(n), QString::number(related));
}

QString render(const Report &report)
{
    QString out = QStringLiteral("# Проверка на графика\n\n## Параметри\n");
    out += QStringLiteral("Източник: %1\n")
               .arg(report.source == QStringLiteral("lkg") ? kOwnSchedule : kFilePrefix + report.source);
    out += QStringLiteral("Срок, кал. дни: %1\n").arg(report.deadline);
    out += QStringLiteral("Дейности: %1\n").arg(report.activities);
    out += QStringLiteral("Проверено: %1\n").arg(report.checked);
    out += QStringLiteral("\n## Констатации\n| № | Вид | Код | Дейност | Свързана | Констатация | Статус |\n"
                          "|---|---|---|---|---|---|---|\n");
    // A plain row counter; the reader does not store it.
    int number = 0;
    for (const Finding &f : report.findings) {
        const QString reason = cell(f.reason);
        // All values go in through one arg() call, so a "%1" inside a finding's text is left as it
        // is. Chained calls would replace it.
        out += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 |\n")
                   .arg(QString::number(++number), sevName(f.sev), f.code, numberCell(f.n),
                        numberCell(f.related), cell(f.text), f.reason.isEmpty() ? kOpen : reason);
    }
    return out;
}

Report parse(const QString &text)
{
    Report report;
    QString section;
    bool inSection = false;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QStringLiteral("## "))) {
            section = line.mid(3).trimmed().toLower();
            inSection = true;
            continue;
        }
        // Lines ahead of the first section heading are ignored, as is the title.
        if (line.isEmpty() || line.startsWith(QStringLiteral("# ")) || !inSection)
            continue;
        if (section.startsWith(QStringLiteral("параметри")))
            readParameter(line, report);
        else if (section.startsWith(QStringLiteral("констатации")) && line.startsWith(QLatin1Char('|'))
                 && !line.contains(QStringLiteral("---")))
            readFinding(line, report);
    }
    return report;
}

Report loadReport(const OrderStore *store, const QString &orderId, int *version)
{
    // Stays 0 without a store. The version, not the text, decides below whether there is a report.
    int current = 0;
    const QString text = store ? store->document(orderId, QStringLiteral("ptg"), &current) : QString();
    if (version)
        *version = current;
    if (current <= 0)
        return Report();
    Report report = parse(text);
    qCDebug(lcSeq) << "check of" << orderId << "version" << current << "read with" << report.findings.size()
                   << "findings";
    return report;
}

} // namespace seq
