/*
 * Writes a priced bill as markdown text and reads such text back into a bill. render puts out the
 * parameter lines and then the table; parse hands every line with its number to one PricedReader,
 * which treats it by the section last opened and fills its bill. Both directions share the
 * Cyrillic labels and the group marker, so changing one also changes which stored texts can be
 * read. A bad line does not stop the reading: messages gather in bill.errors, and refused numbers
 * are replaced by fallbacks.
 */
#include "domains/an/bounds.h"
#include "domains/an/mdtable.h"
#include "core/bgcount.h"
#include "domains/an/money.h"
#include "domains/kc/priced.h"

#include <QRegularExpression>

// The text form of the priced bill: a parameters section and one table of
// group rows and positions.
namespace kc {

namespace {

const QString kKssLabel = QStringLiteral("КСС");
const QString kTargetLabel = QStringLiteral("Крайна сума, € без ДДС");
const QString kVatLabel = QStringLiteral("ДДС, %");
const QString kRateLabel = QStringLiteral("Часова ставка, €/ч.ч.");
const QString kLabourLabel = QStringLiteral("ДР върху труда, %");
const QString kMaterialsLabel = QStringLiteral("ДСР върху материалите, %");
const QString kMachineryLabel = QStringLiteral("ДР върху механизацията, %");
const QString kProfitLabel = QStringLiteral("Печалба, %");
const QString kEngineeringLabel = QStringLiteral("Инженерингова сметка");
const QString kGroupMarker = QStringLiteral("група");
// row refuses rows with fewer cells because it reads up to index 7; cells beyond that are ignored.
constexpr int kColumns = 8;

// A parameter value stays on its line.
QString oneLine(QString text)
{
    // Each break becomes a space, since the reader works line by line and would take the rest of a
    // broken value for a parameter of its own.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Builds the form that sheetsRe in setParameter takes apart: bill.xlsx with sheets A and B gives
// bill.xlsx (листове „A“, „B“), with A alone bill.xlsx (лист „A“), and without sheets just the
// file name.
QString kssValue(const Priced &bill)
{
    QString value = oneLine(bill.kssFile);
    if (!bill.kssSheets.isEmpty()) {
        QStringList names;
        for (const QString &sheet : bill.kssSheets)
            names << oneLine(sheet);
        // Both values go into a single arg call, so a %1 inside a sheet name is not taken for a
        // marker.
        value += QStringLiteral(" (%1 „%2“)")
                     .arg(bill.kssSheets.size() == 1 ? QStringLiteral("лист") : QStringLiteral("листове"),
                          names.join(QStringLiteral("“, „")));
    }
    return value;
}

void renderParams(const Priced &bill, QString &out)
{
    const bool ind = bill.hasIndicators;
    // Blank values still get their line. The rate and the four percentages are blank without
    // indicators, and so is a target that is not above 0.
    const QList<QPair<QString, QString>> params = {
        {kKssLabel, kssValue(bill)},
        {kTargetLabel, bill.targetTotal > 0 ? an::num(bill.targetTotal, 2) : QString()},
        {kVatLabel, an::num(bill.vatPercent, -1)},
        {kRateLabel, ind ? an::num(bill.hourlyRate, 2) : QString()},
        {kLabourLabel, ind ? an::num(bill.labourPercent, -1) : QString()},
        {kMaterialsLabel, ind ? an::num(bill.materialsPercent, -1) : QString()},
        {kMachineryLabel, ind ? an::num(bill.machineryPercent, -1) : QString()},
        {kProfitLabel, ind ? an::num(bill.profitPercent, -1) : QString()},
    };
    out += QStringLiteral("# Остойностена КСС\n\n## Параметри\n");
    for (const auto &[label, value] : params)
        out += label + QStringLiteral(": ") + value + QLatin1Char('\n');
    if (bill.engineering)
        out += kEngineeringLabel + QStringLiteral(": да\n");
}

QString numberCell(double value, bool has, int decimals)
{
    // An absent number becomes a blank cell, which keeps it apart from a real 0.
    return has ? an::num(value, decimals) : QString();
}

QString positionRow(const Position &p)
{
    // The marker stands in the seventh cell, where a position has its source; row tells the two
    // kinds apart by that cell alone.
    if (p.isGroup)
        return QStringLiteral("|  | ") + an::md::cell(p.name) + QStringLiteral(" |  |  |  |  | група |  |\n");
    // The order must match both the heading in render and the indexes in row, from 0 for the
    // number to 7 for the basis.
    const QStringList cells = {
        an::md::cell(p.number),
        an::md::cell(p.name),
        an::md::cell(p.unit),
        numberCell(p.quantity, p.hasQuantity, -1),
        numberCell(p.estimate, p.hasEstimate, 2),
        numberCell(p.unitPrice, p.hasUnitPrice, 2),
        sourceName(p.source),
        an::md::cell(p.basis),
    };
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
}

} // namespace

QString render(const Priced &bill)
{
    QString out;
    renderParams(bill, out);
    out += QStringLiteral("\n## Позиции\n| № | Наименование | м-ка | к-во | Оценка | Ед. цена | Източник | "
                          "Основание |\n|---|---|---|---|---|---|---|---|\n");
    for (const Position &p : bill.positions)
        out += positionRow(p);
    return out;
}

namespace {

// None holds before the first heading and again after an unknown one.
enum class PricedSection { None, Params, Positions };

// Carries the open section, the last group name and the line number from one line to the next.
// Lines must come in document order, because a position takes its group from the rows above it.
class PricedReader
{
public:
    Priced bill;

