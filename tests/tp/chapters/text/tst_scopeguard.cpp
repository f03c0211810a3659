// The sub-agent scope: its regions in a chapter, the guard on a change, and
// what is still open in it in an order.
#include "domains/tp/writing/subagentscope.h"
#include "orders/orderstore.h"
#include "orders/testkinds.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Text that is not valid JSON gives an empty object, and an empty scope means no limit at all (see
// the main agent row), so a typo in a scope literal can look like a permitted change.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Flattens a region to "key name first-last", so that order, naming and line range are compared in
// one go.
QStringList described(const QList<tp::ScopeRegion> &regions)
{
    QStringList out;
    for (const tp::ScopeRegion &r : regions)
        out << QStringLiteral("%1 %2 %3-%4").arg(r.key, r.name).arg(r.firstLine).arg(r.lastLine);
    return out;
}

// Chapter 1 with position cards and a schedule position.
const QString cards = QStringLiteral("# Глава\n"                              // 1
                                     "\n"                                     // 2
                                     "## Земни работи (поз. 1.2.1–1.2.4)\n"   // 3  1.1
                                     "текст\n"                                // 4
                                     "### Изкоп (поз. 1.2.1)\n"               // 5  1.1.1
                                     "изкоп\n"                                // 6
                                     "### Насип (поз. 1.2.2, 1.2.3)\n"        // 7  1.1.2
                                     "насип\n"                                // 8
                                     "## Позиция 5 — кофраж\n"                // 9  1.2
                                     "кофраж\n"                               // 10
                                     "## Бетон (поз. 5)\n"                    // 11 1.3
                                     "бетон\n"                                // 12
                                     "## Армировка (поз. 5)\n"                // 13 1.4
                                     "армировка\n");                          // 14

// Chapter 2: 2.1 Първи, 2.2 Втори, 2.3 Трети.
const QString chapter2 = QStringLiteral("# Глава\n"        // 1
                                        "\n"               // 2
                                        "## Първи\n"       // 3
                                        "текст едно\n"     // 4
                                        "\n"               // 5
                                        "## Втори\n"       // 6
                                        "текст две\n"      // 7
                                        "\n"               // 8
                                        "## Трети\n"       // 9
                                        "текст три\n");    // 10

const char *secondSection = R"({"chapter":"tp/glava-02","sections":["2.2"]})";

// The refusal for a change outside the scope. heading comes with its own leading space and
// brackets, since it is placed directly after the line number.
QString outside(int line, const QString &heading, const QString &names)
{
    return QStringLiteral("Извън обхвата: промяната е в ред %1%2, а ти пишеш само в: %3. Другите части ги пишат "
                          "други подагенти — не ги променяй; ако нещо там трябва да се смени, кажи го в "
                          "отчета си.")
        .arg(QString::number(line), heading, names);
}

// The refusal when the changed lines may be in reach but the section's limits would move. It names
// section 2.2, so it fits rows that use secondSection.
const QString boundary = QStringLiteral(
    "Извън обхвата: промяната мести границата на раздела/картата ти (ново заглавие от същото или по-горно "
    "ниво, махнато заглавие или номерът по КСС/„Позиция N“ в него). Подразделите добавяй с по-ниско ниво, "
    "заглавието на обхвата не махай. Обхватът ти: раздел 2.2 „Втори“.");

} // namespace

