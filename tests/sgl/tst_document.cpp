// The montage document kind and the loading of an order's montages from a
// real order store in a temporary folder.
#include "domains/sgl/document.h"
#include "domains/sgl/montage.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QFile>
#include <QTest>

using namespace sgl;

namespace {

// A sound montage text; the title is given.
QString soundText(const QString &title)
{
    // With an empty title only the heading loses its text, so validate() can expect a single
    // problem. The sheet has one clip and no marks.
    return QStringLiteral("# Сглобка: %1\nЛист: A4 легнал\n\n## Лист 1: Ситуация\n\n### Изрезка 1: шахта\n"
                          "Чертеж: план.pdf, стр. 1\nУчастък: 0 0 100 100\n")
        .arg(title);
}

// Each test that builds one gets its own order, so document versions start afresh.
struct StoreFixture
{
    // Must stay above store: members are constructed in this order and the store's initialiser
    // calls root.ordersDir(). Destruction runs the other way, so the store goes first.
    TempDataRoot root;
    OrderStore store{root.ordersDir()};
    QString order;

    StoreFixture()
    {
        // The kind is added before anything is written, so the store knows it when put() is
        // called.
        store.addType(new SglobkaDocument);
        order = store.create(QStringLiteral("Склад"));
    }
    // Writes over the current version, which is looked up on every call. A second put() of the
    // same name therefore succeeds and raises the version, as "a2" does in loadAllInIdOrder().
    bool put(const QString &name, const QString &text)
    {
        QString why;
        const bool ok = store.write(order, docId(name), text, QStringLiteral("тест"), QString(),
                                    store.version(order, docId(name)), &why);
        // The caller sees only false, so the store's reason is logged here.
        if (!ok)
            qWarning("%s", qPrintable(why));
        return ok;
    }
    // A stored montage whose file was then changed on disk, past the kind's validation.
    bool putBroken(const QString &name, const QByteArray &text)
    {
        // The sound text goes through the store first, which gives the document a version and a
        // file to overwrite.
        if (!put(name, soundText(QStringLiteral("Шахта"))))
            return false;
        // The path must agree with SglobkaDocument::fileName(), which kind() pins as
        // "сглобки/<name>.md".
        QFile file(store.orderDir(order) + QStringLiteral("/документи/сглобки/%1.md").arg(name));
        // Opening comes first, and a short write counts as failure. The file is closed when the
        // function returns, so a loader called afterwards reads the full text.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    }
};

} // namespace

// kind(), validName() and validate() need no store. The two loading tests each build a
// StoreFixture, so neither sees the other's documents.
class TestSglDocument : public QObject
{
    Q_OBJECT

private slots:
    void kind()
    {
        const SglobkaDocument k;
        QCOMPARE(k.id(), QStringLiteral("sglobka"));
        QCOMPARE(k.title(), QStringLiteral("Сглобка от чертежи"));
        QCOMPARE(k.icon(), QStringLiteral("view_quilt"));
        QCOMPARE(k.viewer(), QStringLiteral("sglobka"));
        QVERIFY(!k.autoCreate());
        QVERIFY(k.owns(QStringLiteral("sglobka/a-2")));
        // The prefix is matched with its case.
        QVERIFY(!k.owns(QStringLiteral("Sglobka/a-2")));
        QVERIFY(!k.owns(QStringLiteral("zapitvane/a")));
        QCOMPARE(k.fileName(QStringLiteral("sglobka/a-2")), QStringLiteral("сглобки/a-2.md"));
        QCOMPARE(k.titleFor(QStringLiteral("sglobka/a-2")), QStringLiteral("Сглобка „a-2“"));
        // A bare prefix and an id of another kind both give an empty name.
        QCOMPARE(nameOf(QStringLiteral("sglobka/")), QString());
        QCOMPARE(nameOf(QStringLiteral("zapitvane/a")), QString());
        // docId() only joins the prefix and the name: "Any thing" has a capital and a space, which
        // validName() refuses.
        QCOMPARE(docId(QStringLiteral("Any thing")), QStringLiteral("sglobka/Any thing"));
    }

