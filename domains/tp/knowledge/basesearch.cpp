/*
 * Answers the proposal code's questions to the index: labels of variants, ranked suggestions and
 * pictures with fitting captions. The searches start from variantsFound, which drops hits of other
 * kinds, and then apply their own file, size or rank rules. The picture search goes furthest: it
 * splits the query into subject and context, reduces both to word keys, reads the text of each
 * variant found and scores its captions. Apart from patterns and lists built on first use, nothing
 * is kept between calls.
 */
#include "domains/tp/knowledge/basesearch.h"

#include "domains/base/baseindex.h"
#include "domains/base/terms.h"
#include "domains/tp/knowledge/basetext.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace tp::basesearch {

namespace basesearchimpl {

using PO = QRegularExpression::PatternOption;

// The patterns hold Cyrillic letters, so their bytes have to be decoded as UTF-8.
QRegularExpression searchPattern(const char *pattern, QRegularExpression::PatternOptions options)
{
    return QRegularExpression(QString::fromUtf8(pattern), options);
}

// Without a slash lastIndexOf gives -1, the cut starts at 0 and the whole path is returned.
QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The values go into one arg call, so a "%3" inside a title stays as it is.
QString label(const base::Record &r)
{
    return QStringLiteral("база: %1 „%2“ (%3)")
        .arg(QString::number(r.id), r.title.left(70), fileNameOf(r.file));
}

// The limit goes to the index before other kinds are dropped, so fewer variants may come back: 40
// hits with 10 of another kind leave 30.
QList<base::Hit> variantsFound(
    const base::BaseIndex &index, const QString &query, int limit, const QStringList &themes = {})
{
    QList<base::Hit> hits = index.search(query, QString(), limit, nullptr, themes);
    hits.removeIf([](const base::Hit &h) { return h.kind != QLatin1String("variant"); });
    return hits;
}

const QStringList &genericStems()
{
    static const QStringList stems = QString::fromUtf8(
        "достав монтаж изпълн полага направ работ включ съгласн размер средна ширина технол "
        "външна външен")
                                         .split(QLatin1Char(' '));
    return stems;
}

struct MaterialClass
{
    const char *key;
    QRegularExpression pattern;
};

const QList<MaterialClass> &materialClasses()
{
    const auto ci = PO::CaseInsensitiveOption;
    const auto ciu = PO::CaseInsensitiveOption | PO::UseUnicodePropertiesOption;
    // The two-letter names need a non-letter on both sides, or they would match inside ordinary
    // words; "PE100" still counts, as a digit may follow. PP is listed in Latin and in look-alike
    // Cyrillic letters, because texts mix the two.
    static const QList<MaterialClass> classes {
        { "чугун", searchPattern("чугун", ci) },
        { "pe", searchPattern("полиетил|певп|pe-?hd|(?<!\\p{L})(?:ПЕ|PE)(?!\\p{L})", ciu) },
        { "pp", searchPattern("полипроп|(?<!\\p{L})(?:PP|РР|ПП)(?!\\p{L})", ciu) },
        { "pvc", searchPattern("pvc|пвц|поливинил", ci) },
        { "стомана", searchPattern("стомана|стоманен", ci) },
        { "керамика", searchPattern("керамич", ci) },
    };
    return classes;
}

// A text may name several materials. An empty set means that none was recognised, which `fits`
// does not treat as a conflict.
QSet<QString> materialsOf(const QString &text)
{
    QSet<QString> keys;
    for (const MaterialClass &c : materialClasses()) {
        if (c.pattern.match(text).hasMatch())
            keys.insert(QString::fromUtf8(c.key));
    }
    return keys;
}

const QRegularExpression &methodWords()
{
    static const QRegularExpression re = searchPattern(
        "безизкопн|микротунел|сондиран|фрезова|разваля|демонтаж|събаря", PO::CaseInsensitiveOption);
    return re;
}

// Counts keys, not occurrences. A key must start a word but may end inside it, because keys are
// cut-off beginnings. The match is case-sensitive, so the text has to be lower-cased like the
// keys.
int occurring(const QList<QString> &keys, const QString &text)
{
    int count = 0;
    for (const QString &key : keys) {
        const QRegularExpression re(QStringLiteral("(?<!\\p{L})") + QRegularExpression::escape(key),
            PO::UseUnicodePropertiesOption);
        if (re.match(text).hasMatch())
            ++count;
    }
    return count;
}

// A method named on one side only: demolition against laying and the like.
bool methodsDiffer(const QString &caption, const QString &subject)
{
    // Only the first method word of each side is looked at. A caption with "разваляне" against a
    // subject with "полагане" differs, as "разваля" is missing from the subject; two texts without
    // a method word do not.
    const QRegularExpressionMatch inCaption = methodWords().match(caption);
    if (inCaption.hasMatch() && !subject.contains(inCaption.captured(0), Qt::CaseInsensitive))
        return true;
    const QRegularExpressionMatch inSubject = methodWords().match(subject);
    return inSubject.hasMatch() && !caption.contains(inSubject.captured(0), Qt::CaseInsensitive);
}

struct ImageQuery
{
    QString subject;
    QList<QString> subjectKeys;
    // Holds no key that is also a subject key, so one word is not scored twice.
    QList<QString> contextKeys;
    QSet<QString> materials;
};

struct Candidate
{
    BaseImageHit hit;
    // Two points for each subject key found and one for each context key: two subject keys and one
    // context key give 5.
    int score = 0;
};

// The candidate of one picture line, when its caption fits the query.
bool fits(const ImageQuery &q, const QString &caption, int *score)
{
    const QString lower = caption.toLower();
    const int s = occurring(q.subjectKeys, lower);
    const int c = occurring(q.contextKeys, lower);
    // One subject key is enough only for a short subject or with support from the context. Of four
    // subject keys, one found alone is refused, and one found with a context key passes. Context
    // keys without a subject key do not count.
    if (!(s >= 2 || (s == 1 && (q.subjectKeys.size() < 3 || c >= 1))))
        return false;
    const QSet<QString> materials = materialsOf(lower);
    // Materials rule a picture out only when both sides name some and share none; a caption that
    // names no material stays in.
    if (!q.materials.isEmpty() && !materials.isEmpty() && !q.materials.intersects(materials))
        return false;
    if (methodsDiffer(lower, q.subject))
        return false;
    *score = 2 * s + c;
    return true;
}

void picturesOfVariant(const base::BaseIndex &index, const base::Record &record,
    const ImageQuery &q, QSet<QString> *seen, QList<Candidate> *out)
{
    // The picture must fill the whole line. The caption part is greedy, so brackets inside it are
    // kept: "![a [1]](p.png)" gives "a [1]".
    static const QRegularExpression picture(
        QStringLiteral("^\\s*!\\[(.+)\\]\\(([^)\\s]+)\\)\\s*$"));
    const BaseSection section = sectionOf(index, record, index.text(record));
    // Captions and paths are taken from the prepared text, so a hit carries the path as
    // prepareBaseText leaves it.
    const QString prepared = prepareBaseText(
        section.text, section.dir, nullptr, nullptr, nullptr, section.root, true, true);
    for (const QString &line : prepared.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = picture.match(line);
        if (!m.hasMatch() || seen->contains(m.captured(2)))
            continue;
        int score = 0;
        if (!fits(q, m.captured(1), &score))
            continue;
        // `seen` is shared by the variants of one search. A path is marked only once its caption
        // fits, so a picture refused here can still be accepted under a better caption in a later
        // variant.
        seen->insert(m.captured(2));
        out->append({ { m.captured(1).trimmed(), m.captured(2), record.id }, score });
    }
}

} // namespace basesearchimpl

