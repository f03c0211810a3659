/*
 * Measures how much of a chapter still stands word for word in its sources, and lists the lines
 * whose markers or designations are unresolved. Sentences are normalised and hashed; stilBlokove
 * cuts a chapter at its headings and counts per block the characters whose hash is in the set from
 * iztochnikIzrechenia, zaStil picks the blocks over the thresholds and zaStilRed words them. A
 * looser fingerprint hashes pairs of word stems, and pokritie compares two such sets. Source sets
 * live in three process-wide caches, two of them checked against a file stamp. rabotenSpisak and
 * genericForeignName use neither sets nor caches.
 */
#include "domains/tp/checks/stylesources.h"
#include "core/bgcount.h"

#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/chapters/chapters.h"
#include "domains/tp/chapters/markers.h"
#include "domains/tp/knowledge/designations.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace stilizvori_detail {

// Sentence hashes and pair hashes use different seeds, so a set of one kind must not be compared
// with a set of the other.
constexpr size_t kSentenceSeed = 32343;
constexpr size_t kPairSeed = 55297;
constexpr int kLeastSentence = 40;
// Twelve stems give at most 12 * 11 / 2 = 66 pairs, which bounds what one long sentence adds to a
// set.
constexpr int kMaxStems = 12;
constexpr int kSentenceCacheLimit = 8;
constexpr int kVariantCacheLimit = 400;
constexpr int kLibraryCacheLimit = 300;
constexpr int kWorkingWidth = 360;
constexpr int kWordBack = 30;

// A set together with the stamp of the files and versions it was made from.
struct StampedSet
{
    QString stamp;
    QSet<unsigned long> set;
};

// One process-wide cache; its mutex is held across lookup, computation and
// insertion, so an entry is never computed twice at once.
template<typename Key, typename Value>
struct SetCache
{
    // Callers lock this themselves before they touch entries; put() does not lock.
    QMutex mutex;
    QHash<Key, Value> entries;

    // Stores an entry, emptying the cache first when it holds more than `limit`.
    void put(const Key &key, const Value &value, int limit)
    {
        // The size is tested before the insertion: with a limit of 8 a ninth key still goes in,
        // and the next put empties the cache and leaves one entry.
        if (entries.size() > limit)
            entries.clear();
        entries.insert(key, value);
    }
};

SetCache<QString, StampedSet> &sentenceCache()
{
    static SetCache<QString, StampedSet> cache;
    return cache;
}

SetCache<QString, StampedSet> &variantCache()
{
    static SetCache<QString, StampedSet> cache;
    return cache;
}

SetCache<long long, QSet<unsigned long>> &libraryCache()
{
    static SetCache<long long, QSet<unsigned long>> cache;
    return cache;
}

// "name:size:mtime;" for every listed file, in the given order.
QString stariStamp(const QDir &dir, const QStringList &names)
{
    // A file added, removed, resized or saved again changes the stamp. The names must come sorted,
    // or the same files could give different stamps.
    QString stamp;
    for (const QString &name : names) {
        const QFileInfo info(dir.filePath(name));
        stamp += QStringLiteral("%1:%2:%3;")
                     .arg(name)
                     .arg(info.size())
                     .arg(info.lastModified().toMSecsSinceEpoch());
    }
    return stamp;
}

QString stariDir(const OrderStore *store, const QString &orderId)
{
    return tp::tpDir(store, orderId) + QStringLiteral("/stari");
}

