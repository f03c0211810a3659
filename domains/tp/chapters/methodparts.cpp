/*
 * Keeps the fixed texts of each card and block as static tables and offers two lookups on them.
 * One direction builds a marker from a table row and a number or key, and positionBlockHint goes
 * back from a marker's inner text to the hint of its row. The other lookup takes a heading,
 * reduces it with partHeadingKey and tries an ordered pattern list on the result to get a part
 * number. The tables and compiled patterns are function-local statics, built on first call and
 * handed out by const reference, so pointers into them stay valid while the program runs.
 */
#include "domains/tp/chapters/methodparts.h"

#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace tp {

namespace {

// The marker name of a part: its marker less the two brackets.
QString methodPartName(const MethodPart &part)
{
    // Each bracket is one UTF-16 unit, so dropping one unit at either end is enough: the 7 units
    // of "⟦ЕТАПИ⟧" become the 5 of "ЕТАПИ". A marker in the tables therefore needs exactly one
    // bracket on each side.
    return part.marker.mid(1, part.marker.size() - 2);
}

// Finds the row by prefix, so "ЕТАПИ 3" finds the row named "ЕТАПИ" and whatever follows the name
// is ignored. The comparison is case-sensitive and the names are upper case, so the caller must
// pass upper-case text. The result points into the given table, or is null when no name fits.
template<typename Part>
const Part *methodPartNamedBy(const QList<Part> &table, const QString &text)
{
    // Table order decides when several names fit. A new name that begins with the name of an
    // earlier row would never be reached.
    for (const Part &part : table) {
        if (text.startsWith(methodPartName(part)))
            return &part;
    }
    return nullptr;
}

// Tells a card key from a plain number. It is not anchored, so the number may stand anywhere in
// the text: "ТЕХНОЛОГИЯ 1.5" matches, while "ЕТАПИ 3" does not, as digits are needed on both sides
// of the dot.
const QRegularExpression &dottedNumberPattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression p(QStringLiteral("\\d+\\.\\d+"));
        p.optimize();
        return p;
    }();
    return pattern;
}

// The marker of a part for one card: its name, a blank and the card's key.
QString methodPartMarker(const MethodPart &part, const QString &key)
{
    // The two code points are the brackets that methodPartName has just cut off, so the marker
    // keeps the form of the table's own. The key goes in unchecked and unchanged.
    return QChar(0x27E6) + methodPartName(part) + QLatin1Char(' ') + key + QChar(0x27E7);
}

using MethodPartPatterns = QList<std::pair<int, QRegularExpression>>;

// Turns rows of part number and pattern text into compiled patterns, keeping their order. No case
// option is set, so the patterns have to be written in lower case, to fit the keys that
// partHeadingKey returns.
MethodPartPatterns methodPartPatterns(std::initializer_list<std::pair<int, const char16_t *>> rows)
{
    MethodPartPatterns patterns;
    for (const auto &[number, pattern] : rows) {
        QRegularExpression p(QString::fromUtf16(pattern));
        // Compiles the pattern now, while the list is built, instead of leaving that work to later
        // matches.
        p.optimize();
        patterns.append({number, p});
    }
    return patterns;
}

// Matched against a heading key, in this order; the first match decides.
const MethodPartPatterns &cardPartPatterns()
{
    // Each pattern is tied to the start of the key, so the opening words decide: "контрол и
    // безопасност" gives 7, not 8. Most alternatives are cut short to take in longer forms, as
    // "допус" does for "допустими отклонения". The numbers must be those of cardParts().
    static const MethodPartPatterns patterns = methodPartPatterns({
        {5, u"^(?:технологични (?:престои|прекъсвания)|атмосферни|климатични|прекъсвания|престои)"},
        {4, u"^(?:технология|начин на изпълнение|последователност на (?:изпълнение|работа|операциите)"
            u"|технологична последователност)"},
        {1, u"^(?:обхват|обем и обхват|характеристика на (?:работите|позицията))"},
        {2, u"^(?:материали|влагани материали|изисквания към материал|транспорт,? разтоварване)"},
        {3, u"^(?:условие|условия за започване|предпоставки|започване|изисквания и условие)"},
        {6, u"^(?:допус|допустими отклонения|не се допуска|отклонения|изисквания за "
            u"(?:конструктивни|дебелини|равност|нива))"},
        {7, u"^(?:контрол|приемане|качествен контрол|изпитван|проверки|пробовземане)"},
        {8, u"^(?:безопасност|збут|мерки по збут|мерки за безопасност|здравословни)"},
    });
    return patterns;
}

