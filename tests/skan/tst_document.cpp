// The scans document: text form, parsing messages, check, names and the
// loaders over a real order store.
#include "domains/skan/document.h"
#include "ordertools/fixture.h"
#include "orders/orderstore.h"
#include "support/testmain.h"

#include <QTest>

using namespace skan;

namespace {

// The exact text form, down to the last line break. It is compared in both directions and also
// serves as the valid document for the store test.
const QString kExample = QStringLiteral("# Сканове в PDF: Протоколи за скрити работи\n"
                                        "Лист: A4\n"
                                        "\n"
                                        "| № | Файл | Завъртане |\n"
                                        "|---|---|---|\n"
                                        "| 1 | Сканове/протокол 1.jpg | 0 |\n"
                                        "| 2 | Сканове/протокол 2.jpg | 90 |\n");

Doc docOf(const QString &title, const QString &format, const QList<Page> &pages)
{
    Doc d;
    d.title = title;
    d.format = format;
    d.pages = pages;
    return d;
}

} // namespace

class TestSkanText : public QObject
{
    Q_OBJECT

private slots:
    void example()
    {
        const Doc d = docOf(QStringLiteral("Протоколи за скрити работи"), QStringLiteral("A4"),
                            {{QStringLiteral("Сканове/протокол 1.jpg"), 0},
                             {QStringLiteral("Сканове/протокол 2.jpg"), 90}});
        // Rendering and parsing are checked against the same fixed text, so a mistake made alike
        // in both can't cancel out as it could in a round trip.
        QCOMPARE(render(d), kExample);
        QStringList messages;
        QCOMPARE(parse(kExample, &messages), d);
        QVERIFY(messages.isEmpty());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::newRow("number sign") << QStringLiteral("Обект/акт №5.jpg") << QStringLiteral("auto");
        QTest::newRow("spaces") << QStringLiteral("Сканове/  два  интервала .png") << QStringLiteral("A3");
        QTest::newRow("cyrillic") << QStringLiteral("Папка/подпапка/лист.tif") << QStringLiteral("A4");
    }
    void roundTrip()
    {
        QFETCH(QString, file);
        QFETCH(QString, format);
        // The cell is trimmed when read, so a name with blanks at its ends
        // comes back without them; the middle stays as written.
        const Doc d = docOf(QStringLiteral("Т"), format, {{file.trimmed(), 270}, {QStringLiteral("a/b.jpg"), 0}});
        // The promise is for documents that pass the check: they come back from their text
        // unchanged and without messages.
        QVERIFY(check(d).isEmpty());
        QStringList messages;
        QCOMPARE(parse(render(d), &messages), d);
        QVERIFY(messages.isEmpty());
    }

