/*
 * Turns raw rows into finished tasks in passes whose order matters, since each reads what an
 * earlier one filled in. Summary flags come first, then the days of ordinary rows, then the days
 * of summaries, then the lags that depend on those durations. After that each row becomes a task,
 * its resource texts passing through one shared set of lists where the first entry of a name keeps
 * its place. The header comes last because it may look for the project's name and deadline among
 * the finished tasks.
 */
#include "domains/tp/schedule/reader/finalise.h"
#include "core/bgcount.h"

#include "domains/tp/schedule/reader/numbers.h"
#include "domains/resources/resourceclasses.h"
#include "domains/resources/schedulereadertext.h"
#include "domains/tp/schedule/reader/links.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace fin {

constexpr auto UP = QRegularExpression::UseUnicodePropertiesOption;

// The Unicode option makes \s match no-break spaces as well as line breaks, so a text put through
// this pattern ends up on one line.
const QRegularExpression &whiteRunRe()
{
    static const QRegularExpression re(QStringLiteral(R"(\s+)"), UP);
    return re;
}

// Line breaks are left out on purpose: cells with several lines keep them, while the spaces inside
// each line shrink.
const QRegularExpression &spaceRunRe()
{
    static const QRegularExpression re(QStringLiteral(R"([ \t\x{00a0}]+)"));
    return re;
}

// A run of separators counts as one cut. Separators with a space between them still leave a blank
// piece, which expertNames drops.
const QRegularExpression &expertSeparatorRe()
{
    static const QRegularExpression re(QStringLiteral("[;\\n\\r]+"));
    return re;
}

// The look-around on both sides lets only a whole word match, so the same two letters inside a
// longer word are left alone.
const QRegularExpression &kkRe()
{
    static const QRegularExpression re(QStringLiteral(R"((?<![\wА-Яа-я])кк(?![\wА-Яа-я]))"), UP);
    return re;
}

const QRegularExpression &smallWordsRe()
{
    static const QRegularExpression re(QStringLiteral(R"((?<![\wА-Яа-я])(?:по|на|за)(?![\wА-Яа-я]))"), UP);
    return re;
}

// Step 1: a row followed by a deeper row is a summary; so is one the source
// marked as such.
void markSummaries(QList<SurovRed> &rows)
{
    // Only the next row's level is compared, so with levels 1, 2, 2 the first row alone becomes a
    // summary. The last row has no follower and keeps just its own mark.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool deeper = i + 1 < rows.size() && rows.at(i + 1).nivo > rows.at(i).nivo;
        SurovRed &row = rows[i];
        // Leaves the flag set in every row; finalizirai dereferences it without a check.
        row.obobshtavashta = row.obobshtavashta.value_or(false) || deeper;
    }
}

// Step 2, one row that is not a summary: milestone flag, then the day range
// and duration derived from each other.
void fillDays(SurovRed &row)
{
    // A flag given by the source stands. Otherwise a duration of 0 makes a milestone, and an
    // unknown duration does not.
    if (!row.zhalon)
        row.zhalon = row.dni ? *row.dni == 0 : false;
    if (*row.zhalon) {
        // A milestone sits on one day: the end day if known, else the start day. Both may be
        // empty, and then it has no day at all.
        const std::optional<int> day = row.den_krai ? row.den_krai : row.den_nachalo;
        row.den_nachalo = day;
        row.den_krai = day;
        row.dni = 0;
        return;
    }
    std::optional<int> &s = row.den_nachalo;
    std::optional<int> &e = row.den_krai;
    std::optional<int> &d = row.dni;
    // Both ends count, so days 3 to 7 last 5 days. A duration already given is kept even if it
    // disagrees with the range. The arithmetic runs in qint64 so that it cannot overflow int
    // before heldDays gets the result.
    if (s && e) {
        if (!d)
            d = heldDays(qint64(*e) - *s + 1);
    } else if (s && d && *d != 0) {
        // Start 3 with 5 days ends on day 7. A zero duration is passed over here and below, as it
        // would put the end one day before the start.
        e = heldDays(qint64(*s) + *d - 1);
    } else if (e && d && *d != 0) {
        s = heldDays(qint64(*e) - *d + 1);
    }
}

