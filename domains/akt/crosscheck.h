#pragma once
#include <QList>
#include <QString>

class OrderStore;

// All acts of an order judged together: each act complete and dated, the
// acts in the technological order of the works, the order book certified in
// time, the attached drawings present, the mandatory forms of the category.
namespace akt {

struct Finding
{
    bool error = false; // else a warning
    QString docId;      // the act concerned; empty for the order as a whole
    QString message;

    bool operator==(const Finding &) const = default;
};

// The findings in a fixed order: site data, each act, technological order,
// the order book's deadline, the category and its mandatory forms.
QList<Finding> checkActs(const OrderStore *store, const QString &orderId);

} // namespace akt
