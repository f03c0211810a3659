/*
 * Writes a plan as Markdown tables and reads such a text back into a plan. The section names are
 * shared constants, so both directions agree on them. parse goes line by line and carries the
 * current section and table header as its state. Materials and unallocated lines enter the plan at
 * once, while invoice line and position rows wait in a list until all materials are known. A line
 * that cannot be used adds a message and reading goes on with the next.
 */
#include "domains/raz/plantext.h"

#include "domains/fak/tablerow.h"
#include "domains/fak/register.h"
#include "domains/kol/markdown.h"
#include "domains/kol/num.h"

namespace raz {

namespace {

const QString kMaterials = QStringLiteral("Материали");
const QString kLines = QStringLiteral("Фактури");
const QString kPositions = QStringLiteral("Позиции");
const QString kUnallocated = QStringLiteral("Неразпределени");

void table(QStringList &out, const QString &section, const QStringList &header)
{
    out << QStringLiteral("## ") + section << kol::md::row(header)
        << kol::md::separator(int(header.size()));
}

using Row = fak::TableRow;

// A quantity taken as the writer writes it, so that the value read is the
// value that reads back.
double asWritten(double value)
{
    double written = 0;
    // Goes through qtyText, the formatter render uses, and back; if that text does not parse, the
    // value is kept unchanged.
    return kol::parseNum(fak::qtyText(value), &written) ? written : value;
}

Material readMaterial(const Row &row)
{
    Material m;
    m.id = row.text(QStringLiteral("М"));
    m.name = row.text(QStringLiteral("Материал"));
    m.unit = row.text(QStringLiteral("Мярка"));
    const QString key = row.text(QStringLiteral("Ключ"));
    // A wrong key only adds a message: parseKey leaves m.key untouched, so the material stays in
    // the plan with its default, Key::Norm.
    if (!parseKey(key, &m.key))
        row.message(
            QStringLiteral("ключът е „норма“, „количество“ или „стойност“, а не „%1“.").arg(key));
    // The flag keeps a missing price apart from a price of 0; render writes an empty cell only for
    // the missing one.
    m.hasPlannedPrice = row.number(QStringLiteral("Заложена цена"), &m.plannedPrice);
    m.plannedPrice = m.hasPlannedPrice ? asWritten(m.plannedPrice) : 0;
    m.source = row.text(QStringLiteral("Източник"));
    m.note = row.text(QStringLiteral("Бележка"));
    return m;
}

// A row of the line or position table, attached to its material once every
// material is known.
struct Held
{
    // The material's id as written in the row, resolved by parse after the last line. lineNo is
    // kept so that a message about an unknown material can still name the row.
    QString material;
    int lineNo = 0;
    bool isLine = true;
    LineRef line {};
    PositionRef position {};
};

Held readLineRef(const Row &row)
{
    Held h;
    h.material = row.text(QStringLiteral("М"));
    h.lineNo = row.lineNo;
    h.line.ref = row.text(QStringLiteral("Ред"));
    // A cell that gives no number means one invoice unit per material unit; render in turn leaves
    // the cell empty for a coefficient of 1.
    if (!row.number(QStringLiteral("Коеф"), &h.line.coef))
        h.line.coef = 1;
    h.line.coef = asWritten(h.line.coef);
    h.line.note = row.text(QStringLiteral("Бележка"));
    return h;
}

Held readPositionRef(const Row &row)
{
    Held h;
    h.material = row.text(QStringLiteral("М"));
    h.lineNo = row.lineNo;
    h.isLine = false;
    h.position.ref = row.text(QStringLiteral("Позиция"));
    // As with the planned price, hasNorm tells an absent norm from a norm of 0, and the number is
    // reset to 0 when absent.
    h.position.hasNorm = row.number(QStringLiteral("Норма"), &h.position.norm);
    h.position.norm = h.position.hasNorm ? asWritten(h.position.norm) : 0;
    h.position.basis = row.text(QStringLiteral("Основание"));
    return h;
}

} // namespace

QString render(const Plan &plan)
{
    using kol::md::clean;
    QStringList out;
    out << QStringLiteral("# Разпределение на разходите върху СМР") << QString()
        << QStringLiteral("Валута: ") + plan.currency << QString();
    // These column names are the ones readMaterial asks for, so a name changed here must change
    // there too.
    table(out, kMaterials,
        { QStringLiteral("М"), QStringLiteral("Материал"), QStringLiteral("Мярка"),
            QStringLiteral("Ключ"), QStringLiteral("Заложена цена"), QStringLiteral("Източник"),
            QStringLiteral("Бележка") });
    for (const Material &m : plan.materials) {
        out << kol::md::row({ m.id, clean(m.name), clean(m.unit), keyName(m.key),
            m.hasPlannedPrice ? fak::qtyText(m.plannedPrice) : QString(), clean(m.source),
            clean(m.note) });
    }
    out << QString();
    table(out, kLines,
        { QStringLiteral("Ред"), QStringLiteral("М"), QStringLiteral("Коеф."),
            QStringLiteral("Бележка") });
    for (const Material &m : plan.materials) {
        // The lines of all materials share one table, so each row carries its material's id. Their
        // order within a material is kept, since parse appends them in the order of the rows.
        for (const LineRef &l : m.lines)
            out << kol::md::row({ clean(l.ref), m.id,
                l.coef == 1 ? QString() : fak::qtyText(l.coef), clean(l.note) });
    }
    out << QString();
    table(out, kPositions,
        { QStringLiteral("М"), QStringLiteral("Позиция"), QStringLiteral("Норма"),
            QStringLiteral("Основание") });
    for (const Material &m : plan.materials) {
        for (const PositionRef &p : m.positions)
            out << kol::md::row({ m.id, clean(p.ref), p.hasNorm ? fak::qtyText(p.norm) : QString(),
                clean(p.basis) });
    }
    // The section is left out when empty; parse then simply leaves plan.unallocated empty.
    if (!plan.unallocated.isEmpty()) {
        out << QString();
        table(out, kUnallocated, { QStringLiteral("Ред"), QStringLiteral("Причина") });
        for (const Unallocated &u : plan.unallocated)
            out << kol::md::row({ clean(u.ref), clean(u.reason) });
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

Plan parse(const QString &text, QStringList *messages)
{
    Plan plan;
    QList<Held> held;
    QString section;
    QStringList header;
    bool haveHeader = false;
    // Set by the header row and cleared by the next table row, whatever that row is, so only the
    // row right under the header can be taken as its separator.
    bool separatorDue = false; // the header was read, its separator not yet
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString line = lines.at(i).trimmed();
        const auto message = [&](const QString &m) {
            if (messages)
                messages->append(QStringLiteral("Ред %1: ").arg(lineNo) + m);
        };
        // Titles are skipped without a check. A "## " heading does not match here, because its
        // second character is # and not a space.
        if (line.isEmpty() || line.startsWith(QLatin1String("# ")))
            continue;
        if (line.startsWith(QStringLiteral("Валута:"))) {
            // 7 is the length of "Валута:". A currency that is not accepted leaves the plan's
            // current one, EUR unless an earlier line set another. The line is read wherever it
            // stands, even between tables.
            const QString currency = fak::normalizeCurrency(line.mid(7));
            if (currency == QLatin1String("EUR") || currency == QLatin1String("BGN"))
                plan.currency = currency;
            else
                message(QStringLiteral("валутата на разпределението е EUR или BGN."));
            continue;
        }
        if (line.startsWith(QLatin1String("## "))) {
            section = line.mid(3).trimmed();
            // Each section starts its own table, so the column names of the previous one must not
            // be applied to its rows.
            header.clear();
            haveHeader = false;
            separatorDue = false;
            // An unknown name is still stored as the section, so the rows under it end in the last
            // branch below and are reported instead of joining the previous section.
            if (section != kMaterials && section != kLines && section != kPositions
                && section != kUnallocated)
                message(QStringLiteral(
                    "непознат раздел „%1“ (Материали, Фактури, Позиции, Неразпределени).")
                            .arg(section));
            continue;
        }
        if (!line.startsWith(QLatin1Char('|'))) {
            message(QStringLiteral("очаква се ред от таблица."));
            continue;
        }
        // One separator stands under the header; after it a row of dashes is a
        // row of values, as the writer wrote it.
        const bool separator = kol::md::isSeparator(line) && (!haveHeader || separatorDue);
        separatorDue = false;
        if (separator)
            continue;
        const QStringList cells = kol::md::cells(line);
        // The first row of a section that is no separator becomes its header, and the cells of
        // later rows are looked up by these names.
        if (!haveHeader) {
            header = cells;
            haveHeader = true;
            separatorDue = true;
            continue;
        }
        // The row gets the caller's message list, so trouble found while reading its cells can be
        // reported with the line number.
        const Row row { header, cells, lineNo, messages };
        if (section == kMaterials) {
            plan.materials.append(readMaterial(row));
        } else if (section == kLines) {
            held.append(readLineRef(row));
        } else if (section == kPositions) {
            held.append(readPositionRef(row));
        } else if (section == kUnallocated) {
            plan.unallocated.append(
                { row.text(QStringLiteral("Ред")), row.text(QStringLiteral("Причина")) });
        } else {
            // Reached by value rows before the first heading as well as those under an unknown
            // one; their header row passes without this message.
            message(QStringLiteral("таблица извън раздел."));
        }
    }
    // Line and position rows go to their material wherever its row stands.
    for (const Held &h : held) {
        // indexOf ignores case and returns the first match, so when an id stands twice in the
        // table the rows go to the first of the two materials.
        const int at = plan.indexOf(h.material);
        if (at < 0) {
            if (messages)
                messages->append(QStringLiteral("Ред %1: няма материал „%2“ в раздел „Материали“.")
                                     .arg(QString::number(h.lineNo), h.material));
            continue;
        }
        if (h.isLine)
            plan.materials[at].lines.append(h.line);
        else
            plan.materials[at].positions.append(h.position);
    }
    return plan;
}

} // namespace raz
