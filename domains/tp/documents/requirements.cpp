/*
 * Turns the Markdown text of the requirements into a tree of requirements and sub-points,
 * gathering problems as issues while it goes on reading. parseRequirements feeds the lines in
 * order to one RequirementsReader, which remembers the current heading, the open key and whether
 * it is inside a comment; readLine hands each line to the heading, key or text handler. The order
 * of lines matters, since a value or note goes to the latest accepted heading before it. At the
 * end the issues are sorted by line.
 */
#include "domains/tp/documents/requirements.h"

#include "domains/tp/chapters/chaptermarkup.h"

#include <QRegularExpression>

#include <algorithm>

namespace tp {

namespace {

// Matches anywhere in the text, except for the yes/no alternative, which must be the whole of it.
// The decimal alternative also catches "2,5точки", where no word boundary stands before "точки".
const QRegularExpression &scoringPattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression p(QStringLiteral("оценка тип|\\d+[.,]\\d+\\s*точки|\\bточки\\b|"
                                            "възможно отстраняване|въпрос за прилагане|"
                                            "^да\\s*/\\s*не$"),
                             QRegularExpression::CaseInsensitiveOption
                                 | QRegularExpression::UseUnicodePropertiesOption);
        p.optimize();
        return p;
    }();
    return pattern;
}

// The part after the colon may be empty, so "рискове:" alone opens a key for the list items below
// it.
const QRegularExpression &keyLinePattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression p(QStringLiteral("^(атрибути|рискове|аспекти)\\s*:\\s*(.*)$"),
                             QRegularExpression::CaseInsensitiveOption);
        p.optimize();
        return p;
    }();
    return pattern;
}

constexpr int requirementTitleMax = 160;

// A short name offered for an over-long title: the text before its first
// ". " or, failing that, its first ", ", when it stands within the limit.
QString requirementShortName(const QString &title)
{
    // A full stop is preferred, but one beyond the limit gives way to a comma: with ". " at 200
    // and ", " at 40, the name is the first 40 characters. An empty result means no suggestion.
    for (const QString &stop : {QStringLiteral(". "), QStringLiteral(", ")}) {
        const qsizetype at = title.indexOf(stop);
        if (at >= 1 && at <= requirementTitleMax)
            return title.left(at);
    }
    return QString();
}

// The state carried from line to line. The position is kept as indices because appending to a list
// may move its elements and leave pointers dangling.
struct RequirementsReader
{
    Requirements &r;
    int current = -1;   // index of the current requirement in r.items
    int subpoint = -1;  // index of its current sub-point
    QString key;        // current key, lower case; empty for none
    bool comment = false;

    explicit RequirementsReader(Requirements &result) : r(result) {}

    // Null before the first requirement. Use the pointer before the next heading is read, as that
    // may append to the list it points into.
    Requirement *targetOf()
    {
        if (current < 0)
            return nullptr;
        Requirement &req = r.items[current];
        return subpoint >= 0 ? &req.subpoints[subpoint] : &req;
    }

    QStringList &listOf(Requirement &target, const QString &name)
    {
        if (name == u"атрибути")
            return target.attributes;
        if (name == u"рискове")
            return target.risks;
        return target.aspects;
    }

    void error(int n, const QString &code, const QString &message)
    {
        r.issues << Issue::error(n, code, message);
    }

    void readLine(const QString &raw, int n);
    void readHeading(const QString &line, int n);
    void readKeyLine(const QRegularExpressionMatch &m, int n);
    void readText(const QString &raw, const QString &line, int n);
};

void RequirementsReader::readLine(const QString &raw, int n)
{
    const QString line = raw.trimmed();
    // Checked before all else, so blank lines, headings and keys inside a comment are skipped. The
    // closing line is dropped whole, with any text after "-->".
    if (comment) {
        comment = !line.contains(QStringLiteral("-->"));
        return;
    }
    if (line.isEmpty())
        return;
    if (line.startsWith(QStringLiteral("<!--"))) {
        // Skipping the four opening characters keeps "<!-->" from closing itself with its own
        // dashes.
        comment = !line.mid(4).contains(QStringLiteral("-->"));
        return;
    }
    if (line.startsWith(QLatin1Char('#'))) {
        readHeading(line, n);
        return;
    }
    const QRegularExpressionMatch m = keyLinePattern().match(line);
    if (m.hasMatch())
        readKeyLine(m, n);
    else
        readText(raw, line, n);
}

