/*
 * Works out which subjects belong to an order, so that wording about other ones can be told apart
 * as coming from another site. A table of patterns is compiled once; obhvatOtTekst judges each
 * rule against the order's texts and appends its flag to vObhvata. obhvatNaPoruchkata gathers
 * those texts from the bill, inputs, parameters and schedule, then adjusts the flags that hang on
 * the kind of award and adds the concrete classes. A flag is tied to its rule only by position, so
 * whoever reads vObhvata must go through chuzhdiPravila in the same order.
 */
#include "domains/tp/checks/scope.h"

#include "domains/kss/billload.h"
#include "domains/tp/schedule/scheduleload.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace tp {

namespace obhvatimpl {

// Unicode properties make \b, \d and \s follow Unicode. Without them Cyrillic letters are not word
// characters, and a pattern such as \bПЕВП would not match after a space.
QRegularExpression rx(const char *pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::UseUnicodePropertiesOption);
}

const char kNyamaVKss[] = "видът работа го няма в КСС на поръчката";
const char kMaterialNyama[] = "материалът го няма в КСС на поръчката";

// A row holds plain UTF-8 literals, so the table needs no code to set it up; chuzhdiPravila()
// turns it into strings and compiled expressions.
struct RuleRow
{
    // The name also serves as a key: ruleFlag compares it with "ISO" and "дейност от чужд график",
    // so renaming either row changes how it is judged.
    const char *ime;
    // Kind of rule, 0 to 6, which picks the branch in ruleFlag. A new kind needs a branch there,
    // or its flag is false for every order.
    int vid;
    // Describes the wording the rule is about. It plays no part in the flag, which rests on the
    // scope pattern and the order's data.
    const char *red;
    // Looked up in the order's own texts for kinds 0, 1 and 3, so a row of one of these kinds must
    // have it.
    const char *obhvat; // nullptr: no scope pattern
    const char *prichina;
};

