// The stored text of a schedule: reading it into a plan and writing it back.
#include "domains/lkg/plan.h"
#include "core/bgcount.h"

#include <QRegularExpression>

namespace lkg {

// The order here is a contract: readRow picks cells by index and rowLine writes them in the same
// sequence, so a change must be made in all three. The size is also the expected width of a table
// line and sets the length of the separator that render writes.
const QStringList &columns()
{
    static const QStringList list = {
        QStringLiteral("№"),
        QStringLiteral("Ниво"),
        QStringLiteral("Признаци"),
        QStringLiteral("Ресурси и механизация"),
        QStringLiteral("Ключови специалисти"),
        QStringLiteral("Описание"),
        QStringLiteral("м-ка"),
        QStringLiteral("к-во"),
        QStringLiteral("Хора"),
        QStringLiteral("Дни"),
        QStringLiteral("Ден начало"),
        QStringLiteral("Ден край"),
        QStringLiteral("Връзки"),
        QStringLiteral("Основание"),
        QStringLiteral("Нвр"),
        QStringLiteral("НКПД"),
        QStringLiteral("Материали"),
    };
    return list;
}

namespace {

enum class Section { None, Params, Activities };

QString at(int line, const QString &message)
{
    return QStringLiteral("ред %1: %2").arg(line).arg(message);
}

QString invalidValue(int line, const QString &value)
{
    return at(line, QStringLiteral("невалидна стойност „%1“").arg(value));
}

// Accepts day.month.year first and the ISO form second; render writes only the first, so an ISO
// date changes its form once saved. An empty value is allowed and means no date.
void readDate(Plan &plan, int line, const QString &value)
{
    // Cleared first, so that an empty or unreadable value also drops a date set by an earlier
    // line.
    plan.startDate = QDate();
    if (value.isEmpty())
        return;
    QDate d = QDate::fromString(value, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        plan.startDate = d;
    else
        plan.errors << invalidValue(line, value);
}

// Only the first word is parsed, so "6 дни", as paramLines writes it, gives 6. A number outside 5
// to 7 is reported but still stored, whereas an unreadable one is stored as 0.
void readWorkDays(Plan &plan, int line, const QString &value)
{
    int n = 0;
    const bool ok = parseInt(value.section(QLatin1Char(' '), 0, 0), &n);
    plan.workDays = ok ? n : 0;
    if (!ok || n < 5 || n > 7)
        plan.errors << invalidValue(line, value);
}

// Splits at the first colon, so the value may contain further colons. A line that begins with a
// colon has no name and is refused together with a line that has none. Names are matched without
// regard to case and mostly by their beginning, so "Срок, кал. дни" is found by "срок".
void readParam(Plan &plan, int line, const QString &text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0) {
        plan.errors << at(line, QStringLiteral("очаква се „Параметър: стойност“"));
        return;
    }
    const QString written = text.left(colon).trimmed();
    const QString key = written.toLower();
    const QString value = text.mid(colon + 1).trimmed();
    int n = 0;
    if (key == QStringLiteral("обект")) {
        plan.object = value;
    } else if (key.startsWith(QStringLiteral("проектиране"))) {
        // An empty value is accepted here as 0 days of design, and paramLines leaves the whole
        // line out when there are none.
        const bool ok = value.isEmpty() || parseInt(value, &n);
        plan.designDays = ok ? n : 0;
        if (!ok)
            plan.errors << invalidValue(line, value);
    } else if (key.startsWith(QStringLiteral("срок"))) {
        const bool ok = parseInt(value, &n);
        plan.term = ok ? n : 0;
        if (!ok)
            plan.errors << invalidValue(line, value);
    } else if (key.startsWith(QStringLiteral("начална дата"))) {
        readDate(plan, line, value);
    } else if (key.startsWith(QStringLiteral("работен режим"))) {
        readWorkDays(plan, line, value);
    } else if (key.startsWith(QStringLiteral("обрамчване"))) {
        // Any value without the word "писмо" selects act 2, with no error for an unfamiliar one.
        // The search is case-sensitive, because only the name was lowered and not the value.
        plan.framing = value.contains(QStringLiteral("писмо")) ? QStringLiteral("pismo") : QStringLiteral("akt2");
    } else if (key == QStringLiteral("нвр")) {
        plan.normsFromAnalyses = value.contains(QStringLiteral("анализ"));
    } else {
        plan.errors << at(line, QStringLiteral("непознат параметър „%1“").arg(written));
    }
}

// Splits a table line at its bars and undoes the escaping of textCell. The line "| 1 | а\|б |"
// loses its outer bars and gives the cells "1" and "а|б". A backslash before any other character
// is kept as it is. Callers pass trimmed lines, since a blank outside the outer bars would keep
// them from being removed.
QStringList cells(const QString &line)
{
    QString s = line;
    if (s.startsWith(QLatin1Char('|')))
        s.remove(0, 1);
    // An escaped bar at the very end belongs to the text of the last cell and must not be taken
    // for the closing one.
    if (s.endsWith(QLatin1Char('|')) && !s.endsWith(QLatin1String("\\|")))
        s.chop(1);
    QStringList out;
    QString cell;
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s.at(i);
        if (ch == QLatin1Char('|')) {
            out << cell.trimmed();
            cell.clear();
        } else if (ch == QLatin1Char('\\') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('|')) {
            cell += QLatin1Char('|');
            ++i;
        } else {
            cell += ch;
        }
    }
    // The last cell has no bar after it, so it is added here. The list is therefore never empty,
    // and callers may read its first cell without checking.
    out << cell.trimmed();
    return out;
}

// A blank cell and an unreadable one both give 0, without an error.
int intCell(const QString &cell)
{
    int n = 0;
    return parseInt(cell, &n) ? n : 0;
}

// Flags are separated by semicolons and read in any letter case. The three kind words share one
// field, so the last of them wins; a row with none keeps its default kind. An unknown word is
// reported and the remaining ones still apply.
void readFlags(Row &r, int line, const QString &cell, QStringList &errors)
{
    for (const QString &raw : cell.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString part = raw.trimmed();
        const QString w = part.toLower();
        if (w.isEmpty())
            continue;
        if (w == QStringLiteral("клон"))
            r.kind = RowKind::Branch;
        else if (w == QStringLiteral("жалон"))
            r.kind = RowKind::Milestone;
        else if (w == QStringLiteral("извън срока"))
            r.kind = RowKind::OutsideTerm;
        else if (w == QStringLiteral("рамкова"))
            r.framework = true;
        else if (w == QStringLiteral("итр"))
            r.itr = true;
        else if (w == QStringLiteral("целия срок"))
            r.wholeTerm = true;
        else if (w == QStringLiteral("анализ"))
            r.fromAnalysis = true;
        else
            errors << at(line, QStringLiteral("непознат признак „%1“").arg(part));
    }
}

QString kssPositionOf(const QString &basis)
{
    // A position number with a blank is written in quotes („1 а“), so that
    // it reads back whole; an unquoted one ends at the first blank.
    static const QRegularExpression re(QStringLiteral("КСС\\s*поз\\.?\\s*(?:„([^“]+)“|(\\S+))"));
    const QRegularExpressionMatch m = re.match(basis);
    if (!m.hasMatch())
        return QString();
    // The length of the first group tells which form matched: „1 а“ in quotes gives "1 а", while a
    // bare 3.2 lands in the second group. Extra blanks inside the quotes are reduced, as kssBasis
    // does when writing.
    return m.capturedLength(1) > 0 ? m.captured(1).simplified() : m.captured(2);
}

// The row of one table line with the right number of cells (17 or 18).
Row readRow(const QStringList &c, int line, QStringList &errors)
{
    // Errors are collected and the row is returned all the same, so one bad cell does not lose the
    // rest of the line. The cells are read by fixed index, which is why readTableLine checks their
    // number first.
    Row r;
    if (!parseInt(c.at(0), &r.number))
        errors << at(line, QStringLiteral("№ „%1“ не е число").arg(c.at(0)));
    r.level = intCell(c.at(1));
    if (r.level < 1)
        r.level = 1;
    readFlags(r, line, c.at(2), errors);
    r.resources = c.at(3);
    r.specialists = c.at(4);
    r.description = c.at(5);
    r.unit = c.at(6);
    // The flag keeps a missing quantity apart from a written 0, so that rowLine can leave the cell
    // blank again. The norm below works the same way.
    r.hasQuantity = parseNumber(c.at(7), &r.quantity);
    r.workers = intCell(c.at(8));
    r.days = intCell(c.at(9));
    r.start = intCell(c.at(10));
    r.end = intCell(c.at(11));
    QString linkError;
    if (!parseLinks(c.at(12), &r.links, &linkError))
        errors << at(line, linkError);
    r.basis = c.at(13);
    r.kssPosition = kssPositionOf(r.basis);
    r.hasNorm = parseNumber(c.at(14), &r.norm);
    // In the form with 18 cells, cell 15 holds the workers and replaces the count from cell 8
    // unless it is blank. The codes and the materials then move one place to the right, to cells
    // 16 and 17.
    const bool longer = c.size() > columns().size();
    if (longer && !c.at(15).isEmpty())
        r.workers = intCell(c.at(15));
    r.nkpd = c.at(longer ? 16 : 15);
    r.materials = c.at(longer ? 17 : 16);
    if (r.description.isEmpty())
        errors << at(line, QStringLiteral("дейност без описание"));
    workersOnly(r);
    return r;
}

void readTableLine(Plan &plan, int line, const QString &text)
{
    // Looks at the first cell only: three dashes, with or without a colon before them, mark the
    // line under the header. A negative number has a single dash and is not mistaken for it.
    static const QRegularExpression separator(QStringLiteral("^\\|?\\s*:?-{3,}"));
    if (!text.startsWith(QLatin1Char('|')) || separator.match(text).hasMatch())
        return;
    const QStringList c = cells(text);
    // The header line is recognised by its first cell and passed over; the names of the other
    // columns are not compared with columns().
    if (c.at(0) == QStringLiteral("№"))
        return;
    const int want = int(columns().size());
    // 17 cells, or the longer form of 18 with the workers before the codes.
    if (c.size() < want || c.size() > want + 1) {
        plan.errors << at(line, QStringLiteral("%1 вместо %2").arg(bgnum::counted(c.size(), QStringLiteral("колона"), QStringLiteral("колони")), QString::number(want)));
        return;
    }
    plan.rows.append(readRow(c, line, plan.errors));
}

// Opens a "## " section; an unknown name leaves the lines after it in none.
Section openSection(Plan &plan, int line, const QString &heading)
{
    const QString written = heading.mid(3).trimmed();
    const QString name = written.toLower();
    if (name.startsWith(QStringLiteral("параметри")))
        return Section::Params;
    if (name.startsWith(QStringLiteral("дейности")))
        return Section::Activities;
    // Since no section is open after this, parse also reports each line of text that follows, up
    // to the next known heading.
    plan.errors << at(line, QStringLiteral("непознат раздел „%1“").arg(written));
    return Section::None;
}

} // namespace

