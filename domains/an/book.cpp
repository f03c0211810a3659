/*
 * Names the kinds of resources, looks resources and analyses up in a book, and numbers resources
 * that have no code. Book searches its lists from the start on each call, while BookIndex answers
 * the same questions from tables built on demand. A BookIndex look-up first checks that its copy
 * of the list still shares the book's elements, rebuilds if not, and then probes. Its const
 * methods write these caches, so even reading changes shared state. Both ways normalize names
 * through the same function, which keeps their answers equal.
 */
#include "domains/an/book.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <bit>
#include <climits>
#include <iterator>

namespace an {

namespace {

QString kindPrefix(Kind kind)
{
    switch (kind) {
    case Kind::Labour:
        return QStringLiteral("Т");
    case Kind::Materials:
        return QStringLiteral("М");
    case Kind::Machinery:
        return QStringLiteral("Мх");
    }
    return {};
}

QString nameKey(const QString &name)
{
    return name.simplified().toLower();
}

// The slot of a kind in BookIndex; -1 for a value that is no kind.
int kindSlot(Kind kind)
{
    const int k = int(kind);
    return k >= 0 && k < int(std::size(kKinds)) ? k : -1;
}

// The hash of a name key in BookIndex's tables, seeded as QHash seeds its own.
quint32 keyHash(const QString &key)
{
    // Cut to 32 bits so that it fits the high half of a table slot.
    return quint32(qHash(key, QHashSeed::globalSeed()));
}

// Whether the book's list is still the one indexed: a list changed through
// its interface no longer shares the indexed copy's elements.
template <typename T>
bool sameList(const QList<T> &indexed, const QList<T> &current)
{
    // The indexed copy keeps its elements alive, so their address cannot be reused by another list
    // and equal addresses do mean the same elements.
    return indexed.constData() == current.constData() && indexed.size() == current.size();
}

// The number after the kind's prefix of every code of that kind, plus one.
int nextCodeNumber(const Book &book, Kind kind)
{
    // Digits must follow the prefix directly and end the code, so "М12а" has no influence on the
    // numbering.
    const QRegularExpression re(QStringLiteral("^%1(\\d+)$").arg(kindPrefix(kind)));
    int next = 1;
    for (const Resource &r : book.resources) {
        if (r.kind != kind)
            continue;
        const QRegularExpressionMatch m = re.match(r.code);
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        // The sum is made in 64 bits because 2147483647 + 1 would overflow an int; the result is
        // then capped at INT_MAX. A number too long for an int counts as 0 and does not raise
        // next.
        const qint64 candidate = (ok ? qint64(n) : 0) + 1;
        next = int(std::max<qint64>(next, std::min<qint64>(candidate, INT_MAX)));
    }
    return next;
}

} // namespace

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Labour:
        return QStringLiteral("Труд");
    case Kind::Materials:
        return QStringLiteral("Материали");
    case Kind::Machinery:
        return QStringLiteral("Механизация");
    }
    return {};
}

bool kindFromName(const QString &text, Kind *kind)
{
    const QString t = text.simplified().toLower();
    Kind found;
    if (t.startsWith(QStringLiteral("тр")) || t == QStringLiteral("т"))
        found = Kind::Labour;
    else if (t.startsWith(QStringLiteral("мех")) || t == QStringLiteral("мх"))
        found = Kind::Machinery;
    else if (t.startsWith(QStringLiteral("мат")) || t == QStringLiteral("м"))
        found = Kind::Materials;
    else
        return false;
    // The output may be null for a mere test, and is left untouched when the word is not
    // recognised.
    if (kind)
        *kind = found;
    return true;
}

