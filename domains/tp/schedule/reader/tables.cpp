/*
 * Builds table JSON from the tasks of a schedule: a rows table, a resources table, and the
 * caption, column and row objects that both are put together from. A builder picks its columns,
 * writes one string list per task in that same order, wraps it with redJson and hands the lot to
 * tablicaJson. Cells match columns by position alone, so a change to one order has to be made in
 * the other. The link and basis cells are computed before the rows, because their lengths also set
 * the column widths.
 */
#include "domains/tp/schedule/reader/tables.h"

#include "domains/resources/schedulereadertext.h"
#include "domains/tp/schedule/reader/links.h"

#include <QRegularExpression>

#include <algorithm>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace tbl {

const QString kLinkTitle = QStringLiteral("Технологична връзка");
const QString kBasisTitle = QStringLiteral("Осн.");
const QString kDescriptionTitle = QStringLiteral("Описание");
const QString kDash = QStringLiteral("–");

// A task flagged bez_nomer gets an empty cell, so its id never shows up in the table as if it were
// an activity number.
QString numberCell(const Zadacha &t)
{
    return t.bez_nomer ? QString() : QString::number(t.id);
}

QString resourceCell(const QList<Resurs> &list)
{
    QStringList parts;
    for (const Resurs &r : list)
        parts << fmtResurs(r);
    return parts.join(QStringLiteral("; "));
}

QString dayCell(const std::optional<int> &day)
{
    return day ? QString::number(*day) : QString();
}

// The order here is the order of the cells in tablica: the six arrow columns are the first six of
// the full set, which then adds the three day columns. The widths of the link, basis and
// description columns are only starting values that fitWidths changes.
QList<Kolona> rowColumns(bool arrow)
{
    if (arrow)
        return {{QStringLiteral("№"), 0.9, QStringLiteral("center")},
                {kLinkTitle, 1.9, QStringLiteral("center")},
                {kBasisTitle, 1.2, QStringLiteral("center")},
                {kDescriptionTitle, 9.8, QStringLiteral("left")},
                {QStringLiteral("м-ка"), 1.0, QStringLiteral("center")},
                {QStringLiteral("к-во"), 1.4, QStringLiteral("right")}};
    return {{QStringLiteral("№"), 0.9, QStringLiteral("center")},
            {kLinkTitle, 2.7, QStringLiteral("center")},
            {kBasisTitle, 1.1, QStringLiteral("center")},
            {kDescriptionTitle, 5.2, QStringLiteral("left")},
            {QStringLiteral("м-ка"), 1.4, QStringLiteral("center")},
            {QStringLiteral("к-во"), 1.5, QStringLiteral("right")},
            {QStringLiteral("Дни"), 1.0, QStringLiteral("center")},
            {QStringLiteral("Начало"), 1.4, QStringLiteral("center")},
            {QStringLiteral("Край"), 1.1, QStringLiteral("center")}};
}

double widthSum(const QList<Kolona> &columns)
{
    double sum = 0;
    for (const Kolona &c : columns)
        sum += c.width_cm;
    return sum;
}

// The link and basis columns fit their longest parts; the description
// column takes up the difference, so the table keeps its width.
void fitWidths(QList<Kolona> &columns, const QStringList &links, const QStringList &bases)
{
    // The total has to be taken before any column changes, since the description column later
    // receives exactly the difference.
    const double before = widthSum(columns);
    for (Kolona &c : columns) {
        // Columns are found by title, which is why these titles are shared constants. A longest
        // link of 10 characters gives 0.4 + 0.17 * 10 = 2.1 cm; 3 characters would give 0.91 and
        // are raised to 1.4.
        if (c.title == kLinkTitle)
            c.width_cm = std::clamp(0.4 + 0.17 * naiDalgaChast(links), 1.4, 2.7);
        else if (c.title == kBasisTitle)
            c.width_cm = std::clamp(0.4 + 0.19 * naiDalgaChast(bases), 0.9, 1.8);
    }
    const double after = widthSum(columns);
    for (Kolona &c : columns) {
        // In the arrow table a link column going from 1.9 to 1.4 and a basis column from 1.2 to
        // 0.97 leave 0.73 cm, so the description grows from 9.8 to 10.53. At the upper clamps it
        // still keeps 8.4 cm there and 4.5 cm in the full table.
        if (c.title == kDescriptionTitle)
            c.width_cm += before - after;
    }
}