// Step 3: summaries take the days of the rows beneath them, inner ones first.
void fillSummaryDays(QList<SurovRed> &rows)
{
    // Runs from the bottom up, so that an inner summary already has its days when an outer one
    // reads them.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        SurovRed &row = rows[i];
        if (!row.obobshtavashta.value_or(false))
            continue;
        row.zhalon = false;
        std::optional<int> first;
        std::optional<int> last;
        // The rows beneath are those that follow until the first one at the same or a higher place
        // in the outline, whatever their depth.
        for (qsizetype j = i + 1; j < rows.size() && rows.at(j).nivo > row.nivo; ++j) {
            const SurovRed &below = rows.at(j);
            if (below.den_nachalo && (!first || *below.den_nachalo < *first))
                first = below.den_nachalo;
            if (below.den_krai && (!last || *below.den_krai > *last))
                last = below.den_krai;
        }
        // Days the source gave the summary itself are kept; only gaps are filled. Rows beneath
        // covering 3 to 7 and 5 to 12 give 3 to 12, hence 10 days. If none of them has days, the
        // gaps remain.
        if (!row.den_nachalo)
            row.den_nachalo = first;
        if (!row.den_krai)
            row.den_krai = last;
        if (!row.dni && row.den_nachalo && row.den_krai)
            row.dni = heldDays(qint64(*row.den_krai) - *row.den_nachalo + 1);
    }
}

void warnOnce(QStringList *warnings, const QString &text)
{
    if (warnings && !warnings->contains(text))
        warnings->append(text);
}

// Steps 4 and 5: lags in per cent of the predecessor's duration become days;
// a repeated number stands for its last row.
void convertPercentLags(QList<SurovRed> &rows, QStringList *warnings)
{
    // Inserting in row order overwrites earlier entries, which is how the last row of a repeated
    // number wins. The map holds indices, so it stays valid while the rows are edited.
    QHash<int, qsizetype> byNumber;
    for (qsizetype i = 0; i < rows.size(); ++i)
        byNumber.insert(rows.at(i).id, i);
    for (SurovRed &row : rows) {
        for (SurovaVrazka &link : row.vrazki) {
            if (!link.lag_procent)
                continue;
            const auto at = byNumber.constFind(link.id);
            // A predecessor that is absent or has no duration counts as 0 days, so the lag becomes
            // 0. A lag of 50 per cent on a 10-day predecessor becomes 5 days.
            const double base = at != byNumber.constEnd() ? rows.at(*at).dni.value_or(0) : 0;
            const int days = roundedDays(base * *link.lag_procent / 100.0);
            link.lag_dni = days;
            // From here on the link carries its lag in days alone, the only form taskOf copies.
            link.lag_procent.reset();
            warnOnce(warnings, QStringLiteral("Ред № %1: процентен лаг към № %2 е превърнат в %3.")
                                   .arg(row.id)
                                   .arg(link.id)
                                   .arg(bgnum::counted(days, QStringLiteral("ден"), QStringLiteral("дни"))));
        }
    }
}

// What one row's resource texts give, assembled step by step.
struct Gathered
{
    // Counts may still be empty while the lists are being filled; settleCounts has the last word
    // on them. Experts are kept as bare names without a count.
    QList<Resurs> workers;
    QList<Resurs> machines;
    QStringList experts;
};

// An empty count and a count of 0 are treated alike: neither may be handed to a worker.
bool hasCount(const SurovRed &row)
{
    return row.hora && *row.hora != 0;
}