bool isPieceUnit(const QString &unit)
{
    // The unit is trimmed and lower-cased before the look-up, so entries must be in lower case to
    // be found.
    static const QSet<QString> units = {
        QStringLiteral("бр"),     QStringLiteral("бр."),     QStringLiteral("броя"),
        QStringLiteral("компл"),  QStringLiteral("компл."),  QStringLiteral("комплект"),
        QStringLiteral("к-т"),    QStringLiteral("к-кт"),    QStringLiteral("бут"),
        QStringLiteral("бут."),   QStringLiteral("бутилка"), QStringLiteral("пак"),
        QStringLiteral("пак."),   QStringLiteral("оп."),     QStringLiteral("опаковка"),
        QStringLiteral("чифт"),
    };
    return units.contains(unit.trimmed().toLower());
}

const QStringList &paramLabels()
{
    static const QStringList labels = {
        QStringLiteral("Допълнителни разходи върху труда, %"),
        QStringLiteral("Допълнителни разходи върху материалите, %"),
        QStringLiteral("Допълнителни разходи върху механизацията, %"),
        QStringLiteral("Печалба, %"),
        QStringLiteral("Часова ставка, €/ч.ч."),
        QStringLiteral("Машиносмяна, ч"),
    };
    return labels;
}

const Resource *Book::resource(Kind kind, const QString &name) const
{
    const QString key = nameKey(name);
    for (const Resource &r : resources) {
        if (r.kind == kind && nameKey(r.name) == key)
            return &r;
    }
    return nullptr;
}

int Book::analysisIndex(const QString &code) const
{
    // Only the code asked for is trimmed; stored codes are compared as they stand, and BookIndex
    // follows the same rule.
    const QString key = code.trimmed();
    for (int i = 0; i < analyses.size(); ++i) {
        if (analyses.at(i).code == key)
            return i;
    }
    return -1;
}

const Analysis *Book::analysis(const QString &code) const
{
    const int i = analysisIndex(code);
    return i < 0 ? nullptr : &analyses.at(i);
}

double Book::priceOf(Kind kind, const QString &name) const
{
    // Labour has one rate for the whole book, so its name is not looked up and need not be in the
    // list.
    if (kind == Kind::Labour)
        return params.hourlyRate;
    const Resource *r = resource(kind, name);
    return r ? r->price : 0.0;
}

// Works in two stages: a changed list voids the tables of every kind, then only the table of kind
// k is built, so a pass over one kind does not pay for the others.
void BookIndex::indexResources(int k) const
{
    if (!m_resourcesTaken || !sameList(m_resources, m_book->resources)) {
        m_resources = m_book->resources;
        m_resourcesTaken = true;
        // The tables store positions in the old list, so none may survive a new one.
        for (int kind = 0; kind < kKindCount; ++kind) {
            m_byName[kind].clear();
            m_kindIndexed[kind] = false;
        }
        m_keys = QStringList(m_resources.size());
        m_repeated = QList<bool>(m_resources.size(), false);
    }
    if (m_kindIndexed[k])
        return;
    size_t count = 0;
    for (const Resource &r : std::as_const(m_resources))
        count += kindSlot(r.kind) == k ? 1 : 0;
    std::vector<quint64> &table = m_byName[k];
    // A power of two lets a mask replace the modulo, and twice the count leaves free slots to end
    // each probe: 3 resources get 8 slots, 100 get 256.
    table.assign(std::bit_ceil(std::max<size_t>(2 * count, 8)), 0);
    for (int i = 0; i < m_resources.size(); ++i) {
        if (kindSlot(m_resources.at(i).kind) != k)
            continue;
        m_keys[i] = nameKey(m_resources.at(i).name);
        const quint32 hash = keyHash(m_keys.at(i));
        const size_t at = slotOf(k, m_keys.at(i), hash);
        // The first resource of a name takes the slot and later ones are only marked as repeats,
        // which gives the same winner as a search from the start. The position is stored plus one
        // because 0 means free.
        if (table[at] == 0)
            table[at] = (quint64(hash) << 32) | quint64(i + 1);
        else
            m_repeated[i] = true;
    }
    m_kindIndexed[k] = true;
}

