/*
 * Maps the text of a column header or a field alias to the key of the row field it feeds, by
 * comparing normalised text with fixed Bulgarian and English words. Both entry points normalise
 * with normT first and give an empty key for empty or unknown text. An alias is looked up in an
 * exact table and then tried against substring rules; a header goes through the resource rules
 * and, only if none of them holds, through the field rules. The first rule that holds wins, so the
 * order of the tests is part of the result. The only state is a table and a pattern, built on
 * first use and then just read.
 */
#include "domains/tp/schedule/reader/columnkeys.h"

#include "domains/resources/schedulereadertext.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace tp::g5 {

// Helpers in a namespace of their own: the unity build joins the library's
// sources into one translation unit.
namespace keys {

using Words = std::initializer_list<const char *>;

// True when one of the words occurs anywhere in h. The comparison is case-sensitive and the words
// are lower case, so h has to be the output of normT, not raw text.
bool containsAny(const QString &h, Words words)
{
    for (const char *w : words) {
        if (h.contains(QString::fromUtf8(w)))
            return true;
    }
    return false;
}

// Whole-text match, for words too short or too common to be looked for inside longer headers.
bool equalsAny(const QString &h, Words words)
{
    for (const char *w : words) {
        if (h == QString::fromUtf8(w))
            return true;
    }
    return false;
}

bool beginsWith(const QString &h, const char *word)
{
    return h.startsWith(QString::fromUtf8(word));
}

// The exact aliases and their keys; "работници" is known and feeds no field.
const QHash<QString, QString> &exactAliases()
{
    // Plain character pointers let the table be constexpr; the QString copies are made once, when
    // the hash is built.
    struct Row
    {
        const char *alias;
        const char *key;
    };
    static constexpr Row rows[] = {
        {"основание", "osn"},
        {"осн.", "osn"},
        {"осн", "osn"},
        {"м-ка", "mka"},
        {"мярка", "mka"},
        {"ед. мярка", "mka"},
        {"ед.мярка", "mka"},
        {"мерна единица", "mka"},
        {"к-во", "kvo"},
        {"количество", "kvo"},
        {"кол-во", "kvo"},
        {"хора", "hora"},
        {"брой хора", "hora"},
        {"брой заети лица", "hora"},
        {"брой работници", "hora"},
        {"специалност", "specialnost"},
        {"квалификация", "specialnost"},
        {"механизация", "mehanizacia_text"},
        {"материали", "materiali"},
        {"ден начало", "den_nachalo"},
        {"ден край", "den_krai"},
        {"дни", "dni"},
        {"ключови експерти", "eksperti"},
        {"ключови специалисти", "eksperti"},
        {"ръководен състав", "eksperti"},
        {"работници", ""},
    };
    // Initialised once by the first caller, which the language makes safe between threads, and not
    // changed afterwards. An alias listed twice would keep the key of its later row.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> h;
        for (const Row &r : rows)
            h.insert(QString::fromUtf8(r.alias), QString::fromLatin1(r.key));
        return h;
    }();
    return table;
}

// Fallback for aliases missing from the exact table; a is already normalised. The tests run from
// top to bottom, so an alias with both "механизац" and "материал" feeds mehanizacia_text.
QString aliasByRule(const QString &a)
{
    if (a.contains(QStringLiteral("механизац")))
        return QStringLiteral("mehanizacia_text");
    if (a.contains(QStringLiteral("материал")))
        return QStringLiteral("materiali");
    if (containsAny(a, {"ръководен състав", "ключови експерт", "ключови специалист", "управленски",
                        "контролен персонал"}))
        return QStringLiteral("eksperti");
    // Has to come before the plain "квалификац" and "специалност" test: "брой заети лица по
    // специалности" holds "специалност" too and would otherwise end up in specialnost instead of
    // rabotnici_text.
    if (a.contains(QStringLiteral("брой заети лица по"))
        || (a.contains(QStringLiteral("квалификац")) && a.contains(QStringLiteral("брой"))))
        return QStringLiteral("rabotnici_text");
    if (containsAny(a, {"квалификац", "специалност"}))
        return QStringLiteral("specialnost");
    if (beginsWith(a, "основание"))
        return QStringLiteral("osn");
    return {};
}

