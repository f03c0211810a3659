#pragma once
#include "domains/akt/acttext.h"
#include "support/tempdataroot.h"

#include <QJsonArray>
#include <QString>

#include <memory>

class OrderStore;

// Shared fixtures of the acts' tests: two small templates written for the
// tests (no test depends on the real ones), and a stub catalogue.
namespace akttest {

// A form without sections: "@образец %1" (the id is filled in), a table
// "СМР" of three columns, a sketch and a single signature.
QString plainTemplate(const QString &id);

// Form "2" with sections "I" and "II": a table of three columns and a sketch
// in II, a "подписи" line whose signers stand in II and in the common part,
// and a common part before and after the sections.
QString sectionedTemplate();

// The order book "4": a certification date and a signature.
QString orderBookTemplate();

// Points the catalogue to eighteen stub templates (only "@образец" and
// "@вид" of each form, and the basis of form 12) so that ids and titles
// resolve; forms "2" and "4" are
// sectionedTemplate() and orderBookTemplate(), for the acts of an order.
// Call it from every class's initTestCase, before anything reads the
// catalogue.
[[nodiscard]] bool useStubCatalogue();

// Writes the stub template of each file id of ids into folder.
[[nodiscard]] bool writeStubs(const QString &folder, const QStringList &ids);

// A drawing attachment.
akt::Attachment drawing(const QString &file, int page, const QString &sketch = QString(),
                        const QString &caption = QString());

// One order in a store of its own under a temporary data folder, with the
// parameters and the act document kinds registered.
struct ActsOrder
{
    ActsOrder();
    ~ActsOrder();
    // Writes the document as a new version; false with the store's reason.
    [[nodiscard]] bool write(const QString &docId, const QString &text, QString *error = nullptr);
    // Replaces the order's inputs by the given records.
    [[nodiscard]] bool setInputs(const QJsonArray &inputs);

    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    QString order;
};

// "Образец: F\nНомер: N\n" with "Дата: D" when D is not empty, then the given
// lines.
QString actText(const QString &form, int number, const QString &date, const QString &body = QString());

} // namespace akttest