// Follows a scope through its three uses: finding its lines in a chapter, judging a change against
// them, and listing what is still unfinished in them. The later two depend on the regions being
// right, so start with regions() when several tests fail.
class TestScopeGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A scope names its parts by section number or by position; what cannot be found goes to the
    // missing list under a readable name and does not stop the others.
    void regions_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("regions");
        QTest::addColumn<QStringList>("missing");
        // whole wins over the sections beside it, so 1.1 is not even reported as missing. The last
        // line counts without a line end, which gives 1-2.
        QTest::newRow("whole, no final line end")
            << R"({"whole":true,"sections":["1.1"]})" << "а\nб" << QStringList{"whole цялата глава 1-2"}
            << QStringList();
        QTest::newRow("sections: spaces, points, objects, twice, missing")
            << R"({"sections":[" 1.1. ",{"number":"1.2"},"1.1","3.9"]})" << cards
            << QStringList{"s:1.1 раздел 1.1 „Земни работи (поз. 1.2.1–1.2.4)“ 3-8",
                           "s:1.2 раздел 1.2 „Позиция 5 — кофраж“ 9-10"}
            << QStringList{"раздел 3.9"};
        QTest::newRow("exact position: the deeper heading without a range")
            << R"({"positions":["1.2.1"],"tochniPozicii":true})" << cards
            << QStringList{"p:1.2.1 карта поз. 1.2.1 5-6"} << QStringList();
        QTest::newRow("position: the first heading listing it")
            << R"({"positions":["1.2.1"]})" << cards << QStringList{"p:1.2.1 карта поз. 1.2.1 3-8"}
            << QStringList();
        QTest::newRow("exact position: of two alike, the first")
            << R"({"positions":[5],"tochniPozicii":true})" << cards << QStringList{"p:5 карта поз. 5 11-12"}
            << QStringList();
        QTest::newRow("позиция 5") << R"({"positions":["позиция 5"]})" << cards
                                   << QStringList{"p:позиция 5 „Позиция 5“ 9-10"} << QStringList();
        QTest::newRow("Позиция5") << R"({"positions":["Позиция5"]})" << cards
                                  << QStringList{"p:Позиция5 „Позиция 5“ 9-10"} << QStringList();
        // The two forms are reported differently, so that the reader knows which kind of heading
        // to look for.
        QTest::newRow("missing positions") << R"({"positions":["9.9","позиция 7"]})" << cards << QStringList()
                                           << QStringList{"картата на поз. 9.9", "„Позиция 7“"};
        QTest::newRow("sorted by line, one region a line")
            << R"({"sections":["1.3","1.1.1"],"positions":["1.2.1", 5],"tochniPozicii":true})" << cards
            << QStringList{"s:1.1.1 раздел 1.1.1 „Изкоп (поз. 1.2.1)“ 5-6", "s:1.3 раздел 1.3 „Бетон (поз. 5)“ 11-12"}
            << QStringList();
    }

    // The 1 is the chapter number, which is why the sections in the data start with 1.
    void regions()
    {
        QFETCH(QString, scope);
        QFETCH(QString, text);
        QFETCH(QStringList, regions);
        QFETCH(QStringList, missing);
        QStringList parts;
        QCOMPARE(described(tp::scopeRegions(json(scope.toUtf8()), text, 1, &parts)), regions);
        QCOMPARE(parts, missing);
    }

    void headingPositions_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("positions");
        // Positions between the ends, such as 1.2.2, are not filled in, so a scope that asks for
        // one needs a heading that names it.
        QTest::newRow("range gives its ends") << "Изкоп (поз. 1.2.1–1.2.4)" << QStringList{"1.2.1", "1.2.4"};
        QTest::newRow("letters and plain numbers") << "Насип (поз. 12а, 14)" << QStringList{"12а", "14"};
        QTest::newRow("no space after the point") << "Кофраж (поз.1.2)" << QStringList{"1.2"};
        // A number without поз. in front is ordinary text, such as a size or a class.
        QTest::newRow("no list") << "Бетон 1.2" << QStringList();
    }

    void headingPositions()
    {
        QFETCH(QString, heading);
        QFETCH(QStringList, positions);
        QCOMPARE(tp::headingPositions(heading), positions);
    }

    // The old text is chapter2 in every row; changed is the text about to be written, and an empty
    // answer means that it is allowed.
    void violation_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("answer");
        const QString names = QStringLiteral("раздел 2.2 „Втори“");
        // The document is checked before the text: even a scope for a whole chapter does not reach
        // into another one.
        QTest::newRow("another chapter")
            << R"({"chapter":"tp/glava-02","whole":true})" << "tp/glava-03" << "x"
            << "Извън обхвата: подагентът пише само в tp/glava-02, а това е tp/glava-03 — другите глави ги пишат "
               "други подагенти или главният агент.";
        QTest::newRow("whole chapter") << R"({"chapter":"tp/glava-02","whole":true})" << "tp/glava-02" << "x" << "";
        QTest::newRow("main agent") << "{}" << "tp/glava-07" << "x" << "";
        // Writing the same text back touches no line, so there is nothing to refuse.
        QTest::newRow("no change") << secondSection << "tp/glava-02" << chapter2 << "";
        QTest::newRow("edit inside") << secondSection << "tp/glava-02"
                                     << QString(chapter2).replace("текст две", "нов текст") << "";
        QTest::newRow("lines after its last line")
            << secondSection << "tp/glava-02" << QString(chapter2).replace("текст две\n", "текст две\nоще\nи още\n")
            << "";
        // A level-three heading stays under 2.2, so the section still ends where Трети begins.
        QTest::newRow("a lower-level subsection")
            << secondSection << "tp/glava-02"
            << QString(chapter2).replace("текст две\n", "текст две\n\n### Под\nподробно\n") << "";
        QTest::newRow("lines right above its heading")
            << secondSection << "tp/glava-02" << QString(chapter2).replace("## Втори\n", "нов ред\n## Втори\n")
            << outside(6, " (раздел 2.2 „Втори“)", names);
        QTest::newRow("another section")
            << secondSection << "tp/glava-02" << QString(chapter2).replace("текст едно", "друг текст")
            << outside(4, " (раздел 2.1 „Първи“)", names);
        QTest::newRow("before every heading")
            << secondSection << "tp/glava-02" << QStringLiteral("увод\n") + chapter2
            << outside(1, " (раздел 2 „Глава“)", names);
        // The insertion itself is inside the range, but "## Нов" would end section 2.2 early and
        // push Трети from 2.3 to 2.4, so the limits are checked apart from the lines.
        QTest::newRow("a same-level heading inside")
            << secondSection << "tp/glava-02" << QString(chapter2).replace("текст две\n", "текст две\n## Нов\nнещо\n")
            << boundary;
        // Without its heading the section would melt into 2.1 and the scope could no longer be
        // found.
        QTest::newRow("scope heading removed")
            << secondSection << "tp/glava-02" << QString(chapter2).replace("## Втори\n", "") << boundary;
        QTest::newRow("scope missing in the chapter")
            << R"({"chapter":"tp/glava-02","sections":["2.9"]})" << "tp/glava-02"
            << QString(chapter2).replace("текст две", "нов текст")
            << outside(7, " (раздел 2.2 „Втори“)", "(обхватът го няма в главата)");
    }

    void violation()
    {
        QFETCH(QString, scope);
        QFETCH(QString, doc);
        QFETCH(QString, changed);
        QFETCH(QString, answer);
        QCOMPARE(tp::scopeViolation(json(scope.toUtf8()), doc, chapter2, changed), answer);
    }

    // A scope of two sections, one of them missing, with eight marker lines
    // and eight errors inside and a marker outside. The chapter is stored
    // under a lenient kind: the chapter's own kind refuses texts with errors.
    void remaining()
    {
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        store.addType(new TestKind("tp/glava-02", "Глава 02"));
        const QString order = store.create(QStringLiteral("Тест"));
        const QJsonObject scope = json(R"({"chapter":"tp/glava-02","sections":["2.1","2.7"]})");
        // Before the chapter exists this is the single thing reported; sections cannot be looked
        // up yet, so 2.7 is not mentioned.
        QCOMPARE(tp::scopeRemaining(&store, order, scope, true),
                 QStringList{"главата tp/glava-02 още не е създадена"});
        QVERIFY(tp::subagentContinuation(&store, order, scope, 0)
                    .message.startsWith("Обхватът ти още не е готов:\n- главата tp/glava-02 още не е създадена\n"));

        QString text = QStringLiteral("# Глава\n\n## Първи\n");
        for (int i = 1; i <= 8; ++i)
            text += QStringLiteral("ред ⟦ПРОВЕРИ: %1⟧\n").arg(i);
        for (int i = 1; i <= 8; ++i)
            text += QStringLiteral("::: кутия\nтекст\n:::\n");
        text += QStringLiteral("### 1 Номер\nтекст\n## Втори\nчуждо ⟦ПРОВЕРИ: 9⟧\n");
        QString error;
        QVERIFY2(store.writeUnblocked(order, "tp/glava-02", text, "тест", QString(), 0, &error), qPrintable(error));

        // The missing section comes first, then the markers. All 8 are counted, but six are quoted
        // and … stands for the rest; marker 9 belongs to the second section and is left out.
        QStringList expected{"раздел 2.7 липсва в главата",
                             "8 маркера ⟦…⟧ (ред 4: ⟦ПРОВЕРИ: 1⟧; ред 5: ⟦ПРОВЕРИ: 2⟧; ред 6: ⟦ПРОВЕРИ: 3⟧; "
                             "ред 7: ⟦ПРОВЕРИ: 4⟧; ред 8: ⟦ПРОВЕРИ: 5⟧; ред 9: ⟦ПРОВЕРИ: 6⟧; …)"};
        for (int i = 0; i < 6; ++i)
            expected << QStringLiteral("ГРЕШКА — ред %1: Непознато каре „::: кутия“ — допустими са „::: мярка“ "
                                       "и „::: каре“.")
                            .arg(12 + 3 * i);
        expected << QStringLiteral("… и още 2 грешки");
        QCOMPARE(tp::scopeRemaining(&store, order, scope, false), expected);

        // The last argument adds the remarks that are no errors, here the heading numbered by
        // hand; the call above with false leaves it out.
        QCOMPARE(tp::scopeRemaining(&store, order, scope, true),
                 expected + QStringList{"за преглед — ред 36: Заглавието е номерирано на ръка — номерата се "
                                        "слагат автоматично."});

        // The message holds the full list for the sub-agent, while the note carries just its first
        // entry.
        const AgentLoop::Continuation first = tp::subagentContinuation(&store, order, scope, 0);
        QVERIFY(first.message.startsWith("Обхватът ти още не е готов:\n- раздел 2.7 липсва в главата\n- 8 маркера"));
        QCOMPARE(first.note, QStringLiteral("Подагентът продължава: раздел 2.7 липсва в главата"));
        QVERIFY(!tp::subagentContinuation(&store, order, scope, 2).message.isEmpty());
        // At 3 the message and the note are empty although the scope is still open. That cut-off
        // keeps a sub-agent that cannot finish from being sent on without end.
        QVERIFY(tp::subagentContinuation(&store, order, scope, 3).message.isEmpty());
        QVERIFY(tp::subagentContinuation(&store, order, scope, 3).note.isEmpty());

        // The whole chapter counts every line, the second section's marker too.
        const QStringList whole =
            tp::scopeRemaining(&store, order, json(R"({"chapter":"tp/glava-02","whole":true})"), false);
        // A whole-chapter scope names no sections, so nothing is missing and the marker line moves
        // to the front.
        QVERIFY2(whole.first().startsWith("9 маркера ⟦…⟧ (ред 4:"), qPrintable(whole.first()));
    }
};

ZMO_TEST(TestScopeGuard)
#include "tst_scopeguard.moc"