// Rules 1 to 9 of the header table: people, machinery, materials, names;
// none when no rule holds (the duties of the experts give an empty key).
std::optional<QString> headerKeyResources(const QString &h)
{
    // An empty key inside a filled optional means "known, feeds nothing" and stops the search.
    // Without this first test "задължения на ключови експерти" would reach the expert rule below
    // and overwrite that meaning with eksperti.
    if (beginsWith(h, "задължения"))
        return QString();
    if (beginsWith(h, "специализиран персонал"))
        return QStringLiteral("eksperti");
    if (beginsWith(h, "необходими лица"))
        return QStringLiteral("rabotnici_text");
    if (h.contains(QStringLiteral("механизац")) || equalsAny(h, {"мех.", "мех"}) || beginsWith(h, "мех.")
        || h.contains(QStringLiteral("оборудване")))
        return QStringLiteral("mehanizacia_text");
    if (containsAny(h, {"ключови специалист", "ключови експерт", "ръководен състав", "управленски",
                        "контролен персонал"}))
        return QStringLiteral("eksperti");
    // Tested before "специалност" for headers such as "брой заети лица по специалности". The bare
    // "брой заети лица" does not match here and goes on to the field rules, where it gives hora.
    if (h.contains(QStringLiteral("брой заети лица по")))
        return QStringLiteral("rabotnici_text");
    if (containsAny(h, {"квалификац", "специалност", "трудов ресурс"}) || equalsAny(h, {"спец.", "спец"})
        || beginsWith(h, "специалист"))
        return QStringLiteral("specialnost");
    if (h.contains(QStringLiteral("материал")))
        return QStringLiteral("materiali");
    // "дейност" must be the whole header: "предходна дейност" has to pass through to the field
    // rules, which turn it into vrazki. A header naming materials has already left above, so
    // "описание на материалите" gives materiali, not ime.
    if (h.contains(QStringLiteral("описание")) || beginsWith(h, "наименование")
        || equalsAny(h, {"вид дейност", "дейност", "име на задачата", "task name", "name"}))
        return QStringLiteral("ime");
    return std::nullopt;
}

// Rules 10 to 21 of the header table: days, links, counts, units, numbers.
QString headerKeyFields(const QString &h)
{
    // Day numbers counted within the schedule; the bare "начало" and "край" further down are
    // matched whole and give the date keys instead.
    if (containsAny(h, {"ден начало", "ден нач", "начало кал"}) || equalsAny(h, {"начален ден", "н.ден"}))
        return QStringLiteral("den_nachalo");
    if (containsAny(h, {"ден край", "край кал"}) || equalsAny(h, {"краен ден", "к.ден"}))
        return QStringLiteral("den_krai");
    if (equalsAny(h, {"дни", "дни.", "брой дни", "бр. дни", "duration"}) || beginsWith(h, "продълж"))
        return QStringLiteral("dni");
    // Searched anywhere in the header, so "№ на предшественици" is a link column, while the id
    // rule below accepts "№" only as listed, in full.
    if (containsAny(h, {"връзки", "предшественици", "технологична връзка", "предходна дейност",
                        "взаимообвързаност"})
        || h == QStringLiteral("predecessors") || beginsWith(h, "последователност на изпълнение"))
        return QStringLiteral("vrazki");
    if (equalsAny(h, {"хора", "брой хора", "бр. хора", "брой работници", "бр. работници", "брой заети лица",
                      "брой работ.", "брой работ", "бр. работ."}))
        return QStringLiteral("hora");
    // "мярка" is looked for anywhere and before the quantity rule, so a combined header
    // "количество, мярка" gives mka and not kvo.
    if (equalsAny(h, {"м-ка", "ед. м.", "е.м.", "ед.м.", "мерна единица"}) || h.contains(QStringLiteral("мярка")))
        return QStringLiteral("mka");
    if (equalsAny(h, {"к-во", "к- во", "кол-во", "кол."}) || beginsWith(h, "количество"))
        return QStringLiteral("kvo");
    if (equalsAny(h, {"осн.", "осн"}) || beginsWith(h, "основание"))
        return QStringLiteral("osn");
    if (equalsAny(h, {"№", "id", "ид", "№ по ред", "номер", "no", "no.", "№ ред", "ред №"}))
        return QStringLiteral("id");
    if (equalsAny(h, {"ниво", "outline level", "ниво на структурата"}))
        return QStringLiteral("nivo");
    if (equalsAny(h, {"начало", "start", "начална дата"}))
        return QStringLiteral("data_nachalo");
    if (equalsAny(h, {"край", "finish", "крайна дата"}))
        return QStringLiteral("data_krai");
    return {};
}

} // namespace keys

QString kluchOtAlias(const QString &alias)
{
    const QString a = normT(alias);
    if (a.isEmpty())
        return {};
    // The exact table goes first because its answers are more specific than the rules. An entry
    // with an empty key, such as "работници", also ends the lookup here.
    const auto exact = keys::exactAliases().constFind(a);
    if (exact != keys::exactAliases().constEnd())
        return *exact;
    return keys::aliasByRule(a);
}

QString kluchOtZaglavie(const QString &header)
{
    // Rejoins a word split at a line end: "коли-", a line break and "чество" become "количество".
    // It works on the raw header, as the pattern needs the line break; a hyphen inside a line, as
    // in "к-во", stays.
    static const QRegularExpression hyphenBreak(QStringLiteral(R"(-\s*\n\s*)"));
    const QString h = normT(QString(header).remove(hyphenBreak));
    if (h.isEmpty())
        return {};
    // Tests whether a rule held, not whether the key has text, so the deliberate empty key for
    // duties is returned and the field rules are not tried.
    if (const std::optional<QString> key = keys::headerKeyResources(h))
        return *key;
    return keys::headerKeyFields(h);
}

} // namespace tp::g5
