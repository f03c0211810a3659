#pragma once
#include "domains/an/money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <iterator>
#include <vector>

// The analyses book: the order's pricing parameters, the price list of
// resources and one unit-price analysis per position of the bill of
// quantities; with its text form (the document "ksa").
namespace an {

enum class Kind : std::int32_t { Labour = 0, Materials = 1, Machinery = 2 };

// Every loop over kinds runs in this order.
inline constexpr Kind kKinds[] = {Kind::Labour, Kind::Materials, Kind::Machinery};

struct Params
{
    double labourPercent = 100;
    double materialsPercent = 10;
    double machineryPercent = 20;
    double profitPercent = 10;
    double hourlyRate = 0; // € per man-hour; 0 is not set
    double shiftHours = 8; // hours in one machine shift
};

struct Resource
{
    Kind kind = Kind::Labour;
    QString code;
    QString name;
    QString unit;
    double price = 0; // materials per unit, machinery per shift; labour carries none
};

struct Line
{
    Kind kind = Kind::Labour;
    QString resource;
    double norm = 0;
    double coefficient = 1;
    bool partial = false;
};

struct Analysis
{
    QString code;
    QString name;
    QString unit;
    QString cipher;
    QString group;
    double quantity = 0;
    bool hasQuantity = false;
    double target = 0;
    bool hasTarget = false;
    QList<Line> lines;
    Params params; // the analysis's own block; prices always use the book's
};

struct Book
{
    Params params;
    QList<Resource> resources;
    QList<Analysis> analyses;
    QStringList messages; // parse messages, "ред N: …"

    // The first resource of the kind whose name matches with white space
    // simplified and case ignored; null when none. Valid until the list changes.
    // Each look-up here reads the whole list: a pass that makes many uses
    // a BookIndex.
    [[nodiscard]] const Resource *resource(Kind kind, const QString &name) const;
    // The first analysis whose code equals the trimmed code; null when none.
    [[nodiscard]] const Analysis *analysis(const QString &code) const;
    [[nodiscard]] int analysisIndex(const QString &code) const;
    // Labour is priced by the hourly rate; the others by their list price, 0 when absent.
    [[nodiscard]] double priceOf(Kind kind, const QString &name) const;
};

// The look-ups of a book by key for a pass that makes many of them:
// resources by kind and name key, analyses by code, each answering exactly
// as the book's own look-up of the same name does (of equal keys the first
// wins). The analyses, and each kind of resources, are indexed at their
// first look-up. The index keeps the book by reference and a copy of each
// list it indexed; the lists being implicitly shared, any change made to the
// book's list through its interface (a write to an element, an append, a
// removal, an assignment) leaves the book with a list of its own, which the
// next look-up sees and indexes anew, so that the index never answers for a
// list as it was. The one change it cannot see is a write through a
// reference into the book's list taken before the index last indexed that
// list. Pointers it gives are valid while the book's list is left as it is.
// One index serves one thread.
class BookIndex
{
public:
    explicit BookIndex(const Book &book) : m_book(&book) {}

    [[nodiscard]] const Book &book() const { return *m_book; }
    [[nodiscard]] const Resource *resource(Kind kind, const QString &name) const;
    [[nodiscard]] const Analysis *analysis(const QString &code) const;
    [[nodiscard]] int analysisIndex(const QString &code) const;
    [[nodiscard]] double priceOf(Kind kind, const QString &name) const;
    // Of the book's resource i: whether a resource before it has its kind and
    // name key, and its name key (the name with white space simplified, in
    // lower case).
    [[nodiscard]] bool repeatsName(int i) const;
    [[nodiscard]] QString nameKeyOf(int i) const;

private:
    static constexpr int kKindCount = int(std::size(kKinds));

    // Indexes the resources of the kind in slot k when they are not yet.
    void indexResources(int k) const;
    // The place of a name key in the table of the kind in slot k: the slot
    // that holds it, else the free slot where it goes.
    [[nodiscard]] size_t slotOf(int k, const QString &key, quint32 hash) const;
    void indexAnalyses() const;

    const Book *m_book;
    // The lists as indexed, shared with the book's while those are unchanged.
    mutable QList<Resource> m_resources;
    mutable QList<Analysis> m_analyses;
    mutable bool m_resourcesTaken = false;
    mutable bool m_analysesIndexed = false;
    mutable bool m_kindIndexed[kKindCount] = {};
    // Per kind, an open-addressed table of the first resource of each name
    // key, at most half full: the key's hash in the high half of a slot, the
    // resource plus one in the low half, so that 0 is a free slot. Keys are
    // compared only when their hashes agree, which keeps a look-up in a long
    // list to about one visit of a key.
    mutable std::vector<quint64> m_byName[kKindCount];
    mutable QStringList m_keys;                       // per resource of an indexed kind
    mutable QList<bool> m_repeated;                   // per resource of an indexed kind
    mutable QHash<QString, int> m_byCode;             // code → first analysis
};

// "Труд", "Материали", "Механизация"; empty for any other value.
[[nodiscard]] QString kindName(Kind kind);
// Reads a kind from a word: "Труд", "тр.", "Т", "мех", "Мх", "мат.", "М" …
[[nodiscard]] bool kindFromName(const QString &text, Kind *kind);
// Whether the unit counts whole pieces ("бр", "компл.", "чифт" …).
[[nodiscard]] bool isPieceUnit(const QString &unit);

// The six parameter labels of the text form, in the order of Params.
[[nodiscard]] const QStringList &paramLabels();

// Gives every resource with an empty code the next free code of its kind
// (Т01, М02, Мх03 …).
void assignCodes(Book &book);

// Reads the text form; never fails, unreadable lines become messages.
[[nodiscard]] Book parse(const QString &text);
// Writes the text form, with each analysis's computed unit price.
[[nodiscard]] QString render(const Book &book);

} // namespace an
