/*
 * Looks for traces of a concrete building project in Bulgarian text by means of two pattern lists.
 * findFacts first cuts dated citations of acts out of a copy, then runs the fact patterns over it,
 * reporting the kinds found and, on request, the names captured. oldObjectPatterns hands its list
 * to the caller, who does the matching. Both lists are compiled once through the same helper and
 * share no other state.
 */
#include "domains/tp/chapters/oldfacts.h"

namespace tp {

namespace oldfactsimpl {

using PO = QRegularExpression::PatternOption;

// Case counts unless asked otherwise, because many patterns recognise a name by its capital
// letter. Those that need a caseless keyword switch it on for that group alone with (?i:...).
QRegularExpression unicode(const char *pattern, bool caseless = false)
{
    QRegularExpression::PatternOptions options = PO::UseUnicodePropertiesOption;
    if (caseless)
        options |= PO::CaseInsensitiveOption;
    return QRegularExpression(QString::fromUtf8(pattern), options);
}

// A citation of an act or standard with the date or year that follows it.
const QRegularExpression &datedAct()
{
    // Allows at most 50 characters between the keyword and the year, none of them a stop, colon or
    // semicolon, so a match does not run into the next sentence to find a year.
    static const QRegularExpression re = unicode(
        "(?<!\\p{L})(?i:наредба|регламент|директива|закон|пмс|решение|бдс|en|iso)(?!\\p{L})"
        "[^.;:]{0,50}?(\\d{1,2}\\.\\d{1,2}\\.)?(19|20)\\d{2}\\s?(г\\.)?");
    return re;
}

// The group number must follow the pattern: in "лице" group 1 is the title before the name and
// group 2 the name itself, while in "фирма" the name comes first.
struct FactPattern
{
    const char *kind;
    QRegularExpression re;
    int nameGroup; // 0: the kind gives no names
};

const QList<FactPattern> &factPatterns()
{
    // The order of the rows is the order in which findFacts reports the kinds. The units of the
    // first pattern must not be followed by a letter or digit, so "5 модула" is not read as 5
    // metres. Places, firms and persons need a capital letter or an opening quote where the name
    // begins.
    static const QList<FactPattern> patterns {
        { "количество",
            unicode("(?<![\\p{L}\\d])\\d[\\d "
                    ".,]*\\s?(м2|м²|м3|м³|кв\\.\\s?м|куб\\.\\s?м|л\\.\\s?м|км|м|"
                    "бр\\.?|броя|дни|дена|месеца|тона|т|кг|лв\\.?|лева|евро|€|%|kW|кВт|kWp)(?![\\p{"
                    "L}\\d])",
                true),
            0 },
        { "дата",
            QRegularExpression(QStringLiteral(
                "(?<!\\d)\\d{1,2}\\.\\d{1,2}\\.\\d{4}(?!\\d)|(?<!\\d)(19|20)\\d{2}\\s?г\\.")),
            0 },
        { "място",
            unicode("(?<!\\p{L})(?i:гр\\.|с\\.|ул\\.|бул\\.|кв\\.|ж\\.к\\.|общ\\.|обл\\.|"
                    "(?:град|село|община|област)(?=\\s))\\s*(„[^“”\"]{2,60}[“”\"]|"
                    "\\p{Lu}[\\p{L}\\-]+(?:\\s+\\p{Lu}\\p{Ll}[\\p{Ll}\\-]*)?)"),
            1 },
        { "фирма",
            unicode("(„[^“”\"]{2,60}[“”\"]|\\p{Lu}[\\p{L}\\-]+)\\s+(ЕООД|ООД|ЕАД|АД|ЕТ|ДЗЗД|СД|КД)"
                    "(?!\\p{L})"),
            1 },
        { "лице",
            unicode("(?<!\\p{L})(инж\\.|арх\\.|д-р|г-н|г-жа|адв\\.)\\s*"
                    "(\\p{Lu}\\p{Ll}+(?:\\s+\\p{Lu}\\p{Ll}+){0,2})"),
            2 },
        { "обект",
            unicode("(?<!\\p{L})(?i:парк|обект|сграда|училище|детска градина|дг|су|оу|пг|читалище|"
                    "площад|блок|бл\\.|улица|квартал|кметство)\\s+(„[^“”\"]{2,80}[“”\"])"),
            1 },
        { "проект",
            unicode("(?<!\\p{L})(по|съгласно|според)\\s+"
                    "(проекта|указанията|техническата спецификация|ТС|КСС)(?!\\p{L})",
                true),
            0 },
    };
    return patterns;
}

// Takes the name by value because it is changed here. The length is measured after the quotes are
// gone, so "„АБ“" counts 2 characters and is dropped. With a null list nothing is stored.
void addName(QString name, QList<QString> *names)
{
    static const QRegularExpression quotes(QString::fromUtf8("[„“”\"]"));
    name = name.trimmed();
    name.remove(quotes);
    if (names && name.size() >= 3 && !names->contains(name))
        names->append(name);
}

} // namespace oldfactsimpl

// The caller's list is added to, not cleared, and names already in it are not repeated, so one
// list can gather the names of several texts.
QList<QString> findFacts(const QString &text, QList<QString> *names)
{
    using namespace oldfactsimpl;
    QString copy = text;
    // Without this step the year or date of a cited act would be reported as "дата" of the object.
    // It must come before the patterns run, and it works on the copy, as the argument is const.
    copy.remove(datedAct());
    QList<QString> kinds;
    for (const FactPattern &p : factPatterns()) {
        const QString kind = QString::fromUtf8(p.kind);
        // A kind without names is settled by its first match, so one search is enough.
        if (p.nameGroup == 0) {
            if (p.re.match(copy).hasMatch() && !kinds.contains(kind))
                kinds.append(kind);
            continue;
        }
        // Here the search goes on after the first hit, since each further match may bring a new
        // name; the kind itself is added once.
        auto it = p.re.globalMatch(copy);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (!kinds.contains(kind))
                kinds.append(kind);
            addName(m.captured(p.nameGroup), names);
        }
    }
    return kinds;
}