// The rule table as data; chuzhdiPravila() compiles it once.
const RuleRow kPravila[] = {
    {"водопровод", 0,
     R"(\bПЕВП\b|\bPE[- ]?(?:HD[- ]?)?100\b|\bПЕ[- ]?(?:ВП|100)\b|водопроводн\p{L}*\s+(?:тръб|отклонени|мреж|клон|връзк)|водопроводни\s+и\s+канализационни\s+(?:клон|отклонени)|(?:полагане|изграждане|подмяна)\s+на\s+(?:нов\p{L}*\s+)?водопровод|арматур\p{L}*\s+(?:по|на)\s+водопровод|хидравлично\s+изпитване\s+на\s+водопровод|дезинфекц\p{L}*\s+на\s+водопровод|сградн\p{L}*\s+водопроводн|водомерн\p{L}*\s+(?:шахт|възел)|шахт\p{L}*[- ]въздушни|шахт\p{L}*\s+калник|спиране\s+на\s+водата)",
     R"(водопровод|певп|pe\s?100|пе\s?100|водомер)", kNyamaVKss},
    {"заваряване на ПЕ тръби", 0, R"(електрозавар|електрофузион|челн\p{L}*\s+завар)",
     R"(електрозавар|електрофуз|челн\p{L}*\s+завар|заваряване\s+на\s+(?:пе|полиетилен))",
     "технологията (заваряване на полиетиленови тръби) я няма в позициите на КСС"},
    {"канализация (изграждане)", 0,
     R"(изграждане\s+на\s+(?:битов\p{L}*\s+|дъждовн\p{L}*\s+)?канализац|канализационн\p{L}*\s+колектор|сградн\p{L}*\s+канализационн|\bСКО\b)",
     R"(канализац|колектор)", kNyamaVKss},
    {"шлака", 0, R"(шлак)", R"(шлак)", kMaterialNyama},
    {"студена асфалтова смес", 0, R"(студен\p{L}*\s+(?:асфалт|смес))", R"(студен)", kMaterialNyama},
    {"макадам", 0, R"(макадам)", R"(макадам)", kNyamaVKss},
    {"сградни работи", 0,
     R"(\bETICS\b|топлоизолац\p{L}*\s+(?:систем|на\s+(?:фасад|стен|покрив))|фасадн\p{L}*\s+(?:скеле|топлоизолац|облицов)|вътрешн\p{L}*\s+мазилк|гипсокартон|окачен\p{L}*\s+таван|керемид|покривн\p{L}*\s+(?:конструкц|покрити|хидроизолац)|\bдограм|ламинат|теракот|фаянс)",
     R"(топлоизолац|фасад|мазилк|гипсокартон|таван|керемид|покрив|дограм|ламинат|теракот|фаянс)",
     kNyamaVKss},
    {"газопровод", 0, R"(газопровод|газоразпредел)", R"(газ)", kNyamaVKss},
    {"улично осветление", 0,
     R"(осветителн\p{L}*\s+(?:тяло|тела)|улично\s+осветление|стълб\p{L}*\s+(?:за\s+)?(?:улично\s+)?осветление)",
     R"(осветл)", kNyamaVKss},
    {"ОВК", 0,
     R"(климатизац|климатици|вентилационн\p{L}*\s+(?:систем|инсталац)|отоплителн\p{L}*\s+(?:систем|инсталац)|радиатор)",
     R"(климат|вентилац|отопл|радиатор)", kNyamaVKss},
    {"мост", 0,
     R"(мостов\p{L}*\s+(?:съоръжени|конструкц|плоч|фуг)|\bвиадукт|лагер\p{L}*\s+на\s+мост|рандбалк)",
     R"(мост|виадукт|рандбалк|съоръжени)", kNyamaVKss},
    {"проектиране", 1,
     R"(проектантски\p{L}*\s+(?:екип|състав|колектив)|изготвяне\s+на\s+(?:работн|техническ|инвестиционн)\p{L}*\s+проект|(?:упражняване|осъществяване)\s+на\s+авторски\p{L}*\s+надзор|нашите\s+проектанти|проектантите\s+на\s+(?:участника|фирмата|изпълнителя|дружеството))",
     R"(проектиране\s+и\s+(?:изпълнение|строителство|изграждане)|изготвяне\s+на\s+(?:работен|технически|инвестиционен)\s+проект|инженеринг)",
     "поръчката е само за строителство — проектиране и авторски надзор от участника няма в договора"},
    {"публичност (ЕС)", 1,
     R"(мерки\s+за\s+(?:информация\s+и\s+)?публичност|\bпубличност|оперативна\s+програма|\bОП\s+[„"]|механизъм\s+за\s+възстановяване|\bПВУ\b|\bЕФРР\b|\bЕЗФРСР\b|\bПРСР\b|съфинансира|постоянн\p{L}*\s+(?:обяснителн|информационн)\p{L}*\s+табел|билборд)",
     R"(публичност|оперативна\s+програма|механизъм\s+за\s+възстановяване|\bпву\b|ефрр|езфрср|прср|съфинансира)",
     "финансирането по програма на ЕС и мерките за публичност ги няма в документите на поръчката"},
    {"ISO", 1,
     R"(ISO\s*9001|ISO\s*14001|ISO\s*45001|OHSAS|ИСО\s*9001|сертифицирана\s+система\s+за\s+управление|интегрирана\s+система\s+за\s+управление)",
     R"(iso\s*9001|iso\s*14001|45001|систем\p{L}*\s+за\s+управление\s+на\s+качеството)",
     "сертификатите ISO не се изискват — фирмени данни, които не са част от ТП (01, раздел 1)"},
    {"ФИДИК", 1, R"(FIDIC|ФИДИК|Жълт\p{L}*\s+книга|Червен\p{L}*\s+книга)", R"(fidic|фидик)",
     "договорът не е по ФИДИК — не се смесват варианти от различни видове поръчки"},
    {"километраж", 2, R"(\bкм\.?\s*\d+\s*\+\s*\d{3}|\b\d{1,3}\+\d{3}\b)", nullptr,
     "километражът го няма в документите на поръчката — от чужд обект"},
    {"№ на документ", 2,
     R"((?:разрешени\p{L}*\s+за\s+(?:строеж|ползване)|договор|решение|заповед|възлагателно\s+писмо)\s*(?:№|N\s*o?\.?)\s*\d[\d\-/.]*)",
     nullptr, "номерът на документа го няма в документите на поръчката — от чужд обект"},
    // A lower-case letter only right before the digits: «с 18/35» is no class.
    {"клас на бетона", 2, R"((?<![\p{L}\d])(?-i:[СC]\s?|[сc])\d{1,2}\s?/\s?\d{2}(?!\d))", nullptr,
     "класът на бетона го няма в ТС/КСС на поръчката — класовете са дословно от тях (01, раздел 9)"},
    {"график (ЛКГ)", 3,
     R"(линейн\p{L}*\s+(?:календарен\s+)?график|\bЛКГ\b|календарн\p{L}*\s+график|мрежов\p{L}*\s+график|диаграм\p{L}*\s+(?:на\s+)?(?:работната\s+ръка|работниците|механизацията|ресурсите)|в\s+легендата|легенда\p{L}*\s+(?:на|към)\s+(?:графика|ЛКГ))",
     R"(линеен\s+(?:календарен\s+)?график|\bлкг\b|календарен\s+график)",
     "поръчката няма график (и не го изисква) — препратката е към несъществуващ документ"},
    {"клас на пътя", 2,
     R"((?<![\p{L}])(?:I{1,3}|IV|[1-4])\s*[-–]?\s*(?:-?(?:ва|ра|та|ти))?\s*класн\p{L}*\s+(?:пътн\p{L}*\s+мрежа|път))",
     nullptr, "класът на пътя го няма в документите на поръчката — от чужд обект"},
    {"временна база (възлагателни писма)", 6,
     R"(временн\p{L}*\s+(?:строителн\p{L}*\s+)?(?:база|площадков\p{L}*\s+база)|(?:своя|собствена)\s+база\s+на\s+мястото|база\s+на\s+мястото\s+на\s+изпълнение|\bфургон|временно\s+селище)",
     nullptr,
     "при възлагателни писма (01, раздел 0а, вид В) няма временна база, фургони и селище — мобилни екипи от фирмената база"},
    {"позиции/ТС на чужд обект", 4,
     R"(приемаме,?\s+че\s+позициите|позициите\s+от\s+КСС?,?\s+които\s+се\s+отнасят|текстове\s+от\s+техническата\s+спецификация\s+цитат)",
     nullptr, "списък на позициите / цитат от ТС на чуждия обект"},
    {"дейност от чужд график", 4, R"(\bдейност(?:и)?\s+(?:№\s*)?\d+(?:\s*(?:и|,|–|-)\s*\d+)+\b)", nullptr,
     "номерата на дейности са от графика на чуждия обект"},
    {"управител като експерт", 5,
     R"(управител\p{L}*[^.;:]{0,60}(?:ключов|експерт)|(?:ключов\p{L}*\s+експерт|експерт\p{L}*)[^.;:]{0,60}управител)",
     nullptr, "управителят не е от ключовите експерти по договора"},
};

