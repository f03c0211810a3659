// The text form of the comparison document "srv": a report of the table
// whose source lines, threshold and forecast are read back.
#include "domains/kc/compare.h"
#include "core/bgcount.h"

#include "domains/an/money.h"
#include "domains/kc/priced.h"
#include "orders/orderstore.h"

#include <QRegularExpression>

#include <algorithm>

namespace cmp {

namespace {

QString shortest(double x)
{
    return an::num(x, -1);
}

// A label on one line without square brackets: parseSetup finds the id at
// the first " [" of the line.
QString lineLabel(const QString &label)
{
    // simplified() turns line breaks and runs of blanks into single spaces. The change is
    // permanent: "Оферта [2]" is stored, and read back, as "Оферта (2)".
    QString l = label.simplified();
    l.replace(QLatin1Char('['), QLatin1Char('('));
    l.replace(QLatin1Char(']'), QLatin1Char(')'));
    return l;
}

// An id on one line: a line break would end the source line early.
QString lineId(const QString &id)
{
    // Characters are replaced one for one and brackets stay, because the id is later used to find
    // the source again; sourceLine copes with the brackets.
    QString s = id;
    for (QChar &c : s) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return s;
}

// Writes the part that parseSetup reads back, so the wording of the threshold and forecast lines
// must keep matching the prefixes tested there.
void renderSources(const Table &t, QString &out)
{
    out += QStringLiteral("# Сравнителна таблица\n\n## Източници\n");
    for (qsizetype s = 0; s < t.sources.size(); ++s) {
        const Source &src = t.sources.at(s);
        // The "] — " after the id is the mark by which sourceLine finds the id's end. Count and
        // total are for the reader only. All texts go into one arg call, so a "%1" inside a label
        // is not filled in by a later one.
        out += QStringLiteral("%1. %2 [%3] — %4, %5 €%6\n")
                   .arg(QString::number(s + 1), lineLabel(src.label), lineId(src.id),
                       bgnum::counted(src.items.size(), QStringLiteral("позиция"), QStringLiteral("позиции")), kc::money(src.total()),
                       s == 0 ? QStringLiteral(" (база)") : QString());
    }
    out += QStringLiteral("Праг за отклонение, %: %1\n").arg(shortest(t.threshold));
    // Without a forecast the value stays blank, and parseSetup keeps its initial 0. A forecast is
    // written with two decimals, so finer digits do not survive storing.
    out += QStringLiteral("Прогнозна стойност, €: %1\n")
               .arg(t.prognozna > 0 ? an::num(t.prognozna, 2) : QString());
    out += QStringLiteral("Съпоставка по: %1\n").arg(t.matchedBy);
}

void renderHeader(const Table &t, QString &out)
{
    const qsizetype n = t.sources.size();
    out += QStringLiteral("\n## Позиции\n| № | Наименование | м-ка | к-во");
    for (qsizetype s = 1; s <= n; ++s)
        out += QStringLiteral(" | %1: цена | %1: стойност").arg(s);
    for (qsizetype s = 2; s <= n; ++s)
        out += QStringLiteral(" | Δ%1, € | Δ%1, %").arg(s);
    out += QStringLiteral(" | Отклонение |\n|");
    // Four fixed columns, two per source, two per later source and the mark: 4 + 6 + 4 + 1 = 15
    // for three sources. max keeps the difference columns at 0 when there are no sources.
    // renderRow has to write the same number of cells.
    const qsizetype columns = 4 + 2 * n + 2 * std::max<qsizetype>(n - 1, 0) + 1;
    for (qsizetype c = 0; c < columns; ++c)
        out += QStringLiteral("---|");
    out += QLatin1Char('\n');
}

void renderRow(const Table &t, int r, QString &out)
{
    const Row &row = t.rows.at(r);
    QString name = row.name;
    // A bare "|" in the name would open another cell and shift the rest of the row.
    name.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    out += QStringLiteral("| %1 | %2 | %3 | %4")
               .arg(row.number, name, row.unit,
                   row.hasQuantity ? shortest(row.quantity) : QString());
    // Every source fills two cells, with dashes for a missing item or price, so that later columns
    // stay under their headings.
    for (int s = 0; s < t.sources.size(); ++s) {
        const int i = row.itemIndex.at(s);
        if (i < 0) {
            out += QStringLiteral(" | — | —");
            continue;
        }
        const Item &item = t.sources.at(s).items.at(i);
        out += item.hasUnitPrice
            ? QStringLiteral(" | %1 | %2").arg(an::num(item.unitPrice, 2), an::num(item.value(), 2))
            : QStringLiteral(" | — | —");
    }
    for (int s = 1; s < t.sources.size(); ++s) {
        double money = 0;
        double pct = 0;
        out += t.diff(r, s, &money, &pct)
            ? QStringLiteral(" | %1 | %2").arg(an::num(money, 2), shortest(round1(pct)))
            : QStringLiteral(" |  | ");
    }
    // A missing item takes precedence, so such a row shows no deviation even when other sources
    // differ. With a threshold of 15, a base price of 10 against 12 gives "▲ 20 %" and against 8
    // "▲ -20 %". The test uses the unrounded percentage: 14.96 stays unmarked although it rounds
    // to 15.
    QString mark;
    if (t.isMissing(r))
        mark = QStringLiteral("липсва в източник");
    else if (t.deviates(r))
        mark = QStringLiteral("▲ %1 %").arg(shortest(round1(t.maxPct(r))));
    out += QStringLiteral(" | %1 |\n").arg(mark);
}

// The value after the first ":" of a line, when it is a number.
bool lineNumber(const QString &line, double *out)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon >= 0 && an::parseNumber(line.mid(colon + 1), out);
}

// A source line; the id runs to the last "] — " (an input's name may hold
// brackets), or, in a line without one, to the first "]".
bool sourceLine(const QString &line, QPair<QString, QString> *source)
{
    // For "2. Оферта [input:a [1].xlsx] — …" the greedy id gives "input:a [1].xlsx", where the
    // bare pattern would stop at "input:a [1"; hence the full pattern is tried first. An empty
    // label also matches, as two blanks remain before the bracket.
    static const QRegularExpression full(QStringLiteral("^\\d+\\.\\s+(.*?)\\s+\\[(.+)\\] — "));
    static const QRegularExpression bare(QStringLiteral("^\\d+\\.\\s+(.*?)\\s+\\[(.+?)\\]"));
    QRegularExpressionMatch m = full.match(line);
    if (!m.hasMatch())
        m = bare.match(line);
    if (!m.hasMatch())
        return false;
    *source = { m.captured(2), m.captured(1) };
    return true;
}

} // namespace

