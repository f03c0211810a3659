/*
 * Picks tasks of a schedule and lays them out as a table in JSON. The choice is made either by a
 * summary task's name, which brings in the rows beneath it, or by a range of activity numbers; a
 * summary task can also be taken directly by id. Selection yields indexes into the task list and a
 * title, or an error text. The table builder then makes the caption, columns and cells from them,
 * with one flag deciding on the extra КСС columns throughout.
 */
#include "domains/tp/schedule/reader/stages.h"

#include "domains/tp/schedule/reader/tables.h"
#include "domains/resources/schedulereadertext.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace etp {

// Counted in QString units; a longer name is cut with no mark that something is missing.
constexpr int kNameCut = 70;
// These two stand in for the open end when only one bound of a range is given.
constexpr int kLowestNumber = -1000000000;
constexpr int kHighestNumber = 1000000000;
const QString kDash = QStringLiteral("–");

// "Етап I" ↔ "първи етап" and so on, keyed by the case-folded text.
const QHash<QString, QString> &stageWords()
{
    // Both directions are listed, so either spelling finds the other. The key is the entire group
    // text, trimmed and folded by the caller; "Етап I – изкопи" has no entry.
    static const QHash<QString, QString> table{
        {QStringLiteral("етап i"), QStringLiteral("първи етап")},
        {QStringLiteral("етап ii"), QStringLiteral("втори етап")},
        {QStringLiteral("етап iii"), QStringLiteral("трети етап")},
        {QStringLiteral("първи етап"), QStringLiteral("етап i")},
        {QStringLiteral("втори етап"), QStringLiteral("етап ii")},
        {QStringLiteral("трети етап"), QStringLiteral("етап iii")},
    };
    return table;
}