// Steps 7.2 and 7.3: the trades of `specialnost`.
void gatherTrades(const SurovRed &row, Gathered &g)
{
    // Experts are taken out first, so the test for a single trade below counts real trades only.
    QList<Resurs> trades;
    for (const Resurs &r : parseResursi(row.specialnost, false)) {
        if (eEkspert(r.ime, false))
            dobaviEkspert(g.experts, r.ime);
        else
            trades << r;
    }
    if (trades.isEmpty())
        return;
    const bool anyCount = std::any_of(trades.cbegin(), trades.cend(), [](const Resurs &r) { return bool(r.broi); });
    // The row's count can be given to a trade only when there is just one. With several there is
    // no way to divide it, so they keep whatever counts their own text has.
    if (!anyCount && trades.size() == 1 && hasCount(row)) {
        dobaviResurs(g.workers, Resurs{trades.first().ime, row.hora});
        return;
    }
    for (const Resurs &r : trades)
        dobaviResurs(g.workers, r);
}

// Steps 7.4 and 7.5: the workers text and the machinery text. A machinery
// item that counts as workers (a worker, a crew) joins the workers only, so
// that it is never a machine as well.
void gatherWorkersAndMachinery(const SurovRed &row, Gathered &g)
{
    for (const Resurs &r : parseResursi(row.rabotnici_text, false)) {
        if (eEkspert(r.ime, false))
            dobaviEkspert(g.experts, r.ime);
        else
            dobaviResurs(g.workers, r);
    }
    // The expert test comes before the worker test, so an item passing both is an expert. Machines
    // are appended without merging by name, unlike workers and experts.
    for (const Resurs &r : parseResursi(row.mehanizacia_text, row.mehanizacia_resursi)) {
        if (eEkspert(r.ime, true))
            dobaviEkspert(g.experts, r.ime);
        else if (eRabotnikResurs(r.ime))
            dobaviResurs(g.workers, r);
        else
            g.machines << r;
    }
}

