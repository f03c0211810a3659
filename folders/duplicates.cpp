/*
 * Finds files of equal content among the entries of a finished walk and reports them as one text.
 * Entries are first sorted into groups by size, and only files that share a size are read and
 * digested, so most of the disk work is avoided when sizes differ. The outcome collects in one
 * Comparison, which the header, the group list and the closing notes then read without changing
 * it. Groups refer to files by index, so the same Walk must be passed through all the steps.
 */
#include "folders/delo.h"

#include "core/bgcount.h"
#include "core/fileio.h"
#include "folders/files.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <map>

namespace delo {

namespace {

constexpr qint64 kMaxCompared = 314572800;   // 300 MiB: larger files are not read
// Tested before each file, so a file already begun is still digested to its end when it carries
// the sum past this.
constexpr qint64 kBudget = 6442450944;       // 6 GiB read at most
// Limits the printed list only; the header's totals cover the groups left out as well.
constexpr int kMaxGroups = 60;

// Files of one size and one digest. The indexes point into walk.entries and mean nothing without
// that walk.
struct Group
{
    qint64 size = 0;
    QList<int> indexes;
    // One copy counts as needed: three files of 10 MB waste 20 MB.
    qint64 waste() const { return size * (indexes.size() - 1); }
};

struct Comparison
{
    QList<Group> groups;
    // Counts files, not groups, and only those that share their size with another file.
    int tooLarge = 0;
    int unreadable = 0;
    bool interrupted = false;
    // Sum of the walk's sizes for the files digested; files that failed add nothing.
    qint64 read = 0;
};

// An empty result means failure. It can't be mistaken for a digest, since SHA-1 always gives 20
// bytes.
QByteArray digestOf(const QString &path)
{
    QFile f;
    if (!openRegularFile(&f, path))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // A read that breaks off midway must not give a digest of the part read, which could match a
    // different file.
    if (!hash.addData(&f) || f.error() != QFileDevice::NoError)
        return QByteArray();
    return hash.result();
}

// Digests the files of one size group; the groups of equal digests go into
// c->groups.
void compareSized(const Walk &walk, qint64 size, const QList<int> &indexes,
                  const std::atomic<bool> *cancel, Comparison *c)
{
    QHash<QByteArray, QList<int>> byDigest;
    // QHash iterates in no fixed order; this list keeps the groups in walk order.
    QList<QByteArray> order; // digests in the order first met
    for (int i : indexes) {
        if ((cancel && cancel->load()) || c->read > kBudget) {
            c->interrupted = true;
            break;
        }
        const QByteArray d = digestOf(walk.entries.at(i).absPath);
        if (d.isEmpty()) {
            ++c->unreadable;
            continue;
        }
        // Must come before byDigest[d], which inserts the key and would make every digest look
        // known.
        if (!byDigest.contains(d))
            order.append(d);
        byDigest[d].append(i);
        c->read += size;
    }
    // Also runs after an interruption, so equal files found until then are still reported.
    for (const QByteArray &d : std::as_const(order)) {
        if (byDigest.value(d).size() >= 2)
            c->groups.append(Group{size, byDigest.value(d)});
    }
}

Comparison compare(const Walk &walk, const std::atomic<bool> *cancel)
{
    std::map<qint64, QList<int>> bySize; // visited from the smallest size up
    for (int i = 0; i < walk.entries.size(); ++i) {
        // Empty files are left out; they would all count as equal to one another.
        if (walk.entries.at(i).size > 0)
            bySize[walk.entries.at(i).size].append(i);
    }
    Comparison c;
    for (const auto &[size, indexes] : bySize) {
        // A file with a size of its own can't have an equal, so it is never opened.
        if (indexes.size() < 2)
            continue;
        // Goes on instead of stopping, so that the larger sizes that follow are counted too.
        if (size > kMaxCompared) {
            c.tooLarge += int(indexes.size());
            continue;
        }
        compareSized(walk, size, indexes, cancel, &c);
        if (c.interrupted)
            break;
    }
    // Largest waste first: six copies of 20 MB (100 MB wasted) come before two of 50 MB (50 MB).
    // Ties go by the first file's path. Taking first() relies on groups never being empty, which
    // compareSized ensures by requiring two files.
    std::sort(c.groups.begin(), c.groups.end(), [&walk](const Group &a, const Group &b) {
        if (a.waste() != b.waste())
            return a.waste() > b.waste();
        return walk.entries.at(a.indexes.first()).path < walk.entries.at(b.indexes.first()).path;
    });
    return c;
}

QString listHeader(const Walk &walk, const Comparison &c)
{
    qint64 files = 0;
    qint64 waste = 0;
    for (const Group &g : c.groups) {
        files += g.indexes.size();
        waste += g.waste();
    }
    const qsizetype n = c.groups.size();
    const QString count = n == 0   ? QStringLiteral("няма")
                          : n == 1 ? QStringLiteral("1 група")
                                   : QStringLiteral("%1 групи").arg(n);
    const QString totals = n == 0 ? QString()
                                  : QStringLiteral(" (%1; излишните копия са %2)")
                                        .arg(filesText(files), bytesText(waste));
    return QStringLiteral("Еднакви по съдържание файлове в %1 (сравнени %2) — %3%4:\n")
        .arg(walk.scope, filesText(walk.entries.size()), count, totals);
}

QString groupLines(const Walk &walk, const QList<Group> &groups)
{
    QString out;
    for (int g = 0; g < groups.size() && g < kMaxGroups; ++g) {
        const Group &group = groups.at(g);
        out += QStringLiteral("%1. %2 × %3:\n")
                   .arg(QString::number(g + 1), folders::sizeText(group.size),
                        QString::number(group.indexes.size()));
        for (int i : group.indexes) {
            const Entry &e = walk.entries.at(i);
            out += QStringLiteral("   - %1 (%2)\n")
                       .arg(e.path, e.modified.date().toString(QStringLiteral("dd.MM.yyyy")));
        }
    }
    // With 63 groups, 60 are printed and this line names the other 3.
    if (groups.size() > kMaxGroups) {
        out += QStringLiteral("… и още %1 — стесни с path или kinds.\n")
                   .arg(bgnum::counted(groups.size() - kMaxGroups, QStringLiteral("група"), QStringLiteral("групи")));
    }
    return out;
}

QString notes(const Walk &walk, const Comparison &c)
{
    QString out;
    if (c.tooLarge > 0) {
        out += QStringLiteral("Не са сравнени %1 с еднакъв размер над %2 (твърде големи).\n")
                   .arg(filesText(c.tooLarge), folders::sizeText(kMaxCompared));
    }
    if (c.unreadable > 0)
        out += QStringLiteral("Не се отварят: %1.\n").arg(filesText(c.unreadable));
    if (c.interrupted) {
        out += QStringLiteral("Сравнението е прекъснато, преди да свърши — резултатът е непълен; "
                              "стесни с path.\n");
    }
    if (walk.capped) {
        out += QStringLiteral("Папката е много голяма — обходени са първите %1 файла.\n")
                   .arg(groupDigits(kMaxWalkFiles));
    }
    return out;
}

} // namespace

// A null cancel means the comparison can't be cancelled. A cancelled one still returns the text of
// what was found.
QString duplicatesText(const Walk &walk, const std::atomic<bool> *cancel)
{
    const Comparison c = compare(walk, cancel);
    return listHeader(walk, c) + groupLines(walk, c.groups) + notes(walk, c);
}

} // namespace delo
