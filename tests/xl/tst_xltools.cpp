// The workbook tools on a real store: the portions of the checking tool's
// values, what stops the values, the detail's title, and the functions a
// written formula may not call.
#include "domains/xl/document.h"
#include "domains/xl/stored.h"
#include "domains/xl/tools.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace xl;

namespace {

// The workbook tools are run here as a caller would run them, with JSON input against a real order
// store. Each test makes its own Order, which creates the store and one order in a fresh data root
// and fills the context that the tools receive. A test first writes a workbook with
// WriteWorkbookTool and then reads the checking tool's text, detail and buttons for that name. The
// last test needs no store and calls outwardFunction directly.
struct Order
{
    // Declared before the store, so it is built first and destroyed last; the store works in a
    // directory taken from it.
    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    ToolContext context;

    Order()
    {
        store = std::make_unique<OrderStore>(root.ordersDir());
        addDocumentKinds(*store);
        // The context holds a plain pointer to the store owned by this struct, so it must not be
        // used after the Order is gone.
        context.store = store.get();
        context.orderId = store->create(QStringLiteral("Обект"));
        context.by = QStringLiteral("тест");
    }
    // The input in JSON written with single quotes.
    ToolResult call(Tool &tool, const QByteArray &json)
    {
        QByteArray text = json;
        // Every apostrophe is replaced, so a value in such input cannot contain one. Input that is
        // not valid JSON turns into an empty object, and a typo then looks like a call without
        // arguments.
        text.replace('\'', '"');
        return tool.run(QJsonDocument::fromJson(text).object(), context);
    }
};

} // namespace

class TestXlTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The 299 rows of six cells hold at least 23 characters a cell, over 41,000 in all, which is
    // more than one portion. The test follows the cut from the heading through the last line to
    // the range offered for the rest.
    void valuesComeInPortions()
    {
        Order o;
        WriteWorkbookTool write;
        QJsonArray rows;
        for (int r = 2; r <= 300; ++r) {
            QJsonArray line;
            for (int c = 0; c < 6; ++c)
                line << QStringLiteral("клетка-%1-%2-").arg(r).arg(c) + QString(12, QChar(u'ж'));
            rows << line;
        }
        const QJsonObject input{{"name", "big"}, {"base_version", 0},
                                {"sheets", QJsonArray{QJsonObject{
                                               {"name", "Лист1"},
                                               {"rows", QJsonArray{QJsonObject{{"at", "A2"}, {"values", rows}}}}}}}};
        const ToolResult written = write.run(input, o.context);
        QVERIFY2(!written.isError, qPrintable(written.text));

        CheckWorkbookTool check;
        const ToolResult r = o.call(check, "{'name':'big','sheet':'Лист1'}");
        QVERIFY(!r.isError);
        // The heading names the last row shown. That number is captured and everything after it is
        // checked against it, so the test does not depend on where exactly the limit falls.
        const QRegularExpressionMatch heading =
            QRegularExpression(QStringLiteral("\nЛист „Лист1“, изчислените стойности, редове 1–(\\d+):\n")).match(r.text);
        QVERIFY(heading.hasMatch());
        const int last = heading.captured(1).toInt();
        // More than one row was shown, and the values stopped before the end of the sheet.
        QVERIFY(last > 2 && last < 300);
        const int from = int(heading.capturedEnd());
        const int more = int(r.text.indexOf(QStringLiteral("[Има още — range ")));
        // indexOf gives -1 when the marker is missing, so this comparison also proves that it is
        // there.
        QVERIFY(more > from);
        QVERIFY(more - from <= kDumpLimit);
        const QString portion = r.text.mid(from, more - from);
        QVERIFY(portion.endsWith(QLatin1Char('\n')));
        // The portion ends with a line break, so its last section is empty and the one before it
        // is the last full line. It must be the row named in the heading, which means that rows
        // are never cut in the middle.
        QVERIFY(portion.section(QLatin1Char('\n'), -2, -2).startsWith(QStringLiteral("%1: A=клетка-%1-0-").arg(last)));
        // The offer starts one row after the last one shown: if the values ended at row 120, it
        // would read A121:F300.
        QVERIFY(r.text.mid(more).startsWith(QStringLiteral("[Има още — range A%1:F300.]\n").arg(last + 1)));

        // The portion named continues at the next row.
        const ToolResult next = o.call(check, QStringLiteral("{'name':'big','sheet':'Лист1','range':'A%1:F300'}")
                                                  .arg(last + 1)
                                                  .toUtf8());
        // Passing the offered range back must begin exactly there, with no row repeated or
        // skipped.
        QVERIFY(next.text.contains(QStringLiteral("редове %1–").arg(last + 1)));
        QVERIFY(next.text.contains(QStringLiteral("\n%1: A=клетка-%1-0-").arg(last + 1)));
    }

    // The values start at A2, so the second item of each row lands in B2. A formula with broken
    // syntax still lets the values be shown; a cycle between A2 and B2 withholds them.
    void noValuesWhenTheStructureFails_data()
    {
        QTest::addColumn<QByteArray>("cells");
        QTest::addColumn<bool>("values");
        QTest::newRow("sound") << QByteArray("[[1, '=A2*2']]") << true;
        QTest::newRow("formula syntax") << QByteArray("[[1, '=SUM(A2']]") << true;
        QTest::newRow("circular") << QByteArray("[['=B2', '=A2']]") << false;
    }
    void noValuesWhenTheStructureFails()
    {
        QFETCH(QByteArray, cells);
        QFETCH(bool, values);
        Order o;
        WriteWorkbookTool write;
        const ToolResult w = o.call(write, "{'name':'t','base_version':0,'sheets':[{'name':'Лист1','rows':[{'at':'A2','values':"
                                               + cells + "}]}]}");
        // Writing succeeds even for the broken and circular formulas; their faults come out only
        // in the check that follows.
        QVERIFY2(!w.isError, qPrintable(w.text));
        CheckWorkbookTool check;
        const ToolResult r = o.call(check, "{'name':'t','sheet':'Лист1'}");
        // Values and buttons follow different rules: the row with broken syntax shows its values
        // but gets no buttons.
        QCOMPARE(r.text.contains(QStringLiteral("изчислените стойности")), values);
        // Only a workbook without errors gets the open and save buttons.
        QCOMPARE(r.ui.isEmpty(), QByteArray(QTest::currentDataTag()) != "sound");
    }

    // Two lengths are at work: the check's detail keeps 50 characters of the 60-character title,
    // while the write tool's own title keeps 60.
    void detailShowsFiftyCharactersOfTheTitle()
    {
        Order o;
        WriteWorkbookTool write;
        const QString title(60, QChar(u'т'));
        const ToolResult w = o.call(write, QStringLiteral("{'name':'t','title':'%1','base_version':0,'sheets':[{'name':'Лист1','rows':[{'at':'A2','values':[[1]]}]}]}")
                                               .arg(title)
                                               .toUtf8());
        QVERIFY2(!w.isError, qPrintable(w.text));
        CheckWorkbookTool check;
        QCOMPARE(o.call(check, "{'name':'t'}").detail, title.left(50) + QStringLiteral(" · без забележки"));
        // The input has 61 characters, so the missing "x" shows the cut at 60.
        QCOMPARE(write.title(QJsonObject{{"title", title + QStringLiteral("x")}}),
                 QStringLiteral("Пише таблица „%1“").arg(title));
    }

    void outwardFunctions_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("refused");
        // The formula is put in lower case, such as 1+webservice(a1), while the expected name
        // stays in capitals: the match ignores case and the answer is the capital form.
        for (const char *name : {"WEBSERVICE", "FILTERXML", "HYPERLINK", "RTD", "CALL", "REGISTER.ID", "IMAGE"})
            QTest::newRow(name) << QStringLiteral("1+%1(A1)").arg(QLatin1String(name)).toLower()
                                << QString::fromLatin1(name);
        // The prefix is dropped from the reported name, so a prefixed call is refused like a plain
        // one.
        QTest::newRow("prefixed") << QStringLiteral("_xlfn.WEBSERVICE(\"x\")") << QStringLiteral("WEBSERVICE");
        // A name inside a quoted text is not a call, and an empty result means that nothing is
        // refused.
        QTest::newRow("in a text") << QStringLiteral("\"WEBSERVICE(1)\"&A1") << QString();
        QTest::newRow("plain") << QStringLiteral("SUM(A1:A3)*ROUND(B1,2)") << QString();
    }
    void outwardFunctions()
    {
        QFETCH(QString, formula);
        QFETCH(QString, refused);
        QCOMPARE(outwardFunction(formula), refused);
    }
};

ZMO_TEST(TestXlTools)
#include "tst_xltools.moc"
