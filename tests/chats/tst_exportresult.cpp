// The result export dispatch of the agent's save_file tool, and the entry
// points of the exporters that are not built yet.
#include "app/wiring.h"
#include "models/exporters.h"
#include "models/exportresult.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Answers every export with the exporter called and its arguments.
class RecordingExporters : public ResultExporters
{
public:
    // No order store is needed, because the overrides build their answers from the arguments
    // alone.
    RecordingExporters() : ResultExporters(nullptr) {}

    // The flag is turned into a word so that the expected text shows which value the dispatch
    // passed.
    QVariantMap saveDocx(const QString &o, const QUrl &u, bool force) override
    {
        return call("saveDocx", o, u, force ? "force" : "noforce");
    }
    // Exporters without a further argument leave the last place empty, so their record ends in a
    // comma: saveTpAnalysis(o,).
    QVariantMap saveTpAnalysis(const QString &o, const QUrl &u) override { return call("saveTpAnalysis", o, u); }
    QVariantMap saveAnalyses(const QString &o, const QUrl &u, const QString &f) override
    {
        return call("saveAnalyses", o, u, f);
    }
    QVariantMap saveSchedule(const QString &o, const QUrl &u, const QString &f) override
    {
        return call("saveSchedule", o, u, f);
    }
    QVariantMap saveKsc(const QString &o, const QUrl &u, const QString &f) override { return call("saveKsc", o, u, f); }
    QVariantMap saveComparison(const QString &o, const QUrl &u) override { return call("saveComparison", o, u); }
    QVariantMap saveSequenceCheck(const QString &o, const QUrl &u) override
    {
        return call("saveSequenceCheck", o, u);
    }
    QVariantMap saveInvoices(const QString &o, const QUrl &u) override { return call("saveInvoices", o, u); }
    QVariantMap saveDistribution(const QString &o, const QUrl &u) override
    {
        return call("saveDistribution", o, u);
    }
    QVariantMap saveWorkbook(const QString &o, const QUrl &u, const QString &n) override
    {
        return call("saveWorkbook", o, u, n);
    }
    QVariantMap saveMontage(const QString &o, const QUrl &u, const QString &n) override
    {
        return call("saveMontage", o, u, n);
    }
    QVariantMap saveScanPdf(const QString &o, const QUrl &u, const QString &n) override
    {
        return call("saveScanPdf", o, u, n);
    }
    QVariantMap saveInquiry(const QString &o, const QUrl &u, const QString &n, const QString &f) override
    {
        // The record has one place for extra arguments, so name and format are joined with a bar,
        // as in з|docx.
        return call("saveInquiry", o, u, n + "|" + f);
    }
    QVariantMap saveDrawing(const QString &o, const QUrl &u, const QString &n, const QString &f) override
    {
        return call("saveDrawing", o, u, n + "|" + f);
    }
    QVariantMap saveEstimate(const QString &o, const QUrl &u, const QString &k) override
    {
        return call("saveEstimate", o, u, k);
    }
    QVariantMap saveQuantities(const QString &o, const QUrl &u, const QString &k) override
    {
        return call("saveQuantities", o, u, k);
    }
    QVariantMap saveActs(const QString &o, const QUrl &u, const QString &a) override
    {
        // A null string is told apart from an empty one: null is recorded as <all>, while an empty
        // string would leave the place blank.
        return call("saveActs", o, u, a.isNull() ? "<all>" : a);
    }
    QVariantMap saveActsFile(const QString &o, const QUrl &u) override { return call("saveActsFile", o, u); }

private:
    // Packs a call into one text such as saveKsc(o,zm7), which a row can compare whole. The map
    // has no "error" key, since dispatch() takes that key as the sign of a refusal.
    static QVariantMap call(const QString &name, const QString &order, const QUrl &url,
                            const QString &arg = QString())
    {
        return {{"ok", true},
                {"call", QStringLiteral("%1(%2,%3)").arg(name, order, arg)},
                {"path", url.toLocalFile()}};
    }
};

} // namespace