// The keys are the levels written as text, because JSON object keys are strings, while redJson
// stores a row's nivo as a number.
QJsonObject levelFills()
{
    return QJsonObject{{QStringLiteral("0"), QStringLiteral("00B0F0")},
                       {QStringLiteral("1"), QStringLiteral("BDD7EE")},
                       {QStringLiteral("2"), QStringLiteral("DEEAF6")},
                       {QStringLiteral("3"), QStringLiteral("D8D8D8")}};
}

QStringList resourceCells(const Zadacha &t, bool withExperts)
{
    QStringList cells;
    // A summary task leaves its resource cells empty, whereas an ordinary task without workers,
    // machinery or experts shows a dash there. The expert cell is still appended, so the row has
    // as many cells as there are columns.
    if (t.obobshtavashta) {
        cells << QString() << QString() << numberCell(t) << t.ime << t.mka << fmtKvo(t.kvo);
        if (withExperts)
            cells << QString();
        return cells;
    }
    cells << (t.rabotnici.isEmpty() ? kDash : resourceCell(t.rabotnici))
          << (t.mehanizacia.isEmpty() ? kDash : resourceCell(t.mehanizacia)) << numberCell(t) << t.ime << t.mka
          << fmtKvo(t.kvo);
    if (withExperts)
        cells << (t.eksperti.isEmpty() ? kDash : t.eksperti.join(QStringLiteral("; ")));
    return cells;
}

} // namespace tbl

QJsonObject tablica(const Grafik &grafik, const QString &variant, const QString &caption)
{
    const bool full = variant != QStringLiteral("strelcha");
    QList<Kolona> columns = tbl::rowColumns(!full);
    QStringList links;
    QStringList bases;
    // The widths depend on the longest text over the whole schedule, so the link and basis cells
    // are collected in a first pass. Both lists get one entry per task, which lets the row loop
    // below read them by the task's index.
    for (const Zadacha &t : grafik.zadachi) {
        links << kletkaVrazki(t, QStringLiteral("; "));
        bases << kletkaOsn(t.osn);
    }
    tbl::fitWidths(columns, links, bases);
    QJsonArray rows;
    for (qsizetype i = 0; i < grafik.zadachi.size(); ++i) {
        const Zadacha &t = grafik.zadachi.at(i);
        QStringList cells{tbl::numberCell(t), links.at(i), bases.at(i), t.ime, t.mka, fmtKvo(t.kvo)};
        // The duration is written even when it is 0, but a start or end day without a value gives
        // an empty cell.
        if (full)
            cells << QString::number(t.dni) << tbl::dayCell(t.den_nachalo) << tbl::dayCell(t.den_krai);
        rows.append(redJson(cells, t.nivo, t.obobshtavashta));
    }
    const QString title = caption.isEmpty()
                              ? QStringLiteral("Технологична последователност и взаимообвързаност на дейностите "
                                               "(извадка от линейния календарен график)")
                              : caption;
    return tablicaJson(title, columns, rows);
}

QJsonObject resursiTablica(const Grafik &grafik, const QString &caption)
{
    // One task with experts is enough to add the column for the whole table; the same flag then
    // drives the column list, each row's cells and the default caption, which keeps the three in
    // step.
    const bool withExperts = std::any_of(grafik.zadachi.cbegin(), grafik.zadachi.cend(),
                                         [](const Zadacha &t) { return !t.eksperti.isEmpty(); });
    QList<Kolona> columns{{QStringLiteral("Спец."), 2.6, QStringLiteral("left")},
                          {QStringLiteral("Мех."), 3.4, QStringLiteral("left")},
                          {QStringLiteral("№"), 0.9, QStringLiteral("center")},
                          {tbl::kDescriptionTitle, 7.2, QStringLiteral("left")},
                          {QStringLiteral("м-ка"), 1.2, QStringLiteral("center")},
                          {QStringLiteral("к-во"), 1.4, QStringLiteral("right")}};
    if (withExperts)
        columns << Kolona{QStringLiteral("Ключови експерти"), 3.6, QStringLiteral("left")};
    QJsonArray rows;
    for (const Zadacha &t : grafik.zadachi)
        rows.append(redJson(tbl::resourceCells(t, withExperts), t.nivo, t.obobshtavashta));
    QString title = caption;
    if (title.isEmpty()) {
        title = withExperts ? QStringLiteral("Ресурси по дейности – изпълнителски състав, механизация и ключови "
                                             "експерти (по линейния календарен график)")
                            : QStringLiteral("Ресурси по дейности – изпълнителски състав и механизация "
                                             "(по линейния календарен график)");
    }
    return tablicaJson(title, columns, rows);
}

