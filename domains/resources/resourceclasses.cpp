/*
 * Sorts Bulgarian resource names into workers, staff, experts and equipment by searching them for
 * word stems, splits resource texts into names with counts, and works out a row's number of
 * workers from both. The predicates build on one another: eRabotnikResurs asks eTehPersonal first,
 * which asks eEkspert and, when strict, eChovek, so a change to one pattern can shift several
 * answers. samoRabotnici gathers four text fields into one Tally and decides from its flags. The
 * compiled patterns are the only shared state, and they stay constant once built.
 */
#include "domains/resources/resourceclasses.h"

#include "core/bgnum.h"
#include "domains/resources/schedulereadertext.h"

#include <QHash>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace tp::g5 {

namespace {

constexpr auto CI = QRegularExpression::CaseInsensitiveOption;
// Without this option \w, \b and \s know ASCII only, so Cyrillic letters would not count as word
// characters and the word bounds below would fail.
constexpr auto UP = QRegularExpression::UseUnicodePropertiesOption;

// Names longer than this are judged by their beginning: the lazy
// alternations stay cheap on hostile cells.
constexpr qsizetype kNameHead = 2000;

QString head(const QString &name)
{
    if (name.size() <= kNameHead)
        return name;
    qsizetype n = kNameHead;
    // A cut between the halves of a surrogate pair moves back by one, to 1999 units, so the head
    // does not end in half a character.
    if (name.at(n - 1).isHighSurrogate())
        --n;
    return name.left(n);
}

// Every pattern is compiled once, on first use (thread-safe statics).

const QRegularExpression &measuringRe()
{
    // Has no CI because eRuchniInstrumenti matches it against normT text, which is already lower
    // case; another caller would have to lower its text too.
    static const QRegularExpression re(QStringLiteral("геодез|измерв|лазер|нивелир|тотал|gps|спектро"), UP);
    return re;
}

// Unicode properties make "бус\b" a whole-word match: "бус" followed by a
// space or at the end is equipment (a van), "бусола" is not.
const QRegularExpression &officeRe()
{
    static const QRegularExpression re(
        QStringLiteral(R"(лаптоп|принтер|копир|компют|фотоапарат|снимачн|лек автомобил|служебен автомобил|)"
                       R"(телефон|бус\b|ръчен и електрически инструмент|инструмент според|лаборатори|колички|)"
                       R"(почистваща техника|измервателни средства|документ)"),
        CI | UP);
    return re;
}

const QRegularExpression &expertWideRe()
{
    static const QRegularExpression re(
        QStringLiteral(R"(ръководител|управител|длъжностно лице|правоспособно лице|\bлице по\b|експерт|)"
                       R"(координатор|представител|инженер|проектант|надзор|отговорник|началник|завеждащ|)"
                       R"(консултант|контрол|качеств|администрат|счетоводител|юрист|\bитр\b)"),
        CI | UP);
    return re;
}

const QRegularExpression &expertNarrowRe()
{
    // Besides the words the header names, завеждащ and юрист are also found in the wide list only.
    // A stem added to one list has to be weighed for the other.
    static const QRegularExpression re(
        QStringLiteral(R"(ръководител|управител|длъжностно лице|правоспособно лице|\bлице по\b|експерт|)"
                       R"(координатор|представител|инженер|проектант|отговорник|началник|консултант|\bитр\b)"),
        CI | UP);
    return re;
}

const QRegularExpression &machineWithOperatorRe()
{
    static const QRegularExpression re(QStringLiteral(R"(\bс\s+(оператор|шофьор|машинист|водач)\w*)"), CI | UP);
    return re;
}

const QRegularExpression &waterSewerCrewRe()
{
    // Anchored at both ends, so "вик" counts only as the whole name or followed by one of the four
    // words: "вик - бригада" matches, "вик тръби" does not. It expects normT text, being lower
    // case without CI.
    static const QRegularExpression re(
        QStringLiteral(R"(^вик(\s*-?\s*(специалист|монтажник|работник|бригада))?$)"), UP);
    return re;
}

const QRegularExpression &workersRe()
{
    // The \b after техни(к|ци) keeps "техника" (equipment) from being taken for "техник" (a
    // person).
    static const QRegularExpression re(
        QStringLiteral(R"(работни(к|ци)|монтажни(к|ци)|оператор|шофьор|машинист|заварчи(к|ци)|бетонджи(я|и)|)"
                       R"(кофражист|арматурист|зидар|мазач|бояджи(я|и)|шпакловчи(к|ци)|плочкаджи(я|и)|)"
                       R"(електромонтьор|монтьор|регулировчи(к|ци)|геодезист|техни(к|ци)\b|специалист|)"
                       R"(работна ръка|бригадир|майстор|дърводел|асфалтаджи(я|и)|изолировчи(к|ци)|сигналист|)"
                       R"(водопроводчи(к|ци)|електротехни(к|ци)|лаборант|охранител|пазач|общ(и)? раб)"),
        CI | UP);
    return re;
}

const QRegularExpression &techStaffRe()
{
    // One extra word may stand between adjective and noun: "инженерно-технически състав" matches
    // as инженерно, hyphen, технически, състав.
    static const QRegularExpression re(
        QStringLiteral(R"((техническ|ръководен|инженерно|административ)\w*[\s-]+(\w+\s+)?)"
                       R"((персонал|състав|лица|лице|работници)|геодезист|\bтехни(к|ци)\b|лаборант|охран|пазач)"),
        CI | UP);
    return re;
}

const QRegularExpression &crewRe()
{
    static const QRegularExpression re(QStringLiteral("бригад|персонал"), CI | UP);
    return re;
}

const QRegularExpression &bracketCountRe()
{
    static const QRegularExpression re(QStringLiteral(R"(\[\s*\d)"), UP);
    return re;
}

const QRegularExpression &listSeparatorRe()
{
    static const QRegularExpression re(QStringLiteral("[;\\n\\r]+"));
    return re;
}

const QRegularExpression &expertSeparatorRe()
{
    // Splits at each separator, unlike listSeparatorRe; tallyExperts skips the empty parts and
    // trims away the \r left by "\r\n".
    static const QRegularExpression re(QStringLiteral("[;\\n]"));
    return re;
}

const QRegularExpression &whiteRunRe()
{
    static const QRegularExpression re(QStringLiteral(R"(\s+)"), UP);
    return re;
}

// The item patterns of parseResurs, tried in this order; each has the
// groups ime and n, the first also pct.
const std::array<QRegularExpression, 6> &itemRes()
{
    // The order matters because the patterns overlap. The lazy name ends as early as the rest can
    // match, so "Багер 12 бр." gives 12, where a greedy one would take the 1 into the name and
    // leave 2. A plain hyphen needs white space before it to introduce a count, so "CAT-320" stays
    // a name.
    static const std::array<QRegularExpression, 6> res = {
        // name [n] and name [n%]
        QRegularExpression(
            QStringLiteral(R"(^(?P<ime>.+?)\s*\[\s*(?P<n>\d+(?:[.,]\d+)?)\s*(?P<pct>%)?\s*\]\s*\.?$)"), UP),
        // name n бр., name – n броя, name (n бр.)
        QRegularExpression(QStringLiteral(R"(^(?P<ime>.+?)[\s\-–—:,(]*(?P<n>\d+(?:[.,]\d+)?)\s*)"
                                          R"((?:бр|броя|брой)\.?\s*\)?\s*\.?$)"),
                           CI | UP),
        // name (n)
        QRegularExpression(
            QStringLiteral(R"(^(?P<ime>.+?)\s*\(\s*(?P<n>\d+(?:[.,]\d+)?)\s*(?:бр\.?)?\s*\)\s*\.?$)"), CI | UP),
        // name – n and name: n
        QRegularExpression(
            QStringLiteral(R"(^(?P<ime>.+?)(?:\s+[\-–—:]|[–—:])\s*(?P<n>\d+(?:[.,]\d+)?)\s*\.?$)"), UP),
        // name x n (Latin x, Cyrillic х or ×)
        QRegularExpression(QStringLiteral(R"(^(?P<ime>.+?)\s+[xх×]\s*(?P<n>\d+)\s*$)"), CI | UP),
        // n бр. name and n x name
        QRegularExpression(
            QStringLiteral(R"(^(?P<n>\d+(?:[.,]\d+)?)\s*(?:бр\.?|броя|x|х|×)\s+(?P<ime>.+)$)"), CI | UP),
    };
    return res;
}

// The text without trailing characters of `set`, then trimmed.
QString chopTrailing(const QString &text, const QString &set)
{
    qsizetype to = text.size();
    while (to > 0 && set.contains(text.at(to - 1)))
        --to;
    return text.left(to).trimmed();
}

// The item text as parseResurs matches it: white space collapsed, trimmed,
// without commas and semicolons at the ends.
QString itemText(const QString &item)
{
    QString t = item;
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    t.replace(whiteRunRe(), QStringLiteral(" "));
    // The patterns are anchored at the end, so a trailing comma as in "Багер 2 бр.," would keep
    // the count from being recognised.
    return obrezhi(t.trimmed(), QStringLiteral(",;")).trimmed();
}

// The count of a match: per cent divided by 100, fractions kept to 3
// decimals. Empty when the digits do not make a finite number.
std::optional<double> countOf(const QRegularExpressionMatch &m)
{
    bool ok = false;
    double n = m.captured(u"n").replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    // Only the first pattern has this group; for the others the capture is empty and the number
    // stands. "12,5%" gives 0.125.
    if (!m.captured(u"pct").isEmpty())
        n /= 100.0;
    if (n != std::floor(n))
        n = bgnum::round(n, 3);
    return n;
}

} // namespace

