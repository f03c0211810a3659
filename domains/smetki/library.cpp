// The price library: build (prices in euros, ids, word index, objects) and
// the queries of the price tools.
#include "domains/smetki/library.h"
#include "domains/smetki/regex.h"

#include "domains/an/money.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <vector>

namespace smetki {

using namespace detail;

namespace {

// Prices in leva are divided by this rate to give euros.
constexpr double kLevaPerEuro = 1.95583;
constexpr double kVatFactor = 1.2;
// A work found in more files than this is left out of the pair counting in findObjects, because
// the pairs grow with the square of the files: 200 files already give 19 900 pairs.
constexpr int kMaxKeyFiles = 200;

// The mark counts only at the start of the name or after a separator, so letters inside a word do
// not match, and the digits after it are captured. "Оферта_рев.2" gives 2.
const QRegularExpression &revisionMark()
{
    static const QRegularExpression re = compiled(
        QStringLiteral("(?:^|[\\s_\\-.,(])(?:рев(?:изия)?|rev|версия|v|вер)[\\s._-]*(\\d+)"), kCi | kUnicode);
    return re;
}

// The character after a mark is only looked at, not consumed, so in "копие final" the same blank
// can end the first mark and begin the second.
const QRegularExpression &copyMark()
{
    static const QRegularExpression re = compiled(
        QStringLiteral("\\(\\d+\\)|(?:^|[^\\p{L}])(?:копие|copy|of|final|финал|окончателн\\p{L}*|нова?о?|"
                       "стара?о?|backup)(?=$|[^\\p{L}])"),
        kCi | kUnicode);
    return re;
}

// Both day-first and year-first dates fit: "12.05.2024" and "2024-05-12".
const QRegularExpression &dateMark()
{
    static const QRegularExpression re = compiled(QStringLiteral("\\d{1,4}[-_.]\\d{1,2}[-_.]\\d{2,4}"));
    return re;
}

const QRegularExpression &notLetterOrDigit()
{
    static const QRegularExpression re = compiled(QStringLiteral("[^\\p{L}\\p{N}]+"), kUnicode);
    return re;
}

// Words of a file name that say nothing about the project.
const QRegularExpression &genericWords()
{
    // Matched against the output of objectName, where the separators are already gone, so the
    // words are sought inside run-together text without word boundaries. "обект" followed by a
    // digit stays, since the number tells one object from another.
    static const QRegularExpression re = compiled(
        QStringLiteral("кс[сc]|кс|количествен\\p{L}*|стойностн\\p{L}*|сметка|оферта|ценово|предложение|"
                       "приложение|анализи|анализни|цени|работна|нови|към|обект(?!\\d)"),
        kCi | kUnicode);
    return re;
}

const QRegularExpression &digit()
{
    static const QRegularExpression re = compiled(QStringLiteral("\\d"));
    return re;
}

// Union-find over file indexes, halving the path on each look-up.
struct Sets
{
    // An index that is its own parent is the root of its set; at first every file is alone in its
    // set.
    QList<int> parent;
    explicit Sets(qsizetype n)
        : parent(n)
    {
        for (qsizetype i = 0; i < n; ++i)
            parent[i] = int(i);
    }
    int root(int x)
    {
        while (parent[x] != x) {
            // Points x at its grandparent, which shortens the chain for later look-ups without
            // changing the root.
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    }
    // The root of b becomes the root of the merged set; joining two members of one set changes
    // nothing.
    void join(int a, int b) { parent[root(a)] = root(b); }
};

// The folder part of a library path (without its last "/" section).
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// Clamped so that the result can index the four kindCounts whatever value the kind holds.
int kindIndex(Kind k)
{
    return std::clamp(int(k), 0, 3);
}

// Digits of the shortest prefix (at least 6) that no other digest shares.
QList<int> idLengths(const QList<QByteArray> &digests)
{
    QList<int> order(digests.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // After sorting, the digest sharing the longest prefix with a given one is next to it, so
    // comparing neighbours replaces comparing all pairs.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return digests.at(a) < digests.at(b); });
    const auto common = [&](int a, int b) {
        const QByteArray &x = digests.at(a);
        const QByteArray &y = digests.at(b);
        int n = 0;
        while (n < x.size() && n < y.size() && x.at(n) == y.at(n))
            ++n;
        return n;
    };
    QList<int> lengths(digests.size(), 6);
    for (qsizetype k = 0; k + 1 < order.size(); ++k) {
        const int c = common(order.at(k), order.at(k + 1));
        // One digit past the common prefix tells two digests apart: a pair sharing 7 digits needs
        // 8. The cap of 40 is the whole SHA-1 in hex and is reached by equal digests.
        const int need = std::min(40, std::max(6, c + 1));
        // An entry has a neighbour on each side, so the longer of the two needs is kept.
        lengths[order.at(k)] = std::max(lengths.at(order.at(k)), need);
        lengths[order.at(k + 1)] = std::max(lengths.at(order.at(k + 1)), need);
    }
    return lengths;
}

} // namespace

void rankCandidates(QList<Ranked> &candidates)
{
    // Not a strict weak order over chains of close scores: a stable merge
    // sort, unlike an introsort, never steps outside the list for that.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Ranked &x, const Ranked &y) {
        // Scores 0.900 and 0.896 count as equal and the date decides; 0.900 and 0.894 are ordered
        // by score.
        if (std::abs(x.score - y.score) > 0.005)
            return x.score > y.score;
        if (x.date != y.date) {
            if (!x.date.isValid())
                return false;
            if (!y.date.isValid())
                return true;
            return x.date > y.date;
        }
        return x.index < y.index;
    });
}

// build() puts the same key together inline to reuse the unit it has just normalised. The two must
// stay identical, or alike() will miss the indexed lines.
QString twinKey(const Entry &e)
{
    // A name that yields no words falls back to its normalised form; otherwise all such names with
    // the same unit and kind would share one key.
    const QString w = e.words.isEmpty() ? normName(e.name) : e.words;
    return w + QLatin1Char('|') + normUnit(e.unit) + QLatin1Char('|') + QString::number(int(e.kind))
        + (e.label.isEmpty() ? QLatin1String("|0") : QLatin1String("|1"));
}

// Marks are removed while the separators are still there, because the patterns rely on them; only
// then is the rest lower-cased and squeezed. "Училище_рев.2_12.05.2023.xlsx" becomes "училище"
// with revision 2.
QString Library::objectName(const QString &path, int *revision)
{
    QString name = QFileInfo(path).completeBaseName();
    const QRegularExpressionMatch m = revisionMark().match(name);
    int rev = 0;
    if (m.hasMatch()) {
        bool ok = false;
        // A digit run too long for an int fails to convert and counts as revision 0, the same as
        // no mark.
        rev = m.captured(1).toInt(&ok);
        if (!ok)
            rev = 0;
    }
    if (revision)
        *revision = rev;
    name.remove(revisionMark());
    name.remove(copyMark());
    name.remove(dateMark());
    name = name.toLower();
    name.remove(notLetterOrDigit());
    return name;
}

// The steps depend on each other: lines are priced and filtered first, since every index stores
// positions in the filtered list; words and units come before findObjects, which reads them;
// weights need the finished postings, and norms need the weights.
void Library::build()
{
    QElapsedTimer timer;
    timer.start();
    byId.clear();
    byTwinKey.clear();
    postings.clear();
    weights.clear();
    norms.clear();
    QList<int> euroCount(files.size(), 0);
    for (Parsed &f : files) {
        f.kindCounts = {};
        f.currencyByDate = 0;
        f.mostlyEur = false;
    }

    QList<Entry> kept;
    kept.reserve(entries.size());
    for (Entry &e : entries) {
        // Dropping lines without a valid file here lets the later code index files by fileIndex
        // without checking.
        if (e.fileIndex < 0 || e.fileIndex >= files.size())
            continue;
        Parsed &f = files[e.fileIndex];
        if (f.excluded)
            continue;
        bool eur = false;
        // The user's correction for the file wins, then the currency known for the line. Failing
        // both, the file's date decides: a year after 2025 means euros, while an earlier or
        // missing date means leva.
        if (!f.currency.isEmpty()) {
            eur = f.currency == u"EUR";
        } else if (e.currencyKnown) {
            eur = e.eur;
        } else {
            eur = f.date.isValid() && f.date.year() > 2025;
            // Counted before the price check below, so lines dropped there are included in this
            // number.
            ++f.currencyByDate;
        }
        // Only 0 and 1 are corrections by the user; any other value, such as the default -1,
        // leaves the decision to the line.
        const bool withVat = (f.vat == 0 || f.vat == 1) ? f.vat == 1 : e.withVat;
        // For example, 234.70 leva with VAT is 234.70 / 1.95583 / 1.2 = 100.00 euros.
        e.priceEur = an::round2(e.price / (eur ? 1.0 : kLevaPerEuro) / (withVat ? kVatFactor : 1.0));
        // Written as a negation so that NaN is dropped as well as zero and negative prices. A
        // price that rounds to 0.00 goes too.
        if (!(e.priceEur > 0))
            continue;
        ++f.kindCounts[kindIndex(e.kind)];
        if (eur)
            ++euroCount[e.fileIndex];
        // The entry is moved from, so everything needed from it must be read above this line.
        kept.append(std::move(e));
    }
    entries = std::move(kept);

    for (qsizetype i = 0; i < files.size(); ++i) {
        Parsed &f = files[i];
        const int sum = f.kindCounts[0] + f.kindCounts[1] + f.kindCounts[2] + f.kindCounts[3];
        // Strictly more than half of the kept lines: 3 euro lines of 5 pass (5 < 6), 2 of 4 do not
        // (4 < 4). A file without kept lines stays false.
        f.mostlyEur = sum >= 1 && sum < 2 * euroCount.at(i);
    }

    QList<QByteArray> digests;
    digests.reserve(entries.size());
    for (const Entry &e : std::as_const(entries)) {
        // The id comes from where the line stands and what it names, not from its price or its
        // position in the list, so a corrected price or another load order leaves the digest
        // unchanged.
        const QString key = files.at(e.fileIndex).path + QLatin1Char('|') + e.place + QLatin1Char('|')
            + kindName(e.kind) + QLatin1Char('|') + e.name + QLatin1Char('|') + e.unit;
        digests.append(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
    }
    const QList<int> lengths = idLengths(digests);
    // Kept until the end of build, because the norms can be summed only after every word has its
    // weight.
    QList<QStringList> entryWords;
    entryWords.reserve(entries.size());
    m_units.clear();
    m_digits.clear();
    m_units.reserve(entries.size());
    m_digits.reserve(entries.size());
    // Estimates repeat their names across revisions and copies: each
    // distinct name is split into words once.
    QHash<QString, QStringList> wordsOfName;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Entry &e = entries[i];
        // The shortened length depends on the other digests, so an id may gain digits when more
        // files are loaded.
        e.id = QString::fromLatin1(digests.at(i).left(lengths.at(i)));
        byId.insert(e.id, int(i)); // equal digests: the later line keeps the id
        auto known = wordsOfName.constFind(e.name);
        if (known == wordsOfName.cend())
            known = wordsOfName.insert(e.name, smetki::words(e.name));
        const QStringList w = known.value();
        e.words = w.join(QLatin1Char(' '));
        // Appended once per entry in the same order, so the index of an entry is also the index of
        // its unit and digit mark.
        m_units.append(normUnit(e.unit));
        m_digits.append(e.name.contains(digit()));
        // The twin key, with the unit just normalised.
        const QString key = (e.words.isEmpty() ? normName(e.name) : e.words) + QLatin1Char('|') + m_units.last()
            + QLatin1Char('|') + QString::number(int(e.kind)) + (e.label.isEmpty() ? QLatin1String("|0") : QLatin1String("|1"));
        byTwinKey[key].append(int(i));
        for (const QString &word : w)
            postings[word].append(int(i));
        entryWords.append(w);
    }

    // Must follow the loop above: the grouping compares the words and the cached units set there.
    findObjects();

    const double n = entries.isEmpty() ? 1.0 : double(entries.size());
    // Rare words weigh more. Among 1000 entries a word met 10 times gets ln(101) + 0.3, about
    // 4.92, and one met 1000 times gets ln(2) + 0.3, about 0.99. The weight stays above 0.3, and
    // find() relies on it being positive.
    for (auto it = postings.cbegin(); it != postings.cend(); ++it)
        weights.insert(it.key(), std::log(n / double(it.value().size()) + 1) + 0.3);
    norms.reserve(entries.size());
    for (const QStringList &w : std::as_const(entryWords)) {
        // The total weight of the entry's words, by which find() measures how much of the entry a
        // query covers.
        double sum = 0;
        for (const QString &word : w)
            sum += weights.value(word, 0.0);
        norms.append(sum);
    }
    buildMs = timer.elapsed();
}

// Joins files by three signs: shared works with equal quantities, the same name in the same
// folder, and the same name elsewhere with mostly the same works. Joins are transitive, so two
// files may end up in one object through a third without resembling each other.
void Library::findObjects()
{
    const bool cached = m_units.size() == entries.size();
    const auto unitOf = [&](const Entry &e) {
        // The index comes from the entry's address, so the argument must be a reference into
        // entries, never a copy.
        return cached ? m_units.at(&e - entries.constData()) : normUnit(e.unit);
    };
    const qsizetype n = files.size();
    Sets sets(n);
    QList<int> keptCount(n, 0);
    for (const Entry &e : std::as_const(entries)) {
        if (e.fileIndex >= 0 && e.fileIndex < n)
            ++keptCount[e.fileIndex];
    }

    // Lines with quantities shared by two files.
    QList<QSet<QString>> qtyKeys(n);
    QHash<QString, QSet<int>> keyFiles;
    for (const Entry &e : std::as_const(entries)) {
        // Only lines of kind Smr with a positive quantity count as evidence; a work without its
        // quantity could belong to many projects.
        if (e.kind != Kind::Smr || !e.hasQty || !(e.qty > 0) || e.fileIndex < 0 || e.fileIndex >= n)
            continue;
        // Quantities are compared as text with three decimals, so differences below that precision
        // do not separate two lines.
        const QString key = e.words + QLatin1Char('|') + unitOf(e) + QLatin1Char('|')
            + QString::number(e.qty, 'f', 3);
        qtyKeys[e.fileIndex].insert(key);
        keyFiles[key].insert(e.fileIndex);
    }
    QHash<quint64, int> shared;
    for (auto it = keyFiles.cbegin(); it != keyFiles.cend(); ++it) {
        if (it.value().size() > kMaxKeyFiles)
            continue;
        QList<int> list(it.value().cbegin(), it.value().cend());
        // Sorted so that a pair of files always has the lower index first and therefore a single
        // key in shared.
        std::sort(list.begin(), list.end());
        // The lower index goes into the upper 32 bits and the higher into the lower 32, to be
        // unpacked below.
        for (qsizetype a = 0; a < list.size(); ++a)
            for (qsizetype b = a + 1; b < list.size(); ++b)
                ++shared[(quint64(quint32(list.at(a))) << 32) | quint32(list.at(b))];
    }
    for (auto it = shared.cbegin(); it != shared.cend(); ++it) {
        const int a = int(it.key() >> 32);
        const int b = int(it.key() & 0xffffffffu);
        // Counts distinct keys, including those skipped above for occurring in too many files.
        const qsizetype smaller = std::min(qtyKeys.at(a).size(), qtyKeys.at(b).size());
        // At least 3 shared lines and at least half of the smaller file: with 10 keys in the
        // smaller file 5 are needed, with 4 keys the floor of 3 decides.
        if (it.value() >= 3 && 2 * it.value() >= smaller)
            sets.join(a, b);
    }

    // The same name in the same folder; names that say something listed.
    QHash<QString, int> seen;
    QHash<QString, QList<int>> byName;
    QStringList nameOrder;
    m_revisions = QList<int>(n, 0);
    for (qsizetype i = 0; i < n; ++i) {
        int rev = 0;
        const QString name = objectName(files.at(i).path, &rev);
        // Stored before the skip below, because newer() may ask for the revision of any file.
        m_revisions[i] = rev;
        if (keptCount.at(i) < 1 || name.isEmpty())
            continue;
        // Within one folder the equal name is enough and the contents are not compared; this
        // brings together revisions and copies whose lines have changed.
        const QString text = folderOf(files.at(i).path) + QLatin1Char('|') + name;
        const auto found = seen.constFind(text);
        if (found != seen.cend())
            sets.join(found.value(), int(i));
        else
            seen.insert(text, int(i));
        QString rest = name;
        rest.remove(genericWords());
        // A name made only of generic words, such as "ценово предложение", leaves nothing here and
        // must not link files of different folders. One or two leftover characters are too few as
        // well.
        if (rest.size() > 2) {
            // Remembers the order of first appearance, since iterating the hash would give no
            // fixed order.
            if (!byName.contains(name))
                nameOrder.append(name);
            byName[name].append(int(i));
        }
    }

    // The same name elsewhere under one first-level folder: joined when
    // most of their works agree.
    for (const QString &name : std::as_const(nameOrder)) {
        const QList<int> &list = byName[name];
        if (list.size() < 2)
            continue;
        // Seeded with the files of this name, so that the scan below keeps the lines of these
        // files only.
        QHash<int, QSet<QString>> keys;
        for (int f : list)
            keys.insert(f, {});
        for (const Entry &e : std::as_const(entries)) {
            if (e.kind == Kind::Smr && keys.contains(e.fileIndex))
                keys[e.fileIndex].insert(e.words + QLatin1Char('|') + unitOf(e));
        }
        for (qsizetype a = 0; a < list.size(); ++a) {
            for (qsizetype b = a + 1; b < list.size(); ++b) {
                const int fa = list.at(a);
                const int fb = list.at(b);
                // The first two sections of the paths must be equal: "A/B/x.xlsx" and
                // "A/B/C/x.xlsx" go on, "A/B/x.xlsx" and "A/C/x.xlsx" do not.
                if (files.at(fa).path.section(QLatin1Char('/'), 0, 1)
                    != files.at(fb).path.section(QLatin1Char('/'), 0, 1))
                    continue;
                const QSet<QString> &ka = keys[fa];
                const QSet<QString> &kb = keys[fb];
                if (ka.isEmpty() || kb.isEmpty())
                    continue;
                const QSet<QString> &small = ka.size() <= kb.size() ? ka : kb;
                const QSet<QString> &large = ka.size() <= kb.size() ? kb : ka;
                qsizetype common = 0;
                for (const QString &k : small)
                    common += large.contains(k) ? 1 : 0;
                // At least 3 common works and 70 % of the smaller set, in whole numbers: 7 of 10
                // pass (70 >= 70), 6 of 10 do not.
                if (common >= 3 && 10 * common >= 7 * small.size())
                    sets.join(fa, fb);
            }
        }
    }

    // The object number is the index of the set's root file. It serves to compare files for
    // equality and says nothing about their order.
    for (qsizetype i = 0; i < n; ++i)
        files[i].object = sets.root(int(i));
}

bool Library::newer(int a, int b) const
{
    const Parsed &fa = files.at(a);
    const Parsed &fb = files.at(b);
    if (fa.date != fb.date) {
        // A file without a date is older than any dated one; the revision is looked at only when
        // the dates are equal or both missing.
        if (!fa.date.isValid())
            return false;
        if (!fb.date.isValid())
            return true;
        return fa.date > fb.date;
    }
    int ra = 0;
    int rb = 0;
    // The cached revisions exist only after findObjects; before that they are read from the paths
    // again.
    if (m_revisions.size() == files.size()) {
        ra = m_revisions.at(a);
        rb = m_revisions.at(b);
    } else {
        (void)objectName(fa.path, &ra);
        (void)objectName(fb.path, &rb);
    }
    if (ra != rb)
        return ra > rb;
    if (fa.mtime != fb.mtime)
        return fa.mtime > fb.mtime;
    // Makes the order definite for files equal in everything else, so the choice does not depend
    // on load order.
    return fa.path > fb.path;
}

// The argument need not belong to the library; if it does, it is among the results. The pointers
// lead into entries and hold only while that list is unchanged.
QList<const Entry *> Library::alike(const Entry &e) const
{
    QList<const Entry *> out;
    const auto it = byTwinKey.constFind(twinKey(e));
    if (it == byTwinKey.cend())
        return out;
    out.reserve(it.value().size());
    for (int i : it.value())
        out.append(&entries.at(i));
    return out;
}

QList<const Entry *> Library::twins(const Entry &e) const
{
    QList<const Entry *> out;
    for (const Entry *x : alike(e)) {
        // Indexed prices are already rounded to cents, so this tolerance means the same cent and
        // merely absorbs the inexactness of doubles.
        if (std::abs(x->priceEur - e.priceEur) < 0.005)
            out.append(x);
    }
    return out;
}

QList<const Entry *> Library::exact(const QString &name, const QString &unit, const QList<Kind> &kinds) const
{
    QList<const Entry *> out;
    // A blank name or unit gives no result instead of matching lines that merely lack the same
    // thing.
    if (normUnit(unit).isEmpty() || normName(name).isEmpty())
        return out;
    for (Kind k : kinds) {
        // The probe carries no label, so only lines without a label can match it.
        Entry probe;
        probe.name = name;
        probe.unit = unit;
        probe.kind = k;
        out += alike(probe);
    }
    return out;
}

QList<ObjectPrice> Library::byObject(const QList<const Entry *> &list, const QString &unit, bool widen) const
{
    // Objects are returned in the order their first line appears in the list, not in hash order.
    QList<int> objectOrder;
    QHash<int, QList<const Entry *>> own;
    for (const Entry *e : list) {
        if (!e || e->fileIndex < 0 || e->fileIndex >= files.size())
            continue;
        const int obj = files.at(e->fileIndex).object;
        auto it = own.find(obj);
        if (it == own.end()) {
            objectOrder.append(obj);
            it = own.insert(obj, {});
        }
        if (!it.value().contains(e))
            it.value().append(e);
    }

    QList<ObjectPrice> out;
    for (int obj : std::as_const(objectOrder)) {
        const QList<const Entry *> &mine = own.value(obj);
        QList<const Entry *> walked = mine;
        // Widening collects the object's alike lines at any price, so that a newer revision with a
        // changed price is noticed.
        if (widen) {
            walked.clear();
            QSet<const Entry *> met;
            for (const Entry *e : mine) {
                for (const Entry *a : alike(*e)) {
                    if (files.at(a->fileIndex).object == obj && !met.contains(a)) {
                        met.insert(a);
                        walked.append(a);
                    }
                }
            }
        }
        int newest = mine.first()->fileIndex;
        for (const Entry *e : std::as_const(walked)) {
            if (newer(e->fileIndex, newest))
                newest = e->fileIndex;
        }
        ObjectPrice group;
        group.object = obj;
        for (const Entry *e : mine) {
            // Lines from the newest file only; older revisions of the same project must not weigh
            // in the median.
            if (e->fileIndex == newest)
                group.entries.append(e);
        }
        if (group.entries.isEmpty() && widen) {
            for (const Entry *e : std::as_const(walked)) {
                if (e->fileIndex == newest)
                    group.entries.append(e);
            }
        }
        QList<double> prices;
        for (const Entry *e : std::as_const(group.entries)) {
            // Units that do not convert give no positive factor, and the price is then taken as it
            // is.
            const double f = unitFactor(e->unit, unit);
            prices.append(e->priceEur * (f > 0 ? f : 1.0));
        }
        group.median = median(prices);
        out.append(group);
    }
    return out;
}

const Entry *Library::entry(const QString &id) const
{
    const auto it = byId.constFind(id.trimmed().toLower());
    return it == byId.cend() ? nullptr : &entries.at(it.value());
}

int Library::count(Kind kind) const
{
    const int k = int(kind);
    // An unexpected kind gives 0 here, unlike kindIndex, which counts it under the nearest slot.
    if (k < 0 || k > 3)
        return 0;
    int sum = 0;
    for (const Parsed &f : files)
        sum += f.kindCounts[k];
    return sum;
}

QList<Hit> Library::find(const QString &query, const QString &unit, const QList<Kind> &kinds, int limit,
                         int minScore) const
{
    QList<Hit> out;
    const QStringList qwords = smetki::words(query);
    if (qwords.isEmpty() || limit <= 0)
        return out;
    const double m = entries.isEmpty() ? 1.0 : double(entries.size());
    // Equals the weight of a word met once, so a query word the library does not know still
    // enlarges the total and lowers every score.
    const double unknownWeight = std::log(m + 1) + 0.3;

    double total = 0;
    // Matched weights and number-word marks by entry index; touched lists
    // the entries met, in the order first met.
    std::vector<double> matched(size_t(entries.size()), 0.0);
    std::vector<char> sharesNumber(size_t(entries.size()), 0);
    QList<int> touched;
    bool hasNumberWord = false;
    for (const QString &w : qwords) {
        const double weight = weights.value(w, unknownWeight);
        total += weight;
        const bool number = w.contains(digit());
        hasNumberWord = hasNumberWord || number;
        const auto it = postings.constFind(w);
        if (it == postings.cend())
            continue;
        for (int i : it.value()) {
            // Zero means not met yet; this works because every weight is positive.
            if (matched[size_t(i)] == 0)
                touched.append(i);
            matched[size_t(i)] += weight;
            if (number)
                sharesNumber[size_t(i)] = 1;
        }
    }
    const QString queryKey = qwords.join(QLatin1Char(' '));
    const QString queryUnit = normUnit(unit);
    const bool cached = m_units.size() == entries.size() && m_digits.size() == entries.size();
    const auto converts = [&queryUnit](const QString &a) {
        const QString &b = queryUnit;
        // A missing unit on either side excludes nothing; otherwise the units must be equal or be
        // the pair кг and т.
        return a.isEmpty() || b.isEmpty() || a == b || (a == u"кг" && b == u"т") || (a == u"т" && b == u"кг");
    };

    QList<Ranked> candidates;
    candidates.reserve(touched.size());
    for (int index : std::as_const(touched)) {
        const Entry &e = entries.at(index);
        if (!kinds.isEmpty() && !kinds.contains(e.kind))
            continue;
        QString computed;
        // The local string keeps a freshly normalised unit alive for the reference when there is
        // no cache.
        const QString &entryUnit = cached ? m_units.at(index) : (computed = normUnit(e.unit));
        if (!converts(entryUnit))
            continue;
        const double w = matched[size_t(index)];
        // Combines the matched share of the query with the matched share of the entry, so long
        // names that merely contain the query rank lower. With 8 of 10 matched and a norm of 16
        // the score is 0.62 × 0.8 + 0.38 × 0.5 = 0.686.
        double s = 0.62 * w / total + 0.38 * w / std::max(norms.value(index), 0.01);
        const bool digits = cached ? m_digits.at(index) : e.name.contains(digit());
        // An entry with digits that shares none of the query's number words probably differs in
        // size or grade, so 0.686 falls to about 0.583.
        if (hasNumberWord && !sharesNumber[size_t(index)] && digits)
            s *= 0.85;
        const QDate date = files.at(e.fileIndex).date;
        // The same words in the same order score full marks even when a unit is blank, but only an
        // equal, non-blank unit makes the hit exact.
        if (e.words == queryKey) {
            if (minScore > 100)
                continue;
            candidates.append({index, 1.0, date, !queryUnit.isEmpty() && queryUnit == entryUnit});
        } else {
            // The same words in another order could reach 1.0. The cap keeps them below an
            // identical name by more than the ranking's 0.005 tolerance.
            const double score = std::min(s, 0.99);
            // The unrounded score is compared: 59.6 fails a minimum of 60 although it would be
            // shown as 60.
            if (100 * score < minScore)
                continue;
            candidates.append({index, score, date, false});
        }
    }
    rankCandidates(candidates);

    QSet<QString> taken;
    for (const Ranked &c : std::as_const(candidates)) {
        const Entry &e = entries.at(c.index);
        // Lines with the same words, unit, price and kind would look the same to the reader, so
        // only the best ranked one is returned and the others do not use up the limit.
        const QString dup = QStringLiteral("%1|%2|%3|%4")
                                .arg(e.words, normUnit(e.unit), QString::number(e.priceEur, 'f', 2))
                                .arg(int(e.kind));
        if (taken.contains(dup))
            continue;
        if (out.size() >= limit)
            break;
        taken.insert(dup);
        Hit hit;
        hit.entry = &e;
        hit.score = int(std::lround(100 * c.score));
        hit.exact = c.exact;
        QSet<int> objects;
        // Shows how many separate projects carry this price; revisions and copies of one project
        // count once.
        for (const Entry *t : twins(e))
            objects.insert(files.at(t->fileIndex).object);
        hit.objects = int(objects.size());
        out.append(hit);
    }
    return out;
}

QString Library::source(const Entry &e) const
{
    if (e.fileIndex < 0 || e.fileIndex >= files.size())
        return {};
    const Parsed &f = files.at(e.fileIndex);
    // The last folder and the file name: "A/B/x.xlsx" becomes "B/x.xlsx". Without a date the
    // brackets stay empty.
    const QString where = f.path.section(QLatin1Char('/'), -2);
    return QStringLiteral("%1, %2 (%3)").arg(where, e.place, f.date.isValid() ? f.date.toString(QStringLiteral("MM.yyyy")) : QString());
}

} // namespace smetki