// Accepts only a separate last word made of the Latin letters I, V and X, in either case.
// matchGroup uses it to hold back the prefix search, where "Етап I" would also find "Етап II".
bool endsInRomanNumeral(const QString &text)
{
    static const QRegularExpression roman(QStringLiteral(R"((?<!\w)[IVXivx]+\s*$)"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return roman.match(text).hasMatch();
}

QString quotedCut(const QString &name)
{
    return QStringLiteral("„%1“").arg(name.size() > kNameCut ? name.left(kNameCut) : name);
}

// The summary tasks of the two upper levels, for the messages.
QString summaryNames(const Grafik &g)
{
    QStringList names;
    for (const Zadacha &t : g.zadachi) {
        if (t.obobshtavashta && t.nivo < 3)
            names << quotedCut(t.ime);
    }
    return names.join(QStringLiteral("; "));
}

// The task at `index` and every following task at a deeper level.
QList<int> stageOf(const Grafik &g, int index)
{
    // Relies on the tasks being in outline order and on a valid `index`. With levels 1, 2, 3, 2, 1
    // the first task brings indexes 0 to 3; the next task of level 1 ends the stage.
    QList<int> out{index};
    const int level = g.zadachi.at(index).nivo;
    for (int i = index + 1; i < g.zadachi.size() && g.zadachi.at(i).nivo > level; ++i)
        out.append(i);
    return out;
}

// The searches run from strict to lenient, and a later one starts only if nothing has been found.
// Whole words come first, then word beginnings, so "изкоп" can reach "Изкопни работи", and last
// the other spelling of a stage name, again as whole words.
QList<int> matchGroup(const Grafik &g, const QString &grupa)
{
    QList<int> found = tarsiObobshtavashti(g, grupa, true);
    if (found.isEmpty() && !endsInRomanNumeral(grupa.trimmed()))
        found = tarsiObobshtavashti(g, grupa, false);
    if (found.isEmpty()) {
        const auto word = stageWords().constFind(grupa.trimmed().toCaseFolded());
        if (word != stageWords().cend())
            found = tarsiObobshtavashti(g, word.value(), true);
    }
    return found;
}

// Exactly one summary task must match; none or several set `greshka` and return no indexes,
// leaving `zaglavie` untouched. The title is the task's full name, not the text searched for.
QList<int> selectGroup(const Grafik &g, const QString &grupa, QString &zaglavie, QString &greshka)
{
    const QList<int> found = matchGroup(g, grupa);
    if (found.isEmpty()) {
        greshka = QStringLiteral("Няма обобщаваща задача с „%1“ (цяла дума). Обобщаващите: %2")
                      .arg(grupa, summaryNames(g));
        return {};
    }
    if (found.size() > 1) {
        QStringList names;
        for (int i : found)
            names << quotedCut(g.zadachi.at(i).ime);
        greshka = QStringLiteral("„%1“ съвпада с %2 обобщаващи задачи: %3 – посочете по-точна част от името.")
                      .arg(grupa, QString::number(found.size()), names.join(QStringLiteral("; ")));
        return {};
    }
    zaglavie = g.zadachi.at(found.first()).ime;
    return stageOf(g, found.first());
}

// Both bounds are inclusive and one of them may be absent. Summary rows and rows without a number
// are passed over, so the table holds activities only. The title is cleared because a range has no
// name, which later selects the general caption.
QList<int> selectRange(const Grafik &g, std::optional<int> ot, std::optional<int> doNomer, QString &zaglavie,
                       QString &greshka)
{
    if (!ot && !doNomer) {
        greshka = QStringLiteral("Посочете --grupa „част от името на етапа“ или --ot N --do M (№ на дейностите).");
        return {};
    }
    const int low = ot.value_or(kLowestNumber);
    const int high = doNomer.value_or(kHighestNumber);
    QList<int> out;
    for (int i = 0; i < g.zadachi.size(); ++i) {
        const Zadacha &t = g.zadachi.at(i);
        if (!t.obobshtavashta && !t.bez_nomer && t.id >= low && t.id <= high)
            out.append(i);
    }
    if (out.isEmpty())
        greshka = QStringLiteral("Няма дейности с № от %1 до %2.").arg(low).arg(high);
    zaglavie.clear();
    return out;
}

// The worker count of a task: its `hora`, else the sum of the counted workers.
QString workerCount(const Zadacha &t)
{
    std::optional<double> value = t.hora;
    // A set `hora` wins even when it is 0, and the workers are then not summed. If no worker has a
    // count, `value` stays unset and the cell shows a dash.
    if (!value) {
        for (const Resurs &r : t.rabotnici) {
            if (r.broi)
                value = value.value_or(0) + *r.broi;
        }
    }
    if (!value || *value == 0)
        return kDash;
    const double rounded = std::round(*value);
    // A value within 1e-12 of a whole number prints as an integer, so 4.0 reads "4" and 2.5 stays
    // "2.5". Fifteen significant digits keep the noise of binary sums out of the text.
    if (std::fabs(*value - rounded) <= 1e-12)
        return QString::number(qint64(rounded));
    return QString::number(*value, 'g', 15);
}

QString joinedOrDash(const QStringList &parts)
{
    return parts.isEmpty() ? kDash : parts.join(QStringLiteral("; "));
}

QString resources(const QList<Resurs> &list)
{
    QStringList parts;
    for (const Resurs &r : list)
        parts << fmtResurs(r);
    return joinedOrDash(parts);
}

// A day the task does not have reads as a dash.
QString dayCell(const std::optional<int> &day)
{
    return day ? QString::number(*day) : kDash;
}

// Must stay in step with stageCells: the same order and count, 11 columns with `kss` and 8
// without. A column added here needs its cell there, under the same condition.
QList<Kolona> stageColumns(bool kss)
{
    QList<Kolona> cols{{QStringLiteral("№"), 0.9, QStringLiteral("center")},
                       {kss ? QStringLiteral("СМР / дейност") : QStringLiteral("Наименование на дейността"), 5.4,
                        QStringLiteral("left")}};
    if (kss) {
        cols.append({QStringLiteral("м-ка"), 1.1, QStringLiteral("center")});
        cols.append({QStringLiteral("к-во"), 1.5, QStringLiteral("right")});
    }
    cols.append({QStringLiteral("Ключови експерти"), 3.7, QStringLiteral("left")});
    cols.append({QStringLiteral("Изпълнителски състав"), 3.2, QStringLiteral("left")});
    if (kss)
        cols.append({QStringLiteral("Брой раб."), 1.2, QStringLiteral("center")});
    cols.append({QStringLiteral("Механизация и оборудване"), 3.2, QStringLiteral("left")});
    cols.append({QStringLiteral("Прод. (дни)"), 1.2, QStringLiteral("center")});
    cols.append({QStringLiteral("От ден"), 1.1, QStringLiteral("center")});
    cols.append({QStringLiteral("До ден"), 1.1, QStringLiteral("center")});
    return cols;
}

// A summary row shows only its name, duration and days; its other cells are blank, not dashed. For
// an activity a dash marks missing experts, workers, machinery or worker count. The number is also
// blank for a task flagged as having none.
QStringList stageCells(const Zadacha &t, bool kss)
{
    const bool summary = t.obobshtavashta;
    QStringList cells{summary || t.bez_nomer ? QString() : QString::number(t.id), t.ime};
    if (kss)
        cells << (summary ? QString() : t.mka) << (summary ? QString() : fmtKvo(t.kvo));
    cells << (summary ? QString() : joinedOrDash(t.eksperti));
    cells << (summary ? QString() : resources(t.rabotnici));
    if (kss)
        cells << (summary ? QString() : workerCount(t));
    cells << (summary ? QString() : resources(t.mehanizacia));
    cells << QString::number(t.dni) << dayCell(t.den_nachalo) << dayCell(t.den_krai);
    return cells;
}

// A caption from the caller is used unchanged. Otherwise the title is appended to the standard
// text, and without a title the text refers to the schedule as a whole.
QString stageCaption(const QString &zaglavie, bool kss, const QString &caption)
{
    if (!caption.isEmpty())
        return caption;
    if (!zaglavie.isEmpty())
        return (kss ? QStringLiteral("Видове СМР, последователност, ресурси и продължителност – ")
                    : QStringLiteral("Дейности, ресурси и продължителност – "))
               + zaglavie;
    return (kss ? QStringLiteral("Видове СМР, последователност, ресурси и продължителност")
                : QStringLiteral("Дейности, ресурси и продължителност"))
           + QStringLiteral(" (по линейния календарен график)");
}

} // namespace etp

// The text is escaped and so matched literally, always from the start of a word; `wholeWord` also
// requires the word to end there. Lookarounds are used instead of \b so that a text beginning or
// ending with a bracket or full stop can still match.
QList<int> tarsiObobshtavashti(const Grafik &grafik, const QString &text, bool wholeWord)
{
    const QString pattern = QStringLiteral("(?<!\\w)") + QRegularExpression::escape(text.trimmed())
                            + (wholeWord ? QStringLiteral("(?!\\w)") : QString());
    // Without the Unicode option \w would cover ASCII only, and a Cyrillic text would match in the
    // middle of a word.
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::UseUnicodePropertiesOption);
    QList<int> out;
    for (int i = 0; i < grafik.zadachi.size(); ++i) {
        const Zadacha &t = grafik.zadachi.at(i);
        if (t.obobshtavashta && re.match(t.ime).hasMatch())
            out.append(i);
    }
    return out;
}

