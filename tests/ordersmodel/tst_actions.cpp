// The user's actions on an order: attaching, parameters, undo, approval,
// document names and texts, the attachment filters and the save targets.
#include "fixture.h"
#include "models/exporters.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

// Drives the orders model through the calls behind the user's buttons and compares its answers
// with the exact Bulgarian text. Calls such as setParam, undo and approve return an empty string
// on success and the refusal otherwise, so an answer alone proves little: the tests go on to read
// versions, history and inputs from the store behind the model. Test functions build their own
// ModelFixture, so no order passes from one test or row to the next. A slot ending in _data fills
// the rows that the slot of the same name fetches. A new order already holds version 1 of
// "params", which the expected version numbers build on.
class TestOrdersModelActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileFilters()
    {
        ModelFixture f;
        // The list is compared whole, so the sequence of the extensions and of the two filters is
        // fixed too; a new format has to be added here at the same position as in the model.
        QCOMPARE(f.model->fileFilters(),
                 (QStringList{QStringLiteral("Документи (*.pdf *.docx *.doc *.rtf *.xlsx *.xlsm *.xls "
                                             "*.csv *.tsv *.txt *.md *.json *.xml *.log *.mpp *.mpt "
                                             "*.png *.jpg *.jpeg *.webp *.bmp *.gif)"),
                              QStringLiteral("Всички файлове (*)")}));
    }

    // Each row: the value stored first (empty: none), the call, its answer,
    // the line the document then holds and whether a version was added.
    void setParam_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("written");
        const QString days = QStringLiteral("Срок за изпълнение, дни");
        QTest::newRow("trimmed") << "" << days << " 120 " << "" << days + ": 120" << true;
        // The value is trimmed before it is compared with the stored one: "120 " becomes "120",
        // equals what is there, and the call succeeds without adding a version.
        QTest::newRow("same apart from spaces") << "120" << days << "120 " << "" << days + ": 120" << false;
        // The expected line is also the start of a filled line, so for a refused value it is the
        // unchanged version number that shows nothing was stored. The two blank rows end in a line
        // break to prove that the value really is empty.
        QTest::newRow("refused value") << "" << days << "0"
                                       << "„Срок за изпълнение, дни“ трябва да е цяло число от 1 до 3650"
                                       << days + ": " << false;
        QTest::newRow("field key, not label") << "" << "deadline_days" << "120"
                                              << "Няма параметър „deadline_days“." << days + ": " << false;
        // A blank value skips the check for a whole number from 1 to 3650 and clears the field.
        // Clearing a field that is already empty, as in the next row, succeeds without a new
        // version.
        QTest::newRow("blank clears unchecked") << "120" << days << "  " << "" << days + ": \n" << true;
        QTest::newRow("blank on empty") << "" << days << " " << "" << days + ": \n" << false;
        QTest::newRow("text field") << "" << "Обект" << "Мост над р. Искър" << ""
                                    << "Обект: Мост над р. Искър" << true;
    }

    void setParam()
    {
        QFETCH(QString, before);
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(QString, answer);
        QFETCH(QString, line);
        QFETCH(bool, written);
        ModelFixture f;
        const QString id = f.newOrder();
        const QString days = QStringLiteral("Срок за изпълнение, дни");
        // The earlier value goes under the deadline label whatever label the row tests, so a row
        // that fills "before" has to be about that field.
        if (!before.isEmpty())
            QCOMPARE(f.model->setParam(id, days, before), QString());
        // Read after the earlier value is stored, so that the comparison below counts just the
        // call under test: from 2 to 3 in the row that clears "120", from 1 to 2 in the row that
        // trims.
        const int version = f.store().version(id, "params");
        QCOMPARE(f.model->setParam(id, label, value), answer);
        QCOMPARE(f.store().version(id, "params"), version + (written ? 1 : 0));
        QVERIFY2(f.store().document(id, "params").contains(line),
                 qPrintable(f.store().document(id, "params")));
        // A written change is signed as the user's, and its history summary names the label
        // without the value. The newest entry is the last of the array.
        if (written) {
            const QJsonArray history = f.store().history(id, "params");
            QCOMPARE(history.last().toObject().value("by").toString(), QStringLiteral("потребителят"));
            QCOMPARE(history.last().toObject().value("summary").toString(),
                     QStringLiteral("параметри: ") + label);
        }
    }

    void setParamOfUnknownOrder()
    {
        ModelFixture f;
        QCOMPARE(f.model->setParam("nope", "Обект", "x"), QStringLiteral("Няма такава поръчка."));
        // An id made of path steps gets the same answer as an id that names no order, so it cannot
        // lead the model to another folder.
        QCOMPARE(f.model->setParam("../..", "Обект", "x"), QStringLiteral("Няма такава поръчка."));
    }

    void attachFilesAndFolders()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        const QString a = f.root.writeFile("in/a.txt", "текст");
        const QString dir = f.root.path() + "/in/Чертежи";
        QVERIFY(QDir().mkpath(dir));
        // The items differ on purpose: a file URL, a URL of a missing file and a folder given as a
        // plain path. The result has one entry per item in the same sequence, and the refused
        // second item does not stop the third.
        const QVariantList urls{QUrl::fromLocalFile(a), QUrl::fromLocalFile("/no/b.pdf"), dir};
        const QVariantList result = f.model->attach(id, urls);
        QCOMPARE(result.size(), 3);
        const QVariantMap first = result.at(0).toMap(), second = result.at(1).toMap(),
                          third = result.at(2).toMap();
        QCOMPARE(first.value("name").toString(), QStringLiteral("a.txt"));
        QVERIFY(first.value("ok").toBool());
        QCOMPARE(first.value("error").toString(), QString());
        // The "folder" key is absent for a file, not false, so a reader of the entry must allow
        // for its absence.
        QVERIFY(!first.contains("folder"));
        QCOMPARE(second.value("name").toString(), QStringLiteral("b.pdf"));
        QVERIFY(!second.value("ok").toBool());
        QCOMPARE(second.value("error").toString(), QStringLiteral("„b.pdf“ не е файл."));
        QCOMPARE(third.value("name").toString(), QStringLiteral("Чертежи"));
        QVERIFY(third.value("ok").toBool());
        QVERIFY(third.value("folder").toBool());
        // The attached folder goes to the registry and the file to the store's inputs, hence one
        // of each from three items.
        QCOMPARE(f.store().inputs(id).size(), 1);
        QCOMPARE(f.registry.forOrder(id).size(), 1);

        // The folder comes as a URL this time and as a plain path before; both forms lead to the
        // same folder, so the second attach is a duplicate. The refusal still carries the "folder"
        // mark, unlike the refusal for an unknown order.
        const QVariantMap again = f.model->attach(id, {QUrl::fromLocalFile(dir)}).first().toMap();
        QVERIFY(!again.value("ok").toBool());
        QVERIFY(again.value("folder").toBool());
        QCOMPARE(again.value("error").toString(), QStringLiteral("Папката „Чертежи“ вече е закачена."));
        QCOMPARE(f.model->attach(id, {}), QVariantList());
    }

    // Items that name no local file are refused, never taken from the working
    // folder; a folder given for an unknown order goes to the store's refusal.
    void attachRefusals_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QVariant>("item");
        QTest::addColumn<QString>("error");
        QTest::newRow("web address") << "" << QVariant(QUrl("https://example.com/c.pdf"))
                                     << "„c.pdf“ не е файл.";
        QTest::newRow("relative path") << "" << QVariant(QStringLiteral("d.txt")) << "„d.txt“ не е файл.";
        // The folder has to exist, otherwise the answer would be the one for a path that is no
        // file and the store would not be reached.
        QTest::newRow("folder, unknown order") << "nope" << QVariant(QStringLiteral("/tmp"))
                                               << "Няма такава поръчка.";
    }

    void attachRefusals()
    {
        QFETCH(QString, order);
        QFETCH(QVariant, item);
        QFETCH(QString, error);
        ModelFixture f;
        // An empty order in the row stands for a fresh one. The count of inputs below is checked
        // for that case alone, since the other id has no order behind it.
        const QString id = order.isEmpty() ? f.newOrder() : order;
        const QVariantMap entry = f.model->attach(id, {item}).first().toMap();
        QVERIFY(!entry.value("ok").toBool());
        QVERIFY(!entry.contains("folder"));
        QCOMPARE(entry.value("error").toString(), error);
        if (order.isEmpty())
            QCOMPARE(f.store().inputs(id).size(), 0);
    }

    void undoAndApprove()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        QCOMPARE(f.model->undo(id, "params"), QStringLiteral("Няма предишна версия."));
        QCOMPARE(f.model->setParam(id, "Обект", "Мост"), QString());
        QCOMPARE(f.model->undo(id, "params"), QString());
        // Undo adds a version instead of removing one: the new order has 1, the parameter makes 2
        // and the undo writes the earlier text as 3. Approval below therefore has to name version
        // 3.
        QCOMPARE(f.store().version(id, "params"), 3);
        QVERIFY(!f.store().document(id, "params").contains("Обект: Мост"));
        QCOMPARE(f.store().history(id, "params").last().toObject().value("by").toString(),
                 QStringLiteral("потребителят"));

        QVERIFY(!f.model->approve(id, "ksa", 1).isEmpty()); // no such document yet
        QCOMPARE(f.model->approve(id, "params", 3), QString());
        QVERIFY(f.store().isApproved(id, "params"));
        QCOMPARE(f.store().approval(id, "params").value("version").toInt(), 3);
    }

    // Approval takes the version the view showed: the current one is
    // recorded with the user and a history line; any other version, a
    // document without versions or an unknown order is refused and leaves
    // the order as it was.
    void approveShownVersion_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("docId");
        QTest::addColumn<int>("shownBehind"); // how far the shown version lags the current one
        QTest::addColumn<QString>("error");
        const QString changed = QStringLiteral("Документът е променен междувременно (текуща версия %1, показана %2) — "
                                               "одобрението не е записано.");
        QTest::newRow("current version") << QString() << "params" << 0 << QString();
        // The document is at version 2 in these rows, so the shown version is 2 minus the lag: 1
        // here, 3 for a lag of -1 and 0 for a lag of 2. The first argument of the message is the
        // current version, the second the shown one.
        QTest::newRow("written since") << QString() << "params" << 1 << changed.arg(2).arg(1);
        QTest::newRow("ahead of the store") << QString() << "params" << -1 << changed.arg(2).arg(3);
        QTest::newRow("nothing shown") << QString() << "params" << 2 << changed.arg(2).arg(0);
        QTest::newRow("no such document") << QString() << "ksa" << 0 << QStringLiteral("Няма документ „ksa“.");
        QTest::newRow("no such order") << "липсва" << "params" << 0 << QStringLiteral("Няма документ „params“.");
    }

    void approveShownVersion()
    {
        QFETCH(QString, order);
        QFETCH(QString, docId);
        QFETCH(int, shownBehind);
        QFETCH(QString, error);
        ModelFixture f;
        const QString id = f.newOrder();
        QCOMPARE(f.model->setParam(id, "Обект", "Мост"), QString());
        QCOMPARE(f.store().version(id, "params"), 2);
        const QString target = order.isEmpty() ? id : order;
        const int shown = f.store().version(target, docId) - shownBehind;
        // History and revision are taken from the real order even when the row approves in an
        // unknown one, and after setParam, so that the preparation does not count as a change.
        const int historyBefore = f.store().history(id, "params").size();
        const int revisionBefore = f.model->revision();

        QCOMPARE(f.model->approve(target, docId, shown), error);
        if (error.isEmpty()) {
            QVERIFY(f.store().isApproved(id, docId));
            const QJsonObject approval = f.store().approval(id, docId);
            QCOMPARE(approval.value("version").toInt(), shown);
            QCOMPARE(approval.value("by").toString(), QStringLiteral("потребителят"));
            // Approval adds a history line but no document version: the line carries the number of
            // the version that was approved.
            const QJsonObject last = f.store().history(id, docId).last().toObject();
            QCOMPARE(last.value("summary").toString(), QStringLiteral("одобрена"));
            QCOMPARE(last.value("version").toInt(), shown);
            QVERIFY(f.model->revision() > revisionBefore);
        } else {
            QVERIFY(f.store().approval(id, "params").isEmpty());
            QCOMPARE(f.store().history(id, "params").size(), historyBefore);
            QCOMPARE(f.model->revision(), revisionBefore);
        }
    }

    void documentTitleAndText()
    {
        ModelFixture f;
        const QString id = f.newOrder(QStringLiteral("Гара"));
        QCOMPARE(f.model->documentTitle("params"), QStringLiteral("Параметри на поръчката"));
        QCOMPARE(f.model->documentTitle("nobody/owns"), QStringLiteral("nobody/owns"));
        QVERIFY(f.model->documentText(id, "params").contains("Наименование: Гара"));
        QCOMPARE(f.model->documentText(id, "ksa"), QString());
        QCOMPARE(f.model->documentText(id, "../поръчка.json"), QString());
        // The file really exists where ".." and "orders/x" would lead when joined, so the empty
        // text below comes from a refusal and not from a missing file.
        f.root.writeFile("orders/x.md", "извън поръчка");
        QCOMPARE(f.model->documentText("..", "orders/x"), QString());
    }

    // Each row: the URL a save dialog gave, the path written, or the refusal.
    void savePath_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("appended") << QUrl::fromLocalFile("/d/ТП") << "/d/ТП.docx" << "";
        QTest::newRow("kept") << QUrl::fromLocalFile("/d/a.docx") << "/d/a.docx" << "";
        // The extension is compared without regard to case, so ".DOCX" counts as present and the
        // user's spelling of the name stays.
        QTest::newRow("capitals kept") << QUrl::fromLocalFile("/d/A.DOCX") << "/d/A.DOCX" << "";
        QTest::newRow("web") << QUrl("https://x.bg/a.docx") << ""
                             << "„https://x.bg/a.docx“ не е файл на диска.";
        QTest::newRow("bare name") << QUrl("a.docx") << "" << "„a.docx“ не е файл на диска.";
        QTest::newRow("empty") << QUrl() << "" << "„“ не е файл на диска.";
    }

    void savePath()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        QFETCH(QString, error);
        QString got;
        QCOMPARE(ResultExporters::savePath(url, QStringLiteral(".docx"), &got), path);
        QCOMPARE(got, error);
    }

    void saveRefusals()
    {
        ModelFixture f;
        const QString id = f.newOrder();
        const QString cwdFile = QDir::currentPath() + "/a.docx";
        // The calls of this test depend on their sequence: the export is refused here because no
        // check has been run, and the save further down records one even though it is refused
        // itself.
        QCOMPARE(f.model->exportCheck(id, QUrl::fromLocalFile("/d/p")),
                 QStringLiteral("Проверката още не е пускана."));
        QCOMPARE(f.model->saveDocx("nope", QUrl::fromLocalFile("/d/a"), false).value("error").toString(),
                 QStringLiteral("Няма такава поръчка."));
        // A URL without a scheme is not a local file. Taken as a path it would land in the working
        // folder, which is why that folder is looked at next.
        QCOMPARE(f.model->saveDocx(id, QUrl("a"), true).value("error").toString(),
                 QStringLiteral("„a“ не е файл на диска."));
        QVERIFY(!QFileInfo::exists(cwdFile));
        QCOMPARE(f.model->saveDocx(id, QUrl::fromLocalFile(f.root.path() + "/a"), true)
                     .value("error").toString(),
                 QStringLiteral("ТП няма глави — няма какво да се сглоби."));
        QVERIFY(!QFileInfo::exists(f.root.path() + "/a.docx"));
        // The unknown order is reported although the URL is empty as well, so the order is checked
        // before the target.
        QCOMPARE(f.model->exportCheck("nope", QUrl()), QStringLiteral("Няма такава поръчка."));
        // The refused save still recorded its check; a workbook that cannot be
        // written says so.
        QVERIFY(!f.model->exportCheck(id, QUrl::fromLocalFile("/d/p")).isEmpty());
        // The test counts on the machine having no folder "/d" that it could write to.
        QVERIFY(!QFileInfo::exists("/d/p.xlsx"));
    }
};

ZMO_TEST(TestOrdersModelActions)
#include "tst_actions.moc"
