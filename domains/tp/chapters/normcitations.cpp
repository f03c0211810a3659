/*
 * Reads citations, durations and defect deadlines out of free text with regular expressions, and
 * pairs a topic with a chapter heading by shared word stems. Citations and durations are turned
 * into normalised keys, so that different spellings can be compared as plain strings. The deadline
 * search builds on the durations: it splits a contract into sentences, keeps those about defects
 * and the contractor, and takes the duration keys from them. The functions keep no state between
 * calls apart from the compiled patterns.
 */
#include "domains/tp/chapters/normcitations.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tp {

namespace normcitationsimpl {

// The Unicode option is needed for Cyrillic: without it \w and \b would not treat these letters as
// word characters, and the \b that closes the duration pattern would fail after "дни".
QRegularExpression citationPattern(const char *pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

enum class Form { Bds, En, Naredba, EuAct };

// The form tells citationKey how to read the captures of its pattern, so a change to the groups of
// a pattern must be followed there.
struct CitationPattern
{
    Form form;
    QRegularExpression re;
};

// Matches of different patterns are not compared for overlap, so the patterns must keep apart by
// themselves. The look-behind of the EN pattern does this: in "БДС EN 206" it refuses the EN part,
// and the standard is counted once. Some alternatives accept Cyrillic letters that look like Latin
// ones.
const QList<CitationPattern> &citationPatterns()
{
    static const QList<CitationPattern> patterns {
        { Form::Bds,
            citationPattern("(?<!\\p{L})(?:БДС|BDS)\\s*(?:(?:EN|ЕN|ЕН)\\s*)?(?:ISO\\s*)?"
                            "(?:/\\s*IEC\\s*)?(\\d{2,6}(?:-\\d+)*)") },
        { Form::En,
            citationPattern("(?<!\\p{L}|БДС\\s|БДС|BDS\\s|BDS)(?<!\\p{L})EN\\s+(?:ISO\\s+)?"
                            "(\\d{3,6}(?:-\\d+)*)") },
        { Form::Naredba,
            citationPattern("Наредба\\s*(?:№|N|No\\.?)\\s*([А-ЯA-Z]{1,3}-?(?:\\d+-?)+\\d*|\\d+)"
                            "(?:\\s*/\\s*(\\d{4})|\\s+от\\s+\\d{1,2}\\.\\d{1,2}\\.(\\d{4}))?") },
        { Form::EuAct,
            citationPattern("(Регламент|Директива)\\w*\\s*(?:\\((?:ЕС|ЕО|ЕИО|EU|EC)\\)\\s*)?"
                            "(?:(?:на\\s+\\S+\\s+){0,4})?(?:№\\s*)?(\\d{2,4}/\\d{1,4})") },
    };
    return patterns;
}

// For standards the prefix words are left out: "БДС EN 13108-1" and "EN 13108-1" both give
// "std:13108-1".
QString citationKey(Form form, const QRegularExpressionMatch &m)
{
    switch (form) {
    case Form::Bds:
    case Form::En:
        return QStringLiteral("std:") + m.captured(1);
    case Form::Naredba: {
        // The match ignores case, so the number is put in upper case to make "рд" and "РД" one
        // key. The year sits in group 2 after a slash or in group 3 after a full date. A citation
        // without a year gets a key without one, which differs from the key with it.
        QString key = QStringLiteral("nar:") + m.captured(1).toUpper().remove(QLatin1Char(' '));
        const QString year = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
        if (!year.isEmpty())
            key += QLatin1Char('/') + year;
        return key;
    }
    case Form::EuAct:
        break;
    }
    // Reached for EU acts only, as the other forms have returned. "Регламент (ЕС) 305/2011" gives
    // "reg:305/2011".
    const bool directive = m.captured(1).startsWith(QString::fromUtf8("Д"), Qt::CaseInsensitive);
    return (directive ? QStringLiteral("dir:") : QStringLiteral("reg:")) + m.captured(2);
}

const QRegularExpression &durationPattern()
{
    // The bracketed group lets the number be repeated in words: "10 (десет) работни дни" captures
    // 10, "работни" and "дни".
    static const QRegularExpression p = citationPattern(
        "(\\d+)\\s*(?:\\([^)]{1,30}\\)\\s*)?(работни|календарни)?\\s*(дни|дена|ден|часа|час)\\b");
    return p;
}

const QRegularExpression &sentenceBreak()
{
    // A stop or semicolon ends a sentence only when a capital or an opening quote follows the
    // blank, so "чл. 5" is not split. A line break splits in any case.
    static const QRegularExpression p(
        QStringLiteral("(?<=[.;])\\s+(?=[\\p{Lu}„\"])|\n"),
        QRegularExpression::UseUnicodePropertiesOption);
    return p;
}

const QRegularExpression &defectWords()
{
    static const QRegularExpression p = citationPattern("дефект|недостат|рекламац");
    return p;
}

const QRegularExpression &stemWord()
{
    static const QRegularExpression p(
        QStringLiteral("[\\p{L}]{4,}"), QRegularExpression::UseUnicodePropertiesOption);
    return p;
}

// Words of four or more letters, each cut to its first six letters.
QSet<QString> stemsOf(const QString &text)
{
    // The cut joins inflected and related words: "изпълнение" and "изпълнители" both become
    // "изпълн". As a set, it counts a repeated word once.
    QSet<QString> stems;
    auto it = stemWord().globalMatch(text.toLower());
    while (it.hasNext())
        stems.insert(it.next().captured(0).left(6));
    return stems;
}

struct TopicScore
{
    double ratio = 0;
    qsizetype common = 0;
};

// The score of one heading against the topic's stems; none when the heading
// does not qualify.
std::optional<TopicScore> scoreHeading(const QSet<QString> &topic, const QSet<QString> &title)
{
    // Also keeps the division below from having a zero divisor on the heading's side. An empty
    // topic is turned away by matchTopicSection before it gets here.
    if (title.isEmpty())
        return std::nullopt;
    qsizetype common = 0;
    for (const QString &stem : topic)
        common += title.contains(stem) ? 1 : 0;
    const qsizetype smaller = std::min(topic.size(), title.size());
    const double ratio = double(common) / double(smaller);
    // Two common stems are needed, or one when the smaller set has just one, and they must make up
    // 0.6 of the smaller set. With 5 topic stems, 3 in the heading and 2 in common the ratio is
    // 0.67 and passes; 2 in common out of 4 and 4 gives 0.5 and fails.
    if (common < std::min<qsizetype>(smaller, 2) || ratio < 0.6)
        return std::nullopt;
    return TopicScore { ratio, common };
}

} // namespace normcitationsimpl

QList<NormCitation> normCitations(const QString &text)
{
    using namespace normcitationsimpl;
    QList<NormCitation> out;
    for (const CitationPattern &p : citationPatterns()) {
        auto it = p.re.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // The position is an offset into the text as given, while the stored citation has its
            // whitespace simplified, so its length may differ from the matched span.
            out.append(
                { m.captured(0).simplified(), citationKey(p.form, m), int(m.capturedStart(0)) });
        }
    }
    // The loop above collects pattern by pattern, so the citations are in text order only after
    // this sort.
    std::stable_sort(out.begin(), out.end(),
        [](const NormCitation &a, const NormCitation &b) { return a.pos < b.pos; });
    return out;
}

