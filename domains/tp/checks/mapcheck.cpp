/*
 * Checks a parsed map and collects the findings in one list of issues. checkMap first folds the
 * chapters into lower-case texts to search for places and experts, then runs the steps for
 * sources, themes, volumes and requirements on the map itself. The steps share no state but that
 * list, so their order matters just for issues on the same line. What lies outside the map is
 * asked through the functions in MapContext; some helpers call them untested and rely on checkMap
 * to have tested them.
 */
#include "domains/tp/checks/mapcheck.h"
#include "core/bgcount.h"

#include "domains/tp/documents/mapthemes.h"
#include "domains/tp/documents/verbatim.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tp {

namespace {

// The proposal the skill's places come from, named in the places message.
const char kSampleProposal[] = "Основен ремонт и реконструкция на сграда";

// Builds a pattern whose \w, \b and \d follow Unicode; without that option they know ASCII alone
// and would miss Cyrillic words. Place patterns get no case option here, so the texts they search
// are lower-cased first.
QRegularExpression unicodePattern(const QString &pattern,
                                  QRegularExpression::PatternOptions extra = {})
{
    QRegularExpression r(pattern, QRegularExpression::UseUnicodePropertiesOption | extra);
    r.optimize();
    return r;
}

// A note excuses a place or an expert only with a negation of its own words:
// "поддържане е в глава 5" holds "не е" inside a word and excuses nothing.
const QRegularExpression &negationPattern()
{
    // Built once, on the first call. The letter tests on both sides keep „без“ from matching
    // inside „безопасност“, where a letter follows it.
    static const QRegularExpression p = unicodePattern(
        QStringLiteral("(?<!\\p{L})(?:без|не се|не е|извън)(?!\\p{L})"));
    return p;
}

// Matches what may differ between two spellings of an expert: quotes, brackets and the words
// „ключов експерт“. It is case-sensitive, so the text must be lower-cased before.
const QRegularExpression &quotePattern()
{
    static const QRegularExpression p = unicodePattern(
        QStringLiteral("[„“”'()«»\"]|ключов експерт"));
    return p;
}

QString leftChars(const QString &text, int n)
{
    return text.size() <= n ? text : text.left(n);
}

QStringList nonEmptyLines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The texts of the chapters the place and expert steps search.
struct MapTexts
{
    QSet<QString> kinds;
    // Line of the first chapter with a recognised kind, where the single places issue is put.
    int anchor = 1;
    QString all;
    // Also holds the chapters with neither a main nor an extra kind, so a place treated under an
    // unfamiliar title is still found.
    QString organisation;
    QString team;
    // Kept out of the other texts: a note can excuse a place or an expert, but does not count as
    // treating it.
    QString notes;
    QHash<QString, QString> extra; // "klimat", "dnsh" → its chapters' topic lines