const MethodPartPatterns &activityPartPatterns()
{
    // The first pattern is also closed at the end, so a heading that goes on differently after
    // "съдържание" is not taken for part 1. The other three accept any continuation. The numbers
    // are those of activityParts().
    static const MethodPartPatterns patterns = methodPartPatterns({
        {1, u"^съдържание(?: на дейността)?$"},
        {2, u"^фактори"},
        {3, u"^(?:функции на ръководния|функции на ключовите|ръководен състав)"},
        {4, u"^(?:изпълнители|изпълнителски състав)"},
    });
    return patterns;
}

const QRegularExpression &partHeadingLeadPattern()
{
    // Everything in the pattern is optional, so it matches any key, if need be with length zero.
    // The enumerator must be followed by a blank: "2. обхват" loses "2. ", but "2.10 обхват" stays
    // whole. Its letters are lower case, so the text must be lowered first. The Unicode option
    // lets \s cover non-breaking blanks too.
    static const QRegularExpression pattern = [] {
        QRegularExpression p(QStringLiteral("^[\\s/\\-–•]*(?:[а-я0-9]{1,2}[.)]\\s+)?"),
                             QRegularExpression::UseUnicodePropertiesOption);
        p.optimize();
        return p;
    }();
    return pattern;
}

// Shared by the card and activity lookups, which differ just in the pattern list they pass. The
// result is a part number, not a list index, and 0 stands for no part.
int methodPartNumberOf(const MethodPartPatterns &patterns, const QString &heading)
{
    // The limit of 120 is measured on the reduced key, not on the raw heading, so asterisks and an
    // enumerator do not count towards it. A key of exactly 120 characters is still tried.
    const QString key = partHeadingKey(heading);
    if (key.isEmpty() || key.size() > 120)
        return 0;
    for (const auto &[number, pattern] : patterns) {
        if (pattern.match(key).hasMatch())
            return number;
    }
    return 0;
}

} // namespace

// Section 5 of the method: the seven blocks of a position card.
const QList<PositionBlock> &positionBlocks()
{
    // Each row fills the MethodPart base in the order of its fields: number, title, marker, hint,
    // least length. Reordering or inserting fields there means changing the rows of all three
    // marker tables. The markers here are templates without a number, which positionBlockMarker
    // adds.
    static const QList<PositionBlock> table = {
        { 1, QStringLiteral("Технология на изпълнение"), QStringLiteral("⟦ТЕХНОЛОГИЯ⟧"),
          QStringLiteral("какво, къде (кои улици/участъци/сгради), колко (количествата от КСС — общо и по фронтове), с какво, по кой стандарт/ТС; дебелини, пластове, класове, допуски, изпитвания — от технологиите в базата (файлове 05–08, 21) за ТОЗИ вид работа, с числата на обекта; само това, което позицията включва"),
          600 },
        { 2, QStringLiteral("Етапи на изпълнение"), QStringLiteral("⟦ЕТАПИ⟧"),
          QStringLiteral("4–6 стъпки с подточки: подготовка на работната зона → основна операция → събиране/товарене/транспорт → контрол/изпитване → почистване и предаване на фронта"),
          200 },
        { 3, QStringLiteral("Използвана механизация"), QStringLiteral("⟦МЕХАНИЗАЦИЯ⟧"),
          QStringLiteral("ДОСЛОВНО списъкът от графика за същата дейност, с бройките — нищо повече, нищо по-малко, без „и др.“"),
          3 },
        { 4, QStringLiteral("Материали"), QStringLiteral("⟦МАТЕРИАЛИ⟧"),
          QStringLiteral("от КСС/ТС: вид, клас, стандарт (БДС EN …), декларация за експлоатационни показатели (Регламент (ЕС) 305/2011 и 2024/3110); при демонтажи — „Не се влагат материали“ и какъв отпадък се образува"),
          120 },
        { 5, QStringLiteral("Участие и отговорности на ключовите експерти"), QStringLiteral("⟦ЕКСПЕРТИ⟧"),
          QStringLiteral("по един ред с конкретно действие за ТАЗИ позиция: Ръководител обект, Технически ръководител, Експерт контрол на качеството, Длъжностно лице по безопасност и здраве, Правоспособно лице по геодезия, изпълнителският персонал от графика"),
          200 },
        { 6, QStringLiteral("Мерки по ЗБУТ и околна среда"), QStringLiteral("⟦ЗБУТ⟧"),
          QStringLiteral("зона, сигнализация, ЛПС за конкретната операция, прах/шум, товарене и маневри, недопускане на разпиляване"),
          200 },
        { 7, QStringLiteral("Контрол по изпълнение и начин на отчитане"), QStringLiteral("⟦КОНТРОЛ⟧"),
          QStringLiteral("какво се проверява (обхват, нива, дебелини, плътност), с какво (геодезия, лаборатория), кои документи (акт обр. 12 за закрити работи, протоколи от изпитвания, замерване по КСС), кой приема (надзор, авторски надзор, Възложител)"),
          200 },
    };
    return table;
}