QString render(const Table &table)
{
    QString out;
    renderSources(table, out);
    renderHeader(table, out);
    for (int r = 0; r < table.rows.size(); ++r)
        renderRow(table, r, out);
    return out;
}

// Lines that are absent or hold no number leave the defaults of Setup in place. The order of the
// source lines counts, not their written numbers, and the first becomes the base.
Setup parseSetup(const QString &text)
{
    Setup setup;
    // Reading ends at the positions heading, so nothing in the table below can pass for a source
    // or a setting. Trimming also removes the carriage return of Windows line ends.
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        QPair<QString, QString> source;
        double v = 0;
        if (sourceLine(line, &source))
            setup.sources << source;
        else if (line.startsWith(QStringLiteral("Праг за отклонение")) && lineNumber(line, &v))
            setup.threshold = v;
        else if (line.startsWith(QStringLiteral("Прогнозна стойност")) && lineNumber(line, &v))
            setup.prognozna = v;
        else if (line.startsWith(QStringLiteral("## Позиции")))
            break;
    }
    return setup;
}

QString ComparisonDocument::fileName(const QString &docId) const
{
    Q_UNUSED(docId);
    return QStringLiteral("ксс/sravnenie.md");
}

// Counts source lines only: ids are not looked up, and the same source named twice is accepted.
bool ComparisonDocument::validate(const QString &text, QStringList *messages) const
{
    if (parseSetup(text).sources.size() >= 2)
        return true;
    if (messages)
        *messages << QStringLiteral("Сравнението има нужда от поне два източника.");
    return false;
}

void addDocumentKinds(OrderStore &store)
{
    store.addType(new ComparisonDocument);
}

} // namespace cmp