const QList<QRegularExpression> &oldObjectPatterns()
{
    using oldfactsimpl::unicode;
    // The town pattern refuses words such as "При" or "След" directly after "с.", where the letter
    // and stop are not followed by a place name. The identifier pattern takes five digits and then
    // two to four dotted groups of digits. The forms with \w rely on the helper's Unicode option
    // to cover Cyrillic endings. No pattern ignores case, so where both cases are accepted the
    // letter is spelled out, as in "[Оо]бщина".
    static const QList<QRegularExpression> patterns {
        unicode("(?:ул|бул)\\.\\s*„[^“]{2,40}“(?:\\s*№\\s*\\d+[А-Яа-я]?)?"),
        unicode("(?<![А-Яа-яA-Za-z0-9°])(?:гр|с)\\.\\s*(?!(?:Спрямо|Съгласно|При|За|От|По|В|На|"
                "След|Преди|Така|Това|Той|Тя|Те|Ако|Когато)\\b)[А-Я][а-я]+(?:\\s[А-Я][а-я]+)?"),
        unicode("(?<![А-Яа-я])(?:[Оо]бщина|[Оо]бластна администрация)\\s+[А-Я][а-я]+"
                "(?:\\s[А-Я][а-я]+)?"),
        unicode("(?<![А-Яа-яA-Za-z])(?:кв|ж\\.к)\\.\\s*„?[А-Я][^,;“”\\n]{2,30}“?"),
        unicode("(?<![А-Яа-яA-Za-z])вх\\.\\s*[0-9А-ЯA-Z]{1,3}(?:\\s*(?:и|,)\\s*[0-9А-ЯA-Z]{1,3})*"),
        unicode("„[^“]{2,40}“\\s*(?:ЕООД|ООД|ЕАД|АД)(?![А-Яа-я])"),
        unicode("ДЗЗД\\s*„[^“]{2,40}“"),
        unicode("(?<![А-Яа-яA-Za-z])УПИ\\s*[IVXLCІХ]+[\\s\\-–]*\\d[\\dА-Яа-я.\\-–]{0,20}?"
                "(?=\\.?(?:[\\s,;)]|$))"),
        unicode("(?<![\\d.])\\d{5}\\.\\d{1,4}\\.\\d{1,4}(?:\\.\\d{1,3}){0,2}(?![\\d.])"),
        unicode("(?<![А-Яа-яA-Za-z])кв\\.\\s*№?\\s*\\d{1,4}[А-Яа-я]?(?![\\d])"),
        unicode("(?<![А-Яа-яA-Za-z])бл\\.\\s*№?\\s*\\d{1,4}[А-Яа-я]?(?![\\d])"),
        unicode("(?<![А-Яа-яA-Za-z])(?:ПИ|поземлен\\w* имот\\w*)\\s+(?:с\\s+идентификатор\\s+)?"
                "№?\\s*\\d[\\d.]{3,}"),
        unicode("(?<![А-Яа-я])(?:[Рр]азрешение за строеж|РС)\\s*№\\s*[\\w\\-/]{1,20}"),
    };
    return patterns;
}

} // namespace tp
