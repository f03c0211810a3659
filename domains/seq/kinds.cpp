/*
 * Classifies activities by matching Bulgarian keyword patterns against their names. Two constant
 * tables, one of kinds of work and one of structural elements, are compiled to regular expressions
 * on first use and then kept. The kind lookup walks its table from the top and stops at the first
 * fit, so row order is part of the logic; the element lookup tries every row and gathers bits. The
 * order rules refer to the kinds by their id strings, so an id must be changed in both places or
 * its rules find no tasks.
 */
#include "domains/seq/kinds.h"

#include "domains/kss/schedule.h"
#include "domains/seq/patterns.h"

#include <vector>

namespace seq {

namespace {

struct KindRow
{
    const char *id;
    const char *name;
    const char *pattern;
    // A match here rejects this row only, and the search goes on below. "Стоманобетонни плочи"
    // fits the pavers pattern, is turned away by "стоманобетон", and ends up as concrete.
    const char *exclusion; // nullptr: none
};

// The kinds of work in the order that decides ties: the first row that fits
// a name gives its kind.
//
// "боя" is followed by no letter rather than by "\b": the ASCII word boundary
// never follows a Cyrillic letter; for the same reason "ОВК" stands between
// non-letters, so that "шпакловка" is no hidden installation, and
// "саморазливна" (a screed) is no bitumen spray. Reinforced-concrete slabs ("стоманобетонни
// плочи") are cast in place: they are no pavers, and "плочи" does not take
// them out of concrete (precast pipes, rings and segments still do).
constexpr KindRow kKinds[] = {
    {"demol", "демонтаж", "демонтаж|разваляне|събаряне|премахване на|изкъртване|къртене|разбиване", nullptr},
    {"testing", "изпитване",
     "изпитван|хидравлична проба|проби |дезинфекц|измерван|пусково|72-часов|въвеждане в експлоатация", nullptr},
    {"marking", "маркировка", "маркировка|пътни знаци|вертикална сигнализация", nullptr},
    {"tack", "битумен разлив", "битумна емулсия|разлив|битумен грунд за асфалт", "саморазлив"},
    {"asphalt_bind", "долен пласт асфалт",
     "биндер|неплътен асфалтобетон|долен пласт|изравнителен пласт от асфалт", nullptr},
    {"asphalt_wear", "асфалтово покритие", "асфалт", nullptr},
    {"curbs", "бордюри", "бордюр", nullptr},
    {"pavers", "павета и плочи", "павета|тротоарни плочи|бетонови плочи|бетонни плочи|плочи за тротоар",
     "стоманобетон"},
    {"road_base", "пътна основа",
     "основа от|пътна основа|несортиран|трошен камък|баластр|фракция 0|основен пласт|подложен пласт|долен "
     "носещ",
     nullptr},
    {"shoring", "укрепване на изкопа",
     "укрепване на изкоп|укрепване на стени|шпунт|кутиево укрепване|укрепване", nullptr},
    {"backfill", "засипване", "засипване|засипка|обратен насип|обратно засипване|насип", nullptr},
    {"earth_exc", "изкоп", "изкоп|изкопаване|откопаване", nullptr},
    {"waterproof", "хидроизолация", "хидроизолац", nullptr},
    {"formwork", "кофраж", "кофраж", nullptr},
    {"rebar", "армировка",
     "армировка|армиране|армировъчна|арматурна стомана|заготовка и монтаж на арматура", nullptr},
    {"concrete", "бетониране",
     R"(бетониране|полагане на бетон|доставка и полагане на бетон|бетон [cсвb]\s*\d|бетон клас|монолитн|подложен бетон|стоманобетон)",
     "(?s)^(?!.*стоманобетон).*плочи|бордюр|павета|пръстен|сегмент|изделия|тръб"},
    {"masonry", "зидария", "зидария|зидане|тухлен|газобетон|блокчета|стена от тухли", nullptr},
    {"roof", "покрив", "покрив|керемид|скатен|улуци|водосточни", nullptr},
    {"joinery", "дограма", "дограма|прозорц|врати|остъкляване", nullptr},
    {"fixtures", "крайни монтажи",
     R"(осветителни тела|осветители|ключове и контакти|контакти и ключове|санитарен фаянс|смесител|тоалетна чиния|мивка|бойлер|радиатор|монтаж на тела|санитарни прибори|ел\. табло|разпределително табло)",
     nullptr},
    {"installations", "инсталации (скрити)",
     "инсталац|окабеляване|полагане на кабел|проводник|тръбна разводка|разводка|канализационни тръби в "
     "сграда|(?<!\\p{L})ОВК(?!\\p{L})|вентилац|отоплен|кабелни скари|гофрирана тръба|кутии за",
     "външн|площадков|улич"},
    {"pipe", "тръбопровод",
     "тръб|тръбопровод|водопровод|канализац|кабел|колектор|шахт|ревизионн|сградно отклонение|сондаж", nullptr},
    {"plaster", "мазилки", "мазилк|мазане", nullptr},
    {"screed", "замазки", "замазк|изравнителна|саморазливна", nullptr},
    {"putty", "шпакловка", "шпакловк|шпакловане", nullptr},
    {"tiling", "облицовки с плочки", "фаянс|теракот|гранитогрес|плочки|облицовка с", nullptr},
    {"flooring", "подови настилки",
     "ламинат|паркет|винил|pvc настилка|мокет|подова настилка|настилка от", nullptr},
    {"paint", "боядисване", R"(боядисване|латекс|блажна боя|грундиране|боя(?!\p{L})|оцветяване)", nullptr},
    {"landscaping", "озеленяване", "озеленяване|хумус|тревна|засаждане|затревяване", nullptr},
};

// These words win over the kinds of work, because the rules test them before they look up a kind:
// "Проби и изпитвания" is organisational, although its name would also fit the testing row.
const char kOrganizational[] =
    R"(акт |акт№|акт образец|протокол|документац|актове|съгласуван|уточняване|контрол|охрана|мобилизац|демобилизац|временна|временни|геодез|трасиране|почистване|отстраняване|приемо|предаване|проби и изпит|резерв|образец 15|обр\. 15)";

// The structural elements that the rules between kinds of the structure
// compare: formwork, rebar and concrete of the columns say nothing about the
// slab's. A stem matches at the start of a word.
struct ElementRow
{
    const char *name;
    const char *stems;
};

// A row's position is its bit: foundations are 1, columns 2, slabs 32. The masks are only compared
// with one another, so rows may move, but the 32-bit result leaves room for no more than 32 of
// them. The lookahead in the slab row keeps tiles ("плочки") from counting as slabs.
constexpr ElementRow kElements[] = {
    {"фундаменти", "фундамент|ростверк|основи|подложен|подбетон|пилот"},
    {"колони", "колон"},
    {"шайби", "шайб"},
    {"стени", "стен"},
    {"греди", "гред|трегер|пояс"},
    {"плочи", "плоч(?!к)"},
    {"стълби", "стълбищ|стълби(?!\\p{L})"},
    {"покрив", "покрив"},
};

const char kLeanConcrete[] = "подложен бетон|подбетон";

struct Kind
{
    QString id;
    QString name;
    QRegularExpression pattern;
    QRegularExpression exclusion;
    // Guards the exclusion: a default-constructed QRegularExpression has an empty pattern, which
    // matches any text, so testing it unasked would reject every name.
    bool hasExclusion = false;
};

const std::vector<Kind> &kinds()
{
    // The lambda runs on the first call only. C++ initialises a local static once even with
    // concurrent callers, and the table is constant afterwards.
    static const std::vector<Kind> table = [] {
        std::vector<Kind> out;
        for (const KindRow &row : kKinds) {
            Kind k;
            k.id = QString::fromUtf8(row.id);
            k.name = QString::fromUtf8(row.name);
            k.pattern = detail::pattern(QString::fromUtf8(row.pattern));
            k.hasExclusion = row.exclusion != nullptr;
            if (k.hasExclusion)
                k.exclusion = detail::pattern(QString::fromUtf8(row.exclusion));
            out.push_back(std::move(k));
        }
        return out;
    }();
    return table;
}

const std::vector<QRegularExpression> &elements()
{
    static const std::vector<QRegularExpression> table = [] {
        std::vector<QRegularExpression> out;
        // The group around the stems makes the "no letter before" test hold for each alternative,
        // not just the first: "стен" fits "стени" but not "настенни".
        for (const ElementRow &row : kElements)
            out.push_back(detail::pattern(QStringLiteral("(?<!\\p{L})(?:%1)").arg(QString::fromUtf8(row.stems))));
        return out;
    }();
    return table;
}

} // namespace

QString categoryOf(const QString &name)
{
    const QString text = name.toLower();
    for (const Kind &k : kinds()) {
        // "Обратно засипване на изкоп" contains words of both backfill and excavation; it becomes
        // backfill because that row stands higher.
        if (k.pattern.match(text).hasMatch() && !(k.hasExclusion && k.exclusion.match(text).hasMatch()))
            return k.id;
    }
    return QString();
}

QString categoryName(const QString &id)
{
    for (const Kind &k : kinds()) {
        if (k.id == id)
            return k.name;
    }
    return id;
}

bool isOrganizational(const tp::ScheduleTask &task)
{
    static const QRegularExpression re = detail::pattern(QString::fromUtf8(kOrganizational));
    return re.match(task.name).hasMatch();
}

quint32 elementsOf(const QString &name)
{
    const QString text = name.toLower();
    quint32 bits = 0;
    const std::vector<QRegularExpression> &table = elements();
    // All rows are tried, since a name may concern several elements: "Бетон за колони и греди"
    // gives 2 for the columns and 16 for the beams, together 18.
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].match(text).hasMatch())
            bits |= quint32(1) << i;
    }
    return bits;
}

// Needed beside elementsOf, whose foundations row catches the same words: the bit says which
// element the concrete belongs to, while this tells the order rules to drop the formwork and rebar
// conditions.
bool isLeanConcrete(const QString &name)
{
    static const QRegularExpression re = detail::pattern(QString::fromUtf8(kLeanConcrete));
    return re.match(name.toLower()).hasMatch();
}

} // namespace seq
