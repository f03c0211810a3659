// The ordinance text service over a synthetic ordinance of the same structure
// (texts/naredbi/naredba-3.md), the regulation tools over it and, when the
// real text is among the resources, a few figures of the real text.
#include "support/testmain.h"

#include "domains/akt/regulationtext.h"
#include "domains/akt/regulationtools.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// The empty name selects Ordinance No. 3. The result is a reference to the registry's own object,
// and text read through it follows the folder last given to setTextRoot().
const naredbi::Regulation &n3()
{
    return *naredbi::findRegulation(QString());
}

// Text that does not parse gives an empty object and no error, so a typing mistake in a test's
// JSON shows up as a tool called without arguments.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

// The text root is shared by the whole process, and missingText() and realText() change it. init()
// runs before each test function and each data row, which puts the synthetic text back whatever
// the previous test left.
class TestRegulationText : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a _data slot before init() runs for its first row. regulationTool_data()
    // already reads the ordinance header, so the root has to be set here as well.
    void initTestCase() { init(); }
    void init() { naredbi::setTextRoot(QStringLiteral(AKT_TEXTS_DIR "/naredbi")); }
    // An empty root means the text among the resources, as realText() uses it.
    void cleanupTestCase() { naredbi::setTextRoot(QString()); }

    void unitsInTextOrder()
    {
        QStringList keys;
        for (const naredbi::Unit &u : naredbi::units(n3()))
            keys << u.key;
        // The second appendix 3 has a longer key of its own, so the two stay distinct. The
        // amending provisions form one unit at index 9, between § 2 and the first appendix.
        QCOMPARE(keys, QStringList({"Глава първа. ОБЩИ ПОЛОЖЕНИЯ", "чл. 1", "чл. 2",
                                    "Глава втора. ВИДОВЕ, РЕД, НАЧИН НА СЪСТАВЯНЕ И СЪХРАНЕНИЕ НА АКТОВЕТЕ И ПРОТОКОЛИТЕ",
                                    "чл. 7", "Допълнителни разпоредби", "§ 1", "Заключителни разпоредби", "§ 2",
                                    "разпоредби на изменящите наредби", "приложение 1", "приложение 2",
                                    "приложение 2а", "приложение 3", "приложение 3 (образец 3а, отменен)",
                                    "приложение 12"}));
        const naredbi::Unit first = naredbi::units(n3()).at(1);
        QCOMPARE(first.kind, naredbi::UnitKind::Article);
        QCOMPARE(first.lines.size(), 2); // the line before the article belongs to no unit
        // The amending act's own § stays inside the amendments unit.
        QCOMPARE(naredbi::units(n3()).at(9).lines.size(), 2);
    }

    void excerpt_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("answer"); // first line, or the whole answer when it has one line
        QTest::addColumn<QString>("error");
        const QString ch2 = "Глава втора. ВИДОВЕ, РЕД, НАЧИН НА СЪСТАВЯНЕ И СЪХРАНЕНИЕ НА АКТОВЕТЕ И ПРОТОКОЛИТЕ";
        QTest::newRow("article") << "чл. 7" << "Наредба № 3, чл. 7 (" + ch2 + "):" << "";
        // Capital letter, missing blanks and missing commas are accepted, and the heading gives
        // the reference in its regular form. The opening line of the alinea is put in front,
        // marked "[въведение]", so that the single point can be understood.
        QTest::newRow("point, no spaces") << "Чл.7 ал.3 т.12"
                                          << "Наредба № 3, чл. 7, ал. 3, т. 12 (" + ch2 + "):\n"
                                                 "[въведение] (3) Третата алинея изброява образците:\n"
                                                 "12. дванадесета точка за образец дванадесет;"
                                          << "";
        // The introduction is still that of the alinea. The text of point 2, which stands between
        // the two levels, is not part of the answer.
        QTest::newRow("letter") << "чл. 7, ал. 3, т. 2, б. в"
                                << "Наредба № 3, чл. 7, ал. 3, т. 2, б. „в“ (" + ch2 + "):\n"
                                       "[въведение] (3) Третата алинея изброява образците:\n"
                                       "в) буква в на втората точка с контролна дума;"
                                << "";
        QTest::newRow("ZR") << "ЗР" << "Наредба № 3 — Заключителни разпоредби:\n"
                                       "§ 2. Тестовият текст влиза в сила веднага; контролна дума."
                            << "";
        QTest::newRow("PZR") << "ПЗР" << "Наредба № 3 — Разпоредби на изменящите наредби:\n"
                                         "Наредба за изменение на тестовия текст (синтетично)\n"
                                         "§ 9. Изменящата разпоредба е тук."
                             << "";
        QTest::newRow("Latin a in a form") << "обр. 2a"
                                           << "Наредба № 3 — Приложение № 2а към чл. 7, ал. 3, т. 2\n"
                                                  "(Образец 2а)\nПРОТОКОЛ\nза образец две а"
                                           << "";
        // Two units carry the number 3. The plain number leads to the one that comes first in the
        // text, not to the repealed form 3а.
        QTest::newRow("form 3 is the first appendix 3") << "образец № 3"
                                                        << "Наредба № 3 — Приложение № 3 към чл. 7, ал. 3, т. 3\n"
                                                               "(Образец 3)\nАКТ\nза третия тестов образец с "
                                                               "контролна дума"
                                                        << "";
        // The numbers in the message are those of the ordinance, not of the loaded text: the
        // synthetic text has no appendix 4 to 11, yet the message gives "3–17".
        QTest::newRow("no appendix") << "приложение 19" << ""
                                     << "Няма „приложение 19“ — приложенията са № 1, 2, 2а, 3–17.";
        QTest::newRow("chapter") << "глава 2" << ""
                                 << "Не разбирам позоваването „глава 2“. Пиши „чл. 7“, „чл. 7, ал. 3, т. 12“, „§ 1“, "
                                    "„приложение 12“ или „съдържание“.";
        // Blanks are not trimmed again once the quotation marks are off, so the reference is
        // refused. The message quotes it as it was given, marks included.
        QTest::newRow("blank inside quotes") << "„ чл. 7“" << ""
                                             << "Не разбирам позоваването „„ чл. 7““. Пиши „чл. 7“, „чл. 7, ал. 3, "
                                                "т. 12“, „§ 1“, „приложение 12“ или „съдържание“.";
        QTest::newRow("no article") << "чл. 12" << "" << "Няма чл. 12 в Наредба № 3 (вж. „съдържание“).";
        // The message names the deepest level that was found and the first one missing: here the
        // article exists and alinea 9 does not. The next two rows do the same for a point and a
        // letter.
        QTest::newRow("no alinea") << "чл. 7, ал. 9" << "" << "чл. 7 няма ал. 9.";
        QTest::newRow("no point") << "чл. 7, ал. 3, т. 5" << "" << "чл. 7, ал. 3 няма т. 5.";
        QTest::newRow("no letter") << "чл. 7, ал. 3, т. 2, б. г" << "" << "чл. 7, ал. 3, т. 2 няма буква „г“.";
    }
    void excerpt()
    {
        QFETCH(QString, reference);
        QFETCH(QString, answer);
        QFETCH(QString, error);
        QString message;
        const QString got = naredbi::excerpt(n3(), reference, &message);
        QCOMPARE(message, error);
        // An expected answer of one line is compared with the first line alone, which spares the
        // rows the full text of an article. For the error rows this means that the first line of
        // the answer has to be empty.
        if (answer.contains(u'\n'))
            QCOMPARE(got, answer);
        else
            QCOMPARE(got.section(u'\n', 0, 0), answer);
    }

    void tableOfContents()
    {
        const QString toc = naredbi::excerpt(n3(), QStringLiteral("TOC"));
        // Blanks around the word and its case do not matter, and both words lead to the same
        // contents.
        QCOMPARE(toc, naredbi::excerpt(n3(), QStringLiteral(" Съдържание ")));
        QVERIFY(toc.startsWith(QStringLiteral("Наредба № 3 от 31 юли 2003 г.")));
        QVERIFY(toc.contains(QStringLiteral("\n  чл. 7 — (1) Първа алинея на седмия член.\n")));
        QVERIFY(toc.contains(QStringLiteral("\n  приложение 1 — ПРОТОКОЛ за първия тестов образец\n")));
        QVERIFY(toc.contains(QStringLiteral("\n  приложение 3 (образец 3а, отменен) — (Отм. – ДВ, бр. 0 от 2001 г., "
                                            "синтетично)\n")));
        QVERIFY(toc.contains(QStringLiteral("\n\nРазпоредби на изменящите наредби\n")));
        QVERIFY(toc.endsWith(QStringLiteral("\n\nОткъс: excerpt — „чл. 7, ал. 3, т. 12“, „§ 1“, „приложение 12“; "
                                            "търсене — по думи.")));
    }

    void search()
    {
        int total = 0;
        // Quotation marks, a double blank and the capital letter are evened out before the search.
        // The limit of 3 cuts the list but not the total, which stays 7.
        QList<naredbi::Hit> hits = naredbi::search(n3(), QStringLiteral("„Контролна  дума“"), 3, &total);
        QCOMPARE(total, 7);
        QCOMPARE(hits.size(), 3);
        QCOMPARE(hits.at(0).label, QStringLiteral("чл. 1, ал. 1"));
        QCOMPARE(hits.at(2).label, QStringLiteral("чл. 7, ал. 2"));
        hits = naredbi::search(n3(), QStringLiteral("контролна дума"), 60, &total);
        // The matching line is letter в of point 2, but the label stops at the point.
        QCOMPARE(hits.at(3).label, QStringLiteral("чл. 7, ал. 3, т. 2"));
        QCOMPARE(hits.at(4).label, QStringLiteral("§ 1, т. 1")); // the head's (1) sets no alinea
        QCOMPARE(hits.at(6).label, QStringLiteral("приложение 3"));
        // No phrase: lines with every word.
        hits = naredbi::search(n3(), QStringLiteral("репер първия"), 60, &total);
        QCOMPARE(total, 2);
        QCOMPARE(hits.at(1).label, QStringLiteral("чл. 1, ал. 2"));
    }

    void regulationTool_data()
    {
        // An empty text column means that the text is not compared, as in the contents row, where
        // the detail and the failure flag are checked.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("failed");
        QTest::newRow("contents") << R"({"ref":"съдържание"})" << ""
                                  << naredbi::header(n3()).section(u'\n', 0, 0).left(120) << false;
        // On failure the same sentence goes into both the text and the detail.
        QTest::newRow("no appendix") << R"({"ref":"приложение 19"})"
                                     << "Няма „приложение 19“ — приложенията са № 1, 2, 2а, 3–17."
                                     << "Няма „приложение 19“ — приложенията са № 1, 2, 2а, 3–17." << true;
        QTest::newRow("search, cut") << R"({"query":"контролна дума","max":3})"
                                     << "7 места (първите 3):\n"
                                        "— чл. 1, ал. 1: Чл. 1. (1) Първа алинея на първия член с контролна дума и "
                                        "репер.\n"
                                        "— чл. 2: Чл. 2. Вторият член описва „скрити работи“ и контролна дума.\n"
                                        "— чл. 7, ал. 2: (2) Втора алинея на седмия член с контролна дума."
                                     << "7 места" << false;
        // Finding nothing is a normal result and not an error: failed stays false and the text
        // suggests what to try next.
        QTest::newRow("search, nothing") << R"({"query":"няма такова"})"
                                         << "Няма намерено. Опитай с други думи (корен на думата: „закрива“, "
                                            "„репер“) или виж „съдържание“."
                                         << "няма" << false;
    }
    void regulationTool()
    {
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, detail);
        QFETCH(bool, failed);
        const QJsonObject in = QJsonDocument::fromJson(input.toUtf8()).object();
        RegulationTool regulation;
        SearchRegulationTool search;
        // The key decides which tool runs: rows with "ref" go to the excerpt tool, the rest to the
        // search tool.
        const ToolResult r = in.contains(QStringLiteral("ref")) ? regulation.run(in, {}) : search.run(in, {});
        QCOMPARE(r.isError, failed);
        QCOMPARE(r.detail, detail);
        if (!text.isEmpty())
            QCOMPARE(r.text, text);
        QVERIFY(r.detail.size() <= 120);
    }

    void missingText()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        naredbi::setTextRoot(empty.path());
        RegulationTool regulation;
        SearchRegulationTool search;
        const QString missing = QStringLiteral("Текстът на наредбата липсва в инсталацията.");
        // Both tools run while the list is being built, before the first check, so the two results
        // come from the same empty folder.
        for (const ToolResult &r : {regulation.run(json(R"({"ref":"чл. 1"})"), {}),
                                    search.run(json(R"({"query":"репер"})"), {})}) {
            QVERIFY(r.isError);
            QCOMPARE(r.text, missing);
        }
    }

    // The real consolidated text, when it is among the resources.
    void realText()
    {
        naredbi::setTextRoot(QString());
        // Without the real text the test is skipped and not failed, so the figures below count
        // only where the resource is present.
        if (n3().text().isEmpty())
            QSKIP("the consolidated text of Ordinance No. 3 is not among the resources (resources/naredbi/naredba-3.md)");
        QCOMPARE(naredbi::units(n3()).size(), 39);
        int total = 0;
        // The limit of 5 is below the expected total of 13, which again shows that the total is
        // counted past the limit.
        naredbi::search(n3(), QStringLiteral("репер"), 5, &total);
        QCOMPARE(total, 13);
        naredbi::search(n3(), QStringLiteral("скрити работи"), 60, &total);
        QCOMPARE(total, 4);
    }
};

ZMO_TEST(TestRegulationText)
#include "tst_regulationtext.moc"