// The workers as typed in column 8, one number per table row, with 0 for a blank. It skips the
// same lines as parse and readTableLine, so entry i belongs to row i of the parsed plan; a change
// to the filters there must be repeated here. It reports no errors, and in the 18-cell form it
// ignores the later workers cell that readRow prefers.
QList<int> writtenWorkers(const QString &text)
{
    static const QRegularExpression separator(QStringLiteral("^\\|?\\s*:?-{3,}"));
    const int want = int(columns().size());
    QList<int> out;
    bool activities = false;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1String("## "))) {
            // Every heading sets this anew, so tables in other sections are not counted.
            activities = t.mid(3).trimmed().toLower().startsWith(QStringLiteral("дейности"));
            continue;
        }
        if (!activities || !t.startsWith(QLatin1Char('|')) || separator.match(t).hasMatch())
            continue;
        const QStringList c = cells(t);
        if (c.at(0) == QStringLiteral("№") || c.size() < want || c.size() > want + 1)
            continue;
        out << intCell(c.at(8));
    }
    return out;
}

// Reading does not stop at a mistake: each problem goes into plan.errors with its line number, and
// the plan holds whatever could be read. The split keeps empty lines, so the numbers match those
// of the text, counted from 1.
Plan parse(const QString &text)
{
    Plan plan;
    Section section = Section::None;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int line = i + 1;
        const QString t = lines.at(i).trimmed();
        // The title test needs a blank after the first sign, so "## " headings pass through to the
        // section test below. A comment is recognised by the start of its own line only.
        if (t.isEmpty() || t.startsWith(QLatin1String("<!--")) || t.startsWith(QLatin1String("# ")))
            continue;
        if (t.startsWith(QLatin1String("## ")))
            section = openSection(plan, line, t);
        else if (section == Section::None)
            plan.errors << at(line, QStringLiteral("текст извън раздел"));
        else if (section == Section::Params)
            readParam(plan, line, t);
        else
            readTableLine(plan, line, t);
    }
    return plan;
}

