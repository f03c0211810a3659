// The water and sewer document over a real store: its validation, the page
// inventory that follows the order's PDF inputs with its page-count cache,
// the tool frame (order lookup, the document key, the source of a page, the
// one save, the refusal over a text the reader does not understand) and the
// small helpers of the tools.
#include "domains/vik/document.h"
#include "domains/vik/text.h"
#include "domains/vik/toolframe.h"
#include "domains/vik/toolhelpers.h"
#include "support/testmain.h"
#include "vikorder.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace vikdocument {

// Routes and note stay at their defaults; a test that needs them sets them on the list afterwards.
vik::PageEntry entry(const QString &file, int page, vik::PageKind kind = vik::PageKind::None,
                     const QString &title = {})
{
    vik::PageEntry e;
    e.file = file;
    e.page = page;
    e.kind = kind;
    e.title = title;
    return e;
}

// Flattens the inventory to one comparable line per entry: file, page, kind as its number, title,
// routes joined by commas, note. Empty fields keep their separating blanks, so an undescribed page
// 1 of a.pdf reads "a.pdf 1 0" followed by three blanks. The kind numbers come from the enum's
// values, so a change of those values changes the expected lines below (Plan is 2, Detail is 4).
QStringList pagesText(const QList<vik::PageEntry> &pages)
{
    // The three free texts go in by one arg call, so a percent sign with a digit in a title is not
    // taken for a place marker.
    QStringList out;
    for (const vik::PageEntry &e : pages)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(e.file)
                   .arg(e.page)
                   .arg(int(e.kind))
                   .arg(e.title, e.routes.join(QLatin1Char(',')), e.note);
    return out;
}

// The context borrows the order's store as a raw pointer, so it must not outlive the order it was
// made from.
ToolContext contextOf(const VikOrder &f)
{
    ToolContext c;
    c.orderId = f.order;
    c.store = f.store.get();
    c.by = QStringLiteral("агент");
    return c;
}

// One valid call of each writing tool of this library.
QList<std::pair<QString, QByteArray>> writingCalls()
{
    // The pairs are the tool's name and its JSON input. They feed both the missing-order test and
    // the unreadable-text test, so a writing tool added here is covered by both. The inputs are
    // valid, so a refusal in those tests comes from the frame and not from the tool's own checks.
    return {
        {QStringLiteral("set_vik_pages"), R"({"pages":[{"file":"a.pdf","page":1,"kind":"plan"}]})"},
        {QStringLiteral("set_vik_scope"), R"({"set":"3 листа"})"},
        {QStringLiteral("set_vik_trenches"),
         R"({"trenches":[{"id":"Т1","name":"водопровод","assumed":true,"width_m":0.8,"bedding_cm":10}]})"},
    };
}

} // namespace vikdocument

using namespace vikdocument;

