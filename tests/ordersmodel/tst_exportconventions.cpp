// What every export of the orders model shares: the export header from the
// order's parameters and the rule that turns a chosen URL into the path
// written.
#include "domains/an/export.h"
#include "fixture.h"
#include "support/testmain.h"

#include <QTest>
#include <QUrl>

// Covers the two rules through the schedule export: the header is read directly and through the
// suggested file name, the URL rule by saving for real and looking for the file.
class TestExportConventions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the parameters "Обект", "Наименование", "Възложител" and
    // "Участник" (empty: not set) and the header of the order "Училище".
    void header_data()
    {
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<QStringList>("header");
        // The object comes from "Обект", then from "Наименование", then from the name of the
        // order. Client and participant have no such substitute and stay empty.
        QTest::newRow("object wins") << QStringList{"Обект А", "Име Б", "Община", "Строител ООД"}
                                     << QStringList{"Обект А", "Община", "Строител ООД"};
        QTest::newRow("name alone") << QStringList{"", "Име Б", "", ""} << QStringList{"Име Б", "", ""};
        QTest::newRow("order's name") << QStringList{"", "", "Община", ""} << QStringList{"Училище", "Община", ""};
        QTest::newRow("no client") << QStringList{"Обект А", "", "", "Строител ООД"}
                                   << QStringList{"Обект А", "", "Строител ООД"};
    }

    void header()
    {
        QFETCH(QStringList, params);
        QFETCH(QStringList, header);
        ModelFixture f;
        const QString id = f.newOrder();
        const QStringList labels{"Обект", "Наименование", "Възложител", "Участник"};
        // The parameters of a row stand in the order of these labels. Empty ones are skipped, so
        // the test covers a parameter never set and not one set to an empty text.
        for (int i = 0; i < labels.size(); ++i) {
            if (!params.at(i).isEmpty())
                QCOMPARE(f.model->setParam(id, labels.at(i), params.at(i)), QString());
        }
        const an::ExportInfo info = f.model->orderHeader(id);
        // The outer parentheses keep the commas inside the braces from being read as separate
        // arguments of the macro.
        QCOMPARE((QStringList{info.object, info.client, info.participant}), header);
        // The file name uses the same object as the header, so both follow the same choice.
        QCOMPARE(f.model->suggestedScheduleName(id, QStringLiteral("xlsx")),
                 QStringLiteral("Линеен график – ") + header.first() + QStringLiteral(".xlsx"));
    }

    // Each row: the order ("?" unknown), the URL chosen ("~" the output
    // folder), the format, and the path written or the refusal.
    void urlRule_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("extension in capitals") << "" << "~/g.XLSX" << "xlsx" << "~/g.XLSX" << "";
        // ".xls" is not the extension of the format, so it stays as part of the name and ".xlsx"
        // follows it.
        QTest::newRow("other extension") << "" << "~/g.xls" << "xlsx" << "~/g.xls.xlsx" << "";
        QTest::newRow("no extension") << "" << "~/g" << "msp" << "~/g.xml" << "";
        // "XLSX" matches no known format, and the save falls back to the ".zmgantt" file.
        QTest::newRow("format compared exactly") << "" << "~/g" << "XLSX" << "~/g.zmgantt" << "";
        QTest::newRow("remote address") << "" << "https://example.org/g.xlsx" << "xlsx" << ""
                                        << "„https://example.org/g.xlsx“ не е файл на диска.";
        QTest::newRow("unknown order") << "?" << "~/g" << "xlsx" << "" << "Няма такава поръчка.";
    }

    void urlRule()
    {
        QFETCH(QString, order);
        QFETCH(QString, url);
        QFETCH(QString, format);
        QFETCH(QString, path);
        QFETCH(QString, error);
        ModelFixture f;
        QString id = QStringLiteral("нищо");
        if (order != u"?") {
            id = f.newOrder();
            // The known order gets a schedule, so that a refusal can come from the URL alone.
            QVERIFY(f.write(id, QStringLiteral("lkg"), lkgText(10, QStringLiteral("03.03.2025"), 5, warehouseRows())));
        }
        const QString dir = f.root.path();
        // Cutting off "~" leaves the slash: "~/g" becomes the folder followed by "/g". Other
        // addresses are parsed as they stand, so the remote one keeps its scheme.
        const QUrl chosen = url.startsWith(QLatin1Char('~')) ? QUrl::fromLocalFile(dir + url.mid(1)) : QUrl(url);
        const QVariantMap r = f.model->saveSchedule(id, chosen, format);
        QCOMPARE(r.value(QStringLiteral("error")).toString(), error);
        // A refused save has no path, so the expected one stays empty and is not put after the
        // folder.
        QCOMPARE(r.value(QStringLiteral("path")).toString(), path.isEmpty() ? path : dir + path.mid(1));
        // A reported path must be backed by a file on disk. A refusal must carry the error and
        // nothing else.
        if (!path.isEmpty())
            QVERIFY(QFile::exists(dir + path.mid(1)));
        else
            QCOMPARE(r.size(), 1);
    }
};

ZMO_TEST(TestExportConventions)
#include "tst_exportconventions.moc"
