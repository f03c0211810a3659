/*
 * Classifies proposal text by looking for word stems in its lower-cased form. One table pairs
 * themes with base-file prefixes, the other lists the places a proposal has to treat. Chapter
 * kinds come in two steps: a main kind from the title, then the extra kinds, whose search depends
 * on whether a main kind was found. The tables and patterns are built on first use and shared by
 * later calls.
 */
#include "domains/tp/documents/mapthemes.h"

#include <QRegularExpression>

namespace tp {

namespace {

// One theme: a single match of pattern anywhere in the text is enough to add the title with all
// its prefixes.
struct ThemeRow
{
    QString title;
    QRegularExpression pattern;
    QStringList prefixes;
};

// No options are set, so matching is case-sensitive and the stems must be in lower case; callers
// pass their text through toLower() first. optimize() compiles the pattern at once instead of at
// some later match.
QRegularExpression plainPattern(const QString &pattern)
{
    QRegularExpression r(pattern);
    r.optimize();
    return r;
}

const QList<ThemeRow> &themeRows()
{
    // The row order is the order of the themes in the result of methodThemes, so moving a row
    // reorders the output.
    static const QList<ThemeRow> rows = [] {
        const auto row = [](const char *title, const char *pattern, QStringList prefixes) {
            return ThemeRow{QString::fromUtf8(title), plainPattern(QString::fromUtf8(pattern)),
                            std::move(prefixes)};
        };
        // The stems are not tied to word boundaries: "риск" also finds "рисковете". Two rows may
        // share a prefix, as "11-" stands in both the warranty and the acceptance row.
        return QList<ThemeRow>{
            row("ЗБУТ и пожарна безопасност", "безопасн|здравослов|збут|пожар", {"17-"}),
            row("комуникация и координация", "комуникац|координац|взаимодейств", {"13-"}),
            row("управление на рисковете", "риск", {"15-"}),
            row("качество и контрол", "качеств", {"14-"}),
            row("околна среда и отпадъци", "околна(?:та)? среда|екологич|отпадъ", {"16-"}),
            row("строителната площадка",
                "строителна(?:та)? площадка|временно строителство|временно селище|временна база",
                {"19-"}),
            row("материали и доставки", "материал|доставк|входящ контрол", {"20-"}),
            row("човешки ресурс и механизация",
                "експерт|ключов|човешки|механизац|работна ръка|персонал", {"12-"}),
            row("гаранционни дейности", "гаранц|дефект", {"11-"}),
            row("приемане и въвеждане в експлоатация",
                "приемане|въвеждане в експлоатация|изпитван", {"10-", "11-"}),
            row("обществеността и трафикът", "обществеността|обходн|трафик|живущ", {"18-"}),
            row("аварии и прекъсване на СМР", "авари|прекъсване", {"22-"}),
            row("проектиране и авторски надзор", "проектиран|авторски надзор", {"09-"}),
            row("подготвителни дейности", "подготвит|предварителна подготовка", {"04-"}),
            row("подход, етапи и последователност", "етап|подход|последователност", {"03-"}),
        };
    }();
    return rows;
}

} // namespace

// Returns every theme whose row matches, or one fixed theme when the text names a responsible
// person. For "Приемане и гаранционен срок" the result is the warranty theme with "11-", then the
// acceptance theme with "10-" and "11-". A prefix can thus come back twice, and text that fits no
// row gives an empty list.
QList<QPair<QString, QStringList>> methodThemes(const QString &text)
{
    static const QRegularExpression person = plainPattern(QStringLiteral(
        "отговорник|ръководител|длъжностно лице|правоспособно лице|експерт"));
    const QString lower = text.toLower();
    // This test has to come before the table: "Ръководител по безопасността" would otherwise match
    // the row for "безопасн" and point to "17-" instead of "12-".
    if (person.match(lower).hasMatch())
        return {{QStringLiteral("човешки ресурс и механизация"), {QStringLiteral("12-")}}};
    QList<QPair<QString, QStringList>> themes;
    for (const ThemeRow &row : themeRows()) {
        if (row.pattern.match(lower).hasMatch())
            themes.append({row.title, row.prefixes});
    }
    return themes;
}

// The places stand in groups by kind: 13 for organizacia, 1 for ekip, 5 for komunikacia, 3 for
// klimat and 9 for dnsh. A stem can occur in more than one group, as "мониторинг" does, so a match
// means little until the kind is compared too.
const QList<MapPlace> &mapPlaces()
{
    static const QList<MapPlace> places = [] {
        const auto place = [](const char *kind, const char *title, const char *pattern,
                              const char *base) {
            // The pattern stays plain text here; whoever compiles it needs the Unicode properties
            // option, since \w does not cover Cyrillic letters without it.
            return MapPlace{QString::fromUtf8(kind), QString::fromUtf8(title),
                            QString::fromUtf8(pattern), QString::fromUtf8(base)};
        };
        // Gaps such as [^\n]{0,40} tie two stems to one line and limit their distance: "мерки за
        // климатичната устойчивост" passes with 4 characters between "мерки" and "климат". The
        // last column is text for display and mixes numbers, ranges and words, so it cannot be
        // read as a single file number.
        return QList<MapPlace>{
            place("organizacia", "характеристика на обекта и обхват на работите",
                  "характеристика|обхват|изходни данни|проектно решение|съществуващо положение", "02"),
            place("organizacia", "етапи и подход за изпълнение", "етап|подход|последователност", "03"),
            place("organizacia", "предварителна подготовка", "подгот", "04"),
            place("organizacia", "строителна площадка и временно строителство",
                  "площадка|временно строителство|строителна база", "19"),
            place("organizacia",
                  "дейностите за целия период (ВОБД, охрана, актове, отпадъци, координация)",
                  "целия период|вобд|временна организация|охрана", "18, 17"),
            place("organizacia", "доставки, складиране и входящ контрол",
                  "доставк|складиран|входящ контрол", "20"),
            place("organizacia", "технологията по видове работи (технологичните карти)",
                  "технология на изпълнение|технологията|видове работи|позиция по позиция|"
                  "позициите от|технологични карти|изпълнение на смр",
                  "05–08"),
            place("organizacia", "механизация и изпълнителски състав по видове работи",
                  "механизац|изпълнителски състав|работна ръка", "12"),
            place("organizacia", "контрол на качеството по видове работи", "качеств", "14"),
            place("organizacia", "безопасност и здраве при изпълнението", "безопасн|здрав|збут", "17"),
            place("organizacia", "приемане и предаване (проби и изпитвания)",
                  "приемане|предаване|изпитван", "10"),
            place("organizacia", "гаранционно поддържане", "гаранц", "11"),
            place("organizacia",
                  "времетраене, последователност и критичен път (описанието на графика)",
                  "времетраене|критичен път|описание на (?:линейния )?(?:календарен )?график|"
                  "линейния календарен график",
                  "03; read_schedule opisanie-podrobno"),
            place("ekip", "разпределение на отговорностите и дейностите между ключовите експерти",
                  "разпределение|отговорност", "12"),
            place("komunikacia", "комуникацията с Възложителя", "възложител", "13"),
            place("komunikacia", "комуникацията със строителния надзор (Консултанта)",
                  "надзор|консултант", "13"),
            place("komunikacia", "комуникацията с проектанта (авторския надзор)",
                  "проектант|авторски", "13"),
            place("komunikacia", "комуникацията с експлоатационните дружества и контролните органи",
                  "експлоатационн|дружеств|контролни органи", "13"),
            place("komunikacia", "мониторинг, отчети и документооборот",
                  "отчет|документооборот|мониторинг", "13"),
            place("klimat", "проектните решения, които носят климатичната устойчивост",
                  "проектн\\w* решени", "ТС, проектът"),
            place("klimat", "климатичните фактори за обекта по време на строителството",
                  "климатични\\w* (?:фактор|рискове|условия|въздейств)|уязвимост", "16"),
            place("klimat", "мерките за климатичната устойчивост при строителството (поне 5 мерки)",
                  "мерк\\w*[^\\n]{0,40}климат|климат\\w*[^\\n]{0,40}мерк", "16"),
            place("dnsh", "оценката спрямо шестте екологични цели",
                  "шест\\w* (?:екологични )?цели|оценка[^\\n]{0,40}цели", "16"),
            place("dnsh",
                  "изискванията на Техническата спецификация и мерките, с които се изпълняват",
                  "изисквани\\w*[^\\n]{0,60}(?:спецификация|възложител)", "ТС"),
            place("dnsh", "екологична цел 1 – смекчаване на изменението на климата", "смекчаване", "16"),
            place("dnsh", "екологична цел 2 – адаптиране към изменението на климата",
                  "адаптир|адаптация", "16"),
            place("dnsh",
                  "екологична цел 3 – устойчиво използване и опазване на водните и морските ресурси",
                  "водни\\w* (?:и морски\\w* )?ресурс", "16"),
            place("dnsh", "екологична цел 4 – кръгова икономика (отпадъците)", "кръгова", "16"),
            place("dnsh", "екологична цел 5 – предотвратяване и контрол на замърсяването",
                  "замърсяване", "16"),
            place("dnsh",
                  "екологична цел 6 – опазване и възстановяване на биологичното разнообразие и "
                  "екосистемите",
                  "биологичн\\w* разнообразие|биоразнообразие|екосистем", "16"),
            place("dnsh", "мониторинг, отчитане и документиране на мерките",
                  "мониторинг|отчитане|документиране", "16, 35"),
        };
    }();
    return places;
}

// The kinds are tried in a fixed order and the first hit wins. "Организация на изпълнението и
// ключовите експерти" fits both ekip and organizacia and gives "ekip"; swapping the tests would
// change the kind of such titles.
QString mainChapterKind(const QString &text)
{
    static const QRegularExpression ekip = plainPattern(QStringLiteral(
        "ключов(?:ия|ите)? (?:екип|експерт)|човешки ресурс|разпределят отделните дейности"));
    static const QRegularExpression komunikacia = plainPattern(QStringLiteral("комуникац"));
    static const QRegularExpression organizacia = plainPattern(QStringLiteral(
        "организация за изпълнение|организация на строителството|организация на изпълнението|"
        "работна програма|концепция за изпълнение|организация за изпълнението"));
    const QString lower = text.toLower();
    if (ekip.match(lower).hasMatch())
        return QStringLiteral("ekip");
    if (komunikacia.match(lower).hasMatch())
        return QStringLiteral("komunikacia");
    if (organizacia.match(lower).hasMatch())
        return QStringLiteral("organizacia");
    return {};
}

// The two kinds are tested independently, so a chapter can get both, one or none.
QStringList extraChapterKinds(const MapChapter &chapter)
{
    static const QRegularExpression klimat = plainPattern(
        QStringLiteral("климатичната устойчивост|устойчивост към климата"));
    static const QRegularExpression dnsh = plainPattern(
        QStringLiteral("ненанасяне на значителни вреди|значителни вреди|таксономията|dnsh"));
    QString text = chapter.title.toLower();
    // A title that has a main kind is judged by itself; otherwise the topics of levels 0 and 1 are
    // searched as well. A topic "климатичната устойчивост" therefore adds klimat under the title
    // "Други изисквания", but not under "Организация на строителството".
    if (mainChapterKind(chapter.title).isEmpty()) {
        for (const MapTopic &topic : chapter.topics) {
            // The newline keeps a phrase from matching across the end of one text and the start of
            // the next.
            if (topic.level <= 1)
                text += QLatin1Char('\n') + topic.text.toLower();
        }
    }
    QStringList kinds;
    if (klimat.match(text).hasMatch())
        kinds << QStringLiteral("klimat");
    if (dnsh.match(text).hasMatch())
        kinds << QStringLiteral("dnsh");
    return kinds;
}

// Wraps the plain strings in a temporary chapter so that extraChapterKinds applies the same rule
// as for a parsed map. The topics keep the default level of MapTopic, and they have no effect when
// the title already has a main kind.
QStringList chapterKinds(const QString &title, const QStringList &topics)
{
    MapChapter chapter;
    chapter.title = title;
    for (const QString &text : topics) {
        MapTopic topic;
        topic.text = text;
        chapter.topics << topic;
    }
    QStringList kinds;
    const QString main = mainChapterKind(title);
    if (!main.isEmpty())
        kinds << main;
    // "Организация за изпълнение и DNSH" gives "organizacia", "dnsh"; a chapter can have at most
    // three kinds.
    return kinds + extraChapterKinds(chapter);
}

} // namespace tp