bool eRuchniInstrumenti(const QString &name)
{
    const QString t = obrezhi(normT(head(name)), QStringLiteral(" .;"));
    if (!t.contains(QStringLiteral("инструмент")) && !t.contains(QStringLiteral("инвентар")))
        return false;
    // The measuring words overrule the tool words: "Ръчни инструменти" is true, "Геодезически
    // инструменти" is false.
    return !measuringRe().match(t).hasMatch();
}

bool eOfisTehnika(const QString &name)
{
    return officeRe().match(head(name)).hasMatch();
}

bool eEkspert(const QString &name, bool narrow)
{
    return (narrow ? expertNarrowRe() : expertWideRe()).match(head(name)).hasMatch();
}

bool eChovek(const QString &name)
{
    QString s = head(name);
    // Has to come before both matches, since "оператор" in "Багер с оператор" would otherwise make
    // the machine a worker. The space left at the end does no harm to the anchored crew pattern,
    // because normT trims it.
    s.replace(machineWithOperatorRe(), QString());
    if (waterSewerCrewRe().match(normT(s)).hasMatch())
        return true;
    return workersRe().match(s).hasMatch();
}

bool eTehPersonal(const QString &name, bool strict)
{
    // The wide list is kept for names that are workers. With strict, "Апарат за контрол" is not a
    // worker, meets the narrow list without "контрол" and is not staff; without strict it is.
    const bool narrow = strict && !eChovek(name);
    if (eEkspert(name, narrow))
        return true;
    return techStaffRe().match(head(name)).hasMatch();
}