    void addKind(const QString &kind, int line)
    {
        // The anchor must be set before the insert, as the empty set is what marks the first kind.
        if (kinds.isEmpty())
            anchor = line;
        kinds.insert(kind);
    }
};

MapTexts gatherTexts(const Map &map)
{
    MapTexts t;
    for (const MapChapter &chapter : map.chapters) {
        const QString main = mainChapterKind(chapter.title);
        if (!main.isEmpty())
            t.addKind(main, chapter.line);
        QString topics;
        for (const MapTopic &topic : chapter.topics)
            topics += topic.text.toLower() + QLatin1Char('\n');
        const QString text = chapter.title.toLower() + QLatin1Char('\n') + topics;
        t.all += text;
        const QStringList extras = extraChapterKinds(chapter);
        if (main == QLatin1String("organizacia") || (main.isEmpty() && extras.isEmpty()))
            t.organisation += text;
        if (main == QLatin1String("ekip"))
            t.team += text;
        for (const QString &kind : extras) {
            t.addKind(kind, chapter.line);
            // The title is left out: a heading does not satisfy the places of its own kind, its
            // topics must. A chapter without topics still creates the entry, so placeText returns
            // an empty text for it instead of falling back to the whole map.
            t.extra[kind] += topics;
        }
        for (const QString &note : chapter.notes)
            t.notes += note.toLower() + QLatin1Char('\n');
    }
    return t;
}

// Chooses where a place is looked for: an extra kind in its own topics alone, „organizacia“ in the
// organisation text, joined by the team text for base „12“, and the rest in the titles and topics
// of the whole map.
QString placeText(const MapTexts &t, const MapPlace &place)
{
    if (t.extra.contains(place.kind))
        return t.extra.value(place.kind);
    if (place.kind == QLatin1String("organizacia"))
        return place.base == QLatin1String("12") ? t.organisation + t.team : t.organisation;
    return t.all;
}

QStringList missingPlaces(const MapTexts &t)
{
    const QStringList noteLines = nonEmptyLines(t.notes);
    QStringList missing;
    for (const MapPlace &place : mapPlaces()) {
        if (!t.kinds.contains(place.kind))
            continue;
        const QRegularExpression pattern = unicodePattern(place.pattern);
        if (pattern.match(placeText(t, place)).hasMatch())
            continue;
        // Pattern and negation must meet in the same note line; a „без“ in another note excuses
        // nothing.
        const bool excused = std::any_of(noteLines.begin(), noteLines.end(), [&](const QString &l) {
            return pattern.match(l).hasMatch() && negationPattern().match(l).hasMatch();
        });
        if (!excused)
            missing << QStringLiteral("%1 (база: %2)").arg(place.title, place.base);
    }
    return missing;
}

QString withoutQuotes(QString text)
{
    return text.remove(quotePattern());
}

// Names, topics and notes go through the same clean-up (lower case, no quotes, single spaces), or
// equal names would fail to match.
QStringList missingExperts(const MapTexts &t, const QStringList &experts)
{
    // Spaces are tidied line by line: simplified() on the whole text would turn newlines into
    // spaces and let a name match across two topics.
    QStringList lines = withoutQuotes(t.all).split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.simplified();
    const QString searched = lines.join(QLatin1Char('\n'));
    const QStringList noteLines = nonEmptyLines(withoutQuotes(t.notes));
    static const QString zbut = QStringLiteral("здравословни и безопасни");
    QStringList missing;
    for (const QString &expert : experts) {
        const QString name = withoutQuotes(expert.toLower()).simplified();
        if (name.size() < 6)
            continue;
        // The first 40 characters are enough, so a topic may cut a 60-character name short and
        // still count.
        if (searched.contains(leftChars(name, 40)))
            continue;
        // This expert is also covered by the abbreviation „збут“ or by the bare phrase, wherever
        // either stands in a title or topic.
        if (name.contains(zbut)
            && (searched.contains(QStringLiteral("збут")) || searched.contains(zbut)))
            continue;
        const QString head = leftChars(name, 30);
        const bool excused = std::any_of(noteLines.begin(), noteLines.end(), [&](const QString &l) {
            return l.simplified().contains(head) && negationPattern().match(l).hasMatch();
        });
        if (!excused)
            missing << QStringLiteral("ключовият експерт „%1“ — свой раздел (функции, отговорности "
                                      "и действия по етапите на графика; база: 12)")
                           .arg(expert);
    }
    return missing;
}

// Merges all missing places and experts into one error. Experts are demanded only when some
// chapter has the kind „ekip“.
void checkPlaces(const MapTexts &t, const MapContext &context, QList<Issue> *issues)
{
    QStringList missing = missingPlaces(t);
    if (t.kinds.contains(QStringLiteral("ekip")))
        missing += missingExperts(t, context.experts);
    if (missing.isEmpty())
        return;
    const QString message = QStringLiteral("Картата няма темите по образеца на умението (ТП „")
        + QString::fromUtf8(kSampleProposal)
        + QStringLiteral("“): %1. Добавете ги като теми с вариант от базата („база: N“) в главата, "
                         "която ги назовава; ако мястото наистина не се изисква — „бележка: без "
                         "<мястото> — <причината>“.")
              .arg(missing.join(QStringLiteral("; ")));
    issues->append(Issue::error(t.anchor, QStringLiteral("map-places"), message));
}

// Reports at the line given. A missing base document is an error, while a missing section or
// variant is a warning; other kinds pass without a check.
void checkSource(const MapSource &source, int line, const MapContext &context,
                 QList<Issue> *issues)
{
    if (source.kind == QStringLiteral("основа") && context.hasDocument) {
        // The section is looked up after the document is known to exist, so one source gives at
        // most one issue.
        if (!context.hasDocument(source.docId)) {
            issues->append(Issue::error(
                line, QStringLiteral("map-base-missing"),
                QStringLiteral("Няма %1 — първо се разлага основата (decompose_base).")
                    .arg(source.docId)));
        } else if (!source.section.isEmpty() && context.hasSection
                   && !context.hasSection(source.docId, source.section)) {
            issues->append(Issue::warning(line, QStringLiteral("map-base-section"),
                                          QStringLiteral("В %1 няма раздел %2.")
                                              .arg(source.docId, source.section)));
        }
    } else if (source.kind == QStringLiteral("база") && context.variantExists
               && !context.variantExists(source.variant)) {
        issues->append(Issue::warning(line, QStringLiteral("map-variant-missing"),
                                      QStringLiteral("Вариант %1 няма в базата.")
                                          .arg(source.variant)));
    }
}

void checkSources(const Map &map, const MapContext &context, QList<Issue> *issues)
{
    for (const MapChapter &chapter : map.chapters) {
        if (!chapter.base.kind.isEmpty())
            checkSource(chapter.base, chapter.line, context, issues);
        for (const MapTopic &topic : chapter.topics) {
            for (const MapSource &source : topic.sources)
                checkSource(source, topic.line, context, issues);
        }
    }
}

QString fileName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool hasOwnSource(const MapTopic &topic)
{
    return std::any_of(topic.sources.begin(), topic.sources.end(), [](const MapSource &s) {
        return s.kind == QStringLiteral("основа") || s.kind == QStringLiteral("база");
    });
}

// Whether an ancestor topic brings the theme from the base: a base chapter,
// or a variant of a file with one of the theme's prefixes.
bool coversTheme(const MapTopic &ancestor, const QStringList &prefixes, const MapContext &context)
{
    for (const MapSource &s : ancestor.sources) {
        if (s.kind == QStringLiteral("основа"))
            return true;
        if (s.kind != QStringLiteral("база"))
            continue;
        // Prefixes are compared with the bare file name, since a folder in front would keep
        // startsWith from matching.
        const QString name = fileName(context.variantFile(s.variant));
        for (const QString &prefix : prefixes) {
            if (name.startsWith(prefix))
                return true;
        }
    }
    return false;
}

// Topics are a flat list in map order, so ancestors are found by walking back to ever smaller
// levels. For levels 0, 1, 1, 2 and index 3, the topic at 2 is the parent, the one at 1 is skipped
// as that parent's sibling, and the one at 0 ends the walk.
bool coveredByAncestor(const QList<MapTopic> &topics, int index, const QStringList &prefixes,
                       const MapContext &context)
{
    int level = topics.at(index).level;
    for (int j = index - 1; j >= 0 && level > 0; --j) {
        const MapTopic &earlier = topics.at(j);
        if (earlier.level >= level)
            continue;
        if (coversTheme(earlier, prefixes, context))
            return true;
        level = earlier.level;
    }
    return false;
}

void checkTopicTheme(const QList<MapTopic> &topics, int index, const MapContext &context,
                     QList<Issue> *issues)
{
    const MapTopic &topic = topics.at(index);
    const auto themes = methodThemes(topic.text);
    if (themes.isEmpty() || hasOwnSource(topic))
        return;
    QStringList names;
    QStringList prefixes;
    for (const auto &theme : themes) {
        names << theme.first;
        for (const QString &prefix : theme.second) {
            // Prefixes of files the base does not have are dropped, and one shared by two themes
            // is kept once. If none is left the rule cannot be met, and no issue is made.
            if (!prefixes.contains(prefix) && context.hasBaseFile(prefix))
                prefixes << prefix;
        }
    }
    if (prefixes.isEmpty() || coveredByAncestor(topics, index, prefixes, context))
        return;
    const QString files = QStringLiteral("файл ") + prefixes.join(QStringLiteral("… / "))
        + QStringLiteral("…");
    issues->append(Issue::error(
        topic.line, QStringLiteral("map-theme-base"),
        QStringLiteral("Темата „%1“ (%2) е само „ново“ — по метода (раздел 2) се взема от базата, "
                       "%3: намерете вариантите с search_base / list_variants и ги посочете "
                       "(„база: N“), после ги пренесете с insert_block.")
            .arg(leftChars(topic.text, 80), names.join(QStringLiteral(", ")), files)));
}

void checkThemes(const Map &map, const MapContext &context, QList<Issue> *issues)
{
    static const QRegularExpression formal = unicodePattern(
        QStringLiteral("^(декларация|информация по чл|образец)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const MapChapter &chapter : map.chapters) {
        if (formal.match(chapter.title.trimmed()).hasMatch())
            continue;
        for (int i = 0; i < chapter.topics.size(); ++i)
            checkTopicTheme(chapter.topics, i, context, issues);
    }
}

// The base variants of one topic that come from one family of files.
struct VariantFamily
{
    // Sum over the variants the topic cites, so several small ones can together reach the usual
    // size.
    qint64 chars = 0;
    QList<qint64> variants;
    // The file seen last; it stands for the family when the median and the suggestions are asked
    // for.
    QString file;
};

// Groups the topic's base variants by family and adds up their sizes, leaving out files that are
// not of a typical theme. QMap sorts by key, which fixes the order of the warnings for one topic.
QMap<QString, VariantFamily> topicFamilies(const MapTopic &topic, const MapContext &context)
{
    QMap<QString, VariantFamily> families;
    for (const MapSource &s : topic.sources) {
        if (s.kind != QStringLiteral("база") || s.variant <= 0)
            continue;
        const QString file = context.variantFile(s.variant);
        if (file.isEmpty() || !isTypicalThemeFile(file))
            continue;
        VariantFamily &family = families[baseFamily(file)];
        family.chars += context.variantChars(s.variant);
        family.variants << s.variant;
        family.file = file;
    }
    return families;
}

QStringList fullerExamples(const MapTopic &topic, const VariantFamily &family, int median,
                           const MapContext &context)
{
    QStringList examples;
    for (const BaseSuggestion &s : context.suggestions(topic.text, family.file)) {
        // A suggestion must reach 80% of the median: with a median of 10000, a size of 8000 gives
        // 80000 on both sides and stays, 7999 is dropped. The LL factors keep the products from
        // overflowing int.
        if (10LL * s.chars < 8LL * median || family.variants.contains(s.id) || s.rank < 100)
            continue;
        const QString note = s.note.isEmpty() ? QString() : QStringLiteral(", ") + s.note;
        examples << QStringLiteral("база: %1 „%2“ (%3%4)")
                        .arg(QString::number(s.id), leftChars(s.title, 60),
                             bgnum::counted(s.chars, QStringLiteral("знак"), QStringLiteral("знака")), note);
        if (examples.size() == 3)
            break;
    }
    return examples;
}

void checkTopicVolume(const MapTopic &topic, const MapContext &context, QList<Issue> *issues)
{
    const QMap<QString, VariantFamily> families = topicFamilies(topic, context);
    for (auto it = families.cbegin(); it != families.cend(); ++it) {
        const VariantFamily &family = it.value();
        const int median = context.familyMedian(family.file);
        // With a median of 10000, variants of 3000 and 2500 give 11000 and pass, while 4999 gives
        // 9998 and goes on. A median below 1 leaves nothing to compare with. The suggestions
        // function is tested here because checkMap does not require it for this step.
        if (median < 1 || 2 * family.chars >= median || !context.suggestions)
            continue;
        const QStringList examples = fullerExamples(topic, family, median, context);
        // No warning is given without a fuller variant to offer in its place.
        if (examples.isEmpty())
            continue;
        QStringList used;
        for (const qint64 v : family.variants)
            used << QStringLiteral("база: %1").arg(v);
        issues->append(Issue::warning(
            topic.line, QStringLiteral("map-variant-small"),
            QStringLiteral("Темата „%1“ е от %2 (%3) — под половината от обичайния вариант "
                           "във файла %4 (~%5). Обемът на темата се мери спрямо обичайния "
                           "за файла, затова изберете пълен вариант за същия вид обект (не "
                           "най-малкия), напр. %6.")
                .arg(leftChars(topic.text, 80), used.join(QStringLiteral(", ")),
                     bgnum::counted(family.chars, QStringLiteral("знак"), QStringLiteral("знака")), it.key(), bgnum::counted(median, QStringLiteral("знак"), QStringLiteral("знака")),
                     examples.join(QStringLiteral("; ")))));
    }
}

void checkVolumes(const Map &map, const MapContext &context, QList<Issue> *issues)
{
    for (const MapChapter &chapter : map.chapters) {
        for (const MapTopic &topic : chapter.topics)
            checkTopicVolume(topic, context, issues);
    }
}

// Compares requirement numbers, which count from 1, in both directions: a chapter may not name a
// number above the count, and each number needs a chapter. Several chapters may share one.
void checkRequirementUse(const Map &map, const Requirements &requirements, QList<Issue> *issues)
{
    const int count = int(requirements.items.size());
    QSet<int> used;
    for (const MapChapter &chapter : map.chapters) {
        if (chapter.requirement > count) {
            issues->append(Issue::error(
                chapter.line, QStringLiteral("map-requirement-range"),
                QStringLiteral("Изискване %1 не съществува — в изискванията има %2.")
                    .arg(QString::number(chapter.requirement), QString::number(count))));
        } else if (chapter.requirement >= 1) {
            used.insert(chapter.requirement);
        }
    }
    for (int n = 1; n <= count; ++n) {
        if (used.contains(n))
            continue;
        issues->append(Issue::error(
            1, QStringLiteral("map-requirement-missing"),
            QStringLiteral("Изискване %1 „%2“ не е в картата — всяко изискване е глава.")
                .arg(QString::number(n), leftChars(requirements.items.at(n - 1).title, 80))));
    }
}

// Takes each chapter by itself: the normalised title of a subpoint must appear inside one of that
// chapter's own topics or notes.
void checkSubpoints(const Map &map, const Requirements &requirements, QList<Issue> *issues)
{
    const int count = int(requirements.items.size());
    for (const MapChapter &chapter : map.chapters) {
        // checkRequirementUse has reported numbers above the count; skipping them here keeps at()
        // within the list, where requirement 3 reads index 2.
        if (chapter.requirement < 1 || chapter.requirement > count)
            continue;
        QString text;
        for (const MapTopic &topic : chapter.topics)
            text += normalizeForMatch(topic.text) + QLatin1Char('\n');
        for (const QString &note : chapter.notes)
            text += normalizeForMatch(note) + QLatin1Char('\n');
        for (const Requirement &sub : requirements.items.at(chapter.requirement - 1).subpoints) {
            const QString wanted = normalizeForMatch(sub.title);
            if (wanted.isEmpty() || text.contains(wanted))
                continue;
            issues->append(Issue::warning(
                chapter.line, QStringLiteral("map-subpoint"),
                QStringLiteral("Подточката „%1“ на изискване %2 не е разпределена в тема.")
                    .arg(leftChars(sub.title, 80), QString::number(chapter.requirement))));
        }
    }
}

} // namespace

QList<Issue> checkMap(const Map &map, const MapContext &context)
{
    QList<Issue> issues;
    checkPlaces(gatherTexts(map), context, &issues);
    checkSources(map, context, &issues);
    // The step calls both functions without testing them, so both are required here; the same
    // holds for the three below.
    if (context.variantFile && context.hasBaseFile)
        checkThemes(map, context, &issues);
    if (context.variantFile && context.variantChars && context.familyMedian)
        checkVolumes(map, context, &issues);
    if (context.requirements) {
        checkRequirementUse(map, *context.requirements, &issues);
        checkSubpoints(map, *context.requirements, &issues);
    }
    // A stable sort keeps issues of the same line in the order of the steps above.
    std::stable_sort(issues.begin(), issues.end(),
                     [](const Issue &a, const Issue &b) { return a.line < b.line; });
    return issues;
}

} // namespace tp