    void validName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("one letter") << "a" << true;
        QTest::newRow("digit first") << "0-a" << true;
        // 40 characters is the longest name allowed; the next row is one over.
        QTest::newRow("40 characters") << QString(40, QLatin1Char('a')) << true;
        QTest::newRow("41 characters") << QString(41, QLatin1Char('a')) << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dash first") << "-a" << false;
        QTest::newRow("capital") << "Abc" << false;
        QTest::newRow("underscore") << "a_b" << false;
        QTest::newRow("space") << "a b" << false;
        // The second letter is Cyrillic, and one such letter spoils the whole name.
        QTest::newRow("Cyrillic") << QStringLiteral("aб") << false;
    }
    void validName()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        // The qualification is needed because the slot of the same name hides the free function.
        QCOMPARE(sgl::validName(name), ok);
    }

    void validate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("problems");
        QTest::newRow("sound") << soundText(QStringLiteral("Шахта")) << QStringList();
        QTest::newRow("empty title only") << soundText(QString())
                                          << QStringList{QStringLiteral("Сглобката няма заглавие.")};
        // No finding about the format appears, because the default one passes.
        QTest::newRow("empty text") << QString()
                                    << QStringList{QStringLiteral("Сглобката няма заглавие."),
                                                   QStringLiteral("Сглобката няма листове.")};
        // The unread line does not stop the check: its message leads and the findings on the
        // montage follow.
        QTest::newRow("reading messages first")
            << QStringLiteral("# Сглобка: \nкакво")
            << QStringList{QStringLiteral("ред 2: неразбран ред „какво“."), QStringLiteral("Сглобката няма заглавие."),
                           QStringLiteral("Сглобката няма листове.")};
    }
    void validate()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, problems);
        // The old entry shows that validate() replaces the list and does not append to it.
        QStringList got{QStringLiteral("old")};
        QCOMPARE(SglobkaDocument().validate(text, &got), problems.isEmpty());
        QCOMPARE(got, problems);
        // The list is optional, and the verdict is the same without it.
        QCOMPARE(SglobkaDocument().validate(text, nullptr), problems.isEmpty());
    }

    void loadAllInIdOrder()
    {
        StoreFixture f;
        QVERIFY(!f.order.isEmpty());
        // No montages, no store and an unknown order all give an empty list.
        QVERIFY(loadAll(&f.store, f.order).isEmpty());
        QVERIFY(loadAll(nullptr, f.order).isEmpty());
        QVERIFY(loadAll(&f.store, QStringLiteral("nyama")).isEmpty());
        // Written out of order, so the sorted result cannot come from the order of writing.
        for (const char *name : {"b", "a10", "a-2", "a2"})
            QVERIFY(f.put(QString::fromLatin1(name), soundText(QStringLiteral("Шахта"))));
        QVERIFY(f.put(QStringLiteral("a2"), soundText(QStringLiteral("Втора"))));
        const QList<Stored> all = loadAll(&f.store, f.order);
        QStringList names;
        for (const Stored &s : all)
            names << s.name;
        // Names sort by character, not by number: "-" comes before "1" and "1" before "2", hence
        // a-2, a10, a2.
        QCOMPARE(names, (QStringList{"a-2", "a10", "a2", "b"}));
        QCOMPARE(all.at(2).id, QStringLiteral("sglobka/a2"));
        QCOMPARE(all.at(2).version, 2);
        QCOMPARE(all.at(2).montage.title, QStringLiteral("Втора"));
        QVERIFY(all.at(2).problems.isEmpty());
    }

    void loadOneByExactName()
    {
        StoreFixture f;
        QVERIFY(f.putBroken(QStringLiteral("zaustvane"), QByteArrayLiteral("# Сглобка: \nкакво\n")));
        Stored out;
        // A marker that shows a failed load leaves the output alone.
        out.name = QStringLiteral("untouched");
        // Differs only in its capital, so this must fail even where the file system ignores case.
        QVERIFY(!loadOne(&f.store, f.order, QStringLiteral("Zaustvane"), &out));
        QCOMPARE(out.name, QStringLiteral("untouched"));
        QVERIFY(loadOne(&f.store, f.order, QStringLiteral("zaustvane"), &out));
        // Changing the file on disk does not raise the version; only the write through put()
        // counted.
        QCOMPARE(out.version, 1);
        // A text with reading messages still loads: those first, then the findings.
        QCOMPARE(out.problems, (QStringList{QStringLiteral("ред 2: неразбран ред „какво“."),
                                            QStringLiteral("Сглобката няма заглавие."),
                                            QStringLiteral("Сглобката няма листове.")}));
    }
};

ZMO_TEST(TestSglDocument)
#include "tst_document.moc"
