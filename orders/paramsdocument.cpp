/*
 * Keeps an order's parameters as plain text with one "label: value" line per field, and checks
 * that text. One table of fields drives it all: rendering writes a line for each entry, and
 * reading looks up the label of every line in the same table. The parsed map is keyed by the
 * visible label, not by the field's key. The static parse only collects values, while the member
 * parse passes itself as the checker, so the same loop also reports bad values by line number.
 * Validation rests on that checking pass.
 */
#include "orders/paramsdocument.h"

#include <limits>

namespace {
// A decimal whole number (an optional sign, digits only) that fits an int.
bool paramsWholeNumber(const QString &v, int *out)
{
    // Strips one sign at most, so "+-5" fails the digit loop on the remaining minus. A sign alone
    // leaves nothing and is refused.
    QString t = v;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        t = t.mid(1);
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    // Converts the original text, sign included. Digits alone do not guarantee a fit: 99999999999
    // passes the loop but overflows int, so ok becomes false and *out keeps the caller's value.
    const int n = v.toInt(&ok, 10);
    if (ok && out)
        *out = n;
    return ok;
}

bool paramsRecognisersComplete(const ParamsRecognisers &r)
{
    return r.tpSource && r.tpKind && r.tpApprovals && r.tpStyle;
}
} // namespace

ParamsDocument::ParamsDocument(ParamsRecognisers recognisers)
    : m_recognisers(std::move(recognisers))
{
    // Looks at the member, since the parameter has already been moved from. The assertion vanishes
    // in release builds; there checkValue refuses the values whose recogniser is empty.
    Q_ASSERT_X(paramsRecognisersComplete(m_recognisers), "ParamsDocument",
               "every recogniser of the proposal's choices is needed");
}

// The order here is the order of the lines in the rendered text. The label is what the parser
// matches, so changing one makes lines stored under the old label unknown. The key selects the
// special rules in checkValue and the kind selects the general ones; "text" and "kss" have no rule
// by kind.
QList<ParamsDocument::Field> ParamsDocument::fields()
{
    return {
        {QStringLiteral("name"), QStringLiteral("Наименование"), QStringLiteral("text"),
         QStringLiteral("кратко име на поръчката")},
        {QStringLiteral("object"), QStringLiteral("Обект"), QStringLiteral("text"),
         QStringLiteral("предметът на поръчката дословно")},
        {QStringLiteral("client"), QStringLiteral("Възложител"), QStringLiteral("text"), QString()},
        {QStringLiteral("location"), QStringLiteral("Местоположение"), QStringLiteral("text"), QString()},
        {QStringLiteral("deadline_days"), QStringLiteral("Срок за изпълнение, дни"), QStringLiteral("int"),
         QStringLiteral("календарни дни")},
        {QStringLiteral("category"), QStringLiteral("Категория на строежа"), QStringLiteral("category"),
         QStringLiteral("I–VI")},
        {QStringLiteral("award_kind"), QStringLiteral("Вид на възлагането"), QStringLiteral("text"),
         QStringLiteral("нов строеж / ремонт / възлагателно писмо / доставка и монтаж")},
        {QStringLiteral("protocol"), QStringLiteral("Протокол за откриване"), QStringLiteral("text"),
         QStringLiteral("2 или 2а — какъвто изисква договорът")},
        {QStringLiteral("max_pages"), QStringLiteral("Ограничение на страниците"), QStringLiteral("int"),
         QStringLiteral("ако Възложителят ограничава обема")},
        {QStringLiteral("key_experts"), QStringLiteral("Ключови експерти"), QStringLiteral("text"),
         QStringLiteral("наименованията дословно от договора/указанията, разделени с „;“")},
        {QStringLiteral("tp_source"), QStringLiteral("Източник на ТП"), QStringLiteral("text"),
         QStringLiteral("откъде се взема материалът за техническото предложение: „шаблоните на "
                        "програмата“, „папката“ (разработките в закачените папки) или „смесено“ — "
                        "избира го потребителят")},
        {QStringLiteral("tp_kind"), QStringLiteral("Вид на ТП"), QStringLiteral("text"),
         QStringLiteral("по кой вариант се прави техническото предложение: „вариант А“ или „вариант Б“ "
                        "— избира го потребителят (програмата го пита, когато поиска техническо "
                        "предложение)")},
        {QStringLiteral("tp_approvals"), QStringLiteral("Одобрения на ТП"), QStringLiteral("text"),
         QStringLiteral("само при вариант Б: „с одобрение“ (по подразбиране) или „без спиране“ — "
                        "картата и главата-образец ги одобрява програмата; избира го потребителят")},
        {QStringLiteral("tp_style"), QStringLiteral("Стил на ТП"), QStringLiteral("text"),
         QStringLiteral("„единен стил“ (по подразбиране — намереният текст се преразказва в стила на "
                        "ТП веднага след намирането му) или „както е в източника“ (пренася се и се "
                        "редактира на място)")},
        {QStringLiteral("tp_min_pages"), QStringLiteral("Минимум страници на ТП"), QStringLiteral("text"),
         QStringLiteral("по подразбиране 200 — техническото предложение не пада под тях; друга "
                        "стойност задава само потребителят; 0 — без минимум. Когато „Ограничение на "
                        "страниците“ е под минимума, важи ограничението")},
        {QStringLiteral("hourly_rate"), QStringLiteral("Часова ставка, €/ч"), QStringLiteral("number"),
         QString()},
        {QStringLiteral("bidder"), QStringLiteral("Участник"), QStringLiteral("text"),
         QStringLiteral("фирма или ДЗЗД")},
        {QStringLiteral("kss"), QStringLiteral("КСС"), QStringLiteral("kss"),
         QStringLiteral("файлът и листовете на КСС: „файл.xlsx › Лист1; Лист2“ — след като прочетеш "
                        "целия файл и прецениш кои листове са КСС; без листове — всички листове на "
                        "файла с таблица на КСС")},
    };
}

