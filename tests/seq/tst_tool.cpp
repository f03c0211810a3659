/*
 * Sends JSON input to check_sequence and follows it to the reply text, the report stored as
 * document "ptg" and, at the end, the workbook saved from that report. Each test has its own
 * store, but the runs inside a test build on each other: a run takes the reasons, the model's
 * findings, the source and the term from the report stored before it. Changing the order of the
 * calls in a test therefore changes the expected numbers and versions.
 */
#include "agent/tools/toolregistry.h"
#include "core/clock.h"
#include "models/exporters.h"
#include "seqtoolfixture.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

// The closing lines of the reply; the check with endsWith means that nothing may follow them.
const QString kOpen = QStringLiteral("\nПрегледай констатациите: за фалшивите — accept с причина; добави свои с "
                                     "findings. Кажи на потребителя за бутоните „Отвори проверката“ и „Запази в "
                                     "Excel…“.");

// Gives one "key=reason" text per finding in report order, so a comparison checks keys, reasons
// and order at once. A finding that is not accepted ends with a bare "=", as in "resource|3|0=".
QStringList reasons(const seq::Report &r)
{
    QStringList out;
    for (const seq::Finding &f : r.findings)
        out << f.key() + QLatin1Char('=') + f.reason;
    return out;
}

// The fixed time for the clock override; the stored report must show it as 01.04.2025 08:30.
QDateTime april()
{
    return QDateTime(QDate(2025, 4, 1), QTime(8, 30));
}

} // namespace