    void sheetLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("messages");
        // A sheet line that can't be used doesn't stop the parsing: the format falls back to
        // "auto" and the reason goes into the messages.
        const QStringList none;
        QTest::newRow("empty") << QStringLiteral("Лист:") << QStringLiteral("auto") << none;
        QTest::newRow("scanner") << QStringLiteral("Лист: по скенера") << QStringLiteral("auto") << none;
        QTest::newRow("AUTO") << QStringLiteral("Лист: AUTO") << QStringLiteral("auto") << none;
        // The letter here is the Cyrillic one, which looks the same as the Latin; both are taken
        // and stored as the Latin "A3".
        QTest::newRow("cyrillic a3") << QStringLiteral("Лист: а3") << QStringLiteral("A3") << none;
        QTest::newRow("latin a4") << QStringLiteral("Лист:  a4 ") << QStringLiteral("A4") << none;
        // The title line comes first, so the faulty line is number 2: lines are counted from 1.
        QTest::newRow("A5") << QStringLiteral("# Сканове в PDF: Т\nЛист: A5") << QStringLiteral("auto")
                            << QStringList{QStringLiteral("Ред 2: листът е „по снимката“, A4 или A3.")};
        // The colon must follow the word directly. With a blank between them the line isn't known
        // as a sheet line at all, so its A4 is not used.
        QTest::newRow("blank before colon")
            << QStringLiteral("Лист : A4") << QStringLiteral("auto")
            << QStringList{QStringLiteral("Ред 1: неразпознат ред „Лист : A4“.")};
        QTest::newRow("two hashes")
            << QStringLiteral("## Сканове в PDF: X") << QStringLiteral("auto")
            << QStringList{QStringLiteral("Ред 1: неразпознат ред „## Сканове в PDF: X“.")};
        QTest::newRow("long line cut at 60")
            << (QStringLiteral("\n") + QString(70, QChar(u'я'))) << QStringLiteral("auto")
            << QStringList{QStringLiteral("Ред 2: неразпознат ред „%1“.").arg(QString(60, QChar(u'я')))};
    }
    void sheetLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QStringList, messages);
        QStringList got;
        QCOMPARE(parse(text, &got).format, format);
        QCOMPARE(got, messages);
    }

    void rows()
    {
        QStringList messages;
        // Four rows, one for each way of reading the rotation: a value with a degree sign, no cell
        // for it, no cells beyond the first, and a number that isn't a quarter turn.
        const Doc d = parse(QStringLiteral("| 3 | Папка/лист.jpg | 90° |\n"
                                           "| 4 | Папка/б.jpg |\n"
                                           "| само |\n"
                                           "| 5 | Папка/в.jpg | 45 |"),
                            &messages);
        // "90°" isn't read as a number, so it gives a message and the page is kept with 0. The row
        // without a rotation gets 0 silently, and the row with a single cell is dropped silently.
        QCOMPARE(messages, QStringList{QStringLiteral("Ред 1: завъртането е 0, 90, 180 или 270.")});
        // The extra parentheses are needed: without them the macro would take the commas inside
        // the braces as separators of its arguments.
        QCOMPARE(d.pages, (QList<Page>{{QStringLiteral("Папка/лист.jpg"), 0},
                                       {QStringLiteral("Папка/б.jpg"), 0},
                                       {QStringLiteral("Папка/в.jpg"), 45}}));
        // 45 is a number, so parsing keeps it and leaves the refusal to check. Its row is numbered
        // 5 in the text but is page 3 here: pages are counted by their place, and the first column
        // isn't used.
        QCOMPARE(check(d), (QStringList{QStringLiteral("Липсва заглавие."),
                                        QStringLiteral("Страница 3: завъртането е 0, 90, 180 или 270.")}));
    }

    void checkMessages_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("messages");
        // The limit is inclusive: 600 pictures pass, 601 don't.
        QTest::newRow("600 pass") << 600 << QStringLiteral("a/b.jpg") << QStringList();
        QTest::newRow("601") << 601 << QStringLiteral("a/b.jpg")
                             << QStringList{QStringLiteral("Снимките са 601 — най-много 600 в един PDF.")};
        QTest::newRow("none") << 0 << QString()
                              << QStringList{QStringLiteral("Няма нито една снимка.")};
        // A pipe would split the table cell when the text is read back, so such a name is refused
        // with the same message as an empty one.
        QTest::newRow("pipe") << 1 << QStringLiteral("a|b.jpg")
                              << QStringList{QStringLiteral("Страница 1: липсва файл.")};
        QTest::newRow("empty file") << 1 << QString()
                                    << QStringList{QStringLiteral("Страница 1: липсва файл.")};
    }
    void checkMessages()
    {
        QFETCH(int, pages);
        QFETCH(QString, file);
        QFETCH(QStringList, messages);
        // The title and format are valid, so the messages come only from the pages.
        Doc d = docOf(QStringLiteral("Т"), QStringLiteral("auto"), {});
        for (int i = 0; i < pages; ++i)
            d.pages.append({file, 0});
        QCOMPARE(check(d), messages);
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("a") << QStringLiteral("a") << true;
        // A digit may come first, a hyphen may not, as the row "-a" shows.
        QTest::newRow("0-scan") << QStringLiteral("0-scan") << true;
        QTest::newRow("40") << QString(40, QLatin1Char('a')) << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("-a") << QStringLiteral("-a") << false;
        QTest::newRow("Proekt") << QStringLiteral("Proekt") << false;
        QTest::newRow("underscore") << QStringLiteral("proekt_1") << false;
        QTest::newRow("41") << QString(41, QLatin1Char('a')) << false;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(validName(name), valid);
    }

    void ids()
    {
        QCOMPARE(docId(QStringLiteral("obekt")), QStringLiteral("skanpdf/obekt"));
        QCOMPARE(nameOf(QStringLiteral("skanpdf/obekt")), QStringLiteral("obekt"));
        // An id of another kind, in capitals, without the slash or with nothing after it gives an
        // empty name, so callers can tell by that alone that the document isn't one of theirs.
        for (const char *id : {"skanpdfx", "SKANPDF/a", "sglobka/a", "skanpdf/"})
            QCOMPARE(nameOf(QString::fromUtf8(id)), QString());
        // Only "auto" is shown in words; a paper size is its own label.
        QCOMPARE(formatName(QStringLiteral("auto")), QStringLiteral("по снимката"));
        QCOMPARE(formatName(QStringLiteral("A3")), QStringLiteral("A3"));
    }
};