    void readLine(int number, const QString &line);

private:
    template<typename... Args>
    void message(const QString &text, const Args &...args)
    {
        // %1 is the line number, so message texts number their own markers from %2. One arg call
        // fills them all, which leaves percent signs inside the arguments alone.
        bill.errors << (QStringLiteral("ред %1: ") + text).arg(QString::number(m_line), args...);
    }
    // The number when it lies within the bound; otherwise `fallback`, with a
    // message naming the line and the field.
    double bounded(const QString &field, double value, an::Bound bound, double fallback)
    {
        const QString problem = an::boundProblem(field, value, bound);
        if (problem.isEmpty())
            return value;
        // The line number is filled in before the problem is appended, so the percent sign of a
        // label such as „ДДС, %“ cannot be read as a marker.
        bill.errors << QStringLiteral("ред %1: ").arg(m_line) + problem;
        return fallback;
    }
    // Reads a cell that holds a number within the bound.
    bool boundedCell(const QString &field, const QString &cell, an::Bound bound, double *out)
    {
        double v = 0;
        if (!an::parseNumber(cell, &v))
            return false;
        *out = bounded(field, v, bound, 0);
        // Tests v and not *out, because the 0 stored for a refused number could itself lie within
        // the bound. A cell that does not parse returned false earlier, without a message and with
        // *out untouched.
        return an::within(v, bound);
    }
    void heading(const QString &line);
    void parameter(const QString &line);
    void setParameter(const QString &label, const QString &value);
    void row(const QString &line);

