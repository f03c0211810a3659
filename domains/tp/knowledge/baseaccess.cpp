/*
 * Stands between the tp code and the base index as a table of replaceable functions.
 * installBaseAccess fills the table with lambdas over one index, or empties it for null; the query
 * functions call through it and return an empty value, zero or false when their entry is unset.
 * Norm keys and family medians are cached for a given state of the base, and the norm keys are
 * worked out ahead in the thread pool. The lambdas hold a raw pointer and the index is not owned
 * here, so null or another index must be installed before it is destroyed.
 */
#include "domains/tp/knowledge/baseaccess.h"

#include "domains/base/baseindex.h"
#include "domains/base/terms.h"
#include "domains/tp/knowledge/basesearch.h"
#include "domains/tp/chapters/normcitations.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <atomic>
#include <future>
#include <memory>

namespace tp {

namespace baseaccessimpl {

// An empty function means that the entry is not installed, so assigning a default-made Hooks
// switches everything off at once.
struct Hooks
{
    // Has no setter of its own; installBaseAccess writes it directly.
    std::function<void()> release;
    BaseVariantTextHook variantText;
    BaseVariantSectionHook variantSection;
    BaseVariantFileHook variantFile;
    BaseHasFileHook hasFile;
    BaseTechnologySearchHook technologySearch;
    BasePartSearchHook partSearch;
    BaseImageSearchHook imageSearch;
    BaseNormKeysHook normKeys;
    BaseFamilyMedianHook familyMedian;
    BaseVariantCharsHook variantChars;
    BaseSuggestionsHook suggestions;
};

Hooks &hooks()
{
    static Hooks h;
    return h;
}

struct Binding
{
    // Atomic, so that baseAccess and the rebuild handler can read it without taking the mutex.
    std::atomic<base::BaseIndex *> index { nullptr };
    QMutex mutex; // guards the stamp and the connection
    QString stamp;
    QMetaObject::Connection rebuilt;
};

Binding &binding()
{
    static Binding b;
    return b;
}

using KeySet = QSet<QString>;

// The last finished key set and the one being computed, each with the key of the base state it
// belongs to. The future is shared so that several callers can wait for the same computation. The
// mutex guards all four fields.
struct NormKeyState
{
    QMutex mutex;
    QString doneKey;
    KeySet done;
    QString pendingKey;
    std::shared_future<KeySet> pending;
};

NormKeyState &normKeyState()
{
    static NormKeyState s;
    return s;
}

// Holds medians for a single `updated` value, keyed by the first file of a family; familyMedianOf
// empties it when that value changes.
struct MedianCache
{
    QMutex mutex;
    QString updated;
    QHash<QString, int> medians;
};

MedianCache &medianCache()
{
    static MedianCache c;
    return c;
}

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Joins root, update mark and record count: root "/base", mark "t1" and 120 records give
// "/base|t1|120". Statistics that are not ok give an empty stamp.
QString stampOf(const base::IndexStats &stats)
{
    if (!stats.ok)
        return {};
    return stats.root + QLatin1Char('|') + stats.updated + QLatin1Char('|')
        + QString::number(stats.records);
}

// Takes the binding's mutex, which is not recursive, so a caller must not already hold it.
void setStamp(const QString &stamp)
{
    QMutexLocker lock(&binding().mutex);
    binding().stamp = stamp;
}

// Leaves out the record count that stampOf includes: norm keys count as current while root and
// update mark stay the same.
QString baseKeyOf(const base::IndexStats &stats)
{
    return stats.root + QLatin1Char('|') + stats.updated;
}

// Works from a root and a file list instead of the index, so the pool thread never touches the
// index. Files that cannot be opened are skipped, and a citation repeated across files counts
// once.
KeySet computeNormKeys(const QString &root, const QStringList &files)
{
    KeySet keys;
    for (const QString &file : files) {
        QFile f(root + QLatin1Char('/') + file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const NormCitation &c : normCitations(QString::fromUtf8(f.readAll())))
            keys.insert(c.key);
    }
    return keys;
}

QStringList themeFiles(const base::BaseIndex &index)
{
    QStringList files;
    for (const base::ThemeEntry &t : index.themes())
        files << t.first;
    return files;
}

// Starts the computation in the background unless this base state is already done or under way.
void startNormKeys(const base::BaseIndex &index, const base::IndexStats &stats)
{
    const QString key = baseKeyOf(stats);
    NormKeyState &s = normKeyState();
    QMutexLocker lock(&s.mutex);
    if (key == s.doneKey || key == s.pendingKey)
        return;
    // Held by a shared pointer so that the lambda stays copyable and the promise lives until the
    // task has set its value.
    auto promise = std::make_shared<std::promise<KeySet>>();
    s.pendingKey = key;
    s.pending = promise->get_future().share();
    // The root and the file list are taken here, on the calling thread, and moved into the task as
    // its own copies.
    QThreadPool::globalInstance()->start([promise, root = stats.root, files = themeFiles(index)] {
        promise->set_value(computeNormKeys(root, files));
    });
}

// Returns the finished set, waits for the background task, or computes the set on the calling
// thread, in that order of preference. A rebuild starts no task, so the first call after one that
// changed the key does the computing itself.
KeySet normKeysOf(const base::BaseIndex &index)
{
    const base::IndexStats stats = index.stats();
    const QString key = baseKeyOf(stats);
    NormKeyState &s = normKeyState();
    std::shared_future<KeySet> pending;
    {
        QMutexLocker lock(&s.mutex);
        if (key == s.doneKey)
            return s.done;
        if (key == s.pendingKey)
            pending = s.pending;
    }
    // The mutex is free here, so a long wait or computation does not hold up callers that need the
    // lock. The shared future was copied under the lock and stays valid even if another task
    // replaces the pending one.
    const KeySet result
        = pending.valid() ? pending.get() : computeNormKeys(stats.root, themeFiles(index));
    QMutexLocker lock(&s.mutex);
    s.doneKey = key;
    s.done = result;
    return result;
}

// Gives 0 for a file that isTypicalThemeFile turns down, without asking the index.
int familyMedianOf(const base::BaseIndex &index, const QString &file)
{
    if (!isTypicalThemeFile(file))
        return 0;
    const QString updated = index.stats().updated;
    const QStringList family = base::familyFiles(file);
    const QString key = family.value(0);
    MedianCache &c = medianCache();
    {
        QMutexLocker lock(&c.mutex);
        if (c.updated != updated) {
            c.medians.clear();
            c.updated = updated;
        }
        const auto it = c.medians.constFind(key);
        if (it != c.medians.cend())
            return it.value();
    }
    // Computed without the lock, so two threads may work out the same median; the later insert
    // then just overwrites the earlier one.
    const int median = index.medianChars(family);
    QMutexLocker lock(&c.mutex);
    // Another thread may have emptied the cache for a newer base state in the meantime. The median
    // is then still returned but not stored among the newer ones.
    if (c.updated == updated)
        c.medians.insert(key, median);
    return median;
}

QString outlineText(const base::Record &record)
{
    QString text;
    for (const base::OutlineItem &item : base::outline(record)) {
        QString number = item.number;
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
        // Two spaces for each level below the first: number "2.1.", title "Кофраж" and depth 2
        // give "  2.1 Кофраж".
        text += QString(2 * item.depth - 2, QLatin1Char(' '))
            + QStringLiteral("%1 %2\n").arg(number, item.title);
    }
    return text;
}

// Returns false with a message for an unknown id or a section that cannot be read. Both `out` and
// `error` may be null.
bool variantSectionOf(const base::BaseIndex &index, qint64 id, const QString &section,
    BaseSection *out, QString *error)
{
    const std::optional<base::Record> record = index.record(id);
    if (!record) {
        if (error)
            *error = QStringLiteral("Няма вариант %1 в базата — номерата идват от search_base / "
                                    "list_variants.")
                         .arg(id);
        return false;
    }
    QString readError;
    const QString text = index.text(*record, section, &readError);
    // The error text decides, not the section text, so an empty section read without an error
    // still counts as success.
    if (!readError.isEmpty()) {
        if (error) {
            // The outline is added so that the caller can see which sections exist and ask again.
            const QString outline = outlineText(*record);
            *error = outline.isEmpty() ? readError
                                       : readError + QStringLiteral(" Разделите са:\n") + outline;
        }
        return false;
    }
    if (out)
        *out = basesearch::sectionOf(index, *record, text);
    return true;
}

// Installs the entries that read records and files. An id without a record gives an empty string
// instead of an error, except for the section reader, which reports it.
void bindReaders(base::BaseIndex *index)
{
    setBaseVariantText([index](qint64 id) {
        const std::optional<base::Record> r = index->record(id);
        return r ? index->text(*r) : QString();
    });
    setBaseVariantSection(
        [index](qint64 id, const QString &section, BaseSection *out, QString *error) {
            return variantSectionOf(*index, id, section, out, error);
        });
    setBaseVariantFile([index](qint64 id) {
        const std::optional<base::Record> r = index->record(id);
        return r ? r->file : QString();
    });
    setBaseHasFile([index](const QString &prefix) {
        for (const base::ThemeEntry &t : index->themes()) {
            // Compares the bare file name, so the prefix must not contain a folder: "12-" matches
            // "a/12-x.md".
            if (fileNameOf(t.first).startsWith(prefix))
                return true;
        }
        return false;
    });
    setBaseImageSearch([index](const QString &query, int limit) {
        return basesearch::imageSearch(*index, query, limit);
    });
}

void bindAnswers(base::BaseIndex *index)
{
    setBaseNormKeys([index] { return normKeysOf(*index); });
    setBaseTechnologySearch(
        [index](const QString &text) { return basesearch::technologySearch(*index, text); });
    setBasePartSearch([index](const QString &query, const QString &pattern, int limit) {
        return basesearch::partSearch(*index, query, pattern, limit);
    });
    setBaseFamilyMedian([index](const QString &file) { return familyMedianOf(*index, file); });
    setBaseVariantChars([index](qint64 id) {
        const std::optional<base::Record> r = index->record(id);
        return r ? r->chars : 0;
    });
    setBaseSuggestions(
        [index](const QString &query, const QString &themeFile, const QList<QString> &orderKinds) {
            return basesearch::suggestions(*index, query, themeFile, orderKinds);
        });
}

void clearHooks()
{
    hooks() = Hooks();
}

// The stamp follows the index through its rebuilds.
void followRebuilds(base::BaseIndex *index)
{
    // The old connection is cut first, so that one index at most drives the stamp. With null
    // nothing is connected in its place.
    Binding &b = binding();
    QMutexLocker lock(&b.mutex);
    QObject::disconnect(b.rebuilt);
    if (index) {
        b.rebuilt = QObject::connect(
            index, &base::BaseIndex::finished, index, [index](bool, const QString &) {
                // A signal from a replaced index may still arrive late; without this test it would
                // overwrite the stamp of the current one.
                if (binding().index.load() == index)
                    setStamp(stampOf(index->stats()));
            });
    }
}

} // namespace baseaccessimpl

static baseaccessimpl::Hooks &baseHookTable()
{
    return baseaccessimpl::hooks();
}

// This and the setters below replace a single entry, and an empty function unsets it. A later
// installBaseAccess overwrites whatever was set here.
void setBaseVariantText(BaseVariantTextHook hook)
{
    baseHookTable().variantText = std::move(hook);
}
void setBaseVariantSection(BaseVariantSectionHook hook)
{
    baseHookTable().variantSection = std::move(hook);
}
void setBaseVariantFile(BaseVariantFileHook hook)
{
    baseHookTable().variantFile = std::move(hook);
}
void setBaseHasFile(BaseHasFileHook hook)
{
    baseHookTable().hasFile = std::move(hook);
}
void setBaseTechnologySearch(BaseTechnologySearchHook hook)
{
    baseHookTable().technologySearch = std::move(hook);
}
void setBasePartSearch(BasePartSearchHook hook)
{
    baseHookTable().partSearch = std::move(hook);
}
void setBaseImageSearch(BaseImageSearchHook hook)
{
    baseHookTable().imageSearch = std::move(hook);
}
void setBaseNormKeys(BaseNormKeysHook hook)
{
    baseHookTable().normKeys = std::move(hook);
}
void setBaseFamilyMedian(BaseFamilyMedianHook hook)
{
    baseHookTable().familyMedian = std::move(hook);
}
void setBaseVariantChars(BaseVariantCharsHook hook)
{
    baseHookTable().variantChars = std::move(hook);
}
void setBaseSuggestions(BaseSuggestionsHook hook)
{
    baseHookTable().suggestions = std::move(hook);
}

QString baseVariantText(qint64 id)
{
    return baseHookTable().variantText ? baseHookTable().variantText(id) : QString();
}

// Tells a missing base from a variant with empty text, which baseVariantText alone cannot show.
bool haveBaseVariantText()
{
    return bool(baseHookTable().variantText);
}

// Without an entry it fails with a message that the base is not chosen in the settings, and leaves
// `out` untouched.
bool baseVariantSection(qint64 id, const QString &section, BaseSection *out, QString *error)
{
    if (baseHookTable().variantSection)
        return baseHookTable().variantSection(id, section, out, error);
    if (error)
        *error = QStringLiteral("Базата с технически предложения не е избрана (Настройки).");
    return false;
}

QString baseVariantFile(qint64 id)
{
    return baseHookTable().variantFile ? baseHookTable().variantFile(id) : QString();
}

bool baseHasFile(const QString &prefix)
{
    return baseHookTable().hasFile ? baseHookTable().hasFile(prefix) : false;
}

// Needs both entries, since they can be set separately.
bool haveBaseFiles()
{
    return baseHookTable().hasFile && baseHookTable().variantFile;
}

QList<QString> baseTechnologySearch(const QString &text)
{
    return baseHookTable().technologySearch ? baseHookTable().technologySearch(text)
                                            : QList<QString>();
}

QList<QString> basePartSearch(const QString &query, const QString &filePattern, int limit)
{
    return baseHookTable().partSearch ? baseHookTable().partSearch(query, filePattern, limit)
                                      : QList<QString>();
}

QList<BaseImageHit> baseImageSearch(const QString &query, int limit)
{
    return baseHookTable().imageSearch ? baseHookTable().imageSearch(query, limit)
                                       : QList<BaseImageHit>();
}

// With an installed index this may block until the background task is finished, or compute the set
// on the calling thread.
QSet<QString> baseNormKeys()
{
    return baseHookTable().normKeys ? baseHookTable().normKeys() : QSet<QString>();
}

bool haveBaseNormKeys()
{
    return bool(baseHookTable().normKeys);
}

// The 0 stands both for a missing base and for a file without a typical theme, so callers cannot
// tell the two apart.
int baseFamilyMedian(const QString &file)
{
    return baseHookTable().familyMedian ? baseHookTable().familyMedian(file) : 0;
}

int baseVariantChars(qint64 id)
{
    return baseHookTable().variantChars ? baseHookTable().variantChars(id) : 0;
}

QList<BaseSuggestion> baseSuggestions(
    const QString &query, const QString &themeFile, const QList<QString> &orderKinds)
{
    return baseHookTable().suggestions ? baseHookTable().suggestions(query, themeFile, orderKinds)
                                       : QList<BaseSuggestion>();
}

// Acts on the calling thread, so a thread that has used the base must call it itself; without an
// index it does nothing.
void releaseBaseThread()
{
    if (baseHookTable().release)
        baseHookTable().release();
}

// Does not go through the table, so it works without an installed index too.
QList<QString> objectKindsOf(const QString &text)
{
    return base::objectKinds(text);
}

// Empty when no index is installed or its statistics are not ok. Comparing it with an earlier
// value shows whether the base has changed.
QString baseStamp()
{
    QMutexLocker lock(&baseaccessimpl::binding().mutex);
    return baseaccessimpl::binding().stamp;
}

void installBaseAccess(base::BaseIndex *index)
{
    // Stored before the rebuild handler is connected, because the handler compares its own index
    // with this one.
    baseaccessimpl::binding().index.store(index);
    baseaccessimpl::followRebuilds(index);
    if (!index) {
        baseaccessimpl::setStamp({});
        baseaccessimpl::clearHooks();
        return;
    }
    const base::IndexStats stats = index->stats();
    // Set after followRebuilds has returned, as both take the same mutex.
    baseaccessimpl::setStamp(baseaccessimpl::stampOf(stats));
    baseHookTable().release = [index] { index->releaseThreadConnection(); };
    baseaccessimpl::bindReaders(index);
    // Only the background task depends on usable statistics; the entries are installed either way.
    // It starts before the norm-key entry is set, so that the first query can wait for it instead
    // of computing.
    if (stats.ok)
        baseaccessimpl::startNormKeys(*index, stats);
    baseaccessimpl::bindAnswers(index);
}

base::BaseIndex *baseAccess()
{
    return baseaccessimpl::binding().index.load();
}

} // namespace tp