// Builds a fresh order in the tests, adds inputs or a stored text, and compares what the document
// functions and the tools make of them. A typical path runs from the inputs through open or
// syncPages to a book, which is rendered and written to the store. The page-count counter is read
// through a free function and not from the order, so tests note its value first and compare
// differences.
class TestVikDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openListsEveryPage_data()
    {
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two drawings")
            << QList<int>{3, 2}
            << QStringList{"a.pdf 1 0   ", "a.pdf 2 0   ", "a.pdf 3 0   ", "b.pdf 1 0   ", "b.pdf 2 0   "};
        // The inventory has an upper bound: a drawing of 750 pages gives entries for pages 1 to
        // 600 and none for the remaining 150.
        QStringList first600;
        for (int p = 1; p <= 600; ++p)
            first600 << QStringLiteral("a.pdf %1 0   ").arg(p);
        QTest::newRow("750 pages") << QList<int>{750} << first600;
    }
    // An order without the document: the inventory of every PDF input, in
    // input order, none of it described.
    void openListsEveryPage()
    {
        QFETCH(QList<int>, pages);
        QFETCH(QStringList, expected);
        VikOrder f;
        // The index picks the letter, so the counts {3, 2} become a.pdf with 3 pages and b.pdf
        // with 2, added in that order.
        for (int i = 0; i < pages.size(); ++i)
            f.addPdf(QString(QChar(u'a' + i)) + QStringLiteral(".pdf"), pages.at(i));
        // Starts at a value open never reports here, so the 0 below proves that open wrote it for
        // an order without the document.
        int version = -1;
        const vik::Book book = vik::open(f.store.get(), f.order, &version);
        QCOMPARE(version, 0);
        QVERIFY(book.pagesListed);
        QCOMPARE(pagesText(book.pages), expected);
    }

    // What the book said of a page survives while the input keeps its name
    // (case and blanks aside); the rest follows the inputs.
    void syncKeepsWhatWasSaid()
    {
        VikOrder f;
        const QString a = f.addPdf(QStringLiteral("a.pdf"), 3);
        f.addInput(QStringLiteral("items.xlsx"), "not a drawing");
        f.addPdf(QStringLiteral("b.pdf"), 1);
        vik::Book book;
        // Six entries go in and two keep what was said. " A.PDF " matches the input a.pdf, takes
        // its spelling, and wins over the later duplicate for page 1. Page 3 goes because the
        // replaced drawing has 2 pages, items.xlsx because it is no PDF, old.pdf because no input
        // has that name. Page 2 comes in undescribed, and b.pdf moves behind a.pdf to follow the
        // inputs.
        book.pages << entry(QStringLiteral("b.pdf"), 1, vik::PageKind::Detail, QStringLiteral("Детайл"))
                   << entry(QStringLiteral(" A.PDF "), 1, vik::PageKind::Plan, QStringLiteral("Ситуация"))
                   << entry(QStringLiteral("a.pdf"), 1, vik::PageKind::Other, QStringLiteral("втори"))
                   << entry(QStringLiteral("a.pdf"), 3, vik::PageKind::Profile)
                   << entry(QStringLiteral("items.xlsx"), 1, vik::PageKind::Other)
                   << entry(QStringLiteral("old.pdf"), 1, vik::PageKind::Plan);
        // Index 1 is the " A.PDF " entry. Its routes and note must travel with the kind and title.
        book.pages[1].routes = QStringList{QStringLiteral("Кл.1")};
        book.pages[1].note = QStringLiteral("бележка");
        f.replacePdf(a, 2);
        vik::syncPages(f.store.get(), f.order, &book);
        QCOMPARE(pagesText(book.pages),
                 (QStringList{"a.pdf 1 2 Ситуация Кл.1 бележка", "a.pdf 2 0   ", "b.pdf 1 4 Детайл  "}));
    }

    void unreadableInputsKeepTheirEntries_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("opens"); // drawings opened by the first sync
        // The first three cases are turned down before any drawing is opened, so they add nothing
        // to the counter. The broken text has to be opened to find out that it has no pages to
        // count, which adds one.
        QTest::newRow("file deleted") << "deleted" << 0;
        QTest::newRow("outside the order's folder") << "outside" << 0;
        QTest::newRow("over 512 MB") << "huge" << 0;
        QTest::newRow("not a PDF") << "garbage" << 1;
    }
    void unreadableInputsKeepTheirEntries()
    {
        QFETCH(QString, kind);
        QFETCH(int, opens);
        VikOrder f;
        if (kind == u"deleted") {
            // The file goes but the order's record of the input stays, so the input is still
            // listed without anything to count.
            QFile::remove(f.addPdf(QStringLiteral("x.pdf"), 2));
        } else if (kind == u"outside") {
            // A real drawing beside the order's folder, named by a record.
            f.root.writeFile(QStringLiteral("orders/x.pdf"), kolfix::drawingSet(2));
            f.addRecord(QStringLiteral("x.pdf"), QStringLiteral("../x.pdf"));
        } else if (kind == u"huge") {
            // The content is a real drawing stretched to one byte over the limit, so the size
            // alone decides.
            QFile file(f.addInput(QStringLiteral("x.pdf"), kolfix::drawingSet(2)));
            QVERIFY(file.resize(vik::maxDrawingBytes() + 1));
        } else {
            // The text begins with the PDF signature, so the failure comes from reading the
            // content.
            f.addInput(QStringLiteral("x.pdf"), "%PDF-1.4 broken");
        }
        vik::Book book;
        // The entries differ from the input in ways a normal sync would change: the capital X and
        // page 7 of a two-page drawing. With no page count to go by, the sync must leave the name,
        // the page and the description exactly as they were.
        book.pages << entry(QStringLiteral("X.pdf"), 7, vik::PageKind::Plan, QStringLiteral("План"))
                   << entry(QStringLiteral("x.pdf"), 2);
        const QStringList before = pagesText(book.pages);
        const qint64 start = vik::pageCountOpens();
        vik::syncPages(f.store.get(), f.order, &book);
        QCOMPARE(pagesText(book.pages), before);
        QCOMPARE(vik::pageCountOpens() - start, qint64(opens));
        // A failed count is cached too.
        vik::syncPages(f.store.get(), f.order, &book);
        // The difference is still taken from the first start value. For the broken file it stays 1
        // after two syncs; a failure that was not remembered would make it 2.
        QCOMPARE(vik::pageCountOpens() - start, qint64(opens));
    }

    // The cache keys a count by path, size and time: an unchanged drawing is
    // not opened again, a replaced one is.
    void countsAreCached()
    {
        VikOrder f;
        const QString a = f.addPdf(QStringLiteral("a.pdf"), 3);
        f.addPdf(QStringLiteral("b.pdf"), 2);
        QCOMPARE(vik::open(f.store.get(), f.order).pages.size(), 5);
        // Taken after the first open has counted both drawings, so the second open must add
        // nothing. Replacing a.pdf then adds one, for that drawing alone, and the total goes from
        // 3 + 2 to 4 + 2 pages.
        const qint64 start = vik::pageCountOpens();
        QCOMPARE(vik::open(f.store.get(), f.order).pages.size(), 5);
        QCOMPARE(vik::pageCountOpens(), start);
        f.replacePdf(a, 4);
        QCOMPARE(vik::open(f.store.get(), f.order).pages.size(), 6);
        QCOMPARE(vik::pageCountOpens(), start + 1);
    }

    // Of two inputs whose names differ only in case the first counts.
    void caseTwinsListedOnce()
    {
        // Matching ignores case, so entries of the two inputs could not be told apart later. One
        // line is expected, from the one-page plan.pdf; counting the second input would show a
        // page 2.
        VikOrder f;
        f.addPdf(QStringLiteral("plan.pdf"), 1);
        f.addPdf(QStringLiteral("PLAN.pdf"), 2);
        QCOMPARE(pagesText(vik::open(f.store.get(), f.order).pages), QStringList{"plan.pdf 1 0   "});
    }

    // No store, an unknown order, and a book that has content but keeps no
    // inventory yet (synchronised only when forced).
    void openWithoutInventory()
    {
        int version = -1;
        // Without a store the result is still a usable book: version 0 and an inventory that
        // counts as listed but is empty.
        vik::Book none = vik::open(nullptr, QStringLiteral("o"), &version);
        QCOMPARE(version, 0);
        QVERIFY(none.pagesListed);
        QVERIFY(none.pages.isEmpty());

        VikOrder f;
        f.addPdf(QStringLiteral("a.pdf"), 2);
        // The order id is unknown, so there are no inputs to follow. The entry must stay, although
        // a known order without z.pdf among its inputs would lose it.
        vik::Book unknown;
        unknown.pages << entry(QStringLiteral("z.pdf"), 1);
        vik::syncPages(f.store.get(), QStringLiteral("няма"), &unknown);
        QCOMPARE(unknown.pages.size(), 1);

        // Despite its name this book holds one scope entry and no routes. Rendered without an
        // inventory, it reads back with pagesListed false, which tells "never listed" apart from
        // "listed and empty".
        vik::Book routes;
        vik::ScopeEntry scope;
        scope.text = QStringLiteral("2 листа");
        routes.scope << scope;
        QVERIFY(f.write(QStringLiteral("vik"), vik::render(routes)));
        const vik::Book kept = vik::open(f.store.get(), f.order, &version);
        QCOMPARE(version, 1);
        QVERIFY(!kept.pagesListed);
        QVERIFY(kept.pages.isEmpty());
        // The last argument forces the sync. The two pages of a.pdf appear beside the scope entry,
        // which must survive, and a null version pointer is accepted.
        const vik::Book forced = vik::open(f.store.get(), f.order, nullptr, true);
        QVERIFY(forced.pagesListed);
        QCOMPARE(forced.pages.size(), 2);
        QCOMPARE(forced.scope.size(), 1);
    }

    // The store validates every version: a book whose computation has
    // errors is refused with them.
    void storeRefusesComputeErrors()
    {
        VikOrder f;
        vik::Book book;
        vik::Stub stub;
        stub.no = 1;
        stub.pipe = QStringLiteral("PE Ø110");
        stub.length = 10;
        stub.how = QStringLiteral("мерено");
        book.stubs << stub; // no name
        // The expected messages come from the computation itself. The test thus checks that the
        // validator passes on the same list in the same order, and does not depend on the wording.
        const QStringList errors = vik::compute(book).errors;
        QVERIFY(!errors.isEmpty());
        QStringList messages;
        QVERIFY(!VikDocument().validate(vik::render(book), &messages));
        QCOMPARE(messages, errors);
        QString error;
        // The store puts the document's title before the errors, joins them with semicolons and
        // writes nothing, so the version stays 0.
        QVERIFY(!f.store->write(f.order, QStringLiteral("vik"), vik::render(book), QStringLiteral("т"),
                                QStringLiteral("т"), 0, &error));
        QCOMPARE(error, QStringLiteral("Документът „Количества — външни ВиК мрежи“ не е записан: ")
                            + errors.join(QStringLiteral("; ")));
        QCOMPARE(f.version(), 0);
        // The text a new document starts from must pass its own validation; a caller that wants no
        // messages may pass null.
        QVERIFY(VikDocument().validate(vik::initialText(), nullptr));
    }

    void noOrder_data()
    {
        // These rows also serve the unreadable-text test, which calls this method for its own
        // data.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("input");
        for (const auto &[tool, input] : writingCalls())
            QTest::newRow(qPrintable(tool)) << tool << input;
    }
    // Before any check of the tool's own, also of an input it would refuse.
    void noOrder()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, input);
        VikOrder f;
        const QJsonObject in = QJsonDocument::fromJson(input).object();
        const ToolResult r = f.runIn(QStringLiteral("няма"), tool, in);
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Чатът не е към поръчка."));
        // This context names a real order but has no store, and the input is empty. Getting the
        // same sentence shows that the frame checks the order before the tool looks at its input.
        ToolContext bare;
        bare.orderId = f.order;
        const ToolResult s = f.registry.find(tool)->run(QJsonObject(), bare);
        QCOMPARE(s.text, QStringLiteral("Чатът не е към поръчка."));
    }

    // Every water and sewer tool locks the order's "vik" but the three that
    // only look.
    void documentKey()
    {
        VikOrder f;
        // No store is set: the key must come from the order id alone. The two calls below also
        // vary the input, which must not change the key.
        ToolContext c;
        c.orderId = QStringLiteral("p1");
        ToolContext none;
        int tools = 0;
        for (const Tool *t : f.registry.available()) {
            // The registry may hold tools of other kinds; those are passed over.
            if (!dynamic_cast<const VikTool *>(t))
                continue;
            ++tools;
            // A looking tool returns an empty key, which means no lock. Any other tool of this
            // kind must return the order id followed by "/vik", so "p1" gives "p1/vik" and an
            // empty id gives "/vik". A new looking tool has to be added to this condition.
            const bool looks = t->name() == u"check_vik" || t->name() == u"view_vik_plan"
                               || t->name() == u"measure_route";
            QCOMPARE(t->writesDocument(QJsonObject{{"x", 1}}, c), looks ? QString() : QStringLiteral("p1/vik"));
            QCOMPARE(t->writesDocument(QJsonObject(), none), looks ? QString() : QStringLiteral("/vik"));
        }
        // Guards against a registry without these tools, where the loop would pass without
        // checking anything.
        QVERIFY(tools >= 3);
    }

    void readSource_data()
    {
        // A missing, zero or negative page becomes 1. The upper end is not compared with the
        // drawing: page 4 is accepted although Plan.pdf has one page. The name is matched without
        // regard to surrounding blanks, case or a left-out extension, and the stored spelling is
        // returned.
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("file"); // the stored name, or the error
        QTest::addColumn<int>("page");
        QTest::newRow("empty") << QJsonObject{{"file", "  "}, {"page", 3}} << false
                               << "file — името на листа (прикачения PDF), от който е преписано." << 3;
        QTest::newRow("no such input")
            << QJsonObject{{"file", "x.pdf"}} << false
            << "Няма прикачен файл „x.pdf“ (list_drawings показва чертежите; от закачена папка — attach_from_folder)."
            << 1;
        QTest::newRow("blanks around, page 0") << QJsonObject{{"file", "  Plan.pdf "}, {"page", 0}} << true
                                               << "Plan.pdf" << 1;
        QTest::newRow("other case, negative page") << QJsonObject{{"file", "PLAN.PDF"}, {"page", -3}} << true
                                                   << "Plan.pdf" << 1;
        QTest::newRow("by its base name, page 4") << QJsonObject{{"file", "plan"}, {"page", 4}} << true
                                                  << "Plan.pdf" << 4;
    }
    void readSource()
    {
        QFETCH(QJsonObject, input);
        QFETCH(bool, ok);
        QFETCH(QString, file);
        QFETCH(int, page);
        VikOrder f;
        f.addPdf(QStringLiteral("Plan.pdf"), 1);
        // The preset value shows what a failure does to the output: a blank name clears it, a name
        // that matches no input leaves it as it was.
        QString out = QStringLiteral("before");
        int outPage = 0;
        QString error;
        QCOMPARE(vik::readSource(input, contextOf(f), &out, &outPage, &error), ok);
        // Checked for failures too: the page is delivered even when the file is refused, as with
        // page 3 beside the blank name.
        QCOMPARE(outPage, page);
        if (ok) {
            QCOMPARE(out, file);
            QVERIFY(error.isEmpty());
        } else {
            QCOMPARE(error, file);
            QCOMPARE(out, input.value("file").toString().trimmed().isEmpty() ? QString() : QStringLiteral("before"));
        }
    }

    // The first save creates version 1; a save against a version changed in
    // between gets the store's own sentence and keeps nothing.
    void saveRefusedOnConflict()
    {
        VikOrder f;
        vik::Book book;
        book.scope << vik::ScopeEntry{vik::ScopeKind::Set, QStringLiteral("първи")};
        QVERIFY(!saveVikBook(contextOf(f), book, 0, QStringLiteral("първи")).isError);
        QCOMPARE(f.version(), 1);
        book.scope[0].text = QStringLiteral("втори");
        // Still claims to have read version 0 while the store is at 1, as a second writer with an
        // old copy would. The book itself is valid, so the version is the sole reason for the
        // refusal.
        const ToolResult r = saveVikBook(contextOf(f), book, 0, QStringLiteral("втори"));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Документът „Количества — външни ВиК мрежи“ е променен междувременно (текуща "
                                        "версия 1, прочетена 0). Прочетете го отново и повторете промяната."));
        QCOMPARE(r.detail, r.text);
        QCOMPARE(f.version(), 1);
        QVERIFY(f.stored().contains(QStringLiteral("първи")));
    }

    void unreadableTextRefused_data()
    {
        // Qt Test finds a data method by the test's name plus "_data", so this test needs its own,
        // which reuses the rows.
        noOrder_data();
    }
    // A text written behind the store's back that the reader does not wholly
    // understand: saving the parsed book would delete those lines.
    void unreadableTextRefused()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, input);
        VikOrder f;
        // The set_vik_pages call names page 1 of a.pdf, so the order needs that drawing for the
        // call to be valid.
        f.addPdf(QStringLiteral("a.pdf"), 1);
        vik::Book book;
        book.scope << vik::ScopeEntry{vik::ScopeKind::Set, QStringLiteral("комплект")};
        QVERIFY(f.write(QStringLiteral("vik"), vik::render(book)));
        const QString path = f.store->documentPath(f.order, QStringLiteral("vik"));
        QVERIFY(path.endsWith(QStringLiteral("/количества/vik.md")));
        QString text = f.stored();
        // The heading and columns look like a proper trench table, but the width holds a word
        // where a number belongs, so the parser reports the row.
        text += QStringLiteral("\n## Траншеи\n\n| Означение | Ширина B, m |\n|---|---|\n| Т1 | много |\n");
        // The parser's own messages become the expected list in the refusal, one per line after a
        // dash.
        QStringList messages;
        (void)vik::parse(text, &messages);
        QVERIFY(!messages.isEmpty());
        {
            // The inner block matters: the file object closes at its end, so the text is fully on
            // disk before the tool reads it.
            QFile file(path);
            // Truncating needs the owner's write permission, which a stored file may lack.
            file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text.toUtf8());
        }
        const ToolResult r = f.run(tool, QJsonDocument::fromJson(input).object());
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Нищо не е записано: текстът на количествата за външните ВиК "
                                        "мрежи има редове, които програмата не разбира, и записът би ги "
                                        "изтрил:\n- ")
                             + messages.join(QStringLiteral("\n- ")));
        // Read from disk directly, to show that the refused call left the text as it was, odd row
        // included, and made no new version.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), text);
        QCOMPARE(f.version(), 1);
    }
};

