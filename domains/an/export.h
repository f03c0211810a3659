#pragma once
#include "domains/an/book.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class OrderStore;
class QXmlStreamWriter;

// The exports of an analyses book: the workbook with live formulas, the
// Zamrik ".zm7" XML and its reader, and the order-level save that the
// developer command and the orders model call.
namespace an {

// The header of every estimate export.
struct ExportInfo
{
    QString object;      // the construction work
    QString client;      // the contracting authority
    QString participant; // the bidder, the user's own firm
};

// The header of an order: "Обект", else "Наименование", else the order's
// name; "Възложител" and "Участник". Empty texts for an unknown order.
[[nodiscard]] ExportInfo exportInfo(const OrderStore &store, const QString &orderId);

// The parts of a group path: split at " › ", empty parts dropped, each
// trimmed. Every export groups by it.
[[nodiscard]] QStringList groupParts(const QString &group);

// Writes the book as a workbook whose prices are formulas, each with the
// computed value as its cached result. False and the save's text on failure.
[[nodiscard]] bool writeXlsx(const Book &book, const ExportInfo &info, const QString &path,
                             QString *error);

// GUIDs of one ".zm7" document made in advance, so that a caller's callback
// can refer to the same rows and folders. A GUID not held is made fresh.
struct Zm7Guids
{
    QString document;              // the root folder
    QHash<QString, QString> groups; // group path ("А › Б") → GUID
    QHash<QString, QString> rows;   // analysis code → GUID
};

// One row of a ".zm7" document: an analysis of the book when `analysis`
// names one, else a flat priced row made of the remaining fields.
struct Zm7Position
{
    QString group;
    QString analysis;
    QString number;
    QString name;
    QString unit;
    QString code;
    QString note;
    double quantity = 0;
    bool hasQuantity = false;
    double unitPrice = 0;
};

using Zm7Extra = std::function<void(QXmlStreamWriter &)>;

[[nodiscard]] Zm7Guids zm7Guids(const Book &book);
// One position per analysis, in book order.
[[nodiscard]] QByteArray zm7Xml(const Book &book, const ExportInfo &info, const Zm7Guids &guids,
                                const Zm7Extra &extra = {});
// The whole UTF-8 document; `extra`, when set, writes inside the root after
// "AddOns"; the VAT add-on carries `vatPercent`.
[[nodiscard]] QByteArray zm7XmlPositions(const Book &book, const QList<Zm7Position> &positions,
                                         const ExportInfo &info, const Zm7Guids &guids,
                                         const Zm7Extra &extra = {}, double vatPercent = 20);
// Writes zm7Xml with fresh GUIDs; the old file stays whole on failure.
[[nodiscard]] bool writeZm7(const Book &book, const ExportInfo &info, const QString &path,
                            QString *error);

// Folders of a Zamrik estimate nest at most this deep in what is read.
inline constexpr int kZm7FolderDepth = 64;
// Reads the analyses of a Zamrik estimate; never fails, what cannot be read
// is left out. When `cut` is given, *cut tells whether a folder was left
// out for lying deeper than kZm7FolderDepth. Safe to call from several
// threads at once.
[[nodiscard]] Book parseZm7Analyses(const QByteArray &xml, bool *cut = nullptr);
// Registers a resource unless the book has one of that kind and name; the
// first registration wins.
void addResource(Book &book, Kind kind, const QString &name, const QString &unit, double price);

// What the save of an order's analyses tells its caller.
struct SaveResult
{
    bool ok = false;
    QString path;  // the path written, with its extension
    QString note;  // on success: positions without analysis or missed targets
    QString error; // on failure, a Bulgarian sentence
};

// Saves the order's analyses as "xlsx" (any other format) or "zm7": refuses
// an unknown order, a book without analyses and one with check errors;
// appends the format's extension when the path lacks it.
[[nodiscard]] SaveResult saveAnalyses(const OrderStore &store, const QString &orderId,
                                      const QString &path, const QString &format);

} // namespace an