QStringList durationKeys(const QString &text)
{
    QStringList keys;
    auto it = normcitationsimpl::durationPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // All day forms become "дни" and all hour forms "часа", so "1 ден" gives "1||дни", with
        // the kind left empty.
        const QString unit = m.captured(3).toLower().startsWith(QString::fromUtf8("ч"))
            ? QStringLiteral("часа")
            : QStringLiteral("дни");
        const QString key = m.captured(1) + QLatin1Char('|') + m.captured(2).toLower()
            + QLatin1Char('|') + unit;
        if (!keys.contains(key))
            keys << key;
    }
    return keys;
}

QList<DefectDeadline> contractDefectDeadlines(const QString &contractText)
{
    using namespace normcitationsimpl;
    QList<DefectDeadline> out;
    QSet<QString> seen;
    const QStringList sentences = contractText.split(sentenceBreak(), Qt::SkipEmptyParts);
    for (const QString &sentence : sentences) {
        // Both words must stand in the same sentence. The contractor is looked for as a substring,
        // which also accepts endings after "изпълнител".
        if (!defectWords().match(sentence).hasMatch()
            || !sentence.contains(QString::fromUtf8("изпълнител"), Qt::CaseInsensitive))
            continue;
        // One sentence may give several deadlines. A key seen earlier in the contract is skipped,
        // even if this sentence is worded differently.
        for (const QString &key : durationKeys(sentence)) {
            if (seen.contains(key))
                continue;
            seen.insert(key);
            out.append({ key, sentence.simplified() });
        }
    }
    return out;
}

std::optional<OutlineEntry> matchTopicSection(const Chapter &chapter, const QString &topic)
{
    using namespace normcitationsimpl;
    const QSet<QString> topicStems = stemsOf(topic);
    if (topicStems.isEmpty())
        return std::nullopt;
    std::optional<OutlineEntry> best;
    TopicScore bestScore;
    for (const OutlineEntry &heading : chapter.outline) {
        if (heading.level == 1)
            continue;
        const std::optional<TopicScore> score = scoreHeading(topicStems, stemsOf(heading.title));
        if (!score)
            continue;
        // The higher ratio wins, and on equal ratios the larger number of common stems: 3 of 3
        // beats 2 of 2. Both comparisons are strict, so the earlier heading stays on a full tie.
        if (!best || score->ratio > bestScore.ratio
            || (score->ratio == bestScore.ratio && score->common > bestScore.common)) {
            best = heading;
            bestScore = *score;
        }
    }
    return best;
}

} // namespace tp