// Inputs named as the technical specification feed the class pairing;
// contract documents feed the documents text.
const QRegularExpression &specificationName()
{
    // "ТС" counts only when no letter stands next to it: "ТС-пътища.pdf" matches, "АТСМ.pdf" does
    // not. The letters are spelled out because this expression is built without Unicode
    // properties, where \b does not see Cyrillic letters.
    static const QRegularExpression re(
        QStringLiteral("спецификац|(?<![А-Яа-яA-Za-z])ТС(?![А-Яа-яA-Za-z])"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &documentsName()
{
    // Word stems, so that different endings match: "решени" fits both "решение" and "решения".
    static const QRegularExpression re(
        QStringLiteral("договор|указан|документац|методик|образец|параметри|изискван|обявлени|решени|покан"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Tells whether a rule's subject belongs to the order; true means it does. It reads the texts,
// experts and marks in Obhvat, so those must be set before the call.
bool ruleFlag(const ChuzhdoPravilo &rule, const Obhvat &o)
{
    switch (rule.vid) {
    case 0:
        // Work named in the bill or in the object's name is in scope. Without a bill there is
        // nothing to judge by, so every rule of this kind counts as in scope.
        return !o.imaKss || rule.obhvatShablon.match(o.kssTekst).hasMatch()
               || rule.obhvatShablon.match(o.obektTekst).hasMatch();
    case 1:
        // With no contract texts the rules of this kind are in scope, apart from ISO, which needs
        // a document that asks for it.
        if (o.dokumentiTekst.trimmed().isEmpty())
            return rule.ime != QLatin1String("ISO");
        return rule.obhvatShablon.match(o.dokumentiTekst).hasMatch();
    case 2:
    case 4:
        // These kinds are out of scope for all orders, with one exception: activity numbers are
        // accepted when the order has a schedule of its own.
        return rule.ime == QStringLiteral("дейност от чужд график") && o.imaGrafik;
    case 3:
        // A schedule that the documents mention is enough, even if the order has none loaded.
        return o.imaGrafik || rule.obhvatShablon.match(o.dokumentiTekst).hasMatch();
    case 5: {
        // Without a list of experts nothing speaks against the manager being one. With a list, one
        // entry that contains "управител" is needed.
        if (o.eksperti.isEmpty())
            return true;
        for (const QString &e : o.eksperti) {
            if (e.contains(QStringLiteral("управител"), Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
    case 6:
        // A temporary site base belongs to an order unless the work is given out by assignment
        // letters.
        return !o.vazlagatelniPisma;
    default:
        return false;
    }
}

// The texts an order's inputs give: all of them, the specification and the
// contract documents.
struct InputTexts
{
    QString all;
    QString specification;
    QString documents;
};

// Sorts the text of the inputs by their names. `all` receives every input, whatever its name.
InputTexts readInputs(const OrderStore &store, const QString &orderId)
{
    InputTexts t;
    const QJsonArray inputs = store.inputs(orderId);
    for (const QJsonValue &v : inputs) {
        const QJsonObject in = v.toObject();
        const QString name = in.value(QStringLiteral("name")).toString();
        const QString text =
            store.inputText(orderId, in.value(QStringLiteral("id")).toString()) + QLatin1Char('\n');
        t.all += text;
        // The specification is tested first and wins: an input named "ТС към договор.pdf" fits
        // both patterns but goes only to the specification. Here just the file name counts, while
        // the test for documents uses the whole name.
        if (specificationName().match(QFileInfo(name).fileName()).hasMatch())
            t.specification += text;
        else if (documentsName().match(name).hasMatch())
            t.documents += text;
    }
    return t;
}

// Names of positions and then of groups, one to a line, so that zadaiKlasove, which cuts at line
// breaks, does not tie a class in one position to the work in the next.
QString kssText(const OrderStore *store, const QString &orderId)
{
    const Kss kss = loadKss(store, orderId, true);
    QString text;
    for (const KssPosition &p : kss.positions)
        text += p.name + QLatin1Char('\n');
    for (const QString &g : kss.groups)
        text += g + QLatin1Char('\n');
    return text;
}

// Splits the parameter at semicolons and line breaks: "Технически ръководител; Експерт по
// качеството" gives two entries. A piece made only of spaces becomes an empty string here and is
// dropped in obhvatOtTekst.
QStringList keyExperts(const QString &value)
{
    static const QRegularExpression split(QStringLiteral("[;\\n]"));
    QStringList experts;
    for (const QString &part : value.split(split, Qt::SkipEmptyParts))
        experts << part.trimmed();
    return experts;
}

// Accepts free wording by the stems "възлагат" and "текущ", and the plain value "vazlagatelno"
// only as a whole. Capitals make no difference.
bool byAssignmentLetters(const QString &awardKind)
{
    const QString v = awardKind.toLower();
    return v.contains(QStringLiteral("възлагат")) || v.contains(QStringLiteral("текущ"))
           || v == QLatin1String("vazlagatelno");
}

} // namespace obhvatimpl

// The list keeps the order of the table and is built on the first call, since compiling this many
// patterns each time would be slow.
const QList<ChuzhdoPravilo> &chuzhdiPravila()
{
    static const QList<ChuzhdoPravilo> rules = [] {
        QList<ChuzhdoPravilo> list;
        // A default expression has an empty pattern, which matches any text. It may stand in only
        // for kinds whose branch in ruleFlag does not use the scope pattern.
        for (const obhvatimpl::RuleRow &r : obhvatimpl::kPravila)
            list.append({QString::fromUtf8(r.ime), r.vid, obhvatimpl::rx(r.red),
                         r.obhvat ? obhvatimpl::rx(r.obhvat) : QRegularExpression(),
                         QString::fromUtf8(r.prichina)});
        return list;
    }();
    return rules;
}

const QList<RabotnaGrupa> &rabotniGrupi()
{
    static const QList<RabotnaGrupa> groups = [] {
        // Stems that find a kind of work in a text segment. The \b before "окоп" keeps it from
        // matching inside "прокопаване".
        const char *const table[][2] = {
            {"бордюри", "бордюр"},       {"ивици", "\\bивиц"},  {"тротоари", "тротоар"},
            {"окопи", "\\bокоп"},        {"шахти", "шахт"},     {"отводнители", "отводнител"},
            {"фундаменти", "фундамент"},
        };
        QList<RabotnaGrupa> list;
        for (const auto &row : table)
            list.append({QString::fromUtf8(row[0]), obhvatimpl::rx(row[1])});
        return list;
    }();
    return groups;
}

// Captures the two numbers of a concrete class. A capital С, Cyrillic or Latin, may be followed by
// one space, but a small one must touch the digits: "С 25/30" and "с25/30" match, "с 25/30" does
// not. The table row for concrete classes uses the same form without captures, so keep the two
// alike.
const QRegularExpression &klasNaBetona()
{
    static const QRegularExpression re =
        obhvatimpl::rx(R"((?<![\p{L}\d])(?-i:[СC]\s?|[сc])(\d{1,2})\s?/\s?(\d{2})(?!\d))");
    return re;
}

// Lower case with no white space, so that "C 25/30" and "c25/30" compare as equal.
QString kompaktno(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.toLower().remove(space);
}

// Cuts text at line breaks, table bars, sentence ends and row numbers. A row number is part of the
// cut and disappears: "Бордюри C16/20 12 Тротоари C20/25" becomes "Бордюри C16/20" and "Тротоари
// C20/25". Sentence marks stay with the text before them.
QStringList segmenti(const QString &text)
{
    static const QRegularExpression cut = obhvatimpl::rx(
        R"((?<=[.;!?])\s+(?=\p{Lu})|\s\d{1,3}\s+(?=\p{Lu}\p{Ll})|\n|\|)");
    return text.split(cut, Qt::SkipEmptyParts);
}

// Builds the scope from plain texts, without a store. The texts for the patterns are put in lower
// case and the combined inputs also lose their white space, so search vhodoveTekst only with text
// passed through kompaktno.
Obhvat obhvatOtTekst(const QString &kss, const QString &dokumenti, const QString &vhodove,
                     bool imaGrafik, const QStringList &eksperti, const QString &obekt)
{
    Obhvat o;
    o.kssTekst = kss.toLower();
    o.dokumentiTekst = dokumenti.toLower();
    o.obektTekst = obekt.toLower();
    o.vhodoveTekst = kompaktno(vhodove);
    o.imaKss = !kss.trimmed().isEmpty();
    o.imaGrafik = imaGrafik;
    for (const QString &e : eksperti) {
        if (!e.trimmed().isEmpty())
            o.eksperti << e.trimmed();
    }
    // Comes last because ruleFlag reads the fields filled above. It adds exactly one flag per
    // rule, which keeps the positions in step.
    for (const ChuzhdoPravilo &rule : chuzhdiPravila())
        o.vObhvata << obhvatimpl::ruleFlag(rule, o);
    return o;
}

Obhvat obhvatNaPoruchkata(const OrderStore *store, const QString &orderId)
{
    // Without an order the scope is built from empty texts. Rules that depend on a bill, documents
    // or experts then take their "nothing known" answer, so most kinds of work count as in scope.
    if (!store || !store->hasOrder(orderId))
        return obhvatOtTekst(QString(), QString(), QString(), false, {}, QString());
    const QString kss = obhvatimpl::kssText(store, orderId);
    const obhvatimpl::InputTexts inputs = obhvatimpl::readInputs(*store, orderId);
    const QMap<QString, QString> params =
        ParamsDocument::parse(store->document(orderId, QStringLiteral("params")));
    // The values of the parameters and the order's name count as contract documents too, so a
    // programme named only there still brings its rule into scope.
    QString documents = inputs.documents;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        documents += it.value() + QLatin1Char('\n');
    const QString orderName = store->orderName(orderId);
    documents += orderName;
    const QStringList experts = obhvatimpl::keyExperts(params.value(QStringLiteral("Ключови експерти")));
    const QString object = orderName + QLatin1Char('\n') + params.value(QStringLiteral("Обект"))
                           + QLatin1Char('\n') + params.value(QStringLiteral("Наименование"));
    // A schedule without tasks counts as no schedule.
    const bool schedule = !loadSchedule(store, orderId).tasks.isEmpty();

    Obhvat o = obhvatOtTekst(kss, documents, inputs.all, schedule, experts, object);
    // obhvatOtTekst has no argument for the kind of award, so its flags are already set when this
    // is known. The rules of kind 6 are therefore switched off by hand, in line with what ruleFlag
    // returns for assignment letters.
    if (obhvatimpl::byAssignmentLetters(params.value(QStringLiteral("Вид на възлагането")))) {
        o.vazlagatelniPisma = true;
        const QList<ChuzhdoPravilo> &rules = chuzhdiPravila();
        for (int i = 0; i < rules.size() && i < o.vObhvata.size(); ++i) {
            if (rules.at(i).vid == 6)
                o.vObhvata[i] = false;
        }
    }
    // Only the specification and the bill decide the classes; a class named in a contract document
    // is not taken from there.
    zadaiKlasove(o, inputs.specification + QLatin1Char('\n') + kss);
    return o;
}

// Ties concrete classes to kinds of work: each class goes to every work group named in the same
// segment. "Бордюри и тротоари C20/25" gives 20/25 to both groups. Results of an earlier call are
// cleared first.
void zadaiKlasove(Obhvat &obhvat, const QString &tekst)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    obhvat.klasove.clear();
    // Runs of spaces and tabs shrink to one, because klasNaBetona allows a single blank at each
    // place and would miss "C  25/30" with two. Line breaks are left alone, since segmenti cuts at
    // them.
    const QStringList parts = segmenti(QString(tekst).replace(blanks, QStringLiteral(" ")));
    for (const QString &segment : parts) {
        // A set, so a class repeated in the segment is kept once. Cyrillic and Latin С give the
        // same entry, as only the numbers are stored.
        QSet<QString> classes;
        auto it = klasNaBetona().globalMatch(segment);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            classes.insert(m.captured(1) + QLatin1Char('/') + m.captured(2));
        }
        if (classes.isEmpty())
            continue;
        for (const RabotnaGrupa &group : rabotniGrupi()) {
            // A segment that names no known group adds nothing, so its classes are dropped.
            // unite() joins what several segments say about the same group.
            if (group.shablon.match(segment).hasMatch())
                obhvat.klasove[group.ime].unite(classes);
        }
    }
}

} // namespace tp