// Walks the table rather than the map: a field without a value still gets its "label:" line, and
// map entries under other names are dropped. Values must hold no inner line breaks, because
// parseLines would take the rest as a separate line.
QString ParamsDocument::render(const QMap<QString, QString> &map)
{
    QString out = QStringLiteral("# Параметри на поръчката\n\n");
    for (const Field &f : fields())
        out += f.label + QStringLiteral(": ") + map.value(f.label).trimmed() + QLatin1Char('\n');
    return out;
}

QMap<QString, QString> ParamsDocument::parse(const QString &text)
{
    return parseLines(text, nullptr, nullptr);
}

// Messages are appended to errors, so the caller starts with an empty list.
QMap<QString, QString> ParamsDocument::parse(const QString &text, QStringList *errors) const
{
    return parseLines(text, errors, this);
}

// The values of the text by label; with a checker, every value is checked
// and the failures go to errors.
QMap<QString, QString> ParamsDocument::parseLines(const QString &text, QStringList *errors,
                                                  const ParamsDocument *checker)
{
    QMap<QString, QString> map;
    const QList<Field> all = fields();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        // Counts from 1 and includes blank and heading lines, so the number in a message matches
        // the line in the text.
        const int n = i + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splits at the first colon, so a value may contain more: "Обект: Път: участък 2" gives
        // the value "Път: участък 2". A colon in first place means there is no label, and the line
        // is refused.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            if (errors)
                *errors << QStringLiteral("ред %1: очаква се „Поле: стойност“").arg(n);
            continue;
        }
        const QString name = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        // Points into the local list, which lives until the function returns.
        const Field *field = nullptr;
        for (const Field &f : all) {
            if (f.label == name) {
                field = &f;
                break;
            }
        }
        if (!field) {
            if (errors)
                *errors << QStringLiteral("ред %1: непознато поле „%2“").arg(n).arg(name);
            continue;
        }
        QString err;
        // A failed check only adds a message; the value is still stored below.
        if (checker && !checker->checkValue(*field, value, &err) && errors)
            *errors << QStringLiteral("ред %1: %2").arg(n).arg(err);
        // Blank and absent fields look the same to the caller. When a label repeats, the last
        // non-empty value wins, and a later blank line does not erase an earlier value.
        if (!value.isEmpty())
            map.insert(field->label, value);
    }
    return map;
}