// The eight parts of a technology card. The hint of part 4 keeps its asterisks
// and "{baza}" as written.
const QList<CardPart> &cardParts()
{
    // ТЕХНОЛОГИЯ, МАТЕРИАЛИ and КОНТРОЛ are marker names of position blocks as well, so the name
    // alone does not tell the two tables apart. The dotted key in a card's marker does that in
    // positionBlockHint.
    static const QList<CardPart> table = {
        { 1, QStringLiteral("Обхват"), QStringLiteral("⟦ОБХВАТ⟧"),
          QStringLiteral("какво включва видът работа и къде — участъци, дълбочини, сечения, профили, от проекта и ТС; количествата — от КСС"),
          250 },
        { 2, QStringLiteral("Материали и изисквания към тях"), QStringLiteral("⟦МАТЕРИАЛИ⟧"),
          QStringLiteral("вид, клас, размери, стандарт (БДС EN …), декларация за експлоатационни показатели; транспорт, разтоварване и складиране — от ТС и технологията в базата"),
          250 },
        { 3, QStringLiteral("Условие за започване"), QStringLiteral("⟦УСЛОВИЕ⟧"),
          QStringLiteral("кои дейности (№ от графика) трябва да са завършени и приети (акт обр. 12, трасиране, разрешения)"),
          120 },
        { 4, QStringLiteral("Технология на изпълнение"), QStringLiteral("⟦ТЕХНОЛОГИЯ⟧"),
          QStringLiteral("стъпка по стъпка — **Стъпка 1 – …**, **Стъпка 2 – …** — с машините, дебелините, режимите и проверките на всяка стъпка; технологията от базата за ТОЗИ вид работа (search_base, insert_block from {baza}) с числата на обекта; снимките и схемите от базата — под стъпката, която показват"),
          1200 },
        { 5, QStringLiteral("Технологични прекъсвания и атмосферни условия"), QStringLiteral("⟦ПРЕКЪСВАНИЯ⟧"),
          QStringLiteral("технологичните престои (втвърдяване, изпитване, изсъхване) и кога се спира (температура, валеж, вятър)"),
          120 },
        { 6, QStringLiteral("Допустими отклонения"), QStringLiteral("⟦ДОПУСКИ⟧"),
          QStringLiteral("допуските по ТС и стандарта (кота, наклон, дебелина, равност) и „Не се допуска:“ — списък"),
          120 },
        { 7, QStringLiteral("Контрол и приемане"), QStringLiteral("⟦КОНТРОЛ⟧"),
          QStringLiteral("какво се проверява, с какво (геодезия, лаборатория, изпитване), кои документи (акт обр. 12, протоколи), кой приема"),
          200 },
        { 8, QStringLiteral("Безопасност"), QStringLiteral("⟦БЕЗОПАСНОСТ⟧"),
          QStringLiteral("рисковете на операцията, ограждане и сигнализация, ЛПС, работа на механизацията в близост"),
          120 },
    };
    return table;
}

// The four parts of an activity block.
const QList<ActivityPart> &activityParts()
{
    // None of these marker names begins with a name from the other two tables, so an activity
    // marker is still found after those have been searched. The titles end in a full stop, which
    // partHeadingKey removes before matching.
    static const QList<ActivityPart> table = {
        { 1, QStringLiteral("Съдържание на дейността."), QStringLiteral("⟦СЪДЪРЖАНИЕ⟧"),
          QStringLiteral("какво се прави в тази дейност за ТОЗИ обект — стъпките, документите, участниците, с кого се съгласува; от основата / базата (етапи 03, 04, 10, 11; площадка 19; отпадъци 16), с датите (дни) от графика"),
          800 },
        { 2, QStringLiteral("Фактори за навременно и качествено изпълнение."), QStringLiteral("⟦ФАКТОРИ⟧"),
          QStringLiteral("кое осигурява срока и качеството на дейността — подготовка, ресурси, съгласувания (списък)"),
          200 },
        { 3, QStringLiteral("Функции на ръководния състав."), QStringLiteral("⟦ФУНКЦИИ⟧"),
          QStringLiteral("какво прави всеки ключов експерт в тази дейност (ключовите експерти — от графика)"),
          150 },
        { 4, QStringLiteral("Изпълнители."), QStringLiteral("⟦ИЗПЪЛНИТЕЛИ⟧"),
          QStringLiteral("изпълнителският състав и механизацията — от графика"),
          20 },
    };
    return table;
}

