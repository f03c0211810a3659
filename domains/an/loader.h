#pragma once
#include "domains/an/book.h"

#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

// The order's analyses wherever they are: the analyses document, an
// attached Zamrik estimate or a workbook with an analyses sheet.
namespace an {

// An analyses book with a label of where it was read from.
struct Sourced
{
    Book book;      // an empty default book when nothing was found
    QString source; // "КСС с анализи (документът ksa, версия N)" or the input's name; empty when nothing was found
    // For an attached file: one sentence naming the file's own labour prices
    // that the hourly rate replaced; empty when none differ.
    QString labourNote;
    // Attached Zamrik files passed over whole, or read only in part, on the
    // way to the source (the source itself included): "„name“ — reason".
    QStringList skipped;
};

// Reads one analyses sheet (the layout of the "Анализи" sheet that the
// analyses workbook writes), given as rows of cell texts with column A
// first. Never fails; rows it does not recognise are left out. Safe to call
// from several threads at once.
[[nodiscard]] Book parseAnalysesSheet(const QList<QList<QString>> &rows);

// The order's analyses: the document "ksa" when it holds any, else the
// first attached input (in the order of attaching) that yields analyses,
// numbered by the order's bill of quantities. Never fails; an unknown order
// or a missing store gives the empty default book.
[[nodiscard]] Sourced loadOrderAnalyses(const OrderStore *store, const QString &orderId);

} // namespace an