class TestSkanDocument : public QObject
{
    Q_OBJECT

private slots:
    // The kind is registered, refuses a text that fails the check, and the
    // loaders find the written documents with their messages.
    void storeAndLoad()
    {
        OrderToolsFixture f;
        // The type is looked up by a whole document id; no such document has to exist yet.
        const DocumentType *t = f.store->type(QStringLiteral("skanpdf/obekt"));
        QVERIFY(t);
        QCOMPARE(t->id(), QStringLiteral("skanpdf"));
        QCOMPARE(t->fileName(QStringLiteral("skanpdf/obekt")), QStringLiteral("сканове/obekt.md"));
        QCOMPARE(t->titleFor(QStringLiteral("skanpdf/obekt")), QStringLiteral("Сканове в PDF „obekt“"));
        QCOMPARE(t->viewer(), QStringLiteral("skanpdf"));

        QStringList messages;
        // The messages of parsing come first, then those of check. The title line with nothing but
        // blanks is still recognised, so it counts as a missing title and not as an unknown line.
        QVERIFY(!t->validate(QStringLiteral("# Сканове в PDF:   \nЛист: A5\n"), &messages));
        QCOMPARE(messages, (QStringList{QStringLiteral("Ред 2: листът е „по снимката“, A4 или A3."),
                                        QStringLiteral("Липсва заглавие."),
                                        QStringLiteral("Няма нито една снимка.")}));
        QVERIFY(!f.write(QStringLiteral("skanpdf/lošo"), QStringLiteral("Лист: A4\n")));

        // Written in the opposite order to the one expected below, which shows that the list goes
        // by name and not by time of writing.
        QVERIFY(f.write(QStringLiteral("skanpdf/vtori"), kExample));
        QVERIFY(f.write(QStringLiteral("skanpdf/parvi"), kExample));
        const QList<Stored> all = loadAll(f.store.get(), f.order);
        // Two and not three: the refused write above left nothing in the store.
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).name, QStringLiteral("parvi"));
        QCOMPARE(all.at(1).id, QStringLiteral("skanpdf/vtori"));
        QCOMPARE(all.at(1).version, 1);
        QCOMPARE(all.at(1).doc.pages.size(), 2);
        QVERIFY(all.at(1).errors.isEmpty());

        Stored one;
        QVERIFY(loadOne(f.store.get(), f.order, QStringLiteral("vtori"), &one));
        QCOMPARE(one.doc.title, QStringLiteral("Протоколи за скрити работи"));
        QVERIFY(!loadOne(f.store.get(), f.order, QStringLiteral("treti"), &one));
        // The document exists, yet without a place to put it the answer is false, so a null target
        // can't be used to ask whether a name is taken.
        QVERIFY(!loadOne(f.store.get(), f.order, QStringLiteral("vtori"), nullptr));
        // An unknown order and a null store both give an empty list, so callers needn't test for
        // them first.
        QVERIFY(loadAll(f.store.get(), QStringLiteral("nyama")).isEmpty());
        QVERIFY(loadAll(nullptr, f.order).isEmpty());
    }
};

ZMO_TEST(TestSkanText)
ZMO_TEST(TestSkanDocument)

#include "tst_document.moc"
