// Sheets of unit-price analyses ("Описание" in column B, "РН" in column D):
// each position's title row, its sections of labour, materials and
// machinery with their resources, and the row that gives its unit price;
// and how their lines meet the file's other lines.
#include "domains/smetki/readrules.h"
#include "domains/smetki/regex.h"

#include "domains/an/money.h"
#include "formats/doccontent.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace smetki {

using namespace detail;

namespace {

// Rows may be shorter than the columns read. A missing cell counts as empty, so the callers can
// use fixed column numbers.
QString cell(const QStringList &row, int column)
{
    return column < row.size() ? row.at(column) : QString();
}

// The header row among the first 20, or -1.
int analysisHeader(const DocSheet &sheet)
{
    const int limit = int(qMin<qsizetype>(20, sheet.rows.size()));
    for (int i = 0; i < limit; ++i) {
        const QStringList &row = sheet.rows.at(i);
        if (cell(row, 1).simplified().toLower().startsWith(u"описание")
            && cell(row, 3).simplified().compare(QStringLiteral("РН"), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The walk over the rows below the header.
class AnalysisReader
{
public:
    // The reader keeps a reference, so the sheet has to outlive it.
    explicit AnalysisReader(const DocSheet &sheet) : m_sheet(sheet) { }

    // The header serves as the title row until a real one is met, so a section directly below it
    // still gets a place. A position is added only at its price row; one still open at the end of
    // the sheet gives no line of its own.
    QList<Entry> read(int header)
    {
        m_titleRow = header;
        for (int i = header + 1; i < m_sheet.rows.size(); ++i)
            row(m_sheet.rows.at(i), i);
        return m_lines;
    }

private:
    QString place(int rowIndex) const
    {
        return QStringLiteral("лист „%1“, ред %2").arg(m_sheet.name).arg(m_sheet.rowOffset + rowIndex + 1);
    }

    // The order of the tests matters: a title closes whatever is open, a section word opens a
    // position, and only inside a position is a row read as a resource or tested for the price.
    void row(const QStringList &cells, int i)
    {
        const QString a = cell(cells, 0).simplified();
        const QString b = cell(cells, 1).simplified();
        const QString c = cell(cells, 2).simplified();
        const QString d = cell(cells, 3).simplified();
        const QString e = cell(cells, 4);
        const QString f = cell(cells, 5);
        const QString g = cell(cells, 6);
        const QString lower = b.toLower();

        // A text such as "за м3" in column G gives the unit "м3". It is taken before the title
        // test because it may stand on the title row itself.
        const bool perUnit = g.startsWith(QStringLiteral("за "));
        if (perUnit)
            m_unit = g.mid(3).trimmed();
        // Text in column A marks a title, except on a numbered resource row: "1" in A with a name
        // in B and a number in D is left for the tests below.
        if (!a.isEmpty() && !a.startsWith(QStringLiteral("Позиция")) && !a.startsWith(QLatin1Char('['))
            && !(!b.isEmpty() && isNumber(d))) {
            title(a, b, c, perUnit, i);
            return;
        }
        // The unit column must be empty, so a resource called "Труд" with a unit is not taken for
        // a section heading.
        if ((lower == u"труд" || lower == u"материали" || lower == u"механизация") && c.isEmpty()) {
            section(lower);
            return;
        }
        if (!m_inPosition)
            return;
        if (m_inSection && !lower.startsWith(u"допълнителни разходи") && lower != u"общо") {
            resource(b, c, d, e, f, i);
            return;
        }
        priceTest(b, lower, g);
    }

    void title(const QString &a, const QString &b, const QString &c, bool perUnit, int i)
    {
        // Strips the leading number: "№ 12.3а. Изкоп" becomes "Изкоп". The space after the number
        // is required, so a name starting with "100мм" stays whole.
        static const QRegularExpression number = compiled(
            QStringLiteral("^(?:№\\s*)?\\d+(?:\\.\\d+)*\\p{L}?\\.?\\s+"), kUnicode);
        if (!b.isEmpty()) {
            m_name = b;
            m_unit = c;
        } else {
            m_name = a;
            const QRegularExpressionMatch m = number.match(m_name);
            if (m.hasMatch())
                m_name.remove(m.capturedStart(), m.capturedLength());
            // Without this, the unit of the previous position would pass to this one.
            if (!perUnit)
                m_unit.clear();
        }
        m_titleRow = i;
        m_inSection = false;
        m_inPosition = false;
    }

    void section(const QString &word)
    {
        // Only the first section starts a new entry; the later ones add their resources to it.
        // Name and unit are copied here, so the title row must have been read before.
        if (!m_inPosition) {
            m_current = Entry();
            m_current.kind = Kind::Smr;
            m_current.name = m_name;
            m_current.unit = m_unit;
            m_current.place = place(m_titleRow);
            m_profit = false;
        }
        m_kind = word == u"труд" ? Kind::Labour : word == u"материали" ? Kind::Material : Kind::Machinery;
        m_inSection = true;
        m_inPosition = true;
    }

    void resource(const QString &b, const QString &c, const QString &d, const QString &e,
                  const QString &f, int i)
    {
        double norm = 0;
        if (!isPriceLine(b, c) || !positiveNumber(d, &norm))
            return;
        double k = 1;
        // Column E is a factor on the norm: norm 2 with factor 1.5 is stored as 3. An empty or
        // non-positive factor counts as 1.
        if (!positiveNumber(e, &k))
            k = 1;
        m_current.analysis.append(Component{m_kind, b, c, norm * k});
        double price = 0;
        // A resource with its own price also becomes a separate line; without one it stays just a
        // part of the position's analysis.
        if (positiveNumber(f, &price)) {
            Entry r;
            r.kind = m_kind;
            r.name = b;
            r.unit = c;
            r.price = price;
            r.place = place(i);
            m_lines.append(r);
        }
    }

    void priceTest(const QString &b, const QString &lower, const QString &g)
    {
        static const QRegularExpression priceRow = compiled(
            QStringLiteral("^(?:общо единична|единична цена|крайна цена|цена за)"), kCi | kUnicode);
        // From here on a row starting with "общо" may give the unit price. Before the profit row
        // such a row is a subtotal and is passed over.
        if (lower.startsWith(u"печалба")) {
            m_profit = true;
            m_inSection = false;
            return;
        }
        double price = 0;
        if (positiveNumber(g, &price)
            && (priceRow.match(b).hasMatch() || (m_profit && lower.startsWith(u"общо")))) {
            m_current.price = price;
            // The position closes even if its name and unit do not make a price line, so later
            // totals cannot be taken for its price.
            if (isPriceLine(m_current.name, m_current.unit))
                m_lines.append(m_current);
            m_inPosition = false;
        }
        // Any row that reaches this point ends the section, and resources are read again only
        // after the next section word.
        m_inSection = false;
    }

    const DocSheet &m_sheet;
    QList<Entry> m_lines;
    QString m_name;
    QString m_unit;
    int m_titleRow = 0;
    Kind m_kind = Kind::Labour;
    bool m_profit = false;
    bool m_inSection = false;
    bool m_inPosition = false;
    Entry m_current;
};

} // namespace

QList<Entry> analysisSheetLines(const DocSheet &sheet)
{
    const int header = analysisHeader(sheet);
    if (header < 0)
        return {};
    return AnalysisReader(sheet).read(header);
}

// A position found in the bill gives its analysis to the bill's lines, which keep their own
// prices. Positions not found there, and all resources, are appended as new lines.
void joinAnalyses(QList<Entry> &lines, QList<Entry> analysisLines)
{
    // Holds positions in the list, not pointers, because the list grows while the index is in use.
    // A name may occur several times, and each of those lines gets the analysis.
    QHash<QString, QList<int>> byName;
    for (int i = 0; i < lines.size(); ++i)
        byName[normName(lines.at(i).name)].append(i);
    // The first line with a known currency decides for all analysis lines that have none; those
    // that know theirs keep it.
    for (const Entry &e : std::as_const(lines)) {
        if (!e.currencyKnown)
            continue;
        for (Entry &a : analysisLines) {
            if (!a.currencyKnown) {
                a.currencyKnown = true;
                a.eur = e.eur;
            }
        }
        break;
    }
    for (Entry &a : analysisLines) {
        const auto it = a.kind == Kind::Smr ? byName.constFind(normName(a.name)) : byName.cend();
        if (it == byName.cend()) {
            lines.append(std::move(a));
            continue;
        }
        for (const int i : it.value())
            lines[i].analysis = a.analysis;
    }
}

void dropRepeatedResources(QList<Entry> &lines)
{
    QSet<QString> seen;
    QList<Entry> kept;
    kept.reserve(lines.size());
    for (Entry &e : lines) {
        if (e.kind != Kind::Smr) {
            // The price is part of the key, so one resource at two prices stays twice, while an
            // exact repeat keeps its first line. The shortest exact form of the number keeps
            // different prices apart.
            const QString key = QStringLiteral("%1|%2|%3|%4")
                                    .arg(int(e.kind))
                                    .arg(normName(e.name), normUnit(e.unit),
                                         QString::number(e.price, 'g', QLocale::FloatingPointShortest));
            if (seen.contains(key))
                continue;
            seen.insert(key);
        }
        kept.append(std::move(e));
    }
    lines = std::move(kept);
}

} // namespace smetki
