// A new act pre-filled from the site data, the guide of a form and the one
// date of an act.
#include "akt/akttest.h"
#include "support/testmain.h"

#include "domains/akt/acttext.h"
#include "domains/akt/forms.h"
#include "domains/akt/sitedata.h"
#include "domains/akt/skeleton.h"

// Checks three functions that work from the description of a form. skeleton() starts an act from
// the site data, actDate() picks the single date of an act, and formGuide() describes the form as
// lines of text. Forms are mostly parsed from small templates; actDate() alone takes them from the
// catalogue that initTestCase() installs. Fields inside a section are stored under the section's
// id, a slash and the name, as in "II/Дата", and many of the checks turn on that key.
class TestSkeleton : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip all the tests of the class, so actDate() never searches a
    // catalogue that was not set up.
    void initTestCase() { QVERIFY(akttest::useStubCatalogue()); }

    void sectionedFormKeepsItsDateOnTheAct()
    {
        const akt::Form form = akt::parseForm(akttest::sectionedTemplate(), nullptr);
        akt::SiteData site;
        // A date among the site data must not reach the act: the date passed to skeleton() is the
        // one that counts, and no date field may appear.
        site.fields.insert(QStringLiteral("Дата"), QStringLiteral("1.1.2020"));
        site.persons = {{QStringLiteral("Геодезист към надзора"), QStringLiteral("инж. Петрова"), QString()}};
        QList<QString> filled;
        const akt::Act act = akt::skeleton(form, site, 3, QStringLiteral("5.3.2025"), &filled);
        QCOMPARE(act.form, QStringLiteral("2"));
        QCOMPARE(act.number, 3);
        QCOMPARE(act.date, QStringLiteral("5.3.2025"));
        QVERIFY(!act.fields.contains(QStringLiteral("Дата")));
        QVERIFY(!act.fields.contains(QStringLiteral("I/Дата")));
        // A section's field is filled from the person and stored under its
        // qualified key.
        QCOMPARE(act.fields, (QMap<QString, QString>{{QStringLiteral("II/Геодезист към надзора"), QStringLiteral("инж. Петрова")}}));
        // The list of filled fields uses the qualified key too, the same one under which the act
        // stores the value.
        QCOMPARE(filled, QList<QString>{QStringLiteral("II/Геодезист към надзора")});
    }

    void fillsFromSiteData()
    {
        const akt::Form form = akt::parseForm(akttest::plainTemplate(QStringLiteral("5")), nullptr);
        akt::SiteData site;
        site.fields.insert(QStringLiteral("Строеж"), QStringLiteral("Склад"));
        // This form has no field for the category, so the value is passed over without a trace in
        // the act or in the list.
        site.fields.insert(QStringLiteral("Категория"), QStringLiteral("IV"));
        site.persons = {{QStringLiteral("Възложител"), QStringLiteral("Община Русе"), QString()}};
        QList<QString> filled;
        const akt::Act act = akt::skeleton(form, site, 1, QString(), &filled);
        // The order is not that of the map, where "Възложител" would come before "Строеж".
        QCOMPARE(filled, (QList<QString>{QStringLiteral("Строеж"), QStringLiteral("Възложител")}));
        // The common date is there even when empty, and is not a site value.
        QCOMPARE(act.fields, (QMap<QString, QString>{{QStringLiteral("Дата"), QString()},
                                                     {QStringLiteral("Строеж"), QStringLiteral("Склад")},
                                                     {QStringLiteral("Възложител"), QStringLiteral("Община Русе")}}));
        QVERIFY(act.fields.contains(QStringLiteral("Дата")));
        // The list of filled fields is optional: with a null pointer the same act must come out.
        QCOMPARE(akt::skeleton(form, site, 1, QString(), nullptr), act);
    }

    void actDate_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("own");
        // Keys and values alternate in one flat list, which the slot takes apart in pairs.
        QTest::addColumn<QStringList>("fields"); // key, value, …
        QTest::addColumn<QString>("date");
        QTest::newRow("section II only") << "2" << "" << QStringList{"I/Дата", "", "II/Дата", "09.05.2024"} << "09.05.2024";
        // The act's own date is taken before any field is looked at.
        QTest::newRow("own date wins") << "2" << "1.1.2024" << QStringList{"I/Дата", "09.05.2024"} << "1.1.2024";
        QTest::newRow("first section first") << "2" << "" << QStringList{"I/Дата", "08.05.2024", "II/Дата", "09.05.2024"} << "08.05.2024";
        // This form takes its date from a field of its own and ignores the section dates. The
        // value comes back untouched, leading blank included.
        QTest::newRow("order book") << "4" << "" << QStringList{"Дата на заверката", " 3.3.2024", "II/Дата", "1.1.2024"} << " 3.3.2024";
        QTest::newRow("order book, none") << "4" << "" << QStringList{"I/Дата", "1.1.2024"} << "";
        // Form 12 has no sections, so a key that looks like a section's date is not considered.
        QTest::newRow("no sections") << "12" << "" << QStringList{"I/Дата", "1.1.2024"} << "";
    }
    void actDate()
    {
        QFETCH(QString, form);
        QFETCH(QString, own);
        QFETCH(QStringList, fields);
        QFETCH(QString, date);
        // The lookup gives null for an unknown form, so it is checked before the pointer is used
        // below.
        const akt::Form *f = akt::findForm(form);
        QVERIFY(f);
        akt::Act act;
        act.form = form;
        act.date = own;
        // Steps by two; the bound i + 1 keeps a key without a value from reading past the end.
        for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
            act.fields.insert(fields.at(i), fields.at(i + 1));
        QCOMPARE(akt::actDate(act, *f), date);
    }

    void guide()
    {
        akt::Form form = akt::parseForm(akttest::sectionedTemplate(), nullptr);
        // The template leaves these two unset for the test, so they are put in by hand to see both
        // in the title line.
        form.annex = QStringLiteral("Приложение № 2");
        form.amendments = QStringLiteral("(изм. ДВ, бр. 1)");
        // The first lines are checked by position because their order matters; the later ones only
        // have to be present.
        const QStringList lines = akt::formGuide(form).split(u'\n');
        QCOMPARE(lines.at(0), QStringLiteral("Образец 2 — ПРОБЕН ПРОТОКОЛ С РАЗДЕЛИ (Приложение № 2 (изм. ДВ, бр. 1))"));
        QCOMPARE(lines.at(1), QStringLiteral("Раздели (полетата им са в „## Раздел <id>“; попълват се само нужните): "
                                             "I — Откриване; II — Определяне на строителна линия"));
        QCOMPARE(lines.at(2), QStringLiteral("Полета (## Полета):"));
        QCOMPARE(lines.at(3), QStringLiteral("- Строеж: „[Строеж]“"));
        QCOMPARE(lines.at(4), QStringLiteral("- Представител на строителя: „[Представител на строителя]“ (име и длъжност)"));
        QCOMPARE(lines.at(5), QStringLiteral("Раздел I (## Раздел I):"));
        QVERIFY(lines.contains(QStringLiteral("- Ниво (по избор): „Днес, … г., линията … и нивото [Ниво].“")));
        QVERIFY(lines.contains(QStringLiteral("Таблица „II/Котировка“ (## Таблица II/Котировка): | № | Кота на терена | Кота на изкопа |")));
        QCOMPARE(lines.last(), QStringLiteral("Скица „Скица на строежа“: линия и ниво — приложи чертеж „- чертеж: файл.pdf, "
                                              "стр. N[, участък x y w h], в Скица на строежа — надпис“"));
        // The common part after the sections gets its heading again.
        QCOMPARE(lines.count(QStringLiteral("Полета (## Полета):")), 2);

        const QString plain = akt::formGuide(akt::parseForm(akttest::plainTemplate(QStringLiteral("5")), nullptr));
        QVERIFY(!plain.contains(QStringLiteral("Раздели")));
        // With neither annex nor amendments the brackets stay empty, and without sections the line
        // that lists them is left out.
        QCOMPARE(plain.section(u'\n', 0, 0), QStringLiteral("Образец 5 — ПРОБЕН АКТ БЕЗ РАЗДЕЛИ ()"));
        QCOMPARE(plain.section(u'\n', 1, 1), QStringLiteral("Полета (## Полета):"));
    }

    void guideCutsLongTexts()
    {
        akt::Form form;
        form.id = QStringLiteral("5");
        akt::FormField field;
        field.key = field.name = QStringLiteral("Поле");
        // Each text is longer than its limit: 350 characters against 300 for the context, 500
        // against 400 for the hint and 250 against 200 for the sketch.
        field.context = QString(350, u'к');
        field.hint = QString(500, u'х');
        form.fields = {field};
        form.sketches = {{QStringLiteral("С"), QStringLiteral("С"), QString(), QString(250, u'о')}};
        const QStringList lines = akt::formGuide(form).split(u'\n');
        QCOMPARE(lines.at(2), QStringLiteral("- Поле: „%1“ %2").arg(QString(300, u'к'), QString(400, u'х')));
        // The dash right after the 200th letter proves the cut; an uncut text would have more
        // letters there.
        QVERIFY(lines.at(3).startsWith(QStringLiteral("Скица „С“: %1 — ").arg(QString(200, u'о'))));
    }
};

ZMO_TEST(TestSkeleton)
#include "tst_skeleton.moc"