    PricedSection m_section = PricedSection::None;
    QString m_group;
    int m_line = 0;
};

void PricedReader::readLine(int number, const QString &raw)
{
    m_line = number;
    // Trimming also drops the carriage return that Windows line ends leave after parse splits at
    // the newline.
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QStringLiteral("<!--")) || line.startsWith(QStringLiteral("# ")))
        return;
    if (line.startsWith(QStringLiteral("## ")))
        return heading(line);
    if (m_section == PricedSection::Params)
        return parameter(line);
    if (m_section == PricedSection::Positions) {
        // Prose between table rows is passed over silently, unlike text outside a section.
        if (line.startsWith(QLatin1Char('|')))
            row(line);
        return;
    }
    message(QStringLiteral("текст извън раздел"));
}

void PricedReader::heading(const QString &line)
{
    // Only the start of the title counts, in either letter case, so „## ПОЗИЦИИ (2)“ opens the
    // positions too.
    const QString title = line.mid(3).trimmed().toLower();
    if (title.startsWith(QStringLiteral("параметри"))) {
        m_section = PricedSection::Params;
    } else if (title.startsWith(QStringLiteral("позиции"))) {
        m_section = PricedSection::Positions;
    } else {
        // Closing the section keeps the lines below an unknown heading from being read as part of
        // the previous one.
        m_section = PricedSection::None;
        message(QStringLiteral("непознат раздел"));
    }
}

void PricedReader::parameter(const QString &line)
{
    const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
    // A missing colon gives -1 and an empty label gives 0; both are refused.
    if (colon <= 0)
        return message(QStringLiteral("очаква се „Параметър: стойност“"));
    setParameter(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
}

void PricedReader::setParameter(const QString &label, const QString &value)
{
    // For bill.xlsx (листове „A“, „B“) the first capture is bill.xlsx and the second „A“, „B“,
    // from which nameRe takes A and B. A value of another shape is kept whole as the file name.
    static const QRegularExpression sheetsRe(QStringLiteral("^(.*?)\\s*\\(лист(?:ове)? („.*“)\\)$"));
    static const QRegularExpression nameRe(QStringLiteral("„([^“]*)“"));
    double v = 0;
    const bool isNumber = an::parseNumber(value, &v);
    if (label == kKssLabel) {
        const QRegularExpressionMatch m = sheetsRe.match(value);
        bill.kssFile = m.hasMatch() ? m.captured(1) : value;
        bill.kssSheets.clear();
        for (auto it = nameRe.globalMatch(m.captured(2)); m.hasMatch() && it.hasNext();)
            bill.kssSheets << it.next().captured(1);
    } else if (label == kTargetLabel) {
        bill.targetTotal = isNumber ? bounded(label, v, an::bounds::kTotal, 0.0) : 0.0;
    } else if (label == kVatLabel) {
        // VAT falls back to 20 and not to 0. As with the other numbers, text that does not parse
        // gets the fallback silently, while a number outside the bound is also reported.
        bill.vatPercent = isNumber ? bounded(label, v, an::bounds::kVatPercent, 20.0) : 20.0;
    } else if (label == kRateLabel) {
        bill.hourlyRate = isNumber ? bounded(label, v, an::bounds::kHourlyRate, 0.0) : 0.0;
        // The rate line alone turns the indicators on, and a number outside the bound does so too.
        // Percentages without a rate are stored, but renderParams leaves them blank.
        bill.hasIndicators = bill.hasIndicators || isNumber;
    } else if (label == kLabourLabel) {
        bill.labourPercent = isNumber ? bounded(label, v, an::bounds::kPercent, 0.0) : 0.0;
    } else if (label == kMaterialsLabel) {
        bill.materialsPercent = isNumber ? bounded(label, v, an::bounds::kPercent, 0.0) : 0.0;
    } else if (label == kMachineryLabel) {
        bill.machineryPercent = isNumber ? bounded(label, v, an::bounds::kPercent, 0.0) : 0.0;
    } else if (label == kProfitLabel) {
        bill.profitPercent = isNumber ? bounded(label, v, an::bounds::kPercent, 0.0) : 0.0;
    } else if (label == kEngineeringLabel) {
        bill.engineering = value == QStringLiteral("да");
    } else {
        message(QStringLiteral("непознат параметър „%2“"), label);
    }
}

void PricedReader::row(const QString &line)
{
    if (an::md::isSeparator(line))
        return;
    const QStringList c = an::md::cells(line);
    if (c.first() == QStringLiteral("№"))
        return;
    if (c.size() < kColumns)
        return message(QStringLiteral("%2 вместо %3"), bgnum::counted(c.size(), QStringLiteral("колона"), QStringLiteral("колони")), QString::number(kColumns));
    Position p;
    const bool groupRow = c.at(6) == kGroupMarker;
    // An unknown source is reported, but the row is still read and stays in the bill.
    if (!groupRow && !sourceFromName(c.at(6), &p.source))
        message(QStringLiteral("непознат източник „%2“"), c.at(6));
    p.number = c.at(0);
    p.name = c.at(1);
    if (groupRow) {
        p.isGroup = true;
        // Positions below take this name until the next group row; those before the first group
        // row get an empty one.
        m_group = p.name;
        bill.positions << p;
        return;
    }
    p.unit = c.at(2);
    // Closes one quotation and opens another, so the joined field reads properly only inside a
    // pair of quotes put around it.
    const QString of = QStringLiteral("“ на позиция „%1").arg(c.at(0));
    p.hasQuantity = boundedCell(QStringLiteral("Количество") + of, c.at(3), an::magnitude(an::bounds::kQuantity), &p.quantity);
    p.hasEstimate = boundedCell(QStringLiteral("Оценка") + of, c.at(4), an::magnitude(an::bounds::kUnitPrice), &p.estimate);
    p.hasUnitPrice = boundedCell(QStringLiteral("Единична цена") + of, c.at(5), an::magnitude(an::bounds::kUnitPrice),
                                 &p.unitPrice);
    p.basis = c.at(7);
    p.group = m_group;
    if (p.number.isEmpty())
        message(QStringLiteral("позиция без №"));
    bill.positions << p;
}

} // namespace

Priced parse(const QString &text)
{
    PricedReader reader;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        reader.readLine(i + 1, lines.at(i));
    return reader.bill;
}

} // namespace kc
