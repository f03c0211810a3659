// The file names that the orders model offers to the save dialogs, and the
// saves reaching their exporters.
#include "analyses/anexportfixture.h"
#include "domains/an/book.h"
#include "domains/kc/priced.h"
#include "domains/lkg/plan.h"
#include "fixture.h"
#include "support/testmain.h"

#include <QTest>
#include <QUrl>

namespace {

// The named suggestion called with its arguments (one to three texts).
QString suggest(OrdersModel &model, const QByteArray &call, const QStringList &args)
{
    QString out;
    // The table holds only the middle of the name: "Docx" calls suggestedDocxName. A call by name
    // is checked at run time, not by the compiler, which is why the result is tested below.
    const QByteArray name = "suggested" + call + "Name";
    bool ok = false;
    // Q_ARG needs its arguments written out, so each count has its own call. The count includes
    // the order id. Calling with fewer arguments works where the method has defaults, because moc
    // registers a shorter form for each of them.
    switch (args.size()) {
    case 1:
        ok = QMetaObject::invokeMethod(&model, name, Q_RETURN_ARG(QString, out), Q_ARG(QString, args[0]));
        break;
    case 2:
        ok = QMetaObject::invokeMethod(&model, name, Q_RETURN_ARG(QString, out), Q_ARG(QString, args[0]),
                                       Q_ARG(QString, args[1]));
        break;
    // Three texts are read here whatever the size, so a list must hold at least one text and at
    // most three; a fourth would be dropped silently.
    default:
        ok = QMetaObject::invokeMethod(&model, name, Q_RETURN_ARG(QString, out), Q_ARG(QString, args[0]),
                                       Q_ARG(QString, args[1]), Q_ARG(QString, args[2]));
    }
    // A wrong name or count is a mistake in the table, not a wrong file name, so the whole program
    // stops instead of one row failing.
    if (!ok)
        qFatal("no call %s with %lld arguments", name.constData(), qlonglong(args.size()));
    return out;
}

// A priced bill of one position over the client's file.
QString pricedText(const QString &kssFile, bool engineering)
{
    // Only the client's file and the engineering flag vary, as kscName() tests just these two; the
    // single position stays the same in every row.
    kc::Priced bill;
    bill.kssFile = kssFile;
    bill.engineering = engineering;
    kc::Position p;
    p.number = QStringLiteral("1");
    p.name = QStringLiteral("Изкоп");
    p.unit = QStringLiteral("м3");
    p.quantity = 10;
    p.hasQuantity = true;
    p.unitPrice = 2.5;
    // The quantity and the price each have a flag beside the number, and both are set, so the
    // position counts as priced: 10 at 2.50.
    p.hasUnitPrice = true;
    p.source = kc::Source::Manual;
    bill.positions << p;
    return kc::render(bill);
}

} // namespace