// The text comes from the caller, so it may be a part of the record while the label and the file
// still describe the whole.
BaseSection sectionOf(const base::BaseIndex &index, const base::Record &record, const QString &text)
{
    using namespace basesearchimpl;
    BaseSection s;
    s.text = text;
    s.label = label(record);
    const QString rel = base::BaseIndex::relFile(record);
    const qsizetype slash = rel.lastIndexOf(QLatin1Char('/'));
    // "a/b/c.md" gives "a/b".
    s.dir = slash < 0 ? QString() : rel.left(slash);
    s.root = index.rootOf(record);
    s.file = record.file;
    s.ord = record.ord;
    s.source = record.source;
    return s;
}

QList<QString> wordKeys(const QString &text)
{
    using namespace basesearchimpl;
    static const QRegularExpression word(
        QStringLiteral("\\p{L}{4,}"), PO::UseUnicodePropertiesOption);
    QList<QString> keys;
    auto it = word.globalMatch(text.toLower());
    while (it.hasNext()) {
        // "Полагане на полиетиленови тръби" gives "полиет" and "тръби": "на" is too short, and
        // "полага" is a generic stem.
        const QString key = it.next().captured(0).left(6);
        // Tested both ways because either side may be the shorter: the key "съглас" is cut before
        // the end of the stem "съгласн", while "работа" runs past "работ".
        const bool generic = std::any_of(genericStems().cbegin(), genericStems().cend(),
            [&key](const QString &stem) { return key.startsWith(stem) || stem.startsWith(key); });
        if (!generic && !keys.contains(key))
            keys << key;
    }
    return keys;
}