bool eRabotnikResurs(const QString &name)
{
    // Staff must be ruled out first because the lists overlap: "геодезист" and "лаборант" stand in
    // both the worker and the staff pattern and count as staff here.
    if (eTehPersonal(name, true))
        return false;
    if (eChovek(name))
        return true;
    // Catches collective names such as "Бригада" that the worker pattern lacks.
    return crewRe().match(head(name)).hasMatch();
}

Resurs parseResurs(const QString &item)
{
    const QString t = itemText(item);
    for (const QRegularExpression &re : itemRes()) {
        const QRegularExpressionMatch m = re.match(t);
        if (!m.hasMatch())
            continue;
        // The captured name can still end in punctuation: "Багер – [2]" captures "Багер –", which
        // becomes "Багер".
        const QString ime = chopTrailing(m.captured(u"ime").trimmed(), QStringLiteral(" -–—:,("));
        const std::optional<double> broi = countOf(m);
        // A match with an empty name or an unusable number does not end the search; the next
        // pattern is tried.
        if (!ime.isEmpty() && broi)
            return Resurs{ime, broi};
    }
    // With no usable count the whole item is the name, and the empty optional keeps "none given"
    // apart from 0.
    return Resurs{chopTrailing(t, QStringLiteral(" -–—:,")), std::nullopt};
}

