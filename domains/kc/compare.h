#pragma once
#include "domains/an/export.h"
#include "orders/documenttype.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class OrderStore;

// The comparison table of priced sources (the document "srv"): offers,
// variants, the order's own priced bill or analyses side by side, matched
// into rows by position number or by name and unit. The stored text is a
// report; only its source list, threshold and forecast are read back, and
// the table is rebuilt from the order at every use.
namespace cmp {

// One priced item of a source.
struct Item
{
    QString number; // the bill's "№" or the analysis code; may be empty
    QString name;
    QString unit;
    double quantity = 0;
    bool hasQuantity = false;
    double unitPrice = 0; // without VAT, euro
    bool hasUnitPrice = false;

    // round2(quantity × unit price) when both are given, else 0.
    [[nodiscard]] double value() const;
};

struct Source
{
    QString id; // "doc:ksc", "doc:ksa" or "input:" and an input's name
    QString label; // the name the source is shown under
    QList<Item> items;
    QStringList leftOut = {}; // sheets of the file that hold a bill but were not compared, each with why

    // round2 of the items' values added: the source's total without VAT.
    [[nodiscard]] double total() const;
};

struct Row
{
    QString number;
    QString name;
    QString unit;
    double quantity = 0;
    bool hasQuantity = false;
    QList<int> itemIndex; // per source: the index of its item in this row, -1 for none
};

struct Table
{
    QList<Source> sources; // the first one is the base
    QList<Row> rows; // in order of first appearance
    double threshold = 15; // deviation threshold, percent
    double prognozna = 0; // the order's forecast value, euro without VAT; 0 is none
    QString matchedBy; // "номер" or "наименование и мярка"; empty without sources

    // The difference of one later source against the base in one row: the
    // values in euro (round2) and the unit prices in percent (unrounded; 0
    // for a base price of 0). False for the base itself, a missing item on
    // either side or an item without a unit price.
    [[nodiscard]] bool diff(int row, int source, double *money, double *percent) const;
    // The row's largest deviation in percent, with its sign; on equal sizes
    // the earlier source wins. 0 without a priced base item.
    [[nodiscard]] double maxPct(int row) const;
    // |maxPct| reaches the threshold (equality counts).
    [[nodiscard]] bool deviates(int row) const;
    // Some source, the base included, has no item in the row.
    [[nodiscard]] bool isMissing(int row) const;
};

// What the text form gives back.
struct Setup
{
    QList<QPair<QString, QString>> sources; // id and label, in text order
    double threshold = 15;
    double prognozna = 0;
};

// x rounded half away from zero to one decimal (taken at 15 significant
// digits, as the spreadsheet's ROUND does).
[[nodiscard]] double round1(double x);

// Matches the items of the sources into rows: by number when the sources
// share the base's numbering (and repeat the numbers they repeat, as a bill
// of several sheets does, equally often: the n-th of a number meets the n-th),
// else by normalised name and unit. A threshold that is not above 0 becomes 15.
[[nodiscard]] Table build(const QList<Source> &sources, double threshold, double prognozna);

// The text of the document. Labels are written on one line without square
// brackets, so that every source line reads back as written.
[[nodiscard]] QString render(const Table &table);
// Reads back the source lines, the threshold and the forecast; never fails.
[[nodiscard]] Setup parseSetup(const QString &text);

// The document kind "srv" ("Сравнителна таблица"): a text is stored only
// when it names at least two sources.
class ComparisonDocument : public DocumentType
{
public:
    QString id() const override { return QStringLiteral("srv"); }
    QString title() const override { return QStringLiteral("Сравнителна таблица"); }
    QString icon() const override { return QStringLiteral("table_view"); }
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return QStringLiteral("srv"); }
    bool validate(const QString &text, QStringList *messages) const override;
};

// Registers the comparison document kind with the store.
void addDocumentKinds(OrderStore &store);

// Reads one source of the order afresh: its items, and its label when the
// given one is empty. On failure no items and, when asked, the reason in
// *error ("Няма входящ документ „%1“.", "Непознат източник „%1“.",
// "„%1“: няма позиции с цени.").
[[nodiscard]] Source readSource(const OrderStore &store, const QString &orderId, const QString &id,
    const QString &label, QString *error = nullptr);

// The order's comparison rebuilt from its stored text with every source
// read again; the default table when there is none. Never fails: a source
// that cannot be read takes part without items and its reason goes to
// *warnings.
[[nodiscard]] Table loadTable(const OrderStore &store, const QString &orderId,
    int *version = nullptr, QStringList *warnings = nullptr);

// The flat priced rows of a Zamrik estimate, in document order; what was
// read before a fault of the XML is kept. Safe to call from several threads.
[[nodiscard]] QList<Item> zm7FlatItems(const QByteArray &xml);

// The table as a one-sheet workbook "Сравнение" with the differences as
// formulas and the deviations coloured. False and the save's text on failure.
[[nodiscard]] bool writeXlsx(const Table &table, const QString &path, QString *error = nullptr);

// Saves the order's comparison as a workbook (".xlsx" appended when the
// path lacks it); refuses an unknown order and an order without one.
[[nodiscard]] an::SaveResult saveComparison(
    const OrderStore &store, const QString &orderId, const QString &path);

} // namespace cmp