QList<QString> technologySearch(const base::BaseIndex &index, const QString &text)
{
    using namespace basesearchimpl;
    // The number must open a folder or file name, so "05-x.md" matches and "105-x.md" does not.
    static const QRegularExpression technology(
        QStringLiteral("(?:^|/)(?:0[5-8]|21|28|30|31|32|33)-|tehnolog"));
    QList<QString> labels;
    for (const base::Hit &h : variantsFound(index, text, 40)) {
        if (!technology.match(h.file).hasMatch())
            continue;
        labels << label(h);
        if (labels.size() == 3)
            break;
    }
    return labels;
}

QList<QString> partSearch(
    const base::BaseIndex &index, const QString &query, const QString &filePattern, int limit)
{
    using namespace basesearchimpl;
    // An invalid pattern matches nothing and so gives an empty list.
    const QRegularExpression files(filePattern, PO::CaseInsensitiveOption);
    QList<QString> labels;
    for (const base::Hit &h : variantsFound(index, query, 60)) {
        // Tested before adding, so a limit of zero or less gives no labels.
        if (labels.size() >= limit)
            break;
        if (h.chars < 400 || !files.match(h.file).hasMatch())
            continue;
        labels << QStringLiteral("база: %1 „%2“ (%3, %4 зн.)")
                      .arg(QString::number(h.id), h.title.left(70), fileNameOf(h.file),
                          QString::number(h.chars));
    }
    return labels;
}

QList<BaseSuggestion> suggestions(const base::BaseIndex &index, const QString &query,
    const QString &themeFile, const QList<QString> &orderKinds)
{
    using namespace basesearchimpl;
    QList<BaseSuggestion> list;
    for (const base::Hit &h : variantsFound(index, query, 15, base::familyFiles(themeFile))) {
        const QStringList kinds = base::recordKinds(h);
        list.append({ h.id, h.chars, h.title, base::kindNote(kinds, orderKinds),
            base::kindRank(kinds, orderKinds) });
    }
    // The stable sort keeps the index's own order among variants of equal rank.
    std::stable_sort(list.begin(), list.end(),
        [](const BaseSuggestion &a, const BaseSuggestion &b) { return a.rank > b.rank; });
    return list;
}

QList<BaseImageHit> imageSearch(const base::BaseIndex &index, const QString &query, int limit)
{
    using namespace basesearchimpl;
    const QString separator = QStringLiteral(" | ");
    const qsizetype cut = query.indexOf(separator);
    ImageQuery q;
    // Without the separator the whole query is the subject and the context stays empty.
    q.subject = cut < 0 ? query : query.left(cut);
    q.subjectKeys = wordKeys(q.subject);
    // A subject of short or generic words only, such as "монтаж", cannot be matched to captions,
    // so the index is not asked at all.
    if (q.subjectKeys.isEmpty())
        return {};
    for (const QString &key : wordKeys(cut < 0 ? QString() : query.mid(cut + separator.size()))) {
        if (!q.subjectKeys.contains(key))
            q.contextKeys << key;
    }
    q.materials = materialsOf(q.subject);
    QSet<QString> seen;
    QList<Candidate> candidates;
    // The index gets subject and context as plain words; the copy is needed because replace
    // changes the string in place.
    const QString words = QString(query).replace(separator, QStringLiteral(" "));
    for (const base::Hit &h : variantsFound(index, words, 25))
        picturesOfVariant(index, h, q, &seen, &candidates);
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
    QList<BaseImageHit> hits;
    // first() requires a count within the list, so a negative limit becomes 0 and one that is too
    // large becomes the size.
    for (const Candidate &c : candidates.first(std::clamp<qsizetype>(limit, 0, candidates.size())))
        hits << c.hit;
    return hits;
}

} // namespace tp::basesearch