void RequirementsReader::readHeading(const QString &line, int n)
{
    // Any heading ends the open key, faulty ones included.
    key.clear();
    int level = 0;
    while (level < line.size() && line.at(level) == QLatin1Char('#'))
        ++level;
    const QString text = line.mid(level).trimmed();
    // Only reported: at an accepted level the untitled heading still becomes an entry, so the
    // lines below it have a target.
    if (text.isEmpty())
        error(n, QStringLiteral("heading-empty"), QStringLiteral("Празно заглавие."));
    if (level == 1) {
        Requirement req;
        req.title = text;
        req.line = n;
        r.items.append(req);
        current = int(r.items.size()) - 1;
        subpoint = -1;
        if (text.size() > requirementTitleMax) {
            const QString shortName = requirementShortName(text);
            error(n, QStringLiteral("requirement-title-long"),
                  QStringLiteral("Заглавието на изискването е целият му текст (%1 знака). „# …“ е "
                                 "наименованието на елемента с думите на Възложителя%2, а пълният "
                                 "текст — дословно на реда под заглавието; подточките — „## …“.")
                      .arg(QString::number(text.size()),
                           shortName.isEmpty() ? QString()
                                               : QStringLiteral(" („# %1“)").arg(shortName)));
        }
    } else if (level == 2 && current < 0) {
        // `current` stays -1, so keys and text up to the first "#" are reported as well.
        error(n, QStringLiteral("subpoint-first"),
              QStringLiteral("Подточка (##) преди първото изискване (#)."));
    } else if (level == 2) {
        Requirement sub;
        sub.title = text;
        sub.line = n;
        r.items[current].subpoints.append(sub);
        subpoint = int(r.items[current].subpoints.size()) - 1;
    } else {
        // The position does not move, so lines under a deeper heading go to the last accepted one.
        error(n, QStringLiteral("requirements-level"),
              QStringLiteral("В изискванията има само „#“ (изискването дословно) и „##“ "
                             "(подточка)."));
    }
}

// "атрибути: a; b": the values go to the key's list of the target; wording
// of the scoring procedure is refused.
void RequirementsReader::readKeyLine(const QRegularExpressionMatch &m, int n)
{
    const QString name = m.captured(1).toLower();
    Requirement *target = targetOf();
    if (!target) {
        error(n, QStringLiteral("key-first"),
              QStringLiteral("„%1:“ преди първото изискване (#).").arg(name));
        return;
    }
    QStringList &values = listOf(*target, name);
    // Judged by the list, not by the key: a second "рискове:" brings no warning while the first
    // has given no values.
    if (!values.isEmpty())
        r.issues << Issue::warning(n, QStringLiteral("key-repeated"),
                                   QStringLiteral("„%1:“ се повтаря под същото заглавие — "
                                                  "стойностите се добавят.")
                                       .arg(name));
    // Empty pieces are skipped, so "а; ; б;" gives two values.
    for (const QString &piece : m.captured(2).split(QLatin1Char(';'))) {
        const QString value = piece.trimmed();
        if (value.isEmpty())
            continue;
        if (isScoringText(value))
            error(n, QStringLiteral("requirement-attribute-scoring"),
                  QStringLiteral("„%1“ е от начина на оценка в ЦАИС ЕОП, не атрибут на "
                                 "съдържанието — махнете го (атрибутите са това, което ТП трябва "
                                 "да съдържа; оценката Да/Не се отбелязва в платформата).")
                      .arg(value));
        else
            values.append(value);
    }
    // Set even if no value was accepted, so list items below still go to this list.
    key = name;
}

// A list item under a key adds a value; any other line is a note of the
// target and ends the key.
void RequirementsReader::readText(const QString &raw, const QString &line, int n)
{
    Requirement *target = targetOf();
    ListItem item;
    int indent = 0;
    if (!key.isEmpty() && target && markup::readListItem(raw, item, indent)) {
        if (isScoringText(item.text))
            error(n, QStringLiteral("requirement-attribute-scoring"),
                  QStringLiteral("„%1“ е от начина на оценка в ЦАИС ЕОП, не атрибут на "
                                 "съдържанието — махнете го.")
                      .arg(item.text));
        else
            listOf(*target, key).append(item.text);
        return;
    }
    if (!target) {
        r.issues << Issue::warning(n, QStringLiteral("text-first"),
                                   QStringLiteral("Текст преди първото изискване (#) — не се "
                                                  "взема предвид."));
        return;
    }
    // Blank lines and comments do not get this far, so they leave the key open; after a plain
    // line, a list item is a note too.
    target->notes.append(line);
    key.clear();
}

int requirementsErrorCount(const QList<Issue> &issues)
{
    return int(std::count_if(issues.cbegin(), issues.cend(),
                             [](const Issue &i) { return i.severity == 0; }));
}

} // namespace

int Requirements::errors() const
{
    return requirementsErrorCount(issues);
}

int Requirements::warnings() const
{
    return int(issues.size()) - errors();
}

bool isScoringText(const QString &text)
{
    return scoringPattern().match(text.trimmed()).hasMatch();
}

Requirements parseRequirements(const QString &text)
{
    Requirements r;
    const QStringList lines = textLines(text);
    RequirementsReader reader(r);
    for (int i = 0; i < lines.size(); ++i)
        reader.readLine(lines.at(i), i + 1);
    if (r.items.isEmpty())
        r.issues << Issue::error(1, QStringLiteral("no-requirements"),
                                 QStringLiteral("Няма изисквания — всяко изискуемо съдържание е "
                                                "заглавие „# …“ с думите на Възложителя."));
    std::stable_sort(r.issues.begin(), r.issues.end(),
                     [](const Issue &a, const Issue &b) { return a.line < b.line; });
    return r;
}

} // namespace tp
