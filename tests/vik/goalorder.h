#pragma once
// An order in a real store in a temporary folder whose water and sewer
// document takes any text (the program's own kind refuses a book that
// computes with errors), and small books built in code for the checks of
// the goal guard.
#include "domains/vik/book.h"
#include "domains/vik/document.h"
#include "domains/vik/text.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"

#include <QTest>

// The water and sewer kind without its validation.
class AnyVikDocument : public VikDocument
{
public:
    bool validate(const QString &, QStringList *messages) const override
    {
        if (messages)
            messages->clear();
        return true;
    }
};

struct GoalOrder
{
    TempDataRoot root;
    OrderStore store{root.ordersDir()};
    QString id;

    explicit GoalOrder(bool anyText = true)
    {
        if (anyText)
            store.addType(new AnyVikDocument);
        else
            vik::addDocumentKinds(store);
        id = store.create(QStringLiteral("Обект"));
    }

    // Writes the book as the next version; false when the store refuses.
    bool put(const vik::Book &book, QString *error = nullptr)
    {
        return store.write(id, QStringLiteral("vik"), vik::render(book), QStringLiteral("тест"),
                           QStringLiteral("тест"), store.version(id, QStringLiteral("vik")), error);
    }
    int version() const { return store.version(id, QStringLiteral("vik")); }
};

namespace vikbooks {

// A finished book: one section without profile in a trench with a width,
// an empty page inventory and one sheet that counts nothing. `warnings`
// designer's rows without a counterpart each give one warning.
inline vik::Book done(int warnings = 0)
{
    vik::Book book;
    book.scope << vik::ScopeEntry{vik::ScopeKind::Set, QStringLiteral("всички листове")};
    book.pagesListed = true;
    kol::Sheet sheet;
    sheet.id = QStringLiteral("В1");
    sheet.file = QStringLiteral("situacia.pdf");
    sheet.page = 1;
    sheet.scale = 500;
    sheet.mpp = 500 * 0.0254 / 72;
    book.sheets << sheet;
    vik::Seen seen;
    seen.sheet = QStringLiteral("В1");
    seen.notCounted = true;
    book.seen << seen;
    vik::Trench t;
    t.id = QStringLiteral("Т1");
    t.name = QStringLiteral("канализация");
    t.file = QStringLiteral("detaili.pdf");
    t.width = 0.8;
    t.bedding = 0.1;
    book.trenches << t;
    vik::Stub s;
    s.no = 1;
    s.net = vik::Net::Domestic;
    s.name = QStringLiteral("СК1 – СК2");
    s.file = QStringLiteral("situacia.pdf");
    s.pipe = QStringLiteral("PVC DN200");
    s.length = 12;
    s.how = QStringLiteral("надпис");
    s.hasDepth = true;
    s.depth = 1.5;
    s.trench = QStringLiteral("Т1");
    s.sheet = QStringLiteral("В1");
    s.line = QPolygonF({QPointF(100, 100), QPointF(100 + 12 / sheet.mpp, 100)});
    book.stubs << s;
    for (int i = 1; i <= warnings; ++i)
        book.reference << vik::ReferenceRow{QStringLiteral("няма %1").arg(i),
                                            QStringLiteral("Ред %1").arg(i), QStringLiteral("m"),
                                            double(i), QString()};
    return book;
}

// `errors` sections without a length (one error each) and a second sheet
// not viewed yet (one unfinished item) over the finished book.
inline vik::Book unfinished(int errors = 2, bool unviewed = true)
{
    vik::Book book = done();
    for (int i = 0; i < errors; ++i) {
        vik::Stub s = book.stubs.first();
        s.no = 2 + i;
        s.length = 0;
        book.stubs << s;
    }
    if (unviewed) {
        kol::Sheet sheet = book.sheets.first();
        sheet.id = QStringLiteral("В2");
        sheet.page = 2;
        book.sheets << sheet;
    }
    return book;
}

} // namespace vikbooks
