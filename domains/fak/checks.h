#pragma once
// Checks of the invoice register (arithmetic, VAT, requisites, duplicates),
// the attached pages still without an invoice, the totals by supplier and the
// register's report.
#include "domains/fak/register.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace fak {

struct Issues
{
    QStringList errors;   // make the register document invalid
    QStringList warnings; // only shown
};

// An attached file with pages in neither an invoice nor a skip.
struct Pending
{
    QString file;
    QList<int> pages; // ascending; empty: the whole file
    int pageCount = 0; // pages of a PDF, else 0
};

struct SupplierTotal
{
    QString name; // as in the supplier's first invoice
    QString eik;
    int count = 0;
    double base = 0; // euro
    double vat = 0;
    double total = 0;
};

// The arithmetic findings of one document, without a prefix.
QStringList checkInvoice(const Invoice &inv);
// The whole register; "today" comes from the program's clock.
Issues check(const Register &reg);
// The EIK without blanks, points, hyphens and "BG"; else the simplified,
// lowered name.
QString supplierKey(const Invoice &inv);
// `inputs`: the order's input records ("name", "format", "pages");
// `excluded`: input names that hold no invoices (case ignored).
QList<Pending> pending(const Register &reg, const QJsonArray &inputs, const QStringList &excluded = {});
QString pendingText(const QList<Pending> &list);
// Euro totals by supplier key, largest total first.
QList<SupplierTotal> bySupplier(const Register &reg);
QString reportText(const Register &reg, const Issues &issues, const QList<Pending> &pend);

} // namespace fak