// A group text takes precedence: `ot` and `doNomer` are then ignored, even if the group is not
// found.
QList<int> izberiZadachi(const Grafik &grafik, const QString &grupa, std::optional<int> ot,
                         std::optional<int> doNomer, QString &zaglavie, QString &greshka)
{
    // A group text of nothing but spaces would match between any two
    // non-word characters; it counts as no group.
    if (!grupa.trimmed().isEmpty())
        return etp::selectGroup(grafik, grupa, zaglavie, greshka);
    return etp::selectRange(grafik, ot, doNomer, zaglavie, greshka);
}

QJsonObject etapTablica(const Grafik &grafik, const QString &grupa, std::optional<int> ot,
                        std::optional<int> doNomer, bool kss, const QString &caption, QString *greshka)
{
    QString zaglavie;
    QString error;
    const QList<int> indexes = izberiZadachi(grafik, grupa, ot, doNomer, zaglavie, error);
    // Failure is recognised by the error text, not by an empty list. The caller then gets an empty
    // object, and on success `greshka` is not written.
    if (!error.isEmpty()) {
        if (greshka)
            *greshka = error;
        return {};
    }
    return etapTablicaZaRedove(grafik, indexes, zaglavie, kss, caption);
}

// Only a summary task qualifies, so an activity with the same id is passed over. The first match
// supplies both the rows and the title; with no match the result is an empty object.
QJsonObject etapTablicaPoId(const Grafik &grafik, int id, bool kss, const QString &caption)
{
    for (int i = 0; i < grafik.zadachi.size(); ++i) {
        const Zadacha &t = grafik.zadachi.at(i);
        if (t.id == id && t.obobshtavashta)
            return etapTablicaZaRedove(grafik, etp::stageOf(grafik, i), t.ime, kss, caption);
    }
    return {};
}

// Rows follow the order of `indexes`, and an index outside the task list is skipped. An empty list
// still gives a table with caption and columns but no rows.
QJsonObject etapTablicaZaRedove(const Grafik &grafik, const QList<int> &indexes, const QString &zaglavie,
                                bool kss, const QString &caption)
{
    QJsonArray rows;
    for (int i : indexes) {
        if (i < 0 || i >= grafik.zadachi.size())
            continue;
        const Zadacha &t = grafik.zadachi.at(i);
        rows.append(redJson(etp::stageCells(t, kss), t.nivo, t.obobshtavashta));
    }
    return tablicaJson(etp::stageCaption(zaglavie, kss, caption), etp::stageColumns(kss), rows);
}

} // namespace tp::g5