// The names are tested in three ways: names() calls the suggestions by name over one large table,
// while kscName() and scheduleZamrik() first store the document that the name depends on. The last
// test checks only that saves are refused with the right words and writes no file.
class TestSuggestedNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row: the order's "Обект" (none: the order's name "Училище"), the
    // call and its arguments after the order id ("-" for an unknown order),
    // and the name.
    void names_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QByteArray>("call");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("name");
        // Holds the characters that file names cannot carry on Windows, together with a double
        // blank and a tail made only of such characters.
        const QString unsafe = QStringLiteral("Мост: р. Искър / \"Ляв\"  бряг*?<>|\\");
        const QString tp = QStringLiteral("Техническо предложение – ");
        // Each forbidden character acts as a blank, runs of blanks shrink to one and the ends are
        // trimmed, so the tail leaves nothing before the extension. The dot in "р." is allowed and
        // stays.
        QTest::newRow("docx unsafe") << unsafe << QByteArray("Docx") << QStringList()
                                     << tp + QStringLiteral("Мост р. Искър Ляв бряг.docx");
        // The limit counts the title alone: 80 of the 100 letters stay, and the head and the
        // extension come on top.
        QTest::newRow("docx cut at 80") << QString(100, QChar(0x44F)) << QByteArray("Docx") << QStringList()
                                        << tp + QString(80, QChar(0x44F)) + QStringLiteral(".docx");
        // The empty object means that the parameter is never set, so the title falls back to the
        // order's name.
        QTest::newRow("docx order name") << "" << QByteArray("Docx") << QStringList()
                                         << tp + QStringLiteral("Училище.docx");
        // One letter over the limit, so the row fails if the cut moves by even one. The limits
        // differ by document: 80 for the proposal, 60 here, 70 for the analyses and the schedule.
        QTest::newRow("tp analysis cut at 60") << QString(61, QLatin1Char('x')) << QByteArray("TpAnalysis")
                                               << QStringList() << "Анализ на ТП – " + QString(60, QLatin1Char('x')) + ".docx";
        QTest::newRow("analyses zm7") << "Склад" << QByteArray("Analyses") << QStringList{"zm7"}
                                      << "КСС с анализи – Склад.zm7";
        // The format is empty, and the name falls back to the workbook's extension.
        QTest::newRow("analyses other") << QString(71, QLatin1Char('a')) << QByteArray("Analyses") << QStringList{""}
                                        << "КСС с анализи – " + QString(70, QLatin1Char('a')) + ".xlsx";
        // The format is not always the extension: "msp" gives an .xml file.
        QTest::newRow("schedule msp") << "Склад" << QByteArray("Schedule") << QStringList{"msp"}
                                      << "Линеен график – Склад.xml";
        QTest::newRow("schedule xlsx") << "Склад" << QByteArray("Schedule") << QStringList{"xlsx"}
                                       << "Линеен график – Склад.xlsx";
        // Without a schedule "zm" gives .zmgantt; scheduleZamrik() covers the case where it
        // becomes .zm7.
        QTest::newRow("schedule zm without schedule") << "Склад" << QByteArray("Schedule") << QStringList{"zm"}
                                                      << "Линеен график – Склад.zmgantt";
        // With no priced bill in the order the plain head and .xlsx are used; kscName() covers
        // what a stored bill changes.
        QTest::newRow("ksc without bill") << "Склад" << QByteArray("Ksc") << QStringList{"xlsx"} << "КСС – Склад.xlsx";
        QTest::newRow("ksc zm7") << "Склад" << QByteArray("Ksc") << QStringList{"zm7"} << "КСС – Склад.zm7";
        QTest::newRow("comparison") << QString(61, QLatin1Char('c')) << QByteArray("Comparison") << QStringList()
                                    << "Сравнителна таблица – " + QString(60, QLatin1Char('c')) + ".xlsx";
        QTest::newRow("sequence") << "Склад" << QByteArray("Sequence") << QStringList()
                                  << "Проверка на графика – Склад.xlsx";
        QTest::newRow("invoices") << "Склад" << QByteArray("Invoices") << QStringList()
                                  << "Регистър на фактурите – Склад.xlsx";
        QTest::newRow("distribution") << "Склад" << QByteArray("Distribution") << QStringList()
                                      << "Разходи по СМР – Склад.xlsx";
        // The order has no such workbook, so its id is returned as it stands. The colon stays,
        // unlike the slash in the next row, which is cleaned to a blank.
        QTest::newRow("workbook unknown kept whole") << "Склад" << QByteArray("Workbook") << QStringList{"b:1"}
                                                     << "b:1.xlsx";
        QTest::newRow("montage by name") << "Склад" << QByteArray("Montage") << QStringList{"s/1"}
                                         << "Сглобка – s 1.pdf";
        // The scan's own name makes the whole title, without the object, and is cut at 90.
        QTest::newRow("scans by name") << "Склад" << QByteArray("ScanPdf") << QStringList{QString(95, QLatin1Char('k'))}
                                       << QString(90, QLatin1Char('k')) + ".pdf";
        // The first argument takes the place of the object in the title, and the format chooses
        // the head as well as the extension.
        QTest::newRow("inquiry xlsx") << "Склад" << QByteArray("Inquiry") << QStringList{"Покрив: ремонт", "xlsx"}
                                      << "Бланка за оферта – Покрив ремонт.xlsx";
        // Any format but "xlsx" should give the inquiry letter: even "pdf" ends in .docx.
        QTest::newRow("inquiry docx") << "Склад" << QByteArray("Inquiry") << QStringList{"z1", "pdf"}
                                      << "Запитване – z1.docx";
        QTest::newRow("quantities default") << "Склад" << QByteArray("Quantities") << QStringList()
                                            << "Количества конструкции – Склад.zmq";
        // The first argument is the part and the second the format. With "xlsx" the head changes
        // too, from "Количества" to "КС".
        QTest::newRow("quantities architecture xlsx") << "Склад" << QByteArray("Quantities")
                                                      << QStringList{"kola", "xlsx"} << "КС архитектура – Склад.xlsx";
        QTest::newRow("quantities networks") << "Склад" << QByteArray("Quantities") << QStringList{"vik", "zmq"}
                                             << "Количества външни ВиК мрежи – Склад.zmq";
        QTest::newRow("quantities timber") << "Склад" << QByteArray("Quantities") << QStringList{"kold"}
                                           << "Количества дървени конструкции – Склад.zmq";
        QTest::newRow("quantities steel") << "Склад" << QByteArray("Quantities") << QStringList{"kolm", "xlsx"}
                                          << "КС метални конструкции – Склад.xlsx";
        // An unknown part is named like the default one, the structures.
        QTest::newRow("quantities other part") << "Склад" << QByteArray("Quantities") << QStringList{"zzz"}
                                               << "Количества конструкции – Склад.zmq";
        QTest::newRow("acts all") << "Склад" << QByteArray("Acts") << QStringList() << "Актове – Склад.docx";
        // The first argument picks a single act and is empty for all of them, so the format has to
        // come second.
        QTest::newRow("acts file") << "Склад" << QByteArray("Acts") << QStringList{"", "act"} << "Актове – Склад.act";
        // Empty arguments give the same head and extension as leaving them out.
        QTest::newRow("acts unsafe object") << "Сграда 2: етаж 3/4" << QByteArray("Acts") << QStringList{"", ""}
                                            << "Актове – Сграда 2 етаж 3 4.docx";
        QTest::newRow("acts file unsafe object") << "Сграда 2: етаж 3/4" << QByteArray("Acts")
                                                 << QStringList{"", "act"} << "Актове – Сграда 2 етаж 3 4.act";
        // The id is taken apart: "12" is the form and "03" the number, written without its leading
        // zero. The object follows, cleaned as usual.
        QTest::newRow("one act") << "Сграда 2: етаж 3/4" << QByteArray("Acts") << QStringList{"akt/12-03", ""}
                                 << "Акт обр. 12 № 3 – Сграда 2 етаж 3 4.docx";
        QTest::newRow("acts cut at 60") << QString(70, QChar(0x430)) << QByteArray("Acts") << QStringList()
                                        << "Актове – " + QString(60, QChar(0x430)) + ".docx";
        // An unknown order has no title. The blank after the dash goes as well, so the extension
        // follows the dash directly.
        QTest::newRow("acts unknown order") << "-" << QByteArray("Acts") << QStringList() << "Актове –.docx";
        QTest::newRow("tp analysis unsafe") << "Мост \"Ляв\"  бряг/север" << QByteArray("TpAnalysis")
                                            << QStringList() << "Анализ на ТП – Мост Ляв бряг север.docx";
        QTest::newRow("tp analysis unknown order") << "-" << QByteArray("TpAnalysis") << QStringList()
                                                   << "Анализ на ТП –.docx";
        // Without a number after the form the id cannot be taken apart, so the cleaned id itself
        // becomes the head.
        QTest::newRow("act of unknown kind") << "Склад" << QByteArray("Acts") << QStringList{"akt/12", ""}
                                             << "akt 12 – Склад.docx";
        // The slash turns into a blank and the limit is 80 in all: "a " takes two places, which
        // leaves 78 of the 90 letters.
        QTest::newRow("drawing pdf cleaned then cut") << "Склад" << QByteArray("Drawing")
                                                      << QStringList{QStringLiteral("a/") + QString(90, QLatin1Char('d')), "pdf"}
                                                      << "a " + QString(78, QLatin1Char('d')) + ".pdf";
        // Any format but "pdf" falls back to the drawing's own .detail file, here tried with an
        // empty one.
        QTest::newRow("drawing other") << "Склад" << QByteArray("Drawing") << QStringList{"n1", ""} << "n1.detail";
        QTest::newRow("unknown order") << "-" << QByteArray("Analyses") << QStringList{"xlsx"} << "КСС с анализи –.xlsx";
        QTest::newRow("unsafe title") << "Покрив: ламарина/улуци?" << QByteArray("Analyses") << QStringList{"xlsx"}
                                      << "КСС с анализи – Покрив ламарина улуци.xlsx";
        // Tabs and line breaks count as blanks too, so a title pasted over several lines still
        // gives one line.
        QTest::newRow("tab and line break") << "Склад" << QByteArray("Montage") << QStringList{"Покрив\tламарина\nулуци"}
                                            << "Сглобка – Покрив ламарина улуци.pdf";
        QTest::newRow("schedule cut at 70") << QString(100, QChar(0x433)) << QByteArray("Schedule") << QStringList{"xlsx"}
                                            << "Линеен график – " + QString(70, QChar(0x433)) + ".xlsx";
        // A format the schedule does not know is named like "zm", not like the workbook.
        QTest::newRow("schedule other format") << "Склад" << QByteArray("Schedule") << QStringList{"pdf"}
                                               << "Линеен график – Склад.zmgantt";
        QTest::newRow("sequence cut at 60") << QString(75, QChar(0x441)) << QByteArray("Sequence") << QStringList()
                                            << "Проверка на графика – " + QString(60, QChar(0x441)) + ".xlsx";
        QTest::newRow("sequence unknown order") << "-" << QByteArray("Sequence") << QStringList()
                                                << "Проверка на графика –.xlsx";
    }

    void names()
    {
        QFETCH(QString, object);
        QFETCH(QByteArray, call);
        QFETCH(QStringList, args);
        QFETCH(QString, name);
        ModelFixture f;
        QString id = QStringLiteral("нищо");
        // For "-" no order is made and the id above stays one that the store does not know.
        if (object != u"-") {
            id = f.newOrder();
            // Setting an empty "Обект" would be another case than not setting it; skipping the
            // call is what tests the fallback to the order's name.
            if (!object.isEmpty())
                QCOMPARE(f.model->setParam(id, QStringLiteral("Обект"), object), QString());
        }
        // The id always goes first, so a row may give at most two arguments of its own to stay
        // within the three that suggest() handles.
        QCOMPARE(suggest(*f.model, call, QStringList{id} + args), name);
    }

    // The priced bill decides the head and the workbook's extension; the
    // Zamrik format wins over both.
    void kscName_data()
    {
        QTest::addColumn<QString>("kssFile");
        QTest::addColumn<bool>("engineering");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        // The extension of the client's file is matched without regard to case and written in
        // small letters: "XLSM" gives .xlsm, although the format asked for is "xlsx".
        QTest::newRow("macro template") << "обр.XLSM" << false << "xlsx" << "КСС – Склад.xlsm";
        QTest::newRow("plain template") << "обр.xlsx" << false << "" << "КСС – Склад.xlsx";
        // An engineering bill ignores the client's file: the template is .xlsm, yet the name ends
        // in .xlsx.
        QTest::newRow("engineering") << "обр.xlsm" << true << "xlsx" << "Инженерингова сметка – Склад.xlsx";
        // The format overrides the extension only; the head still follows the kind of bill.
        QTest::newRow("engineering zm7") << "обр.xlsm" << true << "zm7" << "Инженерингова сметка – Склад.zm7";
        QTest::newRow("macro zm7") << "обр.xlsm" << false << "zm7" << "КСС – Склад.zm7";
    }

    void kscName()
    {
        QFETCH(QString, kssFile);
        QFETCH(bool, engineering);
        QFETCH(QString, format);
        QFETCH(QString, name);
        ModelFixture f;
        const QString id = f.newOrder(QStringLiteral("Склад"));
        QString error;
        // The name is worked out from the stored bill, so the bill has to be written before the
        // suggestion is asked for.
        QVERIFY2(f.store().write(id, QStringLiteral("ksc"), pricedText(kssFile, engineering), "тест", "цени", 0,
                                 &error),
                 qPrintable(error));
        QCOMPARE(f.model->suggestedKscName(id, format), name);
    }

    // The Zamrik file of a schedule is the estimate with it only when the
    // schedule takes its norms from the analyses and the book has some.
    void scheduleZamrik_data()
    {
        QTest::addColumn<bool>("schedule");
        QTest::addColumn<bool>("fromAnalyses");
        QTest::addColumn<bool>("analyses");
        QTest::addColumn<QString>("zmExt");
        // The second flag has no effect in this row, since no plan is made; the analyses alone
        // must not bring out the key.
        QTest::newRow("no schedule") << false << true << true << "";
        QTest::newRow("standalone") << true << false << true << "zmgantt";
        QTest::newRow("on analyses without a book") << true << true << false << "zmgantt";
        QTest::newRow("on analyses") << true << true << true << "zm7";
    }

    void scheduleZamrik()
    {
        QFETCH(bool, schedule);
        QFETCH(bool, fromAnalyses);
        QFETCH(bool, analyses);
        QFETCH(QString, zmExt);
        ModelFixture f;
        const QString id = f.newOrder(QStringLiteral("Склад"));
        QString error;
        // The book is stored apart from the schedule, so a plan can ask for norms from analyses
        // that the order does not have, as in the third row.
        if (analyses)
            QVERIFY2(f.store().write(id, QStringLiteral("ksa"), an::render(bookOf(wallBookText())), "тест", "анализи",
                                     0, &error),
                     qPrintable(error));
        if (schedule) {
            lkg::Plan plan;
            plan.normsFromAnalyses = fromAnalyses;
            plan.term = 30;
            plan.startDate = QDate(2025, 3, 3);
            // One staff activity over the whole term: a clean schedule.
            lkg::Row row;
            row.number = 1;
            row.description = QStringLiteral("Изкоп");
            row.start = 1;
            // The activity covers the whole term: it starts on day 1, and 1 + 30 - 1 = 30 is both
            // its end and the last day.
            row.days = 30;
            row.end = 30;
            row.itr = true;
            plan.rows << row;
            QVERIFY2(f.store().write(id, QStringLiteral("lkg"), lkg::render(plan), "тест", "график", 0, &error),
                     qPrintable(error));
        }
        const QVariantMap view = f.model->schedule(id);
        // The key must be missing, not just empty, when there is no schedule; the value alone
        // could not tell the two apart.
        QCOMPARE(view.contains("zmExt"), !zmExt.isEmpty());
        QCOMPARE(view.value("zmExt").toString(), zmExt);
        // The view and the suggested name must agree on the extension. Only without a schedule do
        // they part: the view gives none and the name falls back to .zmgantt.
        QCOMPARE(f.model->suggestedScheduleName(id, "zm"),
                 QStringLiteral("Линеен график – Склад.") + (zmExt.isEmpty() ? QStringLiteral("zmgantt") : zmExt));
    }

    // Every save reaches an exporter: an unknown order is refused by all of
    // them, and each refuses an order without its document.
    void saves()
    {
        // The order is left empty, so each save that gets past the order itself stops at its
        // missing document.
        ModelFixture f;
        const QString id = f.newOrder();
        const QUrl url = QUrl::fromLocalFile(f.root.path() + QStringLiteral("/out"));
        const QString noOrder = QStringLiteral("Няма такава поръчка.");
        // The unknown order is tried on three of the saves, which must all answer with the same
        // sentence.
        QCOMPARE(f.model->saveSchedule(QStringLiteral("x"), url, "zm").value("error").toString(), noOrder);
        QCOMPARE(f.model->saveQuantities(QStringLiteral("x"), url).value("error").toString(), noOrder);
        QCOMPARE(f.model->saveTpAnalysis(QStringLiteral("x"), url).value("error").toString(), noOrder);
        // From here the order exists and each save names the document it lacks. The wordings
        // differ, so a save wired to the wrong exporter would show up by its answer.
        QCOMPARE(f.model->saveEstimate(id, url).value("error").toString(),
                 QStringLiteral("Сметката на частта още не е съставена."));
        QCOMPARE(f.model->saveAnalyses(id, url, "xlsx").value("error").toString(), QStringLiteral("Още няма анализи."));
        QCOMPARE(f.model->saveKsc(id, url, "xlsx").value("error").toString(),
                 QStringLiteral("Още няма остойностена КСС."));
        // Here the refusal concerns the id "b1": the order has no workbook under it.
        QCOMPARE(f.model->saveWorkbook(id, url, "b1").value("error").toString(), QStringLiteral("Няма такава таблица."));
    }
};

ZMO_TEST(TestSuggestedNames)
#include "tst_suggestednames.moc"
