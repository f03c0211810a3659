// The schedule saved by the save dialog and by the agent's save_file: which
// writer runs, the extension, the note and the refusals; and the Zamrik
// extension the dialog offers agreeing with the save.
#include "domains/lkg/plan.h"
#include "fixture.h"
#include "support/testmain.h"

#include <QDir>
#include <QTest>
#include <QUrl>

namespace {

// The warehouse plan with its norms "по норми" or "от анализите".
QString planText(const QString &norms)
{
    return lkgText(10, QStringLiteral("03.03.2025"), 5, warehouseRows(), norms);
}

// Rows 3 and 4 link to each other: the kind refuses it, a hand edit leaves it.
QString cycleText()
{
    QList<LkgRow> rows = warehouseRows();
    rows[2].links = QStringLiteral("4");
    return lkgText(10, QStringLiteral("03.03.2025"), 5, rows);
}

} // namespace

class TestScheduleSaves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the norms of the plan, the order's analyses ("ksa",
    // "removed" after they were written, "" none), the format, the
    // extension written, the note and the save dialog's zmExt.
    void saves_data()
    {
        QTest::addColumn<QString>("norms");
        QTest::addColumn<QString>("analyses");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("zmExt");
        QTest::newRow("tied") << "от анализите" << "ksa" << "zm" << ".zm7" << "сметката с анализите и графика" << "zm7";
        QTest::newRow("analyses removed") << "от анализите" << "removed" << "zm" << ".zmgantt" << "самостоятелен график"
                                          << "zmgantt";
        QTest::newRow("by norms") << "по норми" << "ksa" << "zm" << ".zmgantt" << "самостоятелен график" << "zmgantt";
        QTest::newRow("msp") << "от анализите" << "ksa" << "msp" << ".xml" << "" << "zm7";
        QTest::newRow("xlsx by norms") << "по норми" << "ksa" << "xlsx" << ".xlsx" << "" << "zmgantt";
        QTest::newRow("other format tied") << "от анализите" << "ksa" << "zm7" << ".zm7" << "" << "zm7";
    }

    void saves()
    {
        QFETCH(QString, norms);
        QFETCH(QString, analyses);
        QFETCH(QString, format);
        QFETCH(QString, extension);
        QFETCH(QString, note);
        QFETCH(QString, zmExt);
        ModelFixture f;
        const QString id = f.newOrder(QStringLiteral("Склад"));
        QCOMPARE(f.model->setParam(id, QStringLiteral("Участник"), QStringLiteral("Строител ООД")), QString());
        if (!analyses.isEmpty())
            QVERIFY(f.write(id, QStringLiteral("ksa"), wallAnalysesText()));
        if (analyses == u"removed") {
            QString error;
            QVERIFY2(f.store().remove(id, QStringLiteral("ksa"), QStringLiteral("тест"), &error), qPrintable(error));
        }
        QVERIFY(f.write(id, QStringLiteral("lkg"), planText(norms)));

        const QString base = f.root.path() + QStringLiteral("/g");
        const QVariantMap r = f.model->saveSchedule(id, QUrl::fromLocalFile(base), format);
        QVERIFY2(r.value(QStringLiteral("ok")).toBool(), qPrintable(r.value(QStringLiteral("error")).toString()));
        QCOMPARE(r.value(QStringLiteral("path")).toString(), base + extension);
        QVERIFY(r.contains(QStringLiteral("note")));
        QCOMPARE(r.value(QStringLiteral("note")).toString(), note);
        QCOMPARE(f.model->schedule(id).value(QStringLiteral("zmExt")).toString(), zmExt);
        QVERIFY(f.model->suggestedScheduleName(id, format).endsWith(extension));
        if (format == u"msp") {
            QFile xml(base + extension);
            QVERIFY(xml.open(QIODevice::ReadOnly));
            QVERIFY(xml.readAll().contains("<Author>Строител ООД</Author>"));
        }

        // The agent's save reaches the same save.
        const ToolResult tool = f.saveFile(id, QStringLiteral("lkg"), format == u"zm7" ? QStringLiteral("zm") : format,
                                           QStringLiteral("график"));
        QVERIFY2(!tool.isError, qPrintable(tool.text));
        const QString saved = f.outDir() + QStringLiteral("/график")
                              + (format == u"zm7" ? (zmExt == u"zm7" ? QStringLiteral(".zm7") : QStringLiteral(".zmgantt"))
                                                  : extension);
        QVERIFY2(QFile::exists(saved), qPrintable(QDir(f.outDir()).entryList().join(QLatin1Char(' '))));
    }

    // Each row: what the order holds ("" nothing, "cycle" a plan the check
    // refuses) and the refusal of the save and of save_file.
    void refusals_data()
    {
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<QString>("error");
        QTest::newRow("no schedule") << "" << "Още няма график.";
        QTest::newRow("check error") << "cycle"
                                     << QStringLiteral("Графикът има грешки: ") + lkg::check(lkg::parse(cycleText())).errors.value(0);
    }

    void refusals()
    {
        QFETCH(QString, schedule);
        QFETCH(QString, error);
        ModelFixture f;
        const QString id = f.newOrder(QStringLiteral("Склад"));
        if (schedule == u"cycle")
            QVERIFY(f.lay(id, QStringLiteral("lkg"), planText(QStringLiteral("по норми")), cycleText()));
        const QString base = f.root.path() + QStringLiteral("/g");
        for (const char *format : {"zm", "msp", "xlsx"}) {
            const QVariantMap r = f.model->saveSchedule(id, QUrl::fromLocalFile(base), QString::fromLatin1(format));
            QCOMPARE(r, (QVariantMap{{QStringLiteral("error"), error}}));
            const ToolResult tool = f.saveFile(id, QStringLiteral("lkg"), QString::fromLatin1(format), QStringLiteral("g"));
            QVERIFY(tool.isError);
            QCOMPARE(tool.text, error);
        }
        QCOMPARE(QDir(f.root.path()).entryList({QStringLiteral("g*")}), QStringList());
        QCOMPARE(QDir(f.outDir()).entryList(QDir::Files), QStringList());
    }
};

ZMO_TEST(TestScheduleSaves)
#include "tst_schedulesaves.moc"
