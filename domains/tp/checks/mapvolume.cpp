/*
 * Measures how many characters the proposal map leads one to expect of a chapter, by loading the
 * text behind the sources of its topics and counting what the parser finds in it. One
 * MapVolumeCounting is made per run of topicSourceVolumes and handed by reference through the
 * steps, so a section or variant claimed by one topic adds nothing when a later one names it
 * again. The order of visiting therefore decides which topic gets a shared source. mapChapterChars
 * sums the own figures, while mapTopicVolumes repeats those of the sub-topics in their parents, so
 * its records overlap and are not for summing.
 */
#include "domains/tp/checks/mapvolume.h"

#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/knowledge/basesuggestion.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/chapters/sectionops.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <algorithm>
#include <numeric>

namespace tp {

namespace mapvolumeimpl {

// The label of the usual size of a typical theme file begins so.
QString usualPrefix()
{
    return QStringLiteral("обичайно за файл");
}

int parsedChars(const QString &text)
{
    return text.isEmpty() ? 0 : parseChapter(text, 1).chars;
}

// Whether a section is already counted: the whole document, the same
// section, or a section it lies in.
bool alreadyCounted(const MapVolumeCounting &counting, const QString &docId, const QString &section)
{
    for (const auto &[doc, counted] : counting.counted) {
        // The point is added before the prefix test so that a counted "3" covers "3.1" but not
        // "31". A request for the whole document is covered only by an earlier count of the whole
        // document.
        if (doc != docId)
            continue;
        if (counted.isEmpty() || counted == section
            || (!section.isEmpty() && section.startsWith(counted + QLatin1Char('.'))))
            return true;
    }
    return false;
}

// The typical theme variants of one topic: their total size and the largest
// usual size of their families.
struct TypicalThemes
{
    int sum = 0;
    int median = 0;
    QString family;
};

int variantCharsOf(MapVolumeCounting &counting, qint64 variant)
{
    const auto it = counting.variantChars.constFind(variant);
    if (it != counting.variantChars.cend())
        return it.value();
    const int chars = parsedChars(baseVariantText(variant));
    counting.variantChars.insert(variant, chars);
    return chars;
}

void countVariant(MapVolumeCounting &counting, qint64 variant, TopicSources &topic,
    TypicalThemes &typical)
{
    if (variant < 1 || !haveBaseVariantText() || counting.variants.contains(variant))
        return;
    // Marked before the text is measured, so a variant without text is not looked up again for a
    // later topic.
    counting.variants.insert(variant);
    const int chars = variantCharsOf(counting, variant);
    if (chars < 1)
        return;
    topic.labels << QStringLiteral("база %1").arg(variant);
    topic.chars += chars;
    const QString file = baseVariantFile(variant);
    if (!isTypicalThemeFile(file))
        return;
    // The recorded size, when it is at least 1, replaces the parsed one only in the sum compared
    // with the usual size; the topic itself keeps the parsed characters.
    const int recorded = baseVariantChars(variant);
    typical.sum += recorded >= 1 ? recorded : chars;
    const int median = baseFamilyMedian(file);
    // Strictly greater, so of two families with the same usual size the one met first gives its
    // name to the label.
    if (median > typical.median) {
        typical.median = median;
        typical.family = baseFamily(file);
    }
}

// The sources of a topic, shortest section text first: whole documents and
// variants before "3." and those before "3.3.".
QList<const MapSource *> sourcesInOrder(const MapTopic &topic)
{
    QList<const MapSource *> sources;
    for (const MapSource &s : topic.sources)
        sources << &s;
    // The wider section has to claim first: once "3." is counted, "3.3." in the same topic returns
    // 0. The pointers lead into topic.sources, so the topic must outlive the list.
    std::stable_sort(sources.begin(), sources.end(),
        [](const MapSource *a, const MapSource *b) { return a->section.size() < b->section.size(); });
    return sources;
}

TopicSources measureTopic(MapVolumeCounting &counting, const MapTopic &topic)
{
    TopicSources out;
    TypicalThemes typical;
    for (const MapSource *source : sourcesInOrder(topic)) {
        if (source->kind == QStringLiteral("основа") && !source->docId.isEmpty()) {
            // Noted even when the source turns out to give 0 characters; topicSourceVolumes then
            // leaves the chapter's own base out if it is the same document.
            counting.baseDocuments.insert(source->docId);
            const int chars = baseSourceChars(counting, *source);
            if (chars >= 1) {
                out.chars += chars;
                out.labels << source->ref;
            }
        } else if (source->kind == QStringLiteral("база")) {
            countVariant(counting, source->variant, out, typical);
        }
    }
    // Tops the topic up to the usual size: with variants summing to 6000 and a median of 9000,
    // 3000 characters and one label are added. Without a typical theme both are 0 and nothing
    // happens.
    if (typical.sum < typical.median) {
        out.labels << QStringLiteral("%1 %2 ~%3")
                          .arg(usualPrefix(), typical.family, QString::number(typical.median));
        out.chars += typical.median - typical.sum;
    }
    return out;
}

// Topic indexes by level, deepest first, map order kept within a level.
QList<qsizetype> visitOrder(const MapChapter &chapter)
{
    // Parentheses give a list of that many elements; braces would give a single element holding
    // the size.
    QList<qsizetype> order(chapter.topics.size());
    std::iota(order.begin(), order.end(), 0);
    // Levels 1, 2, 2, 1 are visited as indexes 1, 2, 0, 3, so a sub-topic claims a shared source
    // before its parent does.
    std::stable_sort(order.begin(), order.end(), [&chapter](qsizetype a, qsizetype b) {
        return chapter.topics.at(a).level > chapter.topics.at(b).level;
    });
    return order;
}

// The record of topic i: itself and the run of deeper topics after it.
MapTopicVolume topicRecord(const MapChapter &chapter, const QList<TopicSources> &own, qsizetype i)
{
    MapTopicVolume record;
    record.title = chapter.topics.at(i).text;
    record.chars = own.at(i).chars;
    QStringList labels = own.at(i).labels;
    const int level = chapter.topics.at(i).level;
    // The run ends at the first topic that is not deeper: with levels 1, 2, 3, 2, 1 topic 0 takes
    // in topics 1 to 3, and topic 1 only topic 2.
    for (qsizetype j = i + 1; j < chapter.topics.size() && chapter.topics.at(j).level > level; ++j) {
        record.chars += own.at(j).chars;
        labels += own.at(j).labels;
    }
    QStringList plain;
    QStringList usual;
    for (const QString &label : labels)
        (label.startsWith(usualPrefix()) ? usual : plain) << label;
    // Known only from the text of the label, so measureTopic must go on building it with
    // usualPrefix().
    record.typicalTheme = !usual.isEmpty();
    // Five plain labels are shown whole; from six on, the first five and an ellipsis. Labels of
    // the usual size are added after the cut and so are not lost.
    const bool cut = plain.size() >= 6;
    QStringList shown = cut ? plain.mid(0, 5) : plain;
    shown += usual;
    record.sources = shown.join(QStringLiteral(", ")) + (cut ? QStringLiteral(" …") : QString());
    return record;
}

} // namespace mapvolumeimpl

int baseSourceChars(MapVolumeCounting &counting, const MapSource &source)
{
    using namespace mapvolumeimpl;
    QString section = source.section;
    // "3." and "3" must give the same key in the counted list.
    if (section.endsWith(QLatin1Char('.')))
        section.chop(1);
    if (alreadyCounted(counting, source.docId, section))
        return 0;
    // Claimed before the text is fetched, so a missing document or section is tried once and gives
    // 0 afterwards.
    counting.counted.append({ source.docId, section });
    if (!counting.store)
        return 0;
    const QString text = counting.store->document(counting.orderId, source.docId);
    if (text.isEmpty())
        return 0;
    if (section.isEmpty())
        return parsedChars(text);
    const int number = tpDocNumber(source.docId);
    return parsedChars(sectionText(text, section, number < 2 ? 1 : number));
}

QList<TopicSources> topicSourceVolumes(const OrderStore *store, const QString &orderId,
    const MapChapter &chapter, int *ownBase)
{
    using namespace mapvolumeimpl;
    MapVolumeCounting counting;
    counting.store = store;
    counting.orderId = orderId;
    // Sized in advance because the results arrive deepest first, yet each is stored at its map
    // index.
    QList<TopicSources> topics(chapter.topics.size());
    for (const qsizetype i : visitOrder(chapter))
        topics[i] = measureTopic(counting, chapter.topics.at(i));
    if (ownBase) {
        *ownBase = 0;
        // Looked at after the topics, when baseDocuments is complete; a base that a topic already
        // names leaves the result at 0.
        const MapSource &base = chapter.base;
        if (base.kind == QStringLiteral("основа") && !base.docId.isEmpty()
            && !counting.baseDocuments.contains(base.docId))
            *ownBase = baseSourceChars(counting, base);
    }
    return topics;
}

int mapChapterChars(const OrderStore *store, const QString &orderId, const MapChapter &chapter)
{
    // Starts the sum below, so the chapter's own base is counted although it belongs to no topic.
    int ownBase = 0;
    const QList<TopicSources> topics = topicSourceVolumes(store, orderId, chapter, &ownBase);
    return std::accumulate(topics.cbegin(), topics.cend(), ownBase,
        [](int sum, const TopicSources &t) { return sum + t.chars; });
}

QList<MapTopicVolume> mapTopicVolumes(
    const OrderStore *store, const QString &orderId, const MapChapter &chapter)
{
    // No ownBase is asked for, so the chapter's own base does not show in the records.
    const QList<TopicSources> own = topicSourceVolumes(store, orderId, chapter);
    QList<MapTopicVolume> records;
    for (qsizetype i = 0; i < chapter.topics.size(); ++i)
        records << mapvolumeimpl::topicRecord(chapter, own, i);
    return records;
}

} // namespace tp
