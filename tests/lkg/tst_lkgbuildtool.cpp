/*
 * Runs lkg_build, lkg_check and lkg_method through test fixtures and compares the answer text, the
 * short detail, the offered actions and the plan read back from the store. A build goes from the
 * attached bill to a stored document, taking the term and the design term from the arguments first
 * and otherwise from the order's own documents, so those documents are written before the call.
 * The first build passes base_version 0, and a later one has to pass the current version together
 * with replace. Most expected texts are exact, so a change of wording in the tools shows up here.
 */
#include "domains/lkg/ramka.h"
#include "domains/lkg/toolshared.h"
#include "domains/lkg/tools.h"
#include "lkgtoolsfixture.h"
#include "support/testmain.h"

#include <QFile>
#include <QTest>

namespace {

// One design position is enough to make the schedule design-and-build. The term text names 45 days
// for design and 120 for construction, so a test can tell which of the two numbers was read.
const QString kEstimate = QStringLiteral(
    "# Инженерингова сметка\n\n"
    "Срок: проектиране – 45 календарни дни, строителство – 120\n\n"
    "## Позиции\n"
    "| № | Вид | Основание | Характер | Част | Количество откъде | Бележка |\n"
    "|---|---|---|---|---|---|---|\n"
    "| 1 | проектиране | Т1 | пряко | | | |\n");

QString resourceText(const QString &file)
{
    // A resource that does not open gives an empty string instead of a failure, so callers have to
    // rule out the empty text themselves.
    QFile f(QStringLiteral(":/grafici/") + file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestLkgBuildTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each refusal names the way out and writes nothing.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("no term") << QByteArray() << QByteArray(R"({"base_version":0})")
                                 << "Няма срок — попитайте потребителя (ask_user) за срока в календарни дни или "
                                    "го запишете в параметрите (update_order_params).";
        // The text has the right shape but February has no day 31, so the calendar is checked as
        // well as the format.
        QTest::newRow("no such date") << QByteArray() << QByteArray(R"({"base_version":0,"srok":60,"start_date":"31.02.2026"})")
                                      << "Началната дата е дд.мм.гггг.";
        // An empty date counts as a given date and is refused, while leaving the key out is fine,
        // as the builds without start_date below show.
        QTest::newRow("empty date") << QByteArray() << QByteArray(R"({"base_version":0,"srok":60,"start_date":""})")
                                    << "Началната дата е дд.мм.гггг.";
        // The design term has to be strictly smaller than the whole: 30 of 30 leaves no day for
        // construction.
        QTest::newRow("design term of the whole term")
            << QByteArray() << QByteArray(R"({"base_version":0,"srok":30,"srok_proektirane":30})")
            << "Срокът за проектиране (30 дни) не е по-малък от общия срок (30 дни) — проектирането е част от него.";
    }
    void refusals()
    {
        QFETCH(QByteArray, params);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        LkgFixture f;
        if (!params.isEmpty())
            QVERIFY(f.write(QStringLiteral("params"), QString::fromUtf8(params) + QLatin1Char('\n')));
        const ToolResult r = f.call(QStringLiteral("lkg_build"), input.constData());
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        // Version 0 means that no schedule document has been stored for the order.
        QCOMPARE(f.store->version(f.order, QStringLiteral("lkg")), 0);
    }

    void noBill()
    {
        // The plain order fixture is used because nothing is attached to it here. The term is
        // given, so the refusal can come from the bill alone.
        OrderToolsFixture f;
        const ToolResult r = f.run(QStringLiteral("lkg_build"), jsonObject(R"({"base_version":0,"srok":60})"));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Няма прикачена КСС (таблица с наименование, мярка и количество). "
                                        "Помолете потребителя да я прикачи."));
    }

    // Without analyses: the answer, the stored plan, the history, and the
    // refusal of a second build.
    void withoutAnalyses()
    {
        LkgFixture f;
        ToolResult r = f.call(QStringLiteral("lkg_build"), R"({"base_version":0,"srok":60,"start_date":"02.03.2026"})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Compared by its start, since the rest of the answer is checked piece by piece below.
        QVERIFY2(r.text.startsWith(QStringLiteral(
                     "Сглобен от КСС.csv (3 позиции), без анализи — попълни Нвр, специалностите, НКПД и "
                     "механизацията на позициите с lkg_edit по нормите на умението (lkg_method normi и nkpd).\n"
                     "Версия 1.\n"
                     "Срок: 60 кал. дни · край: ден 60 · начало 02.03.2026 · режим 7 дни · с акт 2\n")),
                 qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("Графикът е чист.")));
        QVERIFY(r.text.contains(QStringLiteral("„Запази в Zamrik…“ (.zmgantt — самостоятелен график)")));
        // The engineering paragraph belongs to orders with an engineering estimate, and none was
        // written here.
        QVERIFY(!r.text.contains(QStringLiteral("Инженеринг:")));
        QVERIFY(r.text.endsWith(QStringLiteral("\"auto\" — наново до срока).")));
        // The 33 rows are the 3 positions of the bill together with the frame around them. The
        // edit tests count on the same layout.
        QCOMPARE(r.detail, QStringLiteral("33 реда · срок 60 дни · К1 0,96 · К2 0,92"));
        // A build offers no save actions; lkg_check does, as checkTool shows.
        QVERIFY(!r.ui.contains(QStringLiteral("actions")));
        QCOMPARE(f.lastSummary(QStringLiteral("lkg")), QStringLiteral("сглобен от КСС (3 позиции)"));
        QCOMPARE(f.plan().object, QStringLiteral("Тест"));

        // Base version 0 is already stale here, yet the answer speaks of the existing schedule:
        // without replace, that refusal comes before the version check.
        r = f.call(QStringLiteral("lkg_build"), R"({"base_version":0,"srok":60})");
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Графикът вече съществува (версия 1) — промени го с lkg_edit или подай "
                                        "replace: true, за да го сглобиш наново."));
        // replace goes through the version check: a stale base version is refused.
        r = f.call(QStringLiteral("lkg_build"), R"({"base_version":0,"srok":50,"replace":true})");
        QVERIFY(r.isError);
        QVERIFY2(r.text.contains(QStringLiteral("е променен междувременно (текуща версия 1, прочетена 0)")),
                 qPrintable(r.text));
        // With the current version 1 the replacement goes through, and the term of 50 is read back
        // from the store.
        r = f.call(QStringLiteral("lkg_build"), R"({"base_version":1,"srok":50,"replace":true})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(f.plan().term, 50);
    }

    // The term and the object from the order parameters; the argument wins.
    void orderParameters()
    {
        LkgFixture f;
        // Both a name and an object are given, and the plan has to take its object from the
        // second: Сграда А, not Училище.
        QVERIFY(f.write(QStringLiteral("params"),
                        QStringLiteral("Срок за изпълнение, дни: 120\nНаименование: Училище\nОбект: Сграда А\n")));
        // No term is passed, so the 120 days have to come from the parameters. The date also shows
        // that the ISO form is accepted beside the dotted one.
        ToolResult r = f.call(QStringLiteral("lkg_build"), R"({"base_version":0,"start_date":"2026-03-02"})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        int version = 0;
        lkg::Plan plan = f.plan(&version);
        QCOMPARE(plan.term, 120);
        QCOMPARE(plan.object, QStringLiteral("Сграда А"));
        QCOMPARE(plan.startDate, QDate(2026, 3, 2));
        // The parameters still say 120 days, so a plan of 90 proves that the argument is
        // preferred.
        r = f.call(QStringLiteral("lkg_build"), R"({"base_version":1,"srok":90,"replace":true,"obramchvane":"pismo"})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        plan = f.plan();
        QCOMPARE(plan.term, 90);
        QCOMPARE(plan.framing, QStringLiteral("pismo"));
    }

    // With the analysis of position 3: its row is filled from it, the two
    // others are counted, and no save buttons are offered.
    void withAnalyses()
    {
        LkgFixture f;
        // The analyses have to be in place before the build, which picks them up without being
        // asked by an argument.
        f.writeAnalyses();
        const ToolResult r = f.call(QStringLiteral("lkg_build"), R"({"base_version":0,"srok":60})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Сглобен от КСС.csv (3 позиции), Нвр, специалисти, механизация и "
                                                  "материали — от анализите (2 позиции без анализ).\n")),
                 qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("(.zm7 — сметката с анализите и графика)")));
        QVERIFY(!r.ui.contains(QStringLiteral("actions")));
        QCOMPARE(f.lastSummary(QStringLiteral("lkg")), QStringLiteral("сглобен от КСС (3 позиции), Нвр от анализите"));
        const lkg::Plan plan = f.plan();
        QVERIFY(plan.normsFromAnalyses);
        // The row is looked up by its position in the bill, because row numbers also count the
        // frame rows. The pointer refers into plan, which therefore has to outlive it, and it
        // stays null when nothing matches; the check after the loop stops the test before it is
        // used.
        const lkg::Row *row = nullptr;
        for (const lkg::Row &candidate : plan.rows)
            if (candidate.kssPosition == QLatin1String("3"))
                row = &candidate;
        QVERIFY(row);
        QVERIFY(row->fromAnalysis);
        QCOMPARE(row->specialists, QStringLiteral("Мазач"));
        QCOMPARE(row->nkpd, QStringLiteral("7123 0001"));
        QCOMPARE(row->norm, 0.2627);
    }

    // The design term from the engineering estimate's term text.
    void engineering()
    {
        LkgFixture f;
        // Has to be written before the build, which reads the design term out of it.
        QVERIFY(f.write(QStringLiteral("ing"), kEstimate));
        const ToolResult r = f.call(QStringLiteral("lkg_build"), R"({"base_version":0,"srok":60})");
        QVERIFY2(!r.isError, qPrintable(r.text));
        // 45 is the number beside the design part of the term text, not the 120 for construction.
        QCOMPARE(f.plan().designDays, 45);
        // The range follows from the design term: design takes days 1 to 45 and the construction
        // preparation stage starts after it. The expected text is cut inside the answer, so
        // contains is used.
        QVERIFY2(r.text.contains(QStringLiteral(
                     "\nИнженеринг: 1 проектни позиции са в „Етап Проектиране“ — дни 1–45 (срокът за проектиране е от "
                     "инженеринговата сметка); „Етап Предварителна подготовка на строителството“ започва след него "
                     "(акт обр. 2 е след последната проектна дейност). Одобряването")),
                 qPrintable(r.text));
    }

    // The design term from the argument, and the 20 % when none is known.
    void designTermSources_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("source");
        // The argument of 10 days is reported as the source of the design term.
        QTest::newRow("argument") << QByteArray(R"({"base_version":0,"srok":60,"srok_proektirane":10})") << 10
                                  << "срокът за проектиране е подаден";
        // With no design term known, 20 % of the 60 days gives 12.
        QTest::newRow("none") << QByteArray(R"({"base_version":0,"srok":60})") << 12
                              << "срок за проектиране няма — взети са 20 % от общия срок; ако документацията го "
                                 "дава, подай го: lkg_edit с params: {srok_proektirane} и plan: \"auto\"";
    }
    void designTermSources()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, days);
        QFETCH(QString, source);
        LkgFixture f;
        // The replacement takes the 45 out of the term text but leaves the 120 for construction. A
        // reader that took whatever number it met would fail here, as 120 must not become the
        // design term. The shared constant is copied first and stays unchanged for the other
        // tests.
        QVERIFY(f.write(QStringLiteral("ing"), QString(kEstimate).replace(QStringLiteral("проектиране – 45"),
                                                                            QStringLiteral("по договор"))));
        const ToolResult r = f.call(QStringLiteral("lkg_build"), input.constData());
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(f.plan().designDays, days);
        // For the second row this looks for days 1–12 followed by the explanation in brackets. The
        // explanation is filled in last, so its own percent sign is not searched for a place
        // marker.
        QVERIFY2(r.text.contains(QStringLiteral("— дни 1–%1 (%2);").arg(days).arg(source)), qPrintable(r.text));
    }

    void checkTool()
    {
        // The same call is made before and after the build, so the refusal depends on the stored
        // schedule and not on the input.
        LkgFixture f;
        ToolResult r = f.call(QStringLiteral("lkg_check"), "{}");
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Още няма график — сглоби го с lkg_build."));
        f.build();
        r = f.call(QStringLiteral("lkg_check"), "{}");
        QVERIFY(!r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral("Линеен календарен график (lkg). Версия 1.\nСрок: 60 кал. дни")),
                 qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("Графикът е чист.")));
        QCOMPARE(r.detail, QStringLiteral("чист · срок 60 · К1 0,96 · К2 0,92"));
        // A schedule without findings offers the save actions, in the same order as the helper
        // lists them.
        QCOMPARE(r.ui.value(QStringLiteral("actions")).toStringList(), lkgSaveActions());
        QCOMPARE(lkgSaveActions(), (QStringList{"open-lkg", "save-msp", "save-lkg-xlsx", "save-lkg-zm"}));
        // No arguments are taken.
        QVERIFY(f.call(QStringLiteral("lkg_check"), R"({"x":1})").isError);
    }

    void noOrder()
    {
        LkgFixture f;
        const std::pair<const char *, const char *> calls[] = {
            {"lkg_build", R"({"base_version":0,"srok":60})"},
            {"lkg_edit", R"({"base_version":1})"},
            {"lkg_check", "{}"},
        };
        // lkg_edit and lkg_check would otherwise answer that there is no schedule yet, since
        // nothing is built here. Getting the order message instead shows that the order is looked
        // up first.
        for (const auto &[tool, input] : calls) {
            const ToolResult r = f.runIn(QStringLiteral("o0000000000000000"), QLatin1String(tool), jsonObject(input));
            QVERIFY(r.isError);
            QCOMPARE(r.text, QStringLiteral("Този чат не е свързан с поръчка."));
        }
    }

    void methodTexts_data()
    {
        QTest::addColumn<QString>("razdel");
        QTest::addColumn<QString>("file");
        QTest::newRow("normi") << "normi" << "nvr_normi.md";
        QTest::newRow("nkpd") << "nkpd" << "nkpd_kodove.md";
        QTest::newRow("planirane") << "planirane" << "planirane.md";
        QTest::newRow("rabotna_raka") << "rabotna_raka" << "metodika_rabotna_raka.md";
        QTest::newRow("obramchvane") << "obramchvane" << "uvod_zakliuchenie.md";
        QTest::newRow("ramka") << "ramka" << "ramkovi_deinosti.md";
    }
    void methodTexts()
    {
        QFETCH(QString, razdel);
        QFETCH(QString, file);
        OrderToolsFixture f;
        const QJsonObject input{{"razdel", razdel}};
        // Works without an order as well.
        const ToolResult r = f.runIn(QString(), QStringLiteral("lkg_method"), input);
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.detail, file);
        // The whole file is handed over unchanged, and its name goes into the detail.
        QCOMPARE(r.text, resourceText(file));
        // Two empty strings would pass the comparison above, so the heading proves that a real
        // text was read.
        QVERIFY(r.text.startsWith(QStringLiteral("# ")));
        QCOMPARE(LkgMethodTool().title(input), QStringLiteral("Чете справочника „%1“").arg(razdel));
    }

    // Outside the enum, the file name never comes from the argument.
    void unknownMethodText()
    {
        LkgMethodTool tool;
        // The first value would lead back to an existing resource if it were joined to the folder
        // path. The second differs from a known section by its capital letter, so the match is
        // case-sensitive.
        for (const QString &razdel : {QStringLiteral("../grafici/planirane.md"), QStringLiteral("Ramka")}) {
            // A default context is enough, because the refusal needs neither an order nor a store.
            const ToolResult r = tool.run(QJsonObject{{"razdel", razdel}}, ToolContext());
            QVERIFY(r.isError);
            QCOMPARE(r.text, QStringLiteral("Няма справочник „%1“.").arg(razdel));
        }
        // The title is built from any input, and a missing section leaves the quotes empty.
        QCOMPARE(tool.title({}), QStringLiteral("Чете справочника „“"));
    }

    // The frame texts carry the frame rows word for word.
    void methodTextsFollowTheFrame()
    {
        const QString ramka = resourceText(QStringLiteral("ramkovi_deinosti.md"));
        const QString framing = resourceText(QStringLiteral("uvod_zakliuchenie.md"));
        // The texts that the model reads and the rows that the build inserts are kept apart, so
        // rewording a frame row means changing the resource too.
        for (const lkg::FrameRow &row : lkg::frameRows()) {
            QVERIFY2(ramka.contains(row.description), qPrintable(row.description));
            // The second text has to carry just the closing rows, without branches and without
            // rows outside the term.
            if (row.block == lkg::FrameBlock::Closing && row.kind != lkg::RowKind::Branch
                && row.kind != lkg::RowKind::OutsideTerm)
                QVERIFY2(framing.contains(row.description), qPrintable(row.description));
        }
    }

    void helpers()
    {
        // An empty description leaves the key out, while the minimum is written even when it is 0.
        QCOMPARE(lkgIntProp(QString(), 1), (QJsonObject{{"type", "integer"}, {"minimum", 1}}));
        QCOMPARE(lkgIntProp(QStringLiteral("Срок"), 0),
                 (QJsonObject{{"type", "integer"}, {"minimum", 0}, {"description", "Срок"}}));
        QCOMPARE(lkgStringProp(QString()), (QJsonObject{{"type", "string"}}));
        // Blanks around the date are dropped before it is read.
        QCOMPARE(lkgParseDate(QStringLiteral(" 02.03.2026 ")), QDate(2026, 3, 2));
        QCOMPARE(lkgParseDate(QStringLiteral("2026-03-02")), QDate(2026, 3, 2));
        QVERIFY(!lkgParseDate(QStringLiteral("02/03/2026")).isValid());
        // Day and month need two digits each: 2.3.2026 is refused where 02.03.2026 is read.
        QVERIFY(!lkgParseDate(QStringLiteral("2.3.2026")).isValid());
        QVERIFY(!lkgParseDate(QStringLiteral("31.02.2026")).isValid());
    }
};

ZMO_TEST(TestLkgBuildTool)
#include "tst_lkgbuildtool.moc"