QList<Resurs> parseResursi(const QString &text, bool countOne)
{
    QString s = text;
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    if (s.trimmed().isEmpty())
        return {};
    // Decided on the whole text before it is split, so in "Багер [2]; Валяк" the second item gets
    // 1 although its own piece has no bracket.
    const bool defaulting = countOne || bracketCountRe().match(s).hasMatch();
    QList<Resurs> out;
    QHash<QString, qsizetype> byKey;
    for (const QString &piece : s.split(listSeparatorRe())) {
        if (obrezhi(piece, QStringLiteral(" ,.-–")).isEmpty())
            continue;
        Resurs item = parseResurs(piece);
        if (item.ime.isEmpty())
            continue;
        // Applied before merging, so with countOne "Багер; Багер" adds up to 2.
        if (!item.broi && defaulting && !eRuchniInstrumenti(item.ime))
            item.broi = 1.0;
        const QString key = normT(item.ime);
        const auto found = byKey.constFind(key);
        if (found == byKey.constEnd()) {
            // Stores the index rather than a pointer, as a later append may move the list's
            // elements.
            byKey.insert(key, out.size());
            out.append(item);
            continue;
        }
        Resurs &earlier = out[*found];
        // The first spelling of the name stays. A missing count takes the later one, two counts
        // are added (2 and 3 give 5), and a later item without a count changes nothing.
        if (!earlier.broi)
            earlier.broi = item.broi;
        else if (item.broi)
            *earlier.broi += *item.broi;
    }
    return out;
}

namespace {

// What samoRabotnici has seen in a row's texts.
struct Tally
{
    bool worker = false;
    bool staff = false;
    // Starts true and says something only once worker is set; one uncounted worker turns it false
    // for the rest of the row.
    bool allCounted = true;
    double sum = 0;

    void addWorker(const std::optional<double> &count)
    {
        worker = true;
        if (count)
            sum += *count;
        else
            allCounted = false;
    }
};

void tallyTrades(const QString &text, Tally &tally)
{
    // The text is expected to list trades, so a name that is not staff counts as a worker even if
    // no worker pattern knows it. Passing false leaves missing counts empty unless a bracket count
    // appears.
    for (const Resurs &r : parseResursi(text, false)) {
        if (eTehPersonal(r.ime, false))
            tally.staff = true;
        else
            tally.addWorker(r.broi);
    }
}

void tallyMachinery(const SurovRed &row, Tally &tally)
{
    for (const Resurs &r : parseResursi(row.mehanizacia_text, row.mehanizacia_resursi)) {
        // Machines share this text, so unlike in tallyTrades a name must be recognised as a worker
        // to count; the others are passed over.
        if (eTehPersonal(r.ime, true))
            tally.staff = true;
        else if (eRabotnikResurs(r.ime))
            tally.addWorker(r.broi);
    }
}

void tallyExperts(const QString &text, Tally &tally)
{
    for (const QString &piece : text.split(expertSeparatorRe(), Qt::SkipEmptyParts)) {
        const QString name = piece.trimmed();
        if (name.isEmpty())
            continue;
        if (eTehPersonal(name, false))
            tally.staff = true;
        else if (eChovek(name))
            tally.addWorker(std::nullopt);
    }
}

} // namespace

double samoRabotnici(const SurovRed &row)
{
    const double hora = row.hora.value_or(0.0);
    // A fixed figure is returned before the texts are looked at.
    if (row.hora_fiksirani)
        return hora;
    Tally tally;
    tallyTrades(row.specialnost, tally);
    tallyTrades(row.rabotnici_text, tally);
    tallyMachinery(row, tally);
    tallyExperts(row.eksperti, tally);
    // Workers outweigh staff. "Кофражист 2 бр.; Зидар 3 бр." gives 5, but if Зидар had no count
    // the partial sum of 2 would be dropped for hora.
    if (tally.worker)
        return tally.allCounted ? tally.sum : hora;
    // With staff alone, a row without a quantity has no workers, while one with a quantity keeps
    // hora.
    if (tally.staff)
        return row.kvo.trimmed().isEmpty() ? 0.0 : hora;
    return hora;
}

} // namespace tp::g5
