#pragma once
// The own workbooks of an order: document ids and names, the base file among
// the order's inputs, loading, and the export as a new book or as a changed
// copy of the base.
#include "domains/xl/workbook.h"

#include <QList>
#include <QString>

class OrderStore;

namespace xl {

// One own workbook as loaded from the order.
struct Stored
{
    QString name;       // the document id without "tablica/"
    QString id;         // "tablica/" + name
    Workbook book;
    int version = 0;    // 0: never loaded
    QString basePath;   // absolute path of a usable base file; empty otherwise
    QString baseError;  // why the named base cannot be used
};

inline constexpr char16_t kBookIdPrefix[] = u"tablica/";

[[nodiscard]] QString bookDocId(const QString &name);
// The rest after "tablica/" (case-sensitive); empty for any other id.
[[nodiscard]] QString bookName(const QString &docId);
// The base file of a workbook: the first input named as the trimmed base
// name ignoring case, when it is an .xlsx or .xlsm file; empty with *error
// set otherwise.
[[nodiscard]] QString basePathFor(const OrderStore *store, const QString &orderId, const QString &baseName,
                                  QString *error);
// False when the workbook does not exist (or its name is not a valid
// workbook name, so that no other text reaches a path); the record is then
// left as it was. A base that cannot be used still loads, with baseError.
[[nodiscard]] bool loadBook(const OrderStore *store, const QString &orderId, const QString &name, Stored *out);
[[nodiscard]] QList<Stored> loadBooks(const OrderStore *store, const QString &orderId);
// "xlsm" for a book over an .xlsm base, else "xlsx".
[[nodiscard]] QString exportExtension(const Stored &stored);
// Writes the workbook to outPath: a new book with the AI notice in row 1 of
// every sheet, or a copy of the base with the workbook's cells changed (then
// *note says so). Refuses a workbook whose check has errors.
[[nodiscard]] bool exportBook(const Stored &stored, const QString &outPath, QString *error, QString *note = nullptr);

} // namespace xl