// Checks the small helpers with values built on the spot, without a store or an order: which parts
// of a route are stale, when two names are equal, how a page kind is found by its word, and what a
// label paints.
class TestVikHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropStalePart_data()
    {
        QTest::addColumn<QList<double>>("stations");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("dropped"); // empty: the part stays
        // A part stays when both of its ends lie close to some point of the route. Here 10 is met
        // exactly, but the nearest point to 95.5 is 95.4, which is 0.1 away, so the part goes.
        QTest::newRow("no point near the end") << QList<double>{0, 10, 50, 95.4} << false << 10.0 << 95.5
                                               << "В3 (км 10 – 95,5)";
        QTest::newRow("both within 11 mm") << QList<double>{10.004, 40, 95.49} << false << 10.0 << 95.5 << "";
        // A whole part has no ends to look for, so it stays even on a route without points; the
        // same route drops a part with ends.
        QTest::newRow("whole without points") << QList<double>{} << true << 0.0 << 0.0 << "";
        QTest::newRow("not whole without points") << QList<double>{} << false << 0.0 << 5.0
                                                  << "В3 (км 0 – 5)";
        // This row and the next enclose the tolerance: an end 0.011 away (119.989 against 120) is
        // kept, one 0.02 away (119.98) is dropped.
        QTest::newRow("0 to 120 kept") << QList<double>{0.005, 119.989} << false << 0.0 << 120.0 << "";
        QTest::newRow("0 to 120 dropped") << QList<double>{0.005, 119.98} << false << 0.0 << 120.0
                                          << "В3 (км 0 – 120)";
        QTest::newRow("one point for both ends") << QList<double>{50} << false << 50.0 << 50.0 << "";
        // The label uses a decimal comma and no trailing zeros: 120.25 gives "120,25", while 120.0
        // above gives "120".
        QTest::newRow("decimals") << QList<double>{0} << false << 0.5 << 120.25 << "В3 (км 0,5 – 120,25)";
    }
    void dropStalePart()
    {
        QFETCH(QList<double>, stations);
        QFETCH(bool, whole);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QString, dropped);
        vik::Route route;
        for (double s : stations) {
            vik::Point p;
            p.station = s;
            route.points << p;
        }
        vik::Part part;
        part.sheet = QStringLiteral("В3");
        part.whole = whole;
        part.fromKm = from;
        part.toKm = to;
        // The name already in the list must stay first: a dropped part is appended, a kept one
        // adds nothing. The return value is true for a dropped part.
        QStringList names{QStringLiteral("преди")};
        QCOMPARE(vik::dropStalePart(route, &names, part), !dropped.isEmpty());
        QStringList expected{QStringLiteral("преди")};
        if (!dropped.isEmpty())
            expected << dropped;
        QCOMPARE(names, expected);
    }

    void sameName_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // Outer blanks go, inner runs count as one blank, and case is ignored, also for Cyrillic.
        // Tabs and line breaks are blanks too.
        QTest::newRow("case and blanks") << "  Клон   1 " << "клон 1" << true;
        QTest::newRow("tab and line break") << "Т1\t" << "\nт1" << true;
        QTest::newRow("dash") << "Клон-1" << "клон 1" << false;
        QTest::newRow("quotes") << "„Клон 1“" << "Клон 1" << false;
        // The two letters look alike but are different characters, and the comparison does not
        // treat them as equal.
        QTest::newRow("latin T") << "T1" << "Т1" << false;
    }
    void sameName()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(vik::sameName(a, b), same);
        // The order of the arguments must not matter.
        QCOMPARE(vik::sameName(b, a), same);
    }

    // The tools' schema offers only the ids; the word reaches the lookup
    // through the text reader.
    void profileWord()
    {
        vik::PageKind kind = vik::PageKind::None;
        QVERIFY(vik::findPageKind(QStringLiteral(" Профил "), &kind));
        QCOMPARE(kind, vik::PageKind::Profile);
    }

    // The label is the colour darkened by 170 over a white halo, at the
    // anchor moved by (8, -7); an empty text paints nothing, and the
    // painter's pen and brush stay.
    void drawLabel()
    {
        // The background differs from white and from the label's colour, so a pixel that is no
        // longer grey was painted by the label.
        const QColor grey(120, 120, 120);
        const QColor colour(40, 160, 220);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(40);
        font.setBold(true);
        for (const QString &text : {QString(), QStringLiteral("Ш1")}) {
            QImage image(200, 100, QImage::Format_RGB32);
            image.fill(grey);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // A pen and brush unlike anything the label uses, so a helper that did not restore
            // them would be noticed.
            const QPen pen(Qt::red, 2);
            painter.setPen(pen);
            painter.setBrush(Qt::green);
            vik::drawLabel(painter, font, QPointF(20, 80), text, colour);
            QCOMPARE(painter.pen(), pen);
            QCOMPARE(painter.brush(), QBrush(Qt::green));
            // Ends the painting before the pixels are read.
            painter.end();
            int inner = 0;
            int halo = 0;
            QRect changed;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // Exact matches count the solid inside of the letters and the pure white of
                    // the halo. Smoothed edge pixels match neither and merely widen the changed
                    // rectangle.
                    const QColor c = image.pixelColor(x, y);
                    if (c == grey)
                        continue;
                    changed |= QRect(x, y, 1, 1);
                    inner += c.rgb() == colour.darker(170).rgb();
                    halo += c.rgb() == qRgb(255, 255, 255);
                }
            }
            if (text.isEmpty()) {
                // The rectangle starts out null and grows with the first changed pixel, so null
                // means that nothing was painted.
                QVERIFY(changed.isNull());
                continue;
            }
            // Low bounds in place of exact counts, since the number of solid pixels depends on how
            // the font is drawn.
            QVERIFY(inner > 50);
            QVERIFY(halo > 20);
            // The baseline at y 73, the text from x 28 (less the halo).
            QVERIFY(changed.left() >= 26);
            QVERIFY(changed.bottom() <= 73 + 3);
        }
    }
};

ZMO_TEST(TestVikDocument)
ZMO_TEST(TestVikHelpers)
#include "tst_vikdocument.moc"