// Searches the position blocks, then the card parts, then the activity parts, and stops at the
// first hit. The upper-casing lets "технология 1.5" meet the upper-case marker names.
QString positionBlockHint(const QString &markerText)
{
    const QString text = markerText.trimmed().toUpper();
    // Without this test a shared name would end at the position block. "технология 5" gives block
    // 1 of a position, while "технология 1.5" passes on to part 4 of a technology card.
    if (!dottedNumberPattern().match(text).hasMatch()) {
        // The three values go to one arg call, which fills all places in a single pass, so a
        // percent sign with a digit inside a title or hint would not be taken for a place. The
        // number is turned into a string to fit that overload.
        if (const PositionBlock *block = methodPartNamedBy(positionBlocks(), text))
            return QStringLiteral("блок %1) %2 (метод, раздел 5) — %3")
                .arg(QString::number(block->number), block->title, block->hint);
    }
    // Reached by undotted text too when no position block fits: "допуски 5" gives card part 6.
    if (const CardPart *part = methodPartNamedBy(cardParts(), text))
        return QStringLiteral("частта „%1“ на технологичната карта — %2").arg(part->title, part->hint);
    if (const ActivityPart *part = methodPartNamedBy(activityParts(), text))
        return QStringLiteral("„%1“ на блока на дейността — %2").arg(part->title, part->hint);
    return QString();
}

// The six parts of a measure card.
const QList<MeasurePart> &measureParts()
{
    // These rows have no marker, so positionBlockHint and the marker functions do not deal with
    // them.
    static const QList<MeasurePart> table = {
        { 1, QStringLiteral("Същност и обхват на мярката"), 300 },
        { 2, QStringLiteral("Конкретни дейности, които се предвиждат за изпълнението на мярката"), 400 },
        { 3, QStringLiteral("Лица, ангажирани с прилагането на мярката, и задълженията им"), 150 },
        { 4, QStringLiteral("Експерт от ръководния състав, който ще контролира изпълнението на мярката"), 40 },
        { 5, QStringLiteral("Начин на взаимодействие с контролирания служител и с Възложителя"), 100 },
        { 6, QStringLiteral("Очакван ефект от прилагането на мярката"), 100 },
    };
    return table;
}

QString positionBlockMarker(const PositionBlock &block, int position)
{
    // A whole number brings no dot into the marker, which is what lets positionBlockHint find the
    // block again.
    return methodPartMarker(block, QString::number(position));
}

QString cardPartMarker(const CardPart &part, const QString &key)
{
    // The key stays text because "2.1" and "2.10" are different cards, which a numeric type would
    // merge. For the names shared with position blocks, the key needs its dot to be read back as a
    // card.
    return methodPartMarker(part, key);
}

QString activityPartMarker(const ActivityPart &part, int activity)
{
    return methodPartMarker(part, QString::number(activity));
}

// The order of steps matters: lowering comes before the lead pattern, which knows lower-case
// letters only, and the asterisks go first because they would hide the enumerator. "**а)
// Обхват:**" becomes "а) обхват:", then "обхват:", then "обхват". A heading of nothing but
// asterisks and blanks gives an empty key.
QString partHeadingKey(const QString &heading)
{
    QString key = heading.toLower();
    key.remove(QLatin1Char('*'));
    const QRegularExpressionMatch lead = partHeadingLeadPattern().match(key);
    if (lead.hasMatch())
        key.remove(0, lead.capturedLength());
    key = key.trimmed();
    // Repeated closing marks go one at a time, so "обхват.:" loses both. The trim after the loop
    // removes a blank that stood before the mark, as in "обхват :".
    while (!key.isEmpty()
           && (key.endsWith(QLatin1Char('.')) || key.endsWith(QLatin1Char(':'))
               || key.endsWith(QLatin1Char(';'))))
        key.chop(1);
    return key.trimmed();
}

// The wording decides, not the enumerator, which is dropped before matching: "3. Обхват" gives 1.
int cardPartOf(const QString &heading)
{
    return methodPartNumberOf(cardPartPatterns(), heading);
}

// Works as cardPartOf does, but with the activity patterns, so the same heading can give different
// numbers in the two: "Изпълнители." is 4 here and 0 there.
int activityPartOf(const QString &heading)
{
    return methodPartNumberOf(activityPartPatterns(), heading);
}

} // namespace tp
