/*
 * Follows each error from one check to the next and tells whether the last recorded result still
 * fits the chapters. otbelezhiProverka compares the errors just found with the stored history,
 * raises a count only if the chapters have changed since, and writes the history anew;
 * opitiNaGreshkite reads the same counts back. lastCheck works on the separate result file and
 * compares its versions with the store's. Nothing is kept in memory between calls: the state is in
 * the two files and in the document versions.
 */
#include "domains/tp/checks/checkhistory.h"

#include "core/fileio.h"
#include "domains/tp/chapters/log.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/documents/reqcheck.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace tp {

namespace tp_checkhistory_detail {

QString historyPath(const OrderStore *store, const QString &orderId)
{
    return tpDir(store, orderId) + QStringLiteral("/proverka-hod.json");
}

// The object of a JSON file; opened tells whether the file could be read.
QJsonObject readObject(const QString &path, bool *opened)
{
    QFile f(path);
    *opened = f.open(QIODevice::ReadOnly);
    // A file that opens but holds no valid JSON object gives an empty object with opened still
    // true.
    return *opened ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// A stored count: the member "n" of an object, or the integer itself.
int storedCount(const QJsonValue &value)
{
    // Both stored shapes are read: {"n": 2, "red": "…"} and a bare 2 each give 2, and anything
    // else gives 0.
    if (value.isObject())
        return value.toObject().value(QStringLiteral("n")).toInt(0);
    return value.isDouble() ? value.toInt(0) : 0;
}

// A bare integer carries no hash; the empty result means "unknown" and is not taken as a changed
// line.
QString storedLine(const QJsonValue &value)
{
    return value.isObject() ? value.toObject().value(QStringLiteral("red")).toString() : QString();
}

// The sum of the chapter documents' versions: it changes when a chapter is
// written.
qint64 chapterMark(const OrderStore *store, const QString &orderId)
{
    qint64 mark = 0;
    for (const QString &id : store->documentIds(orderId)) {
        // Documents that are not chapters are left out, so writing the params does not look like
        // work on the text.
        if (TpChapterDocument::isChapterId(id))
            mark += store->version(orderId, id);
    }
    return mark;
}

// FNV-1a (64 bits) of the UTF-8 bytes, in lower-case hexadecimal.
QString fnv1a64(const QString &text)
{
    quint64 h = 14695981039346656037ULL;
    for (const char c : text.toUtf8()) {
        // The XOR must come before the multiplication, and the product wraps at 64 bits by design.
        // The cast through quint8 stops bytes above 127, which Cyrillic text is full of, from
        // being sign-extended.
        h ^= quint64(quint8(c));
        h *= 1099511628211ULL;
    }
    return QString::number(h, 16);
}

// The hashes of the issues' lines, each document read once.
class LineHashes
{
public:
    LineHashes(const OrderStore *store, const QString &orderId)
        : m_store(store)
        , m_orderId(orderId)
    {
    }

    QString of(const CheckIssue &issue)
    {
        // An issue without a document or a line has nothing to hash.
        if (issue.doc.isEmpty() || issue.line < 1)
            return QString();
        auto it = m_lines.find(issue.doc);
        if (it == m_lines.end())
            it = m_lines.insert(issue.doc, m_store->document(m_orderId, issue.doc).split(QLatin1Char('\n')));
        if (it->size() < issue.line)
            return QString();
        // Runs of blanks are collapsed first, so a change of spacing alone does not count as an
        // edited line.
        return fnv1a64(it->at(issue.line - 1).simplified());
    }

private:
    const OrderStore *m_store;
    QString m_orderId;
    QHash<QString, QStringList> m_lines;
};

// What the last check left behind; the defaults stand for no history at all.
struct Previous
{
    QJsonObject errors;
    // Below zero means no usable mark, which keeps `changed` false on a first check.
    qint64 mark = -1;
    int count = 0;
};

Previous readPrevious(const QString &path)
{
    bool opened = false;
    const QJsonObject history = readObject(path, &opened);
    Previous p;
    if (!opened)
        return p;
    p.errors = history.value(QStringLiteral("greshki")).toObject();
    const QJsonValue mark = history.value(QStringLiteral("beleg"));
    // Only a whole number is accepted; 7.5 leaves the mark at -1.
    if (mark.isDouble() && mark.toDouble() == double(mark.toInteger()))
        p.mark = mark.toInteger();
    p.count = history.value(QStringLiteral("broi")).toInt(0);
    return p;
}

} // namespace tp_checkhistory_detail

// Running the check again without writing a chapter leaves the counts as they are. An error that
// has disappeared is not recorded, so it starts from 0 if it comes back.
QHash<QString, int> otbelezhiProverka(const OrderStore *store, const QString &orderId,
                                      const QList<CheckIssue> &issues)
{
    using namespace tp_checkhistory_detail;
    QHash<QString, int> result;
    if (!store || !store->hasOrder(orderId))
        return result;
    const QString path = historyPath(store, orderId);
    const Previous previous = readPrevious(path);
    const qint64 mark = chapterMark(store, orderId);
    const int errors = int(std::count_if(issues.cbegin(), issues.cend(), [](const CheckIssue &i) { return i.error; }));
    const bool changed = previous.mark >= 0 && previous.mark != mark;
    // Means that more than 80 % of the earlier errors remain, in whole numbers. After 10 errors, 9
    // now give 90 > 80 and no progress; 8 give 80 > 80, which is false.
    const bool noProgress = changed && previous.count > 0 && 10 * errors > 8 * previous.count;
    LineHashes lines(store, orderId);
    QJsonObject recorded;
    for (const CheckIssue &issue : issues) {
        if (!issue.error)
            continue;
        const QString key = greshkaKluch(issue.code, issue.doc, issue.message);
        // Issues that share a key count once, and the first one supplies the line hash.
        if (result.contains(key))
            continue;
        const QString hash = lines.of(issue);
        int count = 0;
        if (previous.errors.contains(key)) {
            const QJsonValue before = previous.errors.value(key);
            const QString beforeLine = storedLine(before);
            const bool lineChanged = !beforeLine.isEmpty() && !hash.isEmpty() && beforeLine != hash;
            // A new error has 0. A known one gains 1 only if the chapters changed and either its
            // own line was edited or the errors as a whole hardly fell; otherwise it keeps its
            // count.
            count = storedCount(before) + (changed && (lineChanged || noProgress) ? 1 : 0);
        }
        result.insert(key, count);
        recorded.insert(key, QJsonObject{{QStringLiteral("n"), count}, {QStringLiteral("red"), hash}});
    }
    const QJsonObject history{{QStringLiteral("beleg"), mark}, {QStringLiteral("broi"), errors},
                              {QStringLiteral("greshki"), recorded}};
    QString error;
    // If the write fails the counts are still returned, and the next check compares with the older
    // file.
    if (!QDir().mkpath(tpDir(store, orderId))
        || !writeFileViaTemp(path, QJsonDocument(history).toJson(QJsonDocument::Compact), &error))
        qCWarning(lcTp) << "the check history was not written:" << error;
    return result;
}

QHash<QString, int> opitiNaGreshkite(const OrderStore *store, const QString &orderId)
{
    using namespace tp_checkhistory_detail;
    QHash<QString, int> counts;
    if (!store || !store->hasOrder(orderId))
        return counts;
    bool opened = false;
    // An unreadable file gives an empty object, hence no counts, so `opened` needs no test here.
    const QJsonObject history = readObject(historyPath(store, orderId), &opened);
    const QJsonObject errors = history.value(QStringLiteral("greshki")).toObject();
    for (auto it = errors.constBegin(); it != errors.constEnd(); ++it)
        counts.insert(it.key(), storedCount(it.value()));
    return counts;
}

QJsonObject lastCheck(const OrderStore *store, const QString &orderId)
{
    using namespace tp_checkhistory_detail;
    if (!store || !store->hasOrder(orderId))
        return QJsonObject();
    bool opened = false;
    QJsonObject result = readObject(tpDir(store, orderId) + QStringLiteral("/proverka.json"), &opened);
    if (!opened)
        return QJsonObject();
    const QJsonObject versions = result.value(QStringLiteral("versions")).toObject();
    bool stale = false;
    // One differing version is enough to make the result stale, and the loop stops there.
    for (auto it = versions.constBegin(); it != versions.constEnd() && !stale; ++it)
        stale = it.value().toInt(0) != store->version(orderId, it.key());
    // The first loop sees only recorded documents; this one catches a chapter added since the
    // check.
    for (const QString &id : store->documentIds(orderId)) {
        if (!stale && TpChapterDocument::isChapterId(id) && !versions.contains(id))
            stale = true;
    }
    result.insert(QStringLiteral("stale"), stale);
    return result;
}

} // namespace tp
