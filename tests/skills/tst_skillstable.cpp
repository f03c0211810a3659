/*
 * Guards the fixed table of skills and the functions that read it: lookup by id or name, filtering
 * by permitted tools, section names and conversion to QVariant. The other tests lean on facts the
 * first one establishes, such as the 31 entries and the rule that each skill lists at least one
 * tool. Adding, removing or renaming a skill therefore usually means updating several expectations
 * here together.
 */
#include "agent/skills/skills.h"
#include "support/testmain.h"

#include <QSet>
#include <QTest>

class TestSkillsTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Checks the table in one pass. Codes are compared as strings, which orders them properly
    // while they all have two digits.
    void tableShape()
    {
        const QList<skills::Skill> &all = skills::all();
        QCOMPARE(all.size(), 31);
        QCOMPARE(all.first().id, QStringLiteral("analizi"));
        QCOMPARE(all.last().id, QStringLiteral("vik"));
        QSet<QString> ids;
        QString prevSection;
        QSet<QString> closedSections;
        static const QSet<QString> formats = {"Excel", "Word", "PDF", "MS Project", "Zamrik"};
        for (const skills::Skill &s : all) {
            QVERIFY2(!ids.contains(s.id), qPrintable(s.id));
            ids.insert(s.id);
            QVERIFY2(!s.tools.isEmpty(), qPrintable(s.id));
            QVERIFY2(s.description.endsWith(QLatin1Char('.')), qPrintable(s.id));
            QVERIFY(!s.name.isEmpty() && !s.icon.isEmpty() && !s.example.isEmpty());
            for (const QString &o : s.outputs)
                QVERIFY2(formats.contains(o), qPrintable(s.id + ": " + o));
            // each section's skills stand together and sections ascend
            if (s.section != prevSection) {
                // With sections 01, 01, 02, 01 the last entry would fail, because 01 was closed
                // when 02 began.
                QVERIFY2(!closedSections.contains(s.section), qPrintable(s.id));
                QVERIFY(prevSection.isEmpty() || s.section > prevSection);
                if (!prevSection.isEmpty())
                    closedSections.insert(prevSection);
                prevSection = s.section;
            }
        }
        // A section closes only when the next one starts, so the last stays open and nine sections
        // give eight.
        QCOMPARE(closedSections.size(), 8);
        // the same object on every call
        QCOMPARE(&skills::all(), &all);
    }

    // An empty id stands for no match. Keys are trimmed, stripped of quotation marks and compared
    // without regard to case; after that a fragment of a name is enough if it fits one skill only.
    void find_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks") << "   " << "";
        // Nothing remains once the quotes are stripped, and an empty key must not count as a
        // fragment of every name.
        QTest::newRow("quotes only") << " „“\"" << "";
        QTest::newRow("id") << "excel" << "excel";
        QTest::newRow("id in capitals") << "EXCEL" << "excel";
        QTest::newRow("name in bg quotes") << "„Excel файлове“" << "excel";
        QTest::newRow("name in straight quotes") << "\"Excel файлове\"" << "excel";
        // The whole id wins here although "tp-barzo" begins with the same letters.
        QTest::newRow("tp in capitals") << "TP" << "tp";
        QTest::newRow("name in small letters") << "вариант б" << "tp-barzo";
        QTest::newRow("trimmed") << "  lkg\t" << "lkg";
        QTest::newRow("unique fragment") << "ВиК" << "vik";
        QTest::newRow("fragment lower case") << "вик" << "vik";
        // A fragment found in more than one skill gives no result rather than the first hit.
        QTest::newRow("ambiguous сметка") << "сметка" << "";
        QTest::newRow("ambiguous Вариант") << "Вариант" << "";
        QTest::newRow("ambiguous график") << "график" << "";
        QTest::newRow("no such") << "покрив" << "";
        QTest::newRow("ambiguous КСС") << "КСС" << "";
        QTest::newRow("fragment Excel") << "Excel" << "excel";
    }

    void find()
    {
        QFETCH(QString, key);
        QFETCH(QString, id);
        const skills::Skill *s = skills::find(skills::all(), key);
        // A null pointer is turned into an empty string, which compares equal to the empty id in
        // the rows.
        QCOMPARE(s ? s->id : QString(), id);
    }

    // The longer name comes first in the list, so a search that took the first containing name
    // would return "a".
    void findExactWinsOverContainment()
    {
        // "Сравнителна таблица" is also contained in a longer name in this list
        QList<skills::Skill> list;
        skills::Skill a;
        a.id = "a";
        a.name = "Сравнителна таблица за оферти";
        skills::Skill b;
        b.id = "b";
        b.name = "Сравнителна таблица";
        list << a << b;
        const skills::Skill *s = skills::find(list, "сравнителна таблица");
        QVERIFY(s);
        QCOMPARE(s->id, QStringLiteral("b"));
        // The result is a pointer to an element, not a copy, so it is valid only while the list
        // lives and is not changed.
        QCOMPARE(s, &list.at(1)); // refers into the list passed
        QVERIFY(!skills::find(list, "Сравнителна"));
        QVERIFY(!skills::find({}, "excel"));
    }

    void available()
    {
        QCOMPARE(skills::available().size(), 31);
        // An empty predicate means no filtering, the same as leaving the argument out.
        QCOMPARE(skills::available({}).size(), 31);

        QStringList asked;
        // The predicate is asked per tool and a skill stays only if its tools are accepted.
        // Refusing write_drawing removes four skills: 31 - 4 = 27.
        const QList<skills::Skill> without = skills::available([&](const QString &tool) {
            asked << tool;
            return tool != QLatin1String("write_drawing");
        });
        QCOMPARE(without.size(), 27);
        QStringList ids;
        for (const skills::Skill &s : without)
            ids << s.id;
        for (const char *gone : {"zapitvane", "detayl", "skica", "ekzekutiv"})
            QVERIFY2(!ids.contains(QString::fromLatin1(gone)), gone);
        // table order is kept
        QStringList allIds;
        for (const skills::Skill &s : skills::all())
            if (ids.contains(s.id))
                allIds << s.id;
        QCOMPARE(ids, allIds);
        // asking stops at the first refused tool: "zapitvane" lists write_inquiry
        // after write_drawing, and no other skill uses write_inquiry
        QVERIFY(!asked.contains(QStringLiteral("write_inquiry")));

        // No skill survives when each tool is refused, since tableShape makes sure that none has
        // an empty tool list.
        QVERIFY(skills::available([](const QString &) { return false; }).isEmpty());
    }

    void sectionNames()
    {
        QCOMPARE(skills::sectionName("04"), QStringLiteral("Количествени сметки"));
        QCOMPARE(skills::sectionName("09"), QStringLiteral("Инфраструктура"));
        // An unknown code is returned as its own name, so callers always have something to show.
        QCOMPARE(skills::sectionName("10"), QStringLiteral("10"));
        QCOMPARE(skills::sectionName(""), QString());
        QCOMPARE(skills::sectionCodes().size(), 9);
    }

    void toVariant()
    {
        QVERIFY(skills::toVariant({}).isEmpty());
        const QVariantList v = skills::toVariant(skills::all());
        QCOMPARE(v.size(), 31);
        // If the id is not found the map stays empty and the key comparison below fails.
        QVariantMap naredba;
        for (const QVariant &e : v)
            if (e.toMap().value("id") == QStringLiteral("naredba3"))
                naredba = e.toMap();
        QStringList keys = naredba.keys();
        keys.sort();
        // The tools are not among the keys, so whoever reads the variant does not see them.
        QCOMPARE(keys, QStringList({"description", "example", "icon", "id", "name", "outputs",
                                    "section", "sectionName"}));
        QCOMPARE(naredba.value("sectionName").toString(), QStringLiteral("Наредби"));
        QVERIFY(naredba.value("outputs").toStringList().isEmpty());
        const QVariantMap first = v.first().toMap();
        QCOMPARE(first.value("outputs").toStringList(), QStringList({"Excel", "Zamrik"}));
        QCOMPARE(first.value("name").toString(), QStringLiteral("КСС с анализни цени"));
    }
};

ZMO_TEST(TestSkillsTable)
#include "tst_skillstable.moc"
