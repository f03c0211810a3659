#pragma once
#include "domains/smetki/estimatefile.h"
#include "domains/smetki/priceline.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

// The searchable form of the contractor's earlier estimates: every price in
// euros without VAT, a short id per line, the words of the names indexed and
// the files grouped into objects (one project: an estimate, its revisions,
// copies and companion files). Filled by the stores, built once, then only
// read: readers on any thread take no lock.
namespace smetki {

// One result of a word search.
struct Hit
{
    const Entry *entry = nullptr; // valid while the library lives
    int score = 0;                // 0 to 100
    bool exact = false;           // same normalised name and unit as the query
    int objects = 0;              // distinct objects among the entry's twins
};

// The price of one object: the median of the lines chosen for it.
struct ObjectPrice
{
    int object = -1;
    double median = 0; // euros without VAT per the asked unit
    QList<const Entry *> entries;
};

// One candidate of a search as the ranking sees it.
struct Ranked
{
    int index = 0;      // of the entry
    double score = 0;   // unrounded, 0 to 1
    QDate date;         // of the entry's file; null is the earliest
    bool exact = false;
};

// Sorts candidates best first: a higher score unless the two lie within
// half a point, then the later file, then the lower entry index. Stays
// within the list and ends for any scores, close chains included.
void rankCandidates(QList<Ranked> &candidates);

// The key by which lines are alike: words, unit, kind and whether a label is set.
[[nodiscard]] QString twinKey(const Entry &e);

class Library
{
public:
    QList<Parsed> files;  // the estimate files; an entry's fileIndex points here
    QList<Entry> entries; // the kept lines, after build
    qint64 buildMs = 0;
    QHash<QString, int> byId;
    QHash<QString, QList<int>> byTwinKey;
    QHash<QString, QList<int>> postings;
    QHash<QString, double> weights;
    QList<double> norms;

    // Prices in euros, ids, the word index and the objects, from files and
    // entries as appended. Called once.
    void build();
    // Sets the object of every file.
    void findObjects();

    // Whether file a is newer than file b: date, then revision, then
    // modification time, then path.
    [[nodiscard]] bool newer(int a, int b) const;
    [[nodiscard]] QList<const Entry *> alike(const Entry &e) const;
    // The alike lines at the same price (within half a cent).
    [[nodiscard]] QList<const Entry *> twins(const Entry &e) const;
    [[nodiscard]] QList<const Entry *> exact(const QString &name, const QString &unit,
                                             const QList<Kind> &kinds) const;
    // One median price per object of the lines, in the unit asked; with
    // widen, lines of an older revision give way to the newest file's alike lines.
    [[nodiscard]] QList<ObjectPrice> byObject(const QList<const Entry *> &list, const QString &unit,
                                              bool widen) const;
    // The line of the id (blanks and letter case ignored); null when none.
    [[nodiscard]] const Entry *entry(const QString &id) const;
    [[nodiscard]] int count(Kind kind) const;
    // Ranked word search: at most limit hits scoring at least minScore.
    [[nodiscard]] QList<Hit> find(const QString &query, const QString &unit, const QList<Kind> &kinds,
                                  int limit, int minScore) const;
    // "Folder/File.xlsx, лист „…“, ред N (MM.yyyy)".
    [[nodiscard]] QString source(const Entry &e) const;

    // The object name of a file's path (revision, copy and date marks
    // dropped) and its revision number.
    [[nodiscard]] static QString objectName(const QString &path, int *revision = nullptr);

private:
    QList<int> m_revisions; // of each file, set by findObjects
    QStringList m_units;    // normUnit of each entry's unit, set by build
    QList<bool> m_digits;   // whether each entry's name has a digit, set by build
};

} // namespace smetki