// The value passes only if both the rule for its key and the rule for its kind accept it. An empty
// value always passes, so no field is mandatory.
bool ParamsDocument::checkValue(const Field &field, const QString &value, QString *error) const
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return true;
    // Puts the field's label in place of %1 and returns false, so a rule can report and refuse in
    // one statement.
    auto fail = [&](const QString &msg) {
        if (error)
            *error = msg.arg(field.label);
        return false;
    };
    const ParamsRecognisers &r = m_recognisers;
    // A recogniser the program was built without passes no value.
    const auto recognised = [&](const std::function<bool(const QString &)> &fn, const QString &msg) {
        if (!fn)
            return fail(QStringLiteral("Стойността на „%1“ не може да се провери: проверката "
                                       "липсва в програмата."));
        return fn(v) || fail(msg);
    };
    if (field.key == QLatin1String("tp_source")
        && !recognised(r.tpSource, QStringLiteral("„%1“ е „шаблоните на програмата“, „папката“ или „смесено“")))
        return false;
    if (field.key == QLatin1String("tp_kind")
        && !recognised(r.tpKind, QStringLiteral("„%1“ е „вариант А“ или „вариант Б“")))
        return false;
    if (field.key == QLatin1String("tp_approvals")
        && !recognised(r.tpApprovals, QStringLiteral("„%1“ е „с одобрение“ или „без спиране“")))
        return false;
    // This field is of kind "text" because the "int" rule below starts at 1 and would refuse 0,
    // which here means no minimum.
    if (field.key == QLatin1String("tp_min_pages")) {
        int n = -1;
        if (!paramsWholeNumber(v, &n) || n < 0 || n > 2000)
            return fail(QStringLiteral("„%1“ е цяло число от 0 до 2000 (0 — без минимум)"));
    }
    if (field.key == QLatin1String("tp_style")
        && !recognised(r.tpStyle, QStringLiteral("„%1“ е „единен стил“ или „както е в източника“")))
        return false;
    if (field.kind == QLatin1String("int")) {
        int n = 0;
        if (!paramsWholeNumber(v, &n) || n < 1 || n > 3650)
            return fail(QStringLiteral("„%1“ трябва да е цяло число от 1 до 3650"));
    }
    if (field.kind == QLatin1String("number")) {
        QString t = v;
        // Accepts a decimal comma: "12,50" becomes "12.50". Separators for thousands do not work,
        // as "1,000.5" becomes "1.000.5" and fails to convert.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = t.toDouble(&ok);
        // Written as !(d > 0) so that NaN is refused too, since every comparison with it is false;
        // infinity is stopped by the upper limit.
        if (!ok || !(d > 0) || d > kMaxNumberField)
            return fail(QStringLiteral("„%1“ трябва да е положително число (най-много 1 000 000)"));
    }
    if (field.kind == QLatin1String("category")) {
        static const QStringList cats = {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"),
                                         QStringLiteral("IV"), QStringLiteral("V"), QStringLiteral("VI")};
        // Lower case is accepted, so "iv" matches "IV", but the stored value keeps the user's
        // spelling.
        if (!cats.contains(v.toUpper()))
            return fail(QStringLiteral("„%1“ е от I до VI"));
    }
    return true;
}

QString ParamsDocument::initialText(const QString &orderName) const
{
    QMap<QString, QString> map;
    // The label must equal the one in fields(), or render would not find the name and would leave
    // its line blank.
    map.insert(QStringLiteral("Наименование"), orderName);
    return render(map);
}

// Replaces the contents of *messages, also with an empty list on success. Missing fields are not
// reported, so an empty text is valid.
bool ParamsDocument::validate(const QString &text, QStringList *messages) const
{
    QStringList errors;
    parse(text, &errors);
    if (messages)
        *messages = errors;
    return errors.isEmpty();
}