size_t BookIndex::slotOf(int k, const QString &key, quint32 hash) const
{
    // The table must already be sized by indexResources; with no slots the mask would wrap around
    // and the first read would be out of range.
    const std::vector<quint64> &table = m_byName[k];
    const size_t mask = table.size() - 1;
    // Probing is linear and wraps: with 8 slots, hash 13 starts at slot 5 and goes on to 6, 7 and
    // 0.
    size_t at = hash & mask;
    for (quint64 slot = table[at]; slot != 0; slot = table[at]) {
        if (quint32(slot >> 32) == hash && m_keys.at(int(quint32(slot)) - 1) == key)
            break;
        at = (at + 1) & mask;
    }
    return at;
}

void BookIndex::indexAnalyses() const
{
    if (m_analysesIndexed && sameList(m_analyses, m_book->analyses))
        return;
    m_analyses = m_book->analyses;
    m_byCode.clear();
    for (int i = 0; i < m_analyses.size(); ++i) {
        // operator[] inserts 0 for a new code, so 0 means not seen yet and a repeated code keeps
        // its first position.
        int &first = m_byCode[m_analyses.at(i).code];
        if (first == 0)
            first = i + 1;
    }
    m_analysesIndexed = true;
}

const Resource *BookIndex::resource(Kind kind, const QString &name) const
{
    const int k = kindSlot(kind);
    if (k < 0)
        return m_book->resource(kind, name);
    indexResources(k);
    const QString key = nameKey(name);
    // A free slot holds 0 and so becomes -1, meaning not found.
    const int i = int(quint32(m_byName[k][slotOf(k, key, keyHash(key))])) - 1;
    // The pointer goes into the book's own list, not the index's copy, so rebuilding the index
    // does not invalidate it.
    return i < 0 ? nullptr : &m_book->resources.at(i);
}

bool BookIndex::repeatsName(int i) const
{
    const Resource &r = m_book->resources.at(i);
    const int k = kindSlot(r.kind);
    // A value that is no kind is looked up by reading the list, as Book does.
    if (k < 0)
        return m_book->resource(r.kind, r.name) != &r;
    indexResources(k);
    return m_repeated.at(i);
}

QString BookIndex::nameKeyOf(int i) const
{
    const Resource &r = m_book->resources.at(i);
    const int k = kindSlot(r.kind);
    if (k < 0)
        return nameKey(r.name);
    indexResources(k);
    return m_keys.at(i);
}

int BookIndex::analysisIndex(const QString &code) const
{
    indexAnalyses();
    // An unknown code reads as 0 and gives -1, as in Book.
    return m_byCode.value(code.trimmed()) - 1;
}

const Analysis *BookIndex::analysis(const QString &code) const
{
    const int i = analysisIndex(code);
    return i < 0 ? nullptr : &m_book->analyses.at(i);
}

double BookIndex::priceOf(Kind kind, const QString &name) const
{
    if (kind == Kind::Labour)
        return m_book->params.hourlyRate;
    const Resource *r = resource(kind, name);
    return r ? r->price : 0.0;
}

void assignCodes(Book &book)
{
    for (Kind kind : kKinds) {
        const QString prefix = kindPrefix(kind);
        QSet<QString> used;
        for (const Resource &r : std::as_const(book.resources)) {
            if (r.kind == kind)
                used.insert(r.code);
        }
        // Numbering goes on after the highest number and leaves gaps alone: with Т01 and Т05
        // present, the next code is Т06.
        qint64 next = nextCodeNumber(book, kind);
        for (Resource &r : book.resources) {
            if (r.kind != kind || !r.code.trimmed().isEmpty())
                continue;
            qint64 g = next;
            QString code = prefix + QStringLiteral("%1").arg(g, 2, 10, QLatin1Char('0'));
            // A clash is possible when next was capped: if М2147483647 exists, next is that same
            // number, and the loop moves on to 2147483648, which is why g has 64 bits. The width
            // of 2 only pads, so 7 gives "07" and 120 stays "120".
            while (used.contains(code))
                code = prefix + QStringLiteral("%1").arg(++g, 2, 10, QLatin1Char('0'));
            used.insert(code);
            r.code = code;
            next = g + 1;
        }
    }
}

} // namespace an