// check_sequence through the executor over a real order store.
class TestSeqTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRun()
    {
        // Has to live until the run is over, because the report takes its time of checking from
        // the clock.
        const zclock::Override clock(april);
        SeqFixture f;
        f.writePlan();
        const ToolResult r = f.check("{}");
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Finding 1 in numbers: plastering ends on day 10 and needs 7 days to dry, but painting
        // starts on day 5. Finding 2 is about the fence, whose name also matches no kind of work,
        // hence the one unrecognised activity further down.
        QVERIFY2(r.text.startsWith(QStringLiteral(
                     "Проверка на графика (ptg, версия 1) — графикът на програмата (версия 1).\n"
                     "Източник: графикът на програмата · дейности 3 · срок 30 · открити грешки 0, внимание 2, "
                     "„не е проблем“ 0\n1. [внимание · order] № 2 „Боядисване с латекс“ (боядисване, дни 5–24) се "
                     "застъпва с № 1 „Вътрешни мазилки“ (мазилки, дни 1–10): боядисване върху изсъхнала мазилка "
                     "(≥ 7 дни).\n2. [внимание · resource] № 3 „Монтаж на ограда“ няма ресурс")),
                 qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("\n\nВидове работи (по наименованието): боядисване: № 2; мазилки: "
                                               "№ 1; неразпознати: 1\n")));
        QVERIFY(r.text.contains(QStringLiteral("\nНяма прикачена КСС — покритието по КСС не е проверено.\n")));
        QVERIFY(r.text.endsWith(kOpen));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+ грешки · \\d+ внимание$")).match(r.detail).hasMatch());
        QCOMPARE(r.detail, QStringLiteral("0 грешки · 2 внимание"));
        QCOMPARE(r.ui.value(QStringLiteral("actions")).toStringList(),
                 (QStringList{QStringLiteral("open-ptg"), QStringLiteral("save-ptg-xlsx")}));
        // From here the stored document is read and not the reply, so the test also proves that
        // the run saved its report.
        const QString stored = f.store->document(f.order, QStringLiteral("ptg"));
        QVERIFY(stored.contains(QStringLiteral("\nПроверено: 01.04.2025 08:30\n")));
        QVERIFY(stored.contains(QStringLiteral("\nИзточник: графикът на програмата\nСрок, кал. дни: 30\nДейности: 3\n")));
        // The history entry carries the same sentence as the tool's title for the own schedule,
        // see titles().
        QCOMPARE(f.store->history(f.order, QStringLiteral("ptg")).last().toObject().value("summary").toString(),
                 QStringLiteral("Проверява последователността на графика"));
    }

    void refusals()
    {
        SeqFixture f;
        ToolResult r = f.check("{}");
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("По поръчката няма линеен график, направен в програмата — посочете "
                                        "прикачен график."));
        r = f.check(R"({"source":"plan.xml"})");
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Няма входящ документ „plan.xml“."));
        // Neither refusal stored a report: the version is still 0.
        QCOMPARE(f.version(), 0);
        // An order id that the store does not know is answered as a chat without an order, before
        // any schedule is looked for.
        r = f.runIn(QStringLiteral("няма"), QStringLiteral("check_sequence"), QJsonObject());
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Този чат не е свързан с поръчка."));
    }

    // Reasons are kept by key across runs, also when the sentence changes;
    // bad acceptances are reported and the run goes on.
    void judgements()
    {
        SeqFixture f;
        f.writePlan();
        QVERIFY(!f.check("{}").isError);
        // The numbers are those of the first run's list. Number 1 is accepted with its reason
        // trimmed, 9 names no finding, and the reason for 2 is blank after trimming. The two bad
        // entries are answered in the order they were sent.
        ToolResult r = f.check(R"({"accept":[{"no":1,"reason":"  договорено  "},{"no":9,"reason":"x"},
                                             {"no":2,"reason":"   "}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("\n\naccept 9: няма такава констатация или липсва причина.\n"
                                               "accept 2: няма такава констатация или липсва причина.\n")));
        // An accepted finding leaves the count of its severity, so two warnings become one.
        QCOMPARE(r.detail, QStringLiteral("0 грешки · 1 внимание"));
        QVERIFY(r.text.contains(QStringLiteral("(≥ 7 дни). — не е проблем: договорено\n")));

        f.writePlan(seqPlan(6, 25)); // other days, the same finding
        QVERIFY(!f.check("{}").isError);
        // The key "order|2|1" holds the code and the two activity numbers but no days. The reason
        // therefore survives the move to days 6–25, while the text of the finding follows the new
        // days.
        QCOMPARE(reasons(f.report()), (QStringList{"order|2|1=не е проблем: договорено", "resource|3|0="}));
        QVERIFY(f.report().findings.at(0).text.contains(QStringLiteral("дни 6–25")));
        // Each of the three runs stored one version, the one with bad acceptances included.
        QCOMPARE(f.version(), 3);

        // Accepted in the previous report, gone from this one.
        f.writePlan(seqPlan(18, 30));
        // Painting now starts on day 18. With plastering finished on day 10, as in firstRun(),
        // days 11 to 17 are the 7 days of drying, so the order finding disappears. The numbers
        // still mean the previous list: 2 is the fence, which moves up to first place and gets its
        // reason, and 1 is the finding that is gone.
        r = f.check(R"({"accept":[{"no":2,"reason":"склад"},{"no":1,"reason":"стар"}]})");
        QVERIFY(r.text.contains(QStringLiteral("\naccept 1: констатацията вече я няма (графикът е променен).\n")));
        QCOMPARE(reasons(f.report()), (QStringList{"resource|3|0=не е проблем: склад"}));
    }

    // Number 0 never passes the schema; run() itself answers it like any
    // number that names no finding.
    void acceptZero()
    {
        SeqFixture f;
        f.writePlan();
        // Through the executor the whole call is refused and nothing is stored.
        QVERIFY(f.check(R"({"accept":[{"no":0,"reason":"x"}]})").isError);
        QCOMPARE(f.version(), 0);
        // Calling run() directly goes past the executor, so the test has to fill in the order, the
        // store and the author itself.
        ToolContext context;
        context.orderId = f.order;
        context.store = f.store.get();
        context.by = QStringLiteral("тест");
        const ToolResult r =
            f.registry.find(QStringLiteral("check_sequence"))->run(jsonObject(R"({"accept":[{"no":0,"reason":"x"}]})"), context);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("\naccept 0: няма такава констатация или липсва причина.\n")));
    }

    // The model's findings follow the rules' findings, are kept until cleared,
    // are not merged, and are told apart by their text when accepted (a
    // finding sent again takes the acceptance of its twin).
    void modelFindings()
    {
        SeqFixture f;
        f.writePlan();
        // The two rule findings come first, then two of the three sent here. The third has only
        // spaces for text and is dropped, which makes four. Spaces are trimmed and runs of them
        // joined, so the stored text is "Две бригади".
        QVERIFY(!f.check(R"({"findings":[{"severity":"грешка","n":2,"text":" Две  бригади "},
                                         {"severity":"внимание","n":2,"text":"Липсва грунд"},
                                         {"severity":"внимание","n":99,"text":"  "}]})").isError);
        seq::Report r = f.report();
        QCOMPARE(r.findings.size(), 4);
        QCOMPARE(r.findings.at(2).text, QStringLiteral("Две бригади"));
        QCOMPARE(r.findings.at(2).sev, seq::Sev::Error);
        // Both model findings about activity 2 get this same key, so the key alone cannot say
        // which of them was accepted.
        QCOMPARE(r.findings.at(2).key(), QStringLiteral("model|2|0"));

        // Number 4 is "Липсва грунд". The same text sent again becomes a fifth finding and shows
        // the same reason, while "Две бригади" stays open although its key is equal.
        QVERIFY(!f.check(R"({"accept":[{"no":4,"reason":"има"}],
                             "findings":[{"severity":"внимание","n":2,"text":"Липсва грунд"}]})").isError);
        QCOMPARE(reasons(f.report()), (QStringList{"order|2|1=", "resource|3|0=", "model|2|0=",
                                                   "model|2|0=не е проблем: има", "model|2|0=не е проблем: има"}));

        // The three older model findings go before the new one is added: two from the rules and
        // one new make three. Without "n" the activity number in the key is 0.
        QVERIFY(!f.check(R"({"clear_model_findings":true,
                             "findings":[{"severity":"внимание","text":"Нова"}]})").isError);
        r = f.report();
        QCOMPARE(r.findings.size(), 3);
        QCOMPARE(r.findings.at(2).text, QStringLiteral("Нова"));
        QCOMPARE(r.findings.at(2).key(), QStringLiteral("model|0|0"));
    }

    // Another source drops the reasons and the model's findings, and the
    // numbers of accept then name the new list; a run without a source
    // checks the previous report's.
    void anotherSource()
    {
        SeqFixture f;
        f.writePlan();
        QVERIFY(!f.attach(QStringLiteral("plan.xml"), kSeqProjectXml).isEmpty());
        // An attached schedule does not change the default: with no source and no earlier report
        // the own schedule is checked.
        QVERIFY(!f.check(R"({"accept":[{"no":2,"reason":"склад"}],
                             "findings":[{"severity":"внимание","text":"Своя"}]})").isError);
        QCOMPARE(reasons(f.report()).at(1), QStringLiteral("resource|3|0=не е проблем: склад"));
        // In the previous report number 3 was the model's own finding; in the new list it is
        // "resource|2|0", and that one gets the reason. The source name is trimmed before the
        // lookup.
        ToolResult r = f.check(R"({"source":" plan.xml ","accept":[{"no":3,"reason":"по договор"}]})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Проверка на графика (ptg, версия 2) — „plan.xml“ (MS Project "
                                                  "XML).\nИзточник: plan.xml · дейности 2 · срок — · ")),
                 qPrintable(r.text));
        QCOMPARE(reasons(f.report()), (QStringList{"order|2|1=", "resource|1|0=",
                                                   "resource|2|0=не е проблем: по договор"}));
        QCOMPARE(f.report().source, QStringLiteral("plan.xml"));

        r = f.check("{}");
        QVERIFY(r.text.contains(QStringLiteral(" — „plan.xml“ (MS Project XML).\n")));
        QCOMPARE(reasons(f.report()).last(), QStringLiteral("resource|2|0=не е проблем: по договор"));
    }

    // The term: given, else the own schedule's, else the order's parameter,
    // else the previous report's for the same source, else none.
    void deadline()
    {
        SeqFixture f;
        f.writePlan();
        QVERIFY(!f.attach(QStringLiteral("plan.xml"), kSeqProjectXml).isEmpty());
        // A term of 0 counts as not given, so the own schedule's 30 is used.
        QVERIFY(f.check(R"({"deadline":0})").text.contains(QStringLiteral(" · срок 30 · ")));
        // The attached file has no term, the order has no parameter yet, and the previous report
        // was about another source, so its 30 is not taken over.
        QVERIFY(f.check(R"({"source":"plan.xml"})").text.contains(QStringLiteral(" · срок — · ")));
        QVERIFY(f.check(R"({"source":"plan.xml","deadline":45})").text.contains(QStringLiteral(" · срок 45 · ")));
        QCOMPARE(f.report().findings.at(0).code, QStringLiteral("deadline"));
        // Now the previous report is about the same file, so its 45 is used again.
        QVERIFY(f.check(R"({"source":"plan.xml"})").text.contains(QStringLiteral(" · срок 45 · ")));
        // The parameter is written on top of the current version of "params", which is why that
        // version is read from the store right here.
        const ToolResult params =
            f.run(QStringLiteral("update_order_params"),
                  QJsonObject{{"values", QJsonObject{{"deadline_days", 120}}},
                              {"base_version", f.store->version(f.order, QStringLiteral("params"))}});
        QVERIFY2(!params.isError, qPrintable(params.text));
        // The source is still plan.xml from the previous report. The order's 120 now wins over
        // that report's 45.
        QVERIFY(f.check(R"({"deadline":0})").text.contains(QStringLiteral(" · срок 120 · ")));
        // The own schedule's 30 wins over the order's 120.
        QVERIFY(f.check(R"({"source":"lkg"})").text.contains(QStringLiteral(" · срок 30 · ")));
    }

    // The orders model's save: the current report as a workbook, ".xlsx"
    // added to the chosen name.
    void save()
    {
        SeqFixture f;
        ResultExporters exporters(f.store.get());
        const QString out = f.root.path() + QStringLiteral("/out");
        const QUrl url = QUrl::fromLocalFile(out + QStringLiteral("/проверка"));
        // The answers are tried in the order in which a save can fail: unknown order, no report
        // yet, folder that cannot be written to. Only then comes the save that works.
        QCOMPARE(exporters.saveSequenceCheck(QStringLiteral("няма"), url),
                 QVariantMap({{"error", "Няма такава поръчка."}}));
        QCOMPARE(exporters.saveSequenceCheck(f.order, url), QVariantMap({{"error", "Още няма проверка на графика."}}));
        f.writePlan();
        QVERIFY(!f.check("{}").isError);
        // The save does not create the folder. Only the start of the message is compared, because
        // the reason that follows it can differ between systems.
        const QVariantMap missingFolder = exporters.saveSequenceCheck(f.order, url);
        QVERIFY(missingFolder.value("error").toString().startsWith(QStringLiteral("Файлът не може да се запише: ")));
        QVERIFY(QDir().mkpath(out));
        QCOMPARE(exporters.saveSequenceCheck(f.order, url),
                 QVariantMap({{"ok", true}, {"path", out + QStringLiteral("/проверка.xlsx")}}));
        // A size above zero is enough here; the content of the workbook is compared in the tests
        // of writeXlsx.
        QVERIFY(QFileInfo(out + QStringLiteral("/проверка.xlsx")).size() > 0);
    }

    void titles_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("title");
        const QString own = QStringLiteral("Проверява последователността на графика");
        QTest::newRow("none") << "{}" << own;
        QTest::newRow("empty") << R"({"source":""})" << own;
        // Naming the own schedule gives the same title as naming no source.
        QTest::newRow("lkg") << R"({"source":"lkg"})" << own;
        QTest::newRow("attached") << R"({"source":"plan.xml"})" << QStringLiteral("Проверява графика „plan.xml“");
    }
    void titles()
    {
        QFETCH(QString, input);
        QFETCH(QString, title);
        SeqFixture f;
        const Tool *tool = f.registry.find(QStringLiteral("check_sequence"));
        QVERIFY(tool);
        QCOMPARE(tool->title(jsonObject(input.toUtf8().constData())), title);
        ToolContext context;
        // The order id alone is enough to name the document that the tool writes; no store is set.
        context.orderId = f.order;
        QCOMPARE(tool->writesDocument(QJsonObject(), context), f.order + QStringLiteral("/ptg"));
        QCOMPARE(tool->sections(), QStringLiteral("02"));
    }
};

ZMO_TEST(TestSeqTool)
#include "tst_tool.moc"