QString readCopyFile(const QString &path)
{
    QFile file(path);
    // A copy that cannot be opened reads as empty text and so adds nothing to a set.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The line without markers, list bullets and emphasis, white space collapsed.
QString plainLine(const QString &line)
{
    // Source text and chapter text both pass through here before hashing, so a copied sentence
    // still matches after it was made a list item, set in bold or given a marker.
    static const QRegularExpression marker(QStringLiteral("⟦[^⟧]*⟧"));
    static const QRegularExpression bullet(
        QStringLiteral("^\\s*(?:[-*+•–]|\\d+[.)]|[а-я][.)])\\s+"),
        QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression emphasis(QStringLiteral("[*_]+"));
    QString s = line;
    // Markers go first, because the bullet pattern is tied to the line start and would miss a
    // bullet that stands behind a marker.
    s.remove(marker);
    s.remove(bullet);
    s.remove(emphasis);
    return s.simplified().toLower();
}

unsigned long sentenceHash(const QString &sentence)
{
    // Only the hash is kept, not the sentence, so sets stay small but cannot be turned back into
    // text. Any new lookup must use the same normalisation and seed.
    return static_cast<unsigned long>(qHash(QStringView(sentence), kSentenceSeed));
}

// Measures the lines of one block; the comment state starts outside.
void measure(tp::StilBlok &block, const QStringList &lines, const QSet<unsigned long> &sources)
{
    // The block's line numbers are 1-based and inclusive. When two headings follow each other
    // directly, doRed is less than otRed, the loop does not run and the counts stay 0.
    bool inComment = false;
    for (int n = block.otRed; n <= block.doRed && n <= lines.size(); ++n) {
        const QString trimmed = lines.at(n - 1).trimmed();
        if (inComment) {
            // The line that closes a comment is skipped as a whole, together with any text after
            // the "-->".
            inComment = !trimmed.contains(QStringLiteral("-->"));
            continue;
        }
        // This test must precede redBezIzrechenia, which also rejects a line starting with "<!--"
        // but would not record that the comment runs on to later lines.
        if (trimmed.startsWith(QStringLiteral("<!--"))) {
            if (trimmed.startsWith(QStringLiteral("<!-- стил:")))
                block.stilBelezhka = true;
            inComment = !trimmed.contains(QStringLiteral("-->"));
            continue;
        }
        if (tp::redBezIzrechenia(trimmed))
            continue;
        for (const QString &sentence : tp::izrecheniaNaRed(lines.at(n - 1))) {
            // Only sentences that pass the length limit are counted, in the total as well as in
            // the verbatim part, so the share is taken over comparable text.
            block.znaci += int(sentence.size());
            if (!sources.isEmpty() && sources.contains(sentenceHash(sentence)))
                block.doslovni += int(sentence.size());
        }
    }
}

void addSentencePairs(const QString &sentence, QSet<unsigned long> &out)
{
    // Words under five letters are ignored, and the rest are cut to their first five, so that
    // different endings of a word mostly fall together: "Изкопните работи" gives "изкоп" and
    // "работ".
    static const QRegularExpression word(QStringLiteral("\\p{L}{5,}"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QStringList stems;
    for (auto it = word.globalMatch(sentence); it.hasNext();) {
        const QString stem = it.next().captured(0).toLower().left(5);
        if (!stems.contains(stem))
            stems << stem;
    }
    // Sorting makes a pair independent of word order: "работи" before or after "изкопните" hashes
    // the same "изкоп работ". It also means that the cut to kMaxStems keeps the alphabetically
    // first stems, not the first in the sentence.
    std::sort(stems.begin(), stems.end());
    stems = stems.mid(0, kMaxStems);
    for (int i = 0; i < stems.size(); ++i)
        for (int j = i + 1; j < stems.size(); ++j)
            out.insert(static_cast<unsigned long>(
                qHash(stems.at(i) + QLatin1Char(' ') + stems.at(j), kPairSeed)));
}

const QSet<QString> &genericWords()
{
    // Entries are in lower case and without a trailing dot, since genericForeignName lowers the
    // word and strips its edges before the lookup.
    static const QSet<QString> words = {
        "вик", "в и к", "ет", "ад", "оод", "еоод", "еад", "дззд", "ооод", "кд", "кда", "сд",
        "община", "общината", "област", "областта", "смр", "зоп", "зут", "лот", "кс", "ксс",
        "лкг", "тс", "ппр", "пбз", "пусо", "вод", "вобд", "збут", "пб", "ти", "ниво", "етап",
        "обект", "обекта", "улица", "улици", "път", "пътища", "гр", "с", "ул", "бул", "кв",
        "ж.к", "жк", "бл", "вх", "ап", "упи", "пи", "мрежа", "водопровод", "канализация",
        "енерго", "електроразпределение", "чез", "евн", "енергопро", "напоителни системи",
        "агенция пътна инфраструктура", "апи"};
    return words;
}

int letterCount(const QString &text)
{
    int n = 0;
    // Digits, spaces and punctuation do not count, so "ДН 110" has two letters.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            n += (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                 || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        else
            n += c.isLetter();
    }
    return n;
}

// The sentence hashes of the copies and base chapters, read afresh.
QSet<unsigned long> stariSentences(const OrderStore *store, const QString &orderId,
                                    const QDir &dir, const QStringList &names,
                                    const QStringList &bases)
{
    QSet<unsigned long> out;
    for (const QString &name : names)
        out.unite(tp::izrecheniaNa(readCopyFile(dir.filePath(name))));
    for (const QString &id : bases)
        out.unite(tp::izrecheniaNa(store->document(orderId, id)));
    return out;
}

// What the working list counts while it walks the chapter's lines.
struct WorkingTally
{
    // Counts every line with a marker or designation, also those that no longer fit in listed; the
    // difference becomes the "още" figure.
    int lines = 0;
    int markers = 0;
    int designations = 0;
    QMap<QString, int> kinds;
    QMap<QString, int> names;
    QStringList listed;
};

// Counts one line's markers and designations; true when it has any.
bool spisakTallyLine(const QString &line, WorkingTally &t)
{
    // The kind is the run of capitals that opens the marker's text: "ПОПЪЛНИ дата" counts under
    // "ПОПЪЛНИ", while a text that starts with a small letter or a digit goes under "ДРУГИ".
    static const QRegularExpression kind(QStringLiteral("^[\\p{Lu}]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QStringList markers = tp::findMarkers(line);
    const QStringList designations = tp::oboznacheniaVRed(line);
    for (QString inner : markers) {
        inner.remove(tp::markerOpen());
        inner.remove(tp::markerClose());
        const QRegularExpressionMatch m = kind.match(inner.trimmed());
        ++t.kinds[m.hasMatch() ? m.captured(0) : QStringLiteral("ДРУГИ")];
        ++t.markers;
    }
    if (markers.isEmpty() && designations.isEmpty())
        return false;
    for (const QString &d : designations)
        ++t.names[d];
    t.designations += int(designations.size());
    ++t.lines;
    return true;
}

QString spisakSummary(const WorkingTally &t)
{
    QStringList parts;
    if (t.markers > 0)
        parts << QStringLiteral("%1 %2 (%3)")
                     .arg(t.markers)
                     .arg(t.markers == 1 ? QStringLiteral("маркер") : QStringLiteral("маркера"),
                          tp::oboznacheniaPoBroi(t.kinds));
    if (t.designations > 0)
        parts << QStringLiteral("%1 %2 (%3)")
                     .arg(t.designations)
                     .arg(t.designations == 1 ? QStringLiteral("обозначение")
                                              : QStringLiteral("обозначения"),
                          tp::oboznacheniaPoBroi(t.names));
    return parts.join(QStringLiteral(" и "));
}

// Where a line is cut for the working list: its first marker, else its first
// designation; -1 when it has neither.
int spisakAnchor(const QString &trimmed)
{
    // The result is an offset into the trimmed line, which is what redZaSpisak cuts.
    const int marker = int(trimmed.indexOf(tp::markerOpen()));
    if (marker >= 0)
        return marker;
    const QRegularExpressionMatch m = tp::oboznachenieShablon().match(trimmed);
    return m.hasMatch() ? int(m.capturedStart()) : -1;
}

} // namespace stilizvori_detail

namespace tp {

using namespace stilizvori_detail;

// Expects a line already trimmed; with leading spaces none of the starts would match.
bool redBezIzrechenia(const QString &trimmed)
{
    static const QStringList starts = {QStringLiteral("|"),   QStringLiteral("#"),
                                       QStringLiteral("!["),  QStringLiteral("<!--"),
                                       QStringLiteral("{{"),  QStringLiteral(":::"),
                                       QStringLiteral("Таблица:")};
    if (trimmed.isEmpty() || trimmed == QStringLiteral("---"))
        return true;
    for (const QString &s : starts)
        if (trimmed.startsWith(s))
            return true;
    return false;
}

QList<QString> izrecheniaNaRed(const QString &line)
{
    // The lookbehind leaves the punctuation on the sentence it ends. A dot after an abbreviation
    // splits too, and a piece that ends up under kLeastSentence is dropped.
    static const QRegularExpression end(QStringLiteral("(?<=[.!?;])\\s+"));
    QList<QString> out;
    for (const QString &piece : plainLine(line).split(end, Qt::SkipEmptyParts)) {
        const QString sentence = piece.trimmed();
        if (sentence.size() >= kLeastSentence)
            out << sentence;
    }
    return out;
}

QSet<unsigned long> izrecheniaNa(const QString &text)
{
    QSet<unsigned long> out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (redBezIzrechenia(line.trimmed()))
            continue;
        for (const QString &sentence : izrecheniaNaRed(line))
            out.insert(sentenceHash(sentence));
    }
    return out;
}

QSet<unsigned long> iztochnikIzrechenia(const OrderStore *store, const QString &orderId)
{
    if (!store || !store->hasOrder(orderId))
        return QSet<unsigned long>();
    const QDir dir(stariDir(store, orderId));
    // Sorted by name, as the stamp needs a fixed order.
    const QStringList names = dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    QStringList bases;
    for (const QString &id : store->documentIds(orderId))
        if (TpBaseChapterDocument::isBaseId(id))
            bases << id;
    // The stamp is taken before the texts are read. If a file changes in between, the set is
    // stored under the older stamp and the next call recomputes it; the reverse order could label
    // an old set as current.
    QString stamp = stariStamp(dir, names);
    for (const QString &id : bases)
        stamp += QStringLiteral("%1@%2;").arg(id).arg(store->version(orderId, id));
    // One entry per order: a changed stamp replaces the order's set instead of adding another
    // beside it.
    const QString key = store->orderDir(orderId);
    auto &cache = sentenceCache();
    const QMutexLocker lock(&cache.mutex);
    const auto found = cache.entries.constFind(key);
    if (found != cache.entries.constEnd() && found->stamp == stamp)
        return found->set;
    const QSet<unsigned long> out = stariSentences(store, orderId, dir, names, bases);
    cache.put(key, StampedSet{stamp, out}, kSentenceCacheLimit);
    return out;
}

QList<StilBlok> stilBlokove(const QString &text, int chapterNumber,
                            const QSet<unsigned long> &sources)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<StilBlok> blocks;
    StilBlok open;
    open.otRed = 1;
    for (const OutlineEntry &e : parseChapter(text, chapterNumber).outline) {
        open.doRed = e.line - 1;
        blocks << open;
        open = StilBlok();
        open.nomer = e.number;
        while (open.nomer.endsWith(QLatin1Char('.')))
            open.nomer.chop(1);
        open.zaglavie = e.title;
        open.otRed = e.line + 1;
    }
    open.doRed = int(lines.size());
    blocks << open;
    QList<StilBlok> out;
    for (StilBlok &b : blocks) {
        measure(b, lines, sources);
        // Blocks without a counted sentence, such as those with only a table, are left out of the
        // result.
        if (b.znaci > 0)
            out << b;
    }
    return out;
}

QList<StilBlok> zaStil(const QList<StilBlok> &blocks, int leastShare, int leastChars)
{
    QList<StilBlok> out;
    for (const StilBlok &b : blocks) {
        // The division rounds down, so 299 verbatim characters of 1000 give 29 and miss a
        // threshold of 30. A block must reach both thresholds, and one with a style note is passed
        // over whatever its share.
        const int share = b.znaci < 1 ? 0 : b.doslovni * 100 / b.znaci;
        if (!b.stilBelezhka && b.doslovni >= leastChars && share >= leastShare)
            out << b;
    }
    return out;
}

QString zaStilRed(const StilBlok &block)
{
    const QString label = block.nomer.isEmpty()
                              ? QStringLiteral("текстът преди първото заглавие")
                              : QStringLiteral("%1 „%2“").arg(block.nomer, block.zaglavie.left(70));
    const int share = block.znaci < 1 ? 0 : block.doslovni * 100 / block.znaci;
    return QStringLiteral("%1 — %2 % дословно от източника (%3 зн., редове %4–%5)")
        .arg(label)
        .arg(share)
        .arg(block.doslovni)
        .arg(block.otRed)
        .arg(block.doRed);
}

// Unlike izrecheniaNa, this sets no least sentence length and does not strip markers or emphasis;
// a sentence needs only two different stems to add a pair.
QSet<unsigned long> dvoikiNa(const QString &text)
{
    // Without Unicode properties: only ASCII white space ends a sentence.
    static const QRegularExpression end(QStringLiteral("(?<=[.!?;])\\s+"));
    QSet<unsigned long> out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (redBezIzrechenia(trimmed))
            continue;
        for (const QString &sentence : trimmed.split(end, Qt::SkipEmptyParts))
            addSentencePairs(sentence, out);
    }
    return out;
}

QSet<unsigned long> dvoikiNaVariant(const OrderStore *store, const QString &orderId, long long n)
{
    if (!store || !store->hasOrder(orderId))
        return QSet<unsigned long>();
    const QDir dir(stariDir(store, orderId));
    // Two patterns rather than "baza-N*", so that variant 1 does not pick up "baza-12.md".
    const QStringList names = dir.entryList(
        {QStringLiteral("baza-%1.md").arg(n), QStringLiteral("baza-%1-*.md").arg(n)}, QDir::Files,
        QDir::Name);
    if (names.isEmpty())
        return QSet<unsigned long>();
    const QString stamp = stariStamp(dir, names);
    // The folder is part of the key because different orders can hold copies of the same variant
    // number.
    const QString key = dir.path() + QLatin1Char('/') + QString::number(n);
    auto &cache = variantCache();
    const QMutexLocker lock(&cache.mutex);
    const auto found = cache.entries.constFind(key);
    if (found != cache.entries.constEnd() && found->stamp == stamp)
        return found->set;
    QSet<unsigned long> out;
    for (const QString &name : names)
        out.unite(dvoikiNa(readCopyFile(dir.filePath(name))));
    cache.put(key, StampedSet{stamp, out}, kVariantCacheLimit);
    return out;
}

QSet<unsigned long> dvoikiNaBazata(long long n)
{
    // Returns before the cache is touched, so an empty set is not stored while library text is
    // unavailable, and a later call can still compute the real one.
    if (!haveBaseVariantText())
        return QSet<unsigned long>();
    auto &cache = libraryCache();
    const QMutexLocker lock(&cache.mutex);
    // There is no stamp here: a set stays as first computed until the cache is emptied or the
    // process ends.
    const auto found = cache.entries.constFind(n);
    if (found != cache.entries.constEnd())
        return *found;
    // Runs with the mutex held, and QMutex is not recursive, so nothing called from here may come
    // back to dvoikiNaBazata.
    const QSet<unsigned long> out = dvoikiNa(baseVariantText(n));
    cache.put(n, out, kLibraryCacheLimit);
    return out;
}

// The order of arguments matters: the share is of a's elements, and extra elements in b do not
// lower it. It rounds down, so 2 of 3 give 66, and 100 for a filled set means that all were found.
int pokritie(const QSet<unsigned long> &a, const QSet<unsigned long> &b)
{
    if (a.isEmpty())
        return 100;
    int found = 0;
    for (const unsigned long v : a)
        found += b.contains(v);
    return int(qint64(found) * 100 / a.size());
}

QString redZaSpisak(const QString &line, int position, int width)
{
    const QString trimmed = line.trimmed();
    if (trimmed.size() <= width)
        return trimmed;
    // A given position must be an offset into the trimmed line, not the raw one.
    const int anchor = position >= 0 ? position : spisakAnchor(trimmed);
    if (anchor < 0)
        return trimmed.left(width) + QStringLiteral("…");
    // About a third of the width goes before the anchor. At width 360 and anchor 500 the cut
    // starts at 380, and the loop below moves it back by at most 30 characters to the start of a
    // word.
    int start = std::max(0, anchor - width / 3);
    bool lead = start > 0;
    for (int i = 0; lead && i < kWordBack && start > 0 && !trimmed.at(start - 1).isSpace(); ++i)
        --start;
    // Tested again because the walk back may have reached the start of the line, where no leading
    // "…" belongs.
    lead = start > 0;
    QString out = (lead ? QStringLiteral("…") : QString()) + trimmed.mid(start, width);
    if (start + width < trimmed.size())
        out += QStringLiteral("…");
    return out;
}

bool lineInRegions(int line, const QList<QPair<int, int>> &regions)
{
    if (regions.isEmpty())
        return true;
    for (const auto &r : regions)
        if (r.first <= line && line <= r.second)
            return true;
    return false;
}

QString rabotenSpisak(const QString &text, const QList<QPair<int, int>> &regions, int limit)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    WorkingTally tally;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // Lines outside the regions and lines that open with a comment are skipped before the
        // tally, so the totals in the heading leave them out too.
        if (!tp::lineInRegions(i + 1, regions) || line.trimmed().startsWith(QStringLiteral("<!--")))
            continue;
        // spisakTallyLine must stay on the left of the &&: it does the counting, which has to go
        // on after the list has reached its limit.
        if (spisakTallyLine(line, tally) && tally.listed.size() < limit)
            tally.listed << QStringLiteral("ред %1: %2").arg(i + 1).arg(
                redZaSpisak(line, -1, kWorkingWidth));
    }
    if (tally.lines == 0)
        return QString();
    // All four texts go into one arg() call, which fills the places in a single pass; a "%1"
    // inside a quoted chapter line is therefore not taken for a place to fill.
    QString out =
        QStringLiteral("Остава за решаване%1: %2 — на %3 %4. Следващите (текстът е както е в "
                       "главата — откъсът за edit_chapter се взима оттук, без да четеш главата "
                       "наново):\n- %5")
            .arg(regions.isEmpty() ? QString() : QStringLiteral(" в обхвата ти"),
                 spisakSummary(tally), QString::number(tally.lines),
                 tally.lines == 1 ? QStringLiteral("ред") : QStringLiteral("реда"),
                 tally.listed.join(QStringLiteral("\n- ")));
    // With 25 lines found and a limit of 10, the closing line speaks of 15 more.
    if (tally.lines > tally.listed.size())
        out += QStringLiteral("\n… и още %1 — идват със следващия запис.")
                   .arg(bgnum::counted(tally.lines - tally.listed.size(), QStringLiteral("ред"), QStringLiteral("реда")));
    return out;
}

bool genericForeignName(const QString &word)
{
    static const QRegularExpression edges(QStringLiteral("^[\\s,.;:–\\-„“\"'()]+|[\\s,.;:–\\-„“\"'()]+$"));
    QString s = word.trimmed();
    s.remove(edges);
    // Under four letters a word is too short to tell a name from an abbreviation here, so it
    // counts as generic.
    if (s.isEmpty() || letterCount(s) < 4)
        return true;
    QString lowered = s.toLower();
    if (genericWords().contains(lowered))
        return true;
    // The second lookup catches dotted spellings: "Е.О.О.Д." loses its last dot with the edges, is
    // not found as "е.о.о.д", and is found as "еоод".
    lowered.remove(QLatin1Char('.'));
    return genericWords().contains(lowered);
}

} // namespace tp
