/*
 * Parses the text of a proposal map into chapters, their topics and the sources of each topic, and
 * gathers the problems found as issues with line numbers. parseMap feeds one line at a time to a
 * MapReader, which remembers the current chapter and whether a comment is open; topic lines go on
 * to sourceParts and parseMapSource. A faulty line adds an issue and reading continues, so the map
 * returned may be incomplete and its issues are needed to judge it. Checks on whole chapters wait
 * for finish().
 */
#include "domains/tp/documents/proposalmap.h"

#include <QRegularExpression>

#include <algorithm>

namespace tp {

namespace {

// Compiles a pattern once for the process; the static initialisation of the
// callers is thread-safe.
QRegularExpression mapPattern(const QString &pattern, QRegularExpression::PatternOptions options)
{
    QRegularExpression p(pattern, options);
    p.optimize();
    return p;
}

constexpr auto kMapCaseless = QRegularExpression::CaseInsensitiveOption;
constexpr auto kMapPlain = QRegularExpression::NoPatternOption;

// The colon is optional, so "база 412" reads like "база: 412".
const QRegularExpression &sourcePattern()
{
    static const QRegularExpression p =
        mapPattern(QStringLiteral("^(основа|база|график|ново)\\s*:?\\s*(.*)$"), kMapCaseless);
    return p;
}

// "tp/osnova-03 › 3.3." gives "tp/osnova-03" and "3.3"; a final dot is matched outside the group.
// The section may be missing.
const QRegularExpression &basePattern()
{
    static const QRegularExpression p = mapPattern(
        QStringLiteral("^(tp/osnova-\\d{2})(?:\\s*(?:›|>|,|раздел)?\\s*(\\d+(?:\\.\\d+)*)\\.?)?$"),
        kMapPlain);
    return p;
}

// Accepts a bare or bracketed number, with an optional note in parentheses or after a dash. The
// note after a dash may hold no digit, so a range such as "412-415" is refused instead of being
// read as 412.
const QRegularExpression &variantPattern()
{
    static const QRegularExpression p = mapPattern(
        QStringLiteral("^\\[?(\\d+)\\]?(?:\\s*(?:\\([^)]*\\)|[—–-]\\s*(?!\\d)[^,;\\d]*))?$"), kMapPlain);
    return p;
}

// Unlike in sourcePattern the colon is required, so a line of prose that begins with "основа"
// stays a note.
const QRegularExpression &keyPattern()
{
    static const QRegularExpression p =
        mapPattern(QStringLiteral("^(изискване|основа|бележка)\\s*:\\s*(.*)$"), kMapCaseless);
    return p;
}

const QRegularExpression &topicPattern()
{
    static const QRegularExpression p =
        mapPattern(QStringLiteral("^([ \\t]*)[-*•]\\s+(.+)$"), kMapPlain);
    return p;
}

const QRegularExpression &arrowPattern()
{
    static const QRegularExpression p = mapPattern(QStringLiteral("\\s*(→|->)\\s*"), kMapPlain);
    return p;
}

// Needs at least two numbers; a single "база: 412" does not match and stays one part.
const QRegularExpression &manyVariantsPattern()
{
    static const QRegularExpression p = mapPattern(
        QStringLiteral("^\\s*база\\s*:?\\s*(\\d+(?:\\s*\\([^)]*\\))?"
                       "(?:\\s*(?:,|\\sи\\s)\\s*\\d+(?:\\s*\\([^)]*\\))?)+)\\s*$"),
        kMapCaseless);
    return p;
}

// Takes numbers at the start, after a comma or after "и": "412 (10 см), 415" gives 412 and 415,
// but not 10.
const QRegularExpression &variantNumberPattern()
{
    static const QRegularExpression p =
        mapPattern(QStringLiteral("(?:^|,|\\sи\\s)\\s*(\\d+)"), kMapPlain);
    return p;
}

void setMapError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

bool readBaseRef(MapSource *source, QString *error)
{
    const QRegularExpressionMatch m = basePattern().match(source->ref);
    if (!m.hasMatch()) {
        setMapError(error, QStringLiteral("основа: очаква се tp/osnova-NN и по избор раздел, напр. "
                                       "„tp/osnova-03 › 3.3“ (дадено: „%1“)")
                            .arg(source->ref));
        return false;
    }
    source->docId = m.captured(1);
    const QString section = m.captured(2);
    // The section is stored with a closing dot whether or not it was written: "3.3" and "3.3."
    // both become "3.3.".
    source->section = section.isEmpty() ? QString() : section + QLatin1Char('.');
    return true;
}

bool readVariantRef(MapSource *source, QString *error)
{
    const QRegularExpressionMatch m = variantPattern().match(source->ref);
    bool ok = m.hasMatch();
    // toLongLong clears ok on overflow, so a number too big for 64 bits gets the same message as a
    // malformed one.
    if (ok)
        source->variant = m.captured(1).toLongLong(&ok);
    if (!ok)
        setMapError(error, QStringLiteral("база: очаква се номерът на варианта (от search_base), "
                                       "напр. „база: 412“; няколко варианта — „база: 412; "
                                       "база: 415“ (дадено: „%1“)")
                            .arg(source->ref.left(80)));
    return ok;
}

// The sources after a topic's arrow: ";"-separated parts, a "база" part
// with several numbers split into one part per number.
QStringList sourceParts(const QString &afterArrow)
{
    QStringList parts;
    for (const QString &part : afterArrow.split(QLatin1Char(';'))) {
        const QRegularExpressionMatch many = manyVariantsPattern().match(part);
        if (!many.hasMatch()) {
            parts << part;
            continue;
        }
        // "база: 412, 415 и 420" becomes three parts, each rebuilt with its prefix so that
        // parseMapSource reads them like sources written separately. Notes in parentheses are
        // dropped here.
        QRegularExpressionMatchIterator it = variantNumberPattern().globalMatch(many.captured(1));
        while (it.hasNext())
            parts << QStringLiteral("база: ") + it.next().captured(1);
    }
    return parts;
}

QString mapHead(const QString &text, int n)
{
    return text.left(n);
}

// The state of one pass over a map. Results are written through the reference, so the Map must
// outlive the reader, and finish() has to follow the last line.
struct MapReader
{
    Map &map;
    int currentIndex = -1; // index of the current chapter in map.chapters
    bool comment = false;

