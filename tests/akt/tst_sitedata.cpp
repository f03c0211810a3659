// The site and participants data: reading it with its messages, the order of
// its keys, rendering it back and the lookup that act skeletons use.
#include "akt/akttest.h"
#include "support/testmain.h"

#include "domains/akt/sitedata.h"

using akt::Person;
using akt::SiteData;

// Checks how the site data is read from its text form, written back and looked up. parseSiteData()
// turns text into fields and persons and collects messages with line numbers, renderSiteData()
// writes the fixed layout, and value() answers from both stores. roundTrip() ties the first two
// together: what is rendered must read back as the same data, apart from line breaks in table
// cells.
class TestSiteData : public QObject
{
    Q_OBJECT

private slots:
    void readsAndRendersCanonically()
    {
        // The input differs from the fixed layout on purpose: no title, no blank lines, and the
        // colour of the facade ahead of the category.
        const QString text = QStringLiteral("## Строеж\nСтроеж: Склад\nЦвят на фасадата: сив\nКатегория: IV\n## Лица\n"
                                            "| Роля | Име, длъжност | Бележка |\n|---|---|---|\n"
                                            "| Строител | Иван Петров, управител | |");
        QList<QString> errors;
        const SiteData data = akt::parseSiteData(text, &errors);
        QCOMPARE(errors, QList<QString>());
        // The category moves ahead of the colour: keys known to the program come first in their
        // own order, and the others follow.
        QCOMPARE(akt::siteKeys(data),
                 (QStringList{QStringLiteral("Строеж"), QStringLiteral("Категория"), QStringLiteral("Цвят на фасадата")}));
        // There is no field with this key, so the answer comes from the person who has that role.
        QCOMPARE(data.value(QStringLiteral("Строител")), QStringLiteral("Иван Петров, управител"));
        QCOMPARE(data.persons, (QList<Person>{{QStringLiteral("Строител"), QStringLiteral("Иван Петров, управител"), QString()}}));
        // Rendering adds the title and the blank lines and writes the empty note as a cell of two
        // blanks.
        QCOMPARE(akt::renderSiteData(data),
                 QStringLiteral("# Строеж и участници (Наредба № 3)\n\n## Строеж\nСтроеж: Склад\nКатегория: IV\n"
                                "Цвят на фасадата: сив\n\n## Лица\n| Роля | Име, длъжност | Бележка |\n|---|---|---|\n"
                                "| Строител | Иван Петров, управител |  |\n"));
    }

    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QString>>("errors");
        QTest::addColumn<int>("persons");
        QTest::newRow("unknown section")
            << "# Заглавие\n## Строеж\n## Бележки\nСтроеж: Склад"
            << QList<QString>{QStringLiteral("Ред 3: разделите са „## Строеж“ и „## Лица“ — „Бележки“")} << 0;
        // The row without a role is reported and left out, so no person is counted.
        QTest::newRow("empty role")
            << "## Лица\n| Роля | Име, длъжност | Бележка |\n|  | Иван |  |"
            << QList<QString>{QStringLiteral("Ред 3: липсва ролята")} << 0;
        QTest::newRow("text before the sections")
            << "Строеж: Склад\n## Строеж" << QList<QString>{QStringLiteral("Ред 1: текст извън „## Строеж“ и „## Лица“")} << 0;
        // An indented line continues the value before it. With no key read yet there is nothing to
        // continue, and it gets the same message as a line without a key.
        QTest::newRow("continuation without a key")
            << "## Строеж\n  продължение"
            << QList<QString>{QStringLiteral("Ред 2: очаква се „Име: стойност“")} << 0;
        QTest::newRow("colon first") << "## Строеж\n: стойност"
                                     << QList<QString>{QStringLiteral("Ред 2: очаква се „Име: стойност“")} << 0;
        QTest::newRow("persons not a table")
            << "## Лица\nИван Петров"
            << QList<QString>{QStringLiteral("Ред 2: лицата са таблица „| Роля | Име, длъжност | Бележка |“")} << 0;
        // The first row after the heading is the header even when it holds
        // data; a separator before it does not use it up.
        QTest::newRow("header after a separator")
            << "## Лица\n|---|---|\n| Строител | Иван |\n| Проектант | Мария |" << QList<QString>{} << 1;
        // Only a row of dash runs is a separator: "--" in a cell is a value.
        QTest::newRow("dash value is a person")
            << "## Лица\n| Роля | Име |\n|---|---|\n| Строител | -- |" << QList<QString>{} << 1;
        // The unknown heading is reported but does not close the persons table: the row after it
        // still adds a person.
        QTest::newRow("rows after an unknown section")
            << "## Лица\n| Роля | Име |\n## Други\n| Строител | Иван |"
            << QList<QString>{QStringLiteral("Ред 3: разделите са „## Строеж“ и „## Лица“ — „Други“")} << 1;
    }
    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QList<QString>, errors);
        QFETCH(int, persons);
        QList<QString> found;
        const SiteData data = akt::parseSiteData(text, &found);
        QCOMPARE(found, errors);
        QCOMPARE(data.persons.size(), persons);
    }

    void roundTrip()
    {
        SiteData data;
        // A line break in a field's value is written as a continuation line with a two-blank
        // indent, which the reader joins back.
        data.fields.insert(QStringLiteral("Строеж"), QStringLiteral("Склад\nул. „Роза“ 5"));
        data.fields.insert(QStringLiteral("Я"), QStringLiteral("последен"));
        data.fields.insert(QStringLiteral("Б"), QString());
        // A known key, quotes included. It therefore sorts ahead of "Б", although the alphabet
        // alone would put it later.
        data.fields.insert(QStringLiteral("Технически контрол за част \"Конструктивна\""), QStringLiteral("инж. Иванов"));
        // The bar has to be escaped, as it would otherwise end the cell, and the line break
        // becomes a blank, as a table row must stay on one line. The second person repeats the
        // role and has no name; such rows must survive as well.
        data.persons = {{QStringLiteral("Строител"), QStringLiteral("a|b\nc"), QStringLiteral("бел.")},
                        {QStringLiteral("Строител"), QString(), QString()}};
        const QString text = akt::renderSiteData(data);
        QVERIFY(text.contains(QStringLiteral("Строеж: Склад\n  ул. „Роза“ 5\n")));
        // An empty field keeps its line, so the key is still present after reading back.
        QVERIFY(text.contains(QStringLiteral("\nБ: \n")));
        QVERIFY(text.contains(QStringLiteral("| Строител | a\\|b c | бел. |")));
        QCOMPARE(akt::siteKeys(data),
                 (QStringList{QStringLiteral("Строеж"), QStringLiteral("Технически контрол за част \"Конструктивна\""),
                              QStringLiteral("Б"), QStringLiteral("Я")}));
        QList<QString> errors;
        SiteData back = akt::parseSiteData(text, &errors);
        QCOMPARE(errors, QList<QString>());
        // The line break in the name is the one thing rendering loses, so the expected data is
        // adjusted before the comparison.
        data.persons[0].name = QStringLiteral("a|b c");
        QCOMPARE(back, data);
    }

    void emptyRender()
    {
        // Both headings and the table header are written even with no data, which leaves a ready
        // form to fill in.
        QCOMPARE(akt::renderSiteData(SiteData()),
                 QStringLiteral("# Строеж и участници (Наредба № 3)\n\n## Строеж\n\n## Лица\n"
                                "| Роля | Име, длъжност | Бележка |\n|---|---|---|\n"));
    }

    // A key present in the fields wins over a person, even when empty.
    void valueLookup()
    {
        SiteData data;
        data.persons = {{QStringLiteral("Възложител"), QStringLiteral("Община"), QString()},
                        {QStringLiteral("Възложител"), QStringLiteral("Втори"), QString()}};
        // When two persons share a role, the first one answers.
        QCOMPARE(data.value(QStringLiteral("Възложител")), QStringLiteral("Община"));
        // Keys are compared with case, so the small first letter finds nothing, and a missing key
        // gives an empty string.
        QCOMPARE(data.value(QStringLiteral("възложител")), QString());
        // From here the key exists among the fields, and its empty value hides both persons.
        data.fields.insert(QStringLiteral("Възложител"), QString());
        QCOMPARE(data.value(QStringLiteral("Възложител")), QString());
    }
};

ZMO_TEST(TestSiteData)
#include "tst_sitedata.moc"