QJsonObject tablicaJson(const QString &caption, const QList<Kolona> &columns, const QJsonArray &rows)
{
    QJsonArray cols;
    for (const Kolona &c : columns) {
        cols.append(QJsonObject{{QStringLiteral("title"), c.title},
                                {QStringLiteral("width_cm"), c.width_cm},
                                {QStringLiteral("align"), c.align}});
    }
    return QJsonObject{{QStringLiteral("caption"), caption},
                       {QStringLiteral("font"), QStringLiteral("Arial Narrow")},
                       {QStringLiteral("size_pt"), 10},
                       {QStringLiteral("header_fill"), QStringLiteral("D9E2F3")},
                       {QStringLiteral("repeat_header"), true},
                       {QStringLiteral("level_fills"), tbl::levelFills()},
                       {QStringLiteral("columns"), cols},
                       {QStringLiteral("rows"), rows}};
}

QJsonObject redJson(const QStringList &cells, int nivo, bool obobshtavashta)
{
    return QJsonObject{{QStringLiteral("cells"), QJsonArray::fromStringList(cells)},
                       {QStringLiteral("nivo"), nivo},
                       {QStringLiteral("obobshtavashta"), obobshtavashta}};
}

QString fmtKvo(const QString &kvo)
{
    // The anchors demand a single point with digits on both sides: "-3.50" becomes "-3,50", while
    // "12", "1.2.3" and "1,234.5" do not match and keep their points.
    static const QRegularExpression plainDecimal(QStringLiteral(R"(^-?\d+\.\d+$)"));
    const QString t = kvo.trimmed();
    if (plainDecimal.match(t).hasMatch())
        return QString(t).replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

QString kletkaVrazki(const Zadacha &task, const QString &separator)
{
    // A link text already present on the task wins over the parsed links, and `separator` then
    // plays no part.
    if (!task.vrazki_text.isEmpty())
        return task.vrazki_text;
    QStringList parts;
    for (const Vrazka &v : task.vrazki)
        parts << tekstVrazka(v);
    return parts.join(separator);
}

QString kletkaOsn(const QString &osn)
{
    // Unicode properties make \w match Cyrillic letters too, so a position such as "12а" is
    // captured whole.
    constexpr auto UP = QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression position(
        QStringLiteral(R"(^(?:КСС\s*)?поз(?:иция)?\.?\s*(?:№\s*)?([\w./-]+)(?:\s*(?:от|по)\s*КСС)?$)"),
        QRegularExpression::CaseInsensitiveOption | UP);
    static const QRegularExpression shortCode(QStringLiteral(R"(^[\w./-]{1,6}$)"), UP);
    const QString t = osn.trimmed();
    // The position pattern has to be tried first: "поз.12" is six characters long and would
    // otherwise pass as a short code instead of giving "12". "позиция 7 от КСС" gives "7", and
    // "чл.12" falls through to the short code.
    if (const QRegularExpressionMatch m = position.match(t); m.hasMatch())
        return m.captured(1);
    if (shortCode.match(t).hasMatch())
        return t;
    return {};
}

int naiDalgaChast(const QStringList &texts)
{
    static const QRegularExpression separator(QStringLiteral(R"([;,]\s*)"));
    int longest = 0;
    for (const QString &text : texts) {
        // For "3; 12, 145" the parts are "3", "12" and "145", so the result is 3. The space after
        // a separator is consumed with it and does not count towards the next part.
        for (const QString &part : text.split(separator))
            longest = std::max(longest, int(part.size()));
    }
    return longest > 0 ? longest : 3;
}

} // namespace tp::g5