    explicit MapReader(Map &result) : map(result) {}

    // An index is kept because appending a chapter can move the list's storage; the pointer
    // returned here must not be used after the next append.
    MapChapter *current() { return currentIndex < 0 ? nullptr : &map.chapters[currentIndex]; }

    void error(int line, const char *code, const QString &message)
    {
        map.issues << Issue::error(line, QLatin1String(code), message);
    }

    void readLine(const QString &raw, int n);
    void readHeading(const QString &line, int n);
    void readKey(const QRegularExpressionMatch &m, int n);
    void readTopic(const QRegularExpressionMatch &m, int n);
    void readTopicSources(MapTopic &topic, const QString &itemText, int arrowAt, int arrowEnd);
    void finish();
};

void MapReader::readLine(const QString &raw, int n)
{
    const QString line = raw.trimmed();
    // An open comment is handled before anything else, so headings and topics inside it are
    // ignored. The closing line is dropped whole, including text after "-->".
    if (comment) {
        comment = !line.contains(QStringLiteral("-->"));
        return;
    }
    if (line.startsWith(QStringLiteral("<!--"))) {
        // Skipping the four opening characters keeps "<!-->" from closing itself with its own
        // dashes.
        comment = !line.mid(4).contains(QStringLiteral("-->"));
        return;
    }
    if (line.isEmpty())
        return;
    if (line.startsWith(QLatin1Char('#')))
        return readHeading(line, n);
    if (const QRegularExpressionMatch key = keyPattern().match(line); key.hasMatch())
        return readKey(key, n);
    // Matched against raw, not line, because the leading blanks give the topic its level.
    if (const QRegularExpressionMatch topic = topicPattern().match(raw); topic.hasMatch())
        return readTopic(topic, n);
    if (MapChapter *chapter = current())
        chapter->notes << line;
    else
        map.issues << Issue::warning(n, QStringLiteral("map-text-first"),
                                     QStringLiteral("Текст преди първата глава — не се взема "
                                                    "предвид."));
}

void MapReader::readHeading(const QString &line, int n)
{
    int level = 0;
    while (level < line.size() && line.at(level) == QLatin1Char('#'))
        ++level;
    const QString text = line.mid(level).trimmed();
    // A level-1 heading is skipped and leaves the current chapter as it was. So does a rejected
    // heading such as "###", and the lines after it still go to the previous chapter.
    if (level == 1)
        return;
    if (level == 2 && !text.isEmpty()) {
        MapChapter chapter;
        chapter.title = text;
        chapter.line = n;
        map.chapters.append(chapter);
        currentIndex = int(map.chapters.size()) - 1;
        return;
    }
    error(n, "map-level", QStringLiteral("В картата има само „#“ (заглавие) и „##“ (глава)."));
}

void MapReader::readKey(const QRegularExpressionMatch &m, int n)
{
    const QString key = m.captured(1).toLower();
    const QString value = m.captured(2).trimmed();
    MapChapter *chapter = current();
    if (!chapter)
        return error(n, "map-key-first", QStringLiteral("„%1:“ преди първата глава (##).").arg(key));
    if (key == QStringLiteral("изискване")) {
        // Leading digits are enough: "2 (критерии)" gives 2.
        static const QRegularExpression digits = mapPattern(QStringLiteral("^(\\d+)"), kMapPlain);
        const QRegularExpressionMatch d = digits.match(value);
        if (!d.hasMatch())
            return error(n, "map-requirement",
                         QStringLiteral("„изискване:“ очаква номера на изискването в "
                                        "iziskvania.md (1, 2, …)."));
        bool ok = false;
        const int number = d.captured(1).toInt(&ok, 10);
        // A number too big for int becomes 0, which finish() reports like a missing one. A
        // repeated key overwrites the earlier number.
        chapter->requirement = ok ? number : 0;
    } else if (key == QStringLiteral("основа")) {
        MapSource source;
        QString message;
        // keyPattern has stripped the keyword, so it is put back for parseMapSource. On failure
        // the chapter keeps the base it had.
        if (parseMapSource(QStringLiteral("основа: ") + value, &source, &message))
            chapter->base = source;
        else
            error(n, "map-source", message);
    } else {
        chapter->notes << value;
    }
}

void MapReader::readTopic(const QRegularExpressionMatch &m, int n)
{
    if (!current())
        return error(n, "map-topic-first", QStringLiteral("Тема преди първата глава (##)."));
    int width = 0;
    // A tab counts as 4 columns and two columns make a level: 3 spaces give level 1, one tab gives
    // level 2, and deeper indents stay at 2.
    for (const QChar c : m.captured(1))
        width += c == QLatin1Char('\t') ? 4 : 1;
    MapTopic topic;
    topic.level = std::min(width / 2, 2);
    topic.line = n;
    const QString itemText = m.captured(2).trimmed();
    const QRegularExpressionMatch arrow = arrowPattern().match(itemText);
    if (arrow.hasMatch()) {
        readTopicSources(topic, itemText, int(arrow.capturedStart()), int(arrow.capturedEnd()));
    } else {
        topic.text = itemText;
        error(n, "map-no-source",
              QStringLiteral("Темата „%1“ няма източник: „тема → основа: … | база: … | "
                             "график: … | ново: …“.")
                  .arg(mapHead(itemText, 60)));
    }
    // The topic is kept even when its sources were rejected, so finish() does not also report the
    // chapter as having no topics.
    current()->topics.append(topic);
}

void MapReader::readTopicSources(MapTopic &topic, const QString &itemText, int arrowAt,
                                 int arrowEnd)
{
    topic.text = itemText.left(arrowAt).trimmed();
    bool failed = false;
    // Each part is judged separately: "база: 412; друго" keeps 412 and adds one error. Empty
    // parts, as after a final ";", are skipped.
    for (const QString &part : sourceParts(itemText.mid(arrowEnd))) {
        if (part.trimmed().isEmpty())
            continue;
        MapSource source;
        QString message;
        if (parseMapSource(part, &source, &message)) {
            topic.sources.append(source);
        } else {
            failed = true;
            error(topic.line, "map-source", message);
        }
    }
    // failed prevents a second error for a topic whose parts were all rejected; this one is for an
    // arrow with nothing after it.
    if (topic.sources.isEmpty() && !failed)
        error(topic.line, "map-no-source",
              QStringLiteral("Темата „%1“ няма източник.").arg(mapHead(topic.text, 60)));
}

// Runs after the last line because "изискване:" may stand anywhere in a chapter, even below its
// topics.
void MapReader::finish()
{
    if (map.chapters.isEmpty())
        error(1, "map-empty",
              QStringLiteral("Картата няма глави — всяка глава е „## …“ с „изискване: N“."));
    for (const MapChapter &chapter : std::as_const(map.chapters)) {
        const QString title = mapHead(chapter.title, 60);
        if (chapter.requirement < 1)
            error(chapter.line, "map-no-requirement",
                  QStringLiteral("Главата „%1“ няма „изискване: N“.").arg(title));
        if (chapter.topics.isEmpty())
            map.issues << Issue::warning(chapter.line, QStringLiteral("map-no-topics"),
                                         QStringLiteral("Главата „%1“ няма теми.").arg(title));
    }
    // The chapter checks append their issues at the end, so sorting moves them to their lines. A
    // stable sort keeps issues of one line in the order they were found.
    std::stable_sort(map.issues.begin(), map.issues.end(),
                     [](const Issue &a, const Issue &b) { return a.line < b.line; });
}

} // namespace

// Severity 0 is an error; warnings() counts all the rest.
int Map::errors() const
{
    return int(std::count_if(issues.cbegin(), issues.cend(),
                             [](const Issue &i) { return i.severity == 0; }));
}

int Map::warnings() const
{
    return int(issues.size()) - errors();
}

// source must not be null, while error may be. kind and ref are written before the details are
// checked, so after a false result source can be half filled and should be discarded. "ново" is
// accepted with an empty ref, "график" is not.
bool parseMapSource(const QString &text, MapSource *source, QString *error)
{
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch m = sourcePattern().match(trimmed);
    if (!m.hasMatch()) {
        setMapError(error, QStringLiteral("непознат източник „%1“ — допустими са основа:, база:, "
                                       "график:, ново:")
                            .arg(trimmed));
        return false;
    }
    source->kind = m.captured(1).toLower();
    source->ref = m.captured(2).trimmed();
    if (source->kind == QStringLiteral("основа"))
        return readBaseRef(source, error);
    if (source->kind == QStringLiteral("база"))
        return readVariantRef(source, error);
    if (source->kind == QStringLiteral("график") && source->ref.isEmpty()) {
        setMapError(error, QStringLiteral("график: очаква се какво се генерира (напр. etap-1, "
                                       "pozicii, legenda)"));
        return false;
    }
    return true;
}

Map parseMap(const QString &text)
{
    Map map;
    const QStringList lines = textLines(text);
    MapReader reader(map);
    // Lines are numbered from 1, as the issues show them.
    for (int i = 0; i < lines.size(); ++i)
        reader.readLine(lines.at(i), i + 1);
    reader.finish();
    return map;
}

} // namespace tp
