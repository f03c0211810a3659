// The start-up probe of the built program end to end, over a data folder of
// orders made with zmo-dev: the window's first frame comes before the order
// store is open, and the frame after the opening shows every order.
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Runs two built programs as child processes: zmo-dev prepares the data, then the application
// starts with its probe on, and its log is the only evidence the test reads.
class TestStartRun : public QObject
{
    Q_OBJECT

private slots:
    void firstFrameComesBeforeTheOrdersOpen()
    {
        TempDataRoot home;
        const QString base = home.path();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Settings of the surrounding shell must not change the run. keys() returns a copy, so
        // entries can be removed inside the loop.
        for (const QString &name : env.keys())
            if (name.startsWith(QLatin1String("ZMO_")))
                env.remove(name);
        // Settings, data, cache and home all lie in the temporary folder, so neither program
        // touches the user's own files.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), base + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), base + QStringLiteral("/xdgdata"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), base + QStringLiteral("/cache"));
        env.insert(QStringLiteral("HOME"), base + QStringLiteral("/home"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Must be the folder the application derives from XDG_DATA_HOME; otherwise it would open
        // an empty store and not report the 3 orders.
        const QString data = base + QStringLiteral("/xdgdata/ZM/ZM Office");
        for (const char *name : { "Училище", "Склад", "Мост" }) {
            QProcess dev;
            dev.setProcessEnvironment(env);
            dev.start(QStringLiteral(ZMO_DEV_PATH),
                { QStringLiteral("--data"), data, QStringLiteral("order"), QStringLiteral("create"),
                    QString::fromUtf8(name) });
            // False on a timeout as well as when the program could not be started.
            QVERIFY(dev.waitForFinished(120000));
            QCOMPARE(dev.exitCode(), 0);
        }

        QProcess app;
        // Added after the orders are made, so only the application gets these two settings.
        env.insert(QStringLiteral("ZMO_NO_SPLASH"), QStringLiteral("1"));
        env.insert(QStringLiteral("ZMO_PROBE_START"), QStringLiteral("1"));
        app.setProcessEnvironment(env);
        // Both output channels go into one stream, so positions in the log can be compared.
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(ZMO_APP_PATH), {});
        QVERIFY(app.waitForFinished(180000));
        const QString log = QString::fromUtf8(app.readAll());
        QCOMPARE(app.exitCode(), 0);
        const QRegularExpressionMatch frame = QRegularExpression(
            QStringLiteral("ZMO_PROBE_START: първи кадър (\\d+) µs, поръчките още не са отворени")).match(log);
        const QRegularExpressionMatch open = QRegularExpression(
            QStringLiteral("ZMO_PROBE_START: поръчките са отворени (\\d+) µs, 3 поръчки")).match(log);
        QVERIFY2(frame.hasMatch() && open.hasMatch(), qPrintable(log));
        // The order is checked twice, by place in the log and by the measured times; equal times
        // are allowed.
        QVERIFY(frame.capturedStart() < open.capturedStart());
        QVERIFY(frame.captured(1).toLongLong() <= open.captured(1).toLongLong());
    }
};

ZMO_TEST(TestStartRun)

#include "tst_startrun.moc"