namespace {

// Line breaks and runs of blanks become single blanks, so that a row stays on one line, and bars
// are escaped so that cells does not split the text there.
QString textCell(const QString &s)
{
    QString out = s.simplified();
    out.replace(QLatin1Char('|'), QLatin1String("\\|"));
    return out;
}

// Writes the words that readFlags understands, with the kind first, for example "жалон; рамкова;
// ИТР". A plain activity gets no kind word, because that is what a missing one stands for.
QString flagsCell(const Row &r)
{
    QStringList w;
    if (r.kind == RowKind::Branch)
        w << QStringLiteral("клон");
    else if (r.kind == RowKind::Milestone)
        w << QStringLiteral("жалон");
    else if (r.kind == RowKind::OutsideTerm)
        w << QStringLiteral("извън срока");
    if (r.framework)
        w << QStringLiteral("рамкова");
    if (r.itr)
        w << QStringLiteral("ИТР");
    if (r.wholeTerm)
        w << QStringLiteral("целия срок");
    if (r.fromAnalysis)
        w << QStringLiteral("анализ");
    return w.join(QStringLiteral("; "));
}

QString rowLine(const Row &r)
{
    // A row outside the term, or one with no start day yet, gets blank days, start and end cells.
    // Its number of days is then not stored and reads back as 0.
    const bool dated = r.kind != RowKind::OutsideTerm && r.start >= 1;
    const auto day = [dated](int v) { return dated ? QString::number(v) : QString(); };
    // One entry for each name in columns(), in the same order. A value that is absent must still
    // give an empty string, or the cells after it would shift to the left.
    const QStringList c = {
        QString::number(r.number),
        QString::number(r.level),
        flagsCell(r),
        textCell(r.resources),
        textCell(r.specialists),
        textCell(r.description),
        textCell(r.unit),
        r.hasQuantity ? num(r.quantity, -1) : QString(),
        r.workers > 0 ? QString::number(r.workers) : QString(),
        day(r.days),
        day(r.start),
        day(r.end),
        linksText(r.links),
        textCell(r.basis),
        r.hasNorm ? num(r.norm, -1) : QString(),
        textCell(r.nkpd),
        textCell(r.materials),
    };
    return QStringLiteral("| ") + c.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
}

// Each name written here must begin with a key that readParam knows, or the stored text would not
// read back. A term below 1 is written as a blank value.
QString paramLines(const Plan &plan)
{
    QString s;
    s += QStringLiteral("Обект: %1\n").arg(plan.object.simplified());
    s += QStringLiteral("Срок, кал. дни: %1\n").arg(plan.term >= 1 ? QString::number(plan.term) : QString());
    if (plan.designDays > 0)
        s += QStringLiteral("Проектиране, кал. дни: %1\n").arg(plan.designDays);
    s += QStringLiteral("Начална дата: %1\n")
             .arg(plan.startDate.isValid() ? plan.startDate.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    s += QStringLiteral("Работен режим: %1 дни\n").arg(plan.workDays);
    s += QStringLiteral("Обрамчване: %1\n")
             .arg(plan.framing == QLatin1String("pismo") ? QStringLiteral("с възлагателно писмо")
                                                         : QStringLiteral("с акт 2"));
    s += QStringLiteral("Нвр: %1\n").arg(plan.normsFromAnalyses ? QStringLiteral("от анализите")
                                                                 : QStringLiteral("по норми"));
    return s;
}

} // namespace

// The opposite of parse. The header line begins with "№" and the line below it with three dashes,
// which is how readTableLine tells both from data. Errors held in the plan are not written.
QString render(const Plan &plan)
{
    QString s = QStringLiteral("# Линеен календарен график\n\n## Параметри\n");
    s += paramLines(plan);
    s += QStringLiteral("\n## Дейности\n");
    s += QStringLiteral("| ") + columns().join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
    s += QStringLiteral("|") + QStringLiteral("---|").repeated(columns().size()) + QStringLiteral("\n");
    for (const Row &r : plan.rows)
        s += rowLine(r);
    return s;
}

// Writes a bill position so that kssPositionOf finds it whole again: "12" stays bare, while "1 а"
// is put in quotes because an unquoted number would be cut at the blank.
QString kssBasis(const QString &position)
{
    const QString id = position.simplified();
    return id.contains(QLatin1Char(' ')) ? QStringLiteral("КСС поз. „%1“").arg(id)
                                         : QStringLiteral("КСС поз. %1").arg(id);
}

} // namespace lkg