// Tests exportResult from two sides. dispatch() hands it the recording exporters and checks which
// method an id and format lead to; the other tests hand it the real ResultExporters over a
// temporary order store and check the answers that come back before anything is written.
class TestExportResult : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dispatch_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected"); // the call made, or the refusal
        // The proposal has one form, so a format given for it is ignored instead of refused; srv
        // below does the same with pdf.
        QTest::newRow("tp any") << "tp" << "pdf" << "saveDocx(o,noforce)";
        QTest::newRow("tp none") << "tp" << "" << "saveDocx(o,noforce)";
        QTest::newRow("tp/analiz") << "tp/analiz" << "" << "saveTpAnalysis(o,)";
        QTest::newRow("ksa xlsx") << "ksa" << "xlsx" << "saveAnalyses(o,xlsx)";
        QTest::newRow("ksa zm7") << "ksa" << "zm7" << "saveAnalyses(o,zm7)";
        QTest::newRow("ksa none") << "ksa" << "" << "„ksa“ се записва като xlsx или zm7 — дай format.";
        // Formats are compared exactly: capitals get the same refusal as no format at all.
        QTest::newRow("ksa capitals") << "ksa" << "XLSX" << "„ksa“ се записва като xlsx или zm7 — дай format.";
        QTest::newRow("lkg msp") << "lkg" << "msp" << "saveSchedule(o,msp)";
        QTest::newRow("lkg pdf") << "lkg" << "pdf" << "„lkg“ се записва като xlsx, msp или zm — дай format.";
        QTest::newRow("ksc zm7") << "ksc" << "zm7" << "saveKsc(o,zm7)";
        QTest::newRow("ksc docx") << "ksc" << "docx" << "„ksc“ се записва като xlsx или zm7 — дай format.";
        QTest::newRow("srv") << "srv" << "pdf" << "saveComparison(o,)";
        QTest::newRow("ptg") << "ptg" << "" << "saveSequenceCheck(o,)";
        QTest::newRow("fak") << "fak" << "" << "saveInvoices(o,)";
        QTest::newRow("raz") << "raz" << "" << "saveDistribution(o,)";
        // The name is all that follows the first slash, so a slash or blank within it is kept.
        QTest::newRow("workbook name") << "tablica/Сметка 1/б" << "" << "saveWorkbook(o,Сметка 1/б)";
        // An empty name still reaches the exporter; it is the missing slash, as in the last row,
        // that makes the id unknown.
        QTest::newRow("workbook empty") << "tablica/" << "" << "saveWorkbook(o,)";
        QTest::newRow("montage") << "sglobka/м1" << "" << "saveMontage(o,м1)";
        QTest::newRow("scans") << "skanpdf/с" << "" << "saveScanPdf(o,с)";
        QTest::newRow("inquiry docx") << "zapitvane/з" << "docx" << "saveInquiry(o,з|docx)";
        QTest::newRow("inquiry xlsx") << "zapitvane/з" << "xlsx" << "saveInquiry(o,з|xlsx)";
        // The refusal quotes the whole id with its name, not just the kind before the slash.
        QTest::newRow("inquiry pdf") << "zapitvane/з" << "pdf"
                                     << "„zapitvane/з“ се записва като docx (запитването) или xlsx "
                                        "(бланката за оферта) — дай format.";
        QTest::newRow("drawing detail") << "chertezh/д" << "detail" << "saveDrawing(o,д|detail)";
        QTest::newRow("drawing none") << "chertezh/д" << ""
                                      << "„chertezh/д“ се записва като pdf или detail — дай format.";
        // For kolm, vik and kol the format picks the method, zmq for quantities and xlsx for the
        // estimate, and the id itself is passed on as the last argument.
        QTest::newRow("kolm zmq") << "kolm" << "zmq" << "saveQuantities(o,kolm)";
        QTest::newRow("vik xlsx") << "vik" << "xlsx" << "saveEstimate(o,vik)";
        QTest::newRow("kol pdf") << "kol" << "pdf" << "„kol“ се записва като xlsx (сметката) или zmq — дай format.";
        // With docx the dispatch passes a null third argument, which the recorder shows as <all>.
        QTest::newRow("acts docx") << "aktove" << "docx" << "saveActs(o,<all>)";
        QTest::newRow("acts file") << "aktove" << "act" << "saveActsFile(o,)";
        QTest::newRow("acts none") << "aktove" << "" << "„aktove“ се записва като docx или act — дай format.";
        QTest::newRow("unknown") << "foo" << ""
                                 << "Няма такъв резултат за запис: „foo“ — виж списъка в описанието на save_file.";
        // Ids are matched exactly as well: neither case nor a surrounding blank is forgiven, and
        // the text comes back unchanged in the message.
        QTest::newRow("case differs") << "KSA" << "xlsx"
                                      << "Няма такъв резултат за запис: „KSA“ — виж списъка в описанието на save_file.";
        QTest::newRow("blank around") << " tp" << ""
                                      << "Няма такъв резултат за запис: „ tp“ — виж списъка в описанието на save_file.";
        QTest::newRow("kind without slash") << "tablica" << ""
                                            << "Няма такъв резултат за запис: „tablica“ — виж списъка в описанието на save_file.";
    }
    void dispatch()
    {
        QFETCH(QString, id);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        RecordingExporters x;
        const QVariantMap r = exportResult(x, "o", id, format, "/tmp/x/file");
        // Both branches compare with the same column, so a refusal where a call was expected fails
        // on the text, and so does the reverse.
        if (r.contains("error")) {
            // A refusal carries the message and nothing else.
            QCOMPARE(r.size(), 1);
            QCOMPARE(r.value("error").toString(), expected);
            return;
        }
        QCOMPARE(r.value("call").toString(), expected);
        // The plain path has to arrive as a local file URL that converts back to the same path.
        QCOMPARE(r.value("path").toString(), QStringLiteral("/tmp/x/file"));
    }

    void entryPoints_data()
    {
        // The id of a created order exists only at run time, so rows write "known" and the test
        // puts the real id in its place.
        QTest::addColumn<QString>("order"); // "known" or another id
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("error");
        QTest::newRow("tp unknown order") << "nope" << "tp" << "" << "Няма такава поръчка.";
        // An order id that climbs out of the folder is answered like one that does not exist. The
        // format must be valid here, or the dispatch would refuse before asking about the order.
        QTest::newRow("lkg unknown order") << "../x" << "lkg" << "xlsx" << "Няма такава поръчка.";
        QTest::newRow("srv without a table") << "known" << "srv" << "" << "Още няма сравнителна таблица.";
        QTest::newRow("ptg without a check") << "known" << "ptg" << "" << "Още няма проверка на графика.";
        QTest::newRow("workbook missing") << "known" << "tablica/a" << "" << "Няма такава таблица.";
        // The name passed on is ../../x, and it gets the same answer as a table that is missing.
        QTest::newRow("workbook climbing") << "known" << "tablica/../../x" << "" << "Няма такава таблица.";
        QTest::newRow("montage missing") << "known" << "sglobka/a" << "" << "Няма такава сглобка.";
        QTest::newRow("scans missing") << "known" << "skanpdf/a" << "" << "Няма такъв опис на сканове.";
        QTest::newRow("drawing missing") << "known" << "chertezh/a" << "pdf" << "Няма такъв чертеж.";
        // The order is reported before the inquiry: neither exists here, and the message names the
        // order.
        QTest::newRow("inquiry unknown order") << "nope" << "zapitvane/a" << "docx" << "Няма такава поръчка.";
        QTest::newRow("inquiry missing") << "known" << "zapitvane/a" << "docx" << "Няма такова запитване.";
        QTest::newRow("offer form missing") << "known" << "zapitvane/a" << "xlsx" << "Няма такова запитване.";
        QTest::newRow("acts without acts") << "known" << "aktove" << "act" << "Още няма актове.";
    }
    void entryPoints()
    {
        QFETCH(QString, order);
        QFETCH(QString, id);
        QFETCH(QString, format);
        QFETCH(QString, error);
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        const QString known = store.create("Обект");
        // Without this check a failed create would hand an empty id to the rows that need an
        // existing order.
        QVERIFY(!known.isEmpty());
        ResultExporters x(&store);
        const QVariantMap r =
            exportResult(x, order == "known" ? known : order, id, format, root.path() + "/out/file");
        // Comparing the whole map also rules out an "ok" or "path" beside the error.
        QCOMPARE(r, QVariantMap({{"error", error}}));
        // Not even the target folder may be created when the export is refused.
        QVERIFY(!QFile::exists(root.path() + "/out"));
    }

    // save_file of the proposal goes through its check: errors ask the user
    // first and nothing is written.
    void proposalAsksBeforeSaving()
    {
        TempDataRoot root;
        OrderStore store(root.ordersDir());
        wiring::wireOrderStore(store);
        const QString known = store.create("Обект");
        ResultExporters x(&store);
        // The empty format is fine for the proposal, and the dispatch calls its exporter without
        // force, so the answer can be a question to the user.
        const QVariantMap r = exportResult(x, known, "tp", "", root.path() + "/out/file");
        QVERIFY(r.value("needConfirm").toBool());
        // A newly created order already has errors; their exact number is left open so that a
        // change to the checks does not break this test.
        QVERIFY(r.value("errors").toInt() > 0);
        QVERIFY(!QFile::exists(root.path() + "/out"));
    }
};
ZMO_TEST(TestExportResult)

#include "tst_exportresult.moc"