// Step 7.6.2: a single piece split at the commas outside brackets.
QStringList splitOutsideBrackets(const QString &text)
{
    static const QString opening = QStringLiteral("([„");
    static const QString closing = QStringLiteral(")]“");
    QStringList pieces;
    QString current;
    // One depth serves all kinds of bracket and the quotation marks; they are not matched by kind.
    // A stray closing sign at depth 0 is ignored, so it cannot push the depth below zero and hide
    // later commas.
    int depth = 0;
    for (QChar c : text) {
        if (opening.contains(c))
            ++depth;
        else if (closing.contains(c) && depth > 0)
            --depth;
        if (c == QLatin1Char(',') && depth == 0) {
            pieces << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The rest after the last comma is always added, so the result has at least one piece. "a (b,
    // c), d" gives "a (b, c)" and " d".
    pieces << current;
    return pieces;
}

// Steps 7.6.1 to 7.6.3: the distinct names of the experts text.
QStringList expertNames(const QString &eksperti)
{
    const QString text = QString(eksperti).replace(QChar(0x00A0), QLatin1Char(' ')).trimmed();
    if (text.isEmpty())
        return {};
    QStringList pieces;
    for (const QString &piece : text.split(expertSeparatorRe())) {
        if (!piece.trimmed().isEmpty())
            pieces << piece;
    }
    // Commas separate names only when semicolons and line breaks gave a single piece. In "A, B; C"
    // the comma therefore stays part of the first name.
    if (pieces.size() == 1 && text.contains(QLatin1Char(',')))
        pieces = splitOutsideBrackets(text);
    QStringList names;
    QSet<QString> seen;
    for (const QString &piece : pieces) {
        const QString name = obrezhi(parseResurs(piece).ime, QStringLiteral(" .,"));
        // Names equal under normT are kept once, in the spelling that came first.
        if (name.isEmpty() || seen.contains(normT(name)))
            continue;
        seen.insert(normT(name));
        names << name;
    }
    return names;
}

// Step 7.6.4: experts go to the experts, a worker named there to the workers.
void gatherExpertsText(const SurovRed &row, Gathered &g)
{
    for (const QString &name : expertNames(row.eksperti)) {
        // A name that eChovek does not accept goes to the experts too, so nothing named in this
        // text is lost.
        if (eEkspert(name, false) || !eChovek(name)) {
            dobaviEkspert(g.experts, name);
            continue;
        }
        const QString key = normT(name);
        const bool present = std::any_of(g.workers.cbegin(), g.workers.cend(),
                                         [&key](const Resurs &r) { return normT(r.ime) == key; });
        if (present)
            continue;
        // Only a worker added to a still empty list takes the row's count. With a count of 3 and
        // two new workers, the first gets 3 and the second none.
        const bool first = hasCount(row) && g.workers.isEmpty();
        dobaviResurs(g.workers, Resurs{name, first ? row.hora : std::nullopt});
    }
}

// Steps 7.7 and 7.8: a single worker takes the row's count.
void settleCounts(const SurovRed &row, Gathered &g)
{
    if (g.workers.size() != 1)
        return;
    Resurs &only = g.workers.first();
    // With experts in the row, the count is not assigned to the sole worker unless it is marked as
    // fixed, which the next step handles.
    if (!only.broi && hasCount(row) && g.experts.isEmpty())
        only.broi = row.hora;
    // A fixed count overrides even a number written beside the worker's name, and applies whether
    // or not there are experts.
    if (row.hora_fiksirani && row.hora)
        only.broi = row.hora;
}

// Step 7.9: the finished task of a row whose resources are gathered.
Zadacha taskOf(const SurovRed &row, Gathered &&g)
{
    Zadacha t;
    t.id = row.id;
    t.uid = row.uid;
    t.nivo = row.nivo;
    // The name loses its line breaks here, whereas the other texts below keep theirs through
    // sgastiIntervali.
    t.ime = QString(row.ime).replace(whiteRunRe(), QStringLiteral(" ")).trimmed();
    t.obobshtavashta = row.obobshtavashta.value_or(false);
    t.zhalon = row.zhalon.value_or(false) && !t.obobshtavashta;
    t.bez_nomer = row.bez_nomer;
    t.osn = sgastiIntervali(row.osn);
    t.mka = sgastiIntervali(row.mka);
    t.kvo = sgastiIntervali(row.kvo);
    t.specialnost = sgastiIntervali(row.specialnost);
    t.mehanizacia_text = sgastiIntervali(row.mehanizacia_text);
    t.materiali = sgastiIntervali(row.materiali);
    t.dni = row.dni.value_or(0);
    t.den_nachalo = row.den_nachalo;
    t.den_krai = row.den_krai;
    t.hora = row.hora;
    QStringList linkTexts;
    for (const SurovaVrazka &raw : row.vrazki) {
        t.vrazki << Vrazka{raw.id, raw.tip, truncatedDays(raw.lag_dni)};
        linkTexts << tekstVrazka(t.vrazki.last());
    }
    // The source's own wording of the links is preferred; the text is built from the links only
    // where the source has none.
    t.vrazki_text = row.vrazki_text.isEmpty() ? linkTexts.join(QLatin1Char(';')) : row.vrazki_text;
    t.rabotnici = std::move(g.workers);
    t.mehanizacia = std::move(g.machines);
    t.eksperti = std::move(g.experts);
    return t;
}

// Step 7, one row.
Zadacha finishRow(SurovRed &row)
{
    // Must run before the gathering, because the steps below read the row's count through
    // hasCount. A summary keeps the count from its source.
    if (!row.obobshtavashta.value_or(false)) {
        const double w = samoRabotnici(row);
        row.hora = w > 0 ? std::optional<double>(w) : std::nullopt;
    }
    Gathered g;
    // The order decides who wins: trades enter the list first, so their counts and places hold
    // when a later text names the same worker.
    gatherTrades(row, g);
    gatherWorkersAndMachinery(row, g);
    gatherExpertsText(row, g);
    settleCounts(row, g);
    return taskOf(row, std::move(g));
}

// Step 8: the project's name and deadline, from row 0 where the header
// gives none.
void fillHeader(Grafik &g, const Meta &meta)
{
    // The pointer leads into g.zadachi and holds only while that list is not changed. The first
    // row numbered 0 is taken.
    const Zadacha *row0 = nullptr;
    for (const Zadacha &t : g.zadachi) {
        if (t.id == 0) {
            row0 = &t;
            break;
        }
    }
    // For the name, row 0 goes before the header, and the source's file name without its last
    // suffix is the final resort.
    if (row0 && !row0->ime.isEmpty())
        g.proekt = row0->ime;
    else if (!meta.proekt.isEmpty())
        g.proekt = meta.proekt;
    else
        g.proekt = QFileInfo(meta.iztochnik).completeBaseName();
    // For the deadline the header goes first, then a non-zero end day of row 0, then the latest
    // end day of all tasks, and 0 when no task has one.
    if (meta.srok_dni) {
        g.srok_dni = *meta.srok_dni;
    } else if (row0 && row0->den_krai.value_or(0) != 0) {
        g.srok_dni = *row0->den_krai;
    } else {
        std::optional<int> last;
        for (const Zadacha &t : g.zadachi) {
            if (t.den_krai && (!last || *t.den_krai > *last))
                last = t.den_krai;
        }
        g.srok_dni = last.value_or(0);
    }
    g.nachalna_data = meta.nachalna_data;
    g.dni_sedmica = meta.dni_sedmica;
    g.iztochnik = meta.iztochnik;
    g.kolona_vrazki = meta.kolona_vrazki;
}

} // namespace fin

Grafik finalizirai(QList<SurovRed> rows, const Meta &meta, QStringList *warnings)
{
    fin::markSummaries(rows);
    for (SurovRed &row : rows) {
        // Summaries are left out so that their gaps are filled from the rows beneath them.
        if (!*row.obobshtavashta)
            fin::fillDays(row);
    }
    fin::fillSummaryDays(rows);
    fin::convertPercentLags(rows, warnings);
    Grafik g;
    g.zadachi.reserve(rows.size());
    for (SurovRed &row : rows) {
        g.zadachi << fin::finishRow(row);
        row = SurovRed(); // what only the raw row held is let go as the tasks grow
    }
    fin::fillHeader(g, meta);
    return g;
}

QString sgastiIntervali(const QString &text)
{
    return QString(text).replace(fin::spaceRunRe(), QStringLiteral(" ")).trimmed();
}

QString kluchEkspert(const QString &name)
{
    // The patterns run on the text normT returns. From "експерт по кк" and "експерт по контрол на
    // качеството" the replacements both make "експерт контрол качеството". Dropped words leave
    // double spaces, hence the final collapse.
    QString key = normT(name);
    key.replace(fin::kkRe(), QStringLiteral("контрол качеството"));
    key.replace(fin::smallWordsRe(), QStringLiteral(" "));
    return key.replace(fin::whiteRunRe(), QStringLiteral(" ")).trimmed();
}

void dobaviEkspert(QStringList &experts, const QString &name)
{
    const QString key = kluchEkspert(name);
    for (QString &entry : experts) {
        if (kluchEkspert(entry) != key)
            continue;
        // Replacing in place keeps the order of the list; at equal length the earlier spelling
        // stays.
        if (entry.size() < name.size())
            entry = name;
        return;
    }
    experts << name;
}

void dobaviResurs(QList<Resurs> &list, const Resurs &resurs)
{
    const QString key = normT(resurs.ime);
    for (Resurs &entry : list) {
        if (normT(entry.ime) != key)
            continue;
        // Counts are never added up: 2 followed by 5 stays 2, while an empty count followed by 5
        // becomes 5.
        if (!entry.broi)
            entry.broi = resurs.broi;
        return;
    }
    list << resurs;
}

} // namespace tp::g5
