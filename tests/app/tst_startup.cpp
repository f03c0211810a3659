/*
 * Checks the way from program start to a finished screenshot: fonts are registered, a launcher
 * creates the splash and the main window, and a step runner waits for states before a picture is
 * saved. Small QML files written to a temporary folder stand in for the real windows, and one test
 * loads the module's own Main.qml. The launcher reports an exit code through a callback, which the
 * tests collect in a list, so an empty list means that the program goes on. Much of this happens
 * in the event loop, hence the QTRY checks.
 */
#include "app/fitting.h"
#include "app/shot.h"
#include "app/startup.h"
#include "models/tphighlighter.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <thread>

// A QML plugin linked statically has to be imported by name, or the linker may leave it out and
// the module cannot be loaded.
Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

namespace {

// A main window as start-up expects it: hidden, with fitScale.
const QByteArray kMain = R"(
import QtQuick
Window { width: 1517; height: 820; minimumWidth: 1040; minimumHeight: 640
         visible: false; property real fitScale: 1; color: "#2B5797" })";

// A splash that finishes as soon as it is told the main window is ready.
const QByteArray kSplash = R"(
import QtQuick
Window { id: s; width: 64; height: 40; visible: true
         signal finished()
         function ready() { s.finished() } })";

// The binding has no value, a syntax error, so no object can be created from this file.
const QByteArray kBroken = "import QtQuick\nWindow { nonsense: }\n";
// Loads without an error, but its root is no window.
const QByteArray kItem = "import QtQuick\nItem {}\n";

// What one launch needs. Members are destroyed in reverse order, so the engine goes before the
// folder with the QML files it loaded. Tests declare the launcher after the Run, because it uses
// the engine and a callback that points back here.
struct Run
{
    TempDataRoot root;
    QQmlApplicationEngine engine;
    // Exit codes in the order they arrive, instead of ending the test process.
    QList<int> exits;

    // Writes the text into the temporary folder and returns its URL, so the file exists before
    // anything tries to load it.
    QUrl file(const QString &name, const QByteArray &qml) const
    {
        return QUrl::fromLocalFile(root.writeFile(name, qml));
    }
    // The callback captures this, so the Run must stay in place for as long as the launcher may
    // report an exit.
    startup::Launcher::Options options(const QByteArray &splash, const QByteArray &main)
    {
        return { file(QStringLiteral("Splash.qml"), splash), file(QStringLiteral("Main.qml"), main),
            false, 0, [this](int code) { exits.append(code); } };
    }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // The module's main window holds the document view, whose source view
    // needs the markup highlighter, as the program registers it.
    void initTestCase() { TpHighlighter::registerQmlType(); }

    // The result counts refused font files: Broken.ttf makes it 1. The good font beside it is
    // still registered, the file in the subfolder is not looked at, and notes.txt is passed over
    // for its name.
    void fontThatIsNotAFontIsSkipped()
    {
        TempDataRoot root;
        // Also creates the fonts folder, which the copy below needs, since QFile::copy does not
        // create folders.
        const QString bad = root.writeFile(QStringLiteral("fonts/Broken.ttf"), "not a font");
        QVERIFY(QFile::copy(QStringLiteral(":/qt/qml/ZMOffice/fonts/Michroma-Regular.ttf"),
            root.path() + QStringLiteral("/fonts/Michroma-Regular.ttf")));
        root.writeFile(QStringLiteral("fonts/sub/Other.ttf"), "not looked at");
        root.writeFile(QStringLiteral("fonts/notes.txt"), "not a font file name");
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Font not loaded: ") + bad));
        QCOMPARE(startup::registerFonts(root.path() + QStringLiteral("/fonts")), 1);
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Michroma")));
    }

    void shippedFontsAllLoad()
    {
        QCOMPARE(startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts")), 0);
        const QStringList families = QFontDatabase::families();
        // These are the family names the fonts declare, not file names; a missing one is named in
        // the failure message.
        for (const char *family : { "Onest", "JetBrains Mono", "Source Serif Pro", "Michroma",
                 "Material Symbols Rounded", "Material Symbols Rounded Filled" })
            QVERIFY2(families.contains(QString::fromLatin1(family)), family);
    }

    // The first frame's faces and the later ones split the shipped files
    // between them, and the later part registers from another thread, as
    // the program does while its window loads.
    void fontPartsSplitTheShippedFiles()
    {
        const QString dir = QStringLiteral(":/qt/qml/ZMOffice/fonts");
        const QStringList first = startup::fontFiles(dir, startup::Fonts::FirstFrame);
        const QStringList later = startup::fontFiles(dir, startup::Fonts::Later);
        QCOMPARE(first, (QStringList { "MaterialSymbolsRounded-Filled.ttf", "MaterialSymbolsRounded.ttf",
                             "Michroma-Regular.ttf", "Onest-Bold.ttf", "Onest-Medium.ttf",
                             "Onest-Regular.ttf", "Onest-SemiBold.ttf" }));
        QStringList both = first + later;
        both.sort();
        // After sorting, both parts together must equal the full list, which shows that no file is
        // missing and none is in both.
        QCOMPARE(both, startup::fontFiles(dir));
        QVERIFY(!later.isEmpty());
        // Starts at -1 so that 0 can only come from the worker. It is read after join(), which
        // makes the worker's write visible here.
        int refused = -1;
        std::thread worker([&] { refused = startup::registerFonts(dir, startup::Fonts::Later); });
        worker.join();
        QCOMPARE(refused, 0);
        const QStringList families = QFontDatabase::families();
        QVERIFY(families.contains(QStringLiteral("JetBrains Mono")));
        QVERIFY(families.contains(QStringLiteral("Source Serif Pro")));
    }

    // The launcher tells the splash that the main window is ready, the splash answers with
    // finished(), and the main window is then shown. mainWindow() may still be null while this
    // runs, so it is checked before isVisible().
    void splashHandsOverToMain()
    {
        Run run;
        startup::Launcher launcher(run.engine, run.options(kSplash, kMain));
        launcher.startWithSplash();
        QTRY_VERIFY(launcher.mainWindow() && launcher.mainWindow()->isVisible());
        QTRY_COMPARE(run.engine.rootObjects().size(), 1); // the splash is gone
        QVERIFY(run.exits.isEmpty());
    }

    // A splash that cannot be created, or is no window, is skipped: the main
    // window shows at once and the program goes on.
    void missingSplashShowsMainAtOnce_data()
    {
        QTest::addColumn<QByteArray>("splash");
        QTest::newRow("broken") << kBroken;
        QTest::newRow("not a window") << kItem;
    }

    void missingSplashShowsMainAtOnce()
    {
        QFETCH(QByteArray, splash);
        Run run;
        startup::Launcher launcher(run.engine, run.options(splash, kMain));
        // Broken QML brings two warnings, the engine's own with the file name and the launcher's.
        // A root that is no window is skipped without an announced warning.
        if (splash == kBroken) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Splash\\.qml")));
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("^Splash not loaded: ")));
        }
        launcher.startWithSplash();
        QVERIFY(launcher.mainWindow());
        // Checked without waiting: with no splash the main window is visible by the time
        // startWithSplash returns.
        QVERIFY(launcher.mainWindow()->isVisible());
        // Gives a queued exit the chance to arrive before the list is found empty.
        QCoreApplication::processEvents();
        QVERIFY(run.exits.isEmpty());
    }

    // Without a main window there is nothing to go on with. startAtOnce returns null directly,
    // while the exit code may come later through the event loop, hence the QTRY check.
    void brokenMainEndsWithMinusOne()
    {
        Run run;
        startup::Launcher launcher(run.engine, run.options(kSplash, kBroken));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Main\\.qml")));
        QCOMPARE(launcher.startAtOnce(), nullptr);
        QTRY_COMPARE(run.exits, QList<int> { -1 });
    }

    // The module's own main window on a screen without a compositor (the
    // offscreen platform, smaller than the design size): fitted, square and
    // opaque.
    void moduleMainWindow()
    {
        QQmlApplicationEngine engine;
        // The module lies in the resources, so the engine needs this path to resolve its imports.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QList<int> exits;
        const QUrl main(QStringLiteral("qrc:/qt/qml/ZMOffice/Main.qml"));
        startup::Launcher launcher(engine, {QUrl(), main, false, 0, [&](int c) { exits.append(c); }});
        QQuickWindow *window = launcher.startAtOnce();
        QVERIFY(window);
        QCOMPARE(window->minimumSize(), QSize(1040, 640));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // A precondition of the test: on a screen at least as wide as the design size nothing
        // would be scaled down, and the checks below would prove little.
        QVERIFY(area.width() < 1517);
        // The expected values come from the same function the fitting tests cover, so only their
        // application to the window is tested here.
        const fitting::Fit fit = fitting::fitWindow({1517, 820}, {1040, 640}, area);
        QCOMPARE(window->size(), fit.geometry.size()); // the platform keeps its frame on screen
        QCOMPARE(window->property("fitScale").toReal(), fit.fitScale);
        QVERIFY(window->isVisible());
        QCOMPARE(window->property("squareCorners").toBool(), true);
        QCOMPARE(window->property("cornerRadius").toReal(), 0.0);
        QCOMPARE(window->color(), QColor("#E9EDF3"));
        QCoreApplication::processEvents();
        QVERIFY(exits.isEmpty());
    }

    // A picture is taken for a .png path, in small or capital letters, and only when no send probe
    // runs; the probe wins even over a valid path.
    void takesPicture_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("probe");
        QTest::addColumn<bool>("expected");
        QTest::newRow("png") << QByteArray("/tmp/a.png") << false << true;
        QTest::newRow("PNG in capitals") << QByteArray("/tmp/A.PNG") << false << true;
        QTest::newRow("jpg") << QByteArray("/tmp/a.jpg") << false << false;
        QTest::newRow("send probe runs") << QByteArray("/tmp/a.png") << true << false;
        QTest::newRow("set but empty") << QByteArray() << false << false;
    }

    void takesPicture()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, probe);
        QFETCH(bool, expected);
        QCOMPARE(shot::takesPicture(path, probe), expected);
    }

    // The bound is in milliseconds. An unset, zero, negative or unreadable value gives the default
    // of 60000, so a bad setting cannot make the wait end at once.
    void stateBound_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("ms");
        QTest::newRow("unset") << QByteArray() << 60000;
        QTest::newRow("zero") << QByteArray("0") << 60000;
        QTest::newRow("negative") << QByteArray("-5") << 60000;
        QTest::newRow("not a number") << QByteArray("soon") << 60000;
        QTest::newRow("given") << QByteArray("1000") << 1000;
    }

    void stateBound()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, ms);
        QCOMPARE(shot::stateBound(value), ms);
    }

    // The steps run in order, each acting only once what it needs is there
    // and the next waiting for the state the previous one led to; nothing
    // hangs on a clock.
    void stepsWaitForTheirStates()
    {
        Run run;
        run.engine.load(run.file(QStringLiteral("Main.qml"), kMain));
        // value(0) gives null when the file did not load, and the cast passes null on, so the
        // check below fails cleanly without a crash.
        auto *window = qobject_cast<QQuickWindow *>(run.engine.rootObjects().value(0));
        QVERIFY(window);
        window->resize(200, 100);
        window->show();
        // The steps read these two flags by reference, so the test decides when each state comes.
        bool targetThere = false;
        bool stateArrived = false;
        QStringList order;
        // A step is a name, a condition for acting, the action, and a condition for being done.
        // Either condition may be empty, which means no waiting: B acts as soon as A is done and
        // ends the run.
        QList<shot::Step> steps{
            { QStringLiteral("A"), [&] { return targetThere; }, [&] { order << QStringLiteral("A"); },
                [&] { return stateArrived; } },
            { QStringLiteral("B"), {}, [&] { order << QStringLiteral("B"); }, {} },
        };
        // The bound of ten minutes is far beyond what the test needs, so a slow machine does not
        // turn the result into a timeout.
        auto *runner = new shot::StepRunner(window, steps, 600000);
        QSignalSpy finished(runner, &shot::StepRunner::finished);
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        // Waits for three frames. update() is needed each time because an idle window draws
        // nothing new, and the runner has to be given real frames in which it could act too early.
        const auto someFrames = [&] {
            for (int i = 0; i < 3; ++i) {
                window->update();
                if (!frames.wait(600000))
                    return false;
            }
            return true;
        };
        runner->start();
        // Until its target is there, A does not act, however many frames pass.
        QVERIFY(someFrames());
        QVERIFY(order.isEmpty());
        targetThere = true;
        QTRY_COMPARE(order, QStringList{ QStringLiteral("A") });
        // B waits for the state A led to.
        QVERIFY(someFrames());
        // A has acted, but its state has not arrived, so B must still be missing after three more
        // frames.
        QCOMPARE(order, QStringList{ QStringLiteral("A") });
        QVERIFY(finished.isEmpty());
        stateArrived = true;
        QTRY_COMPARE(finished.count(), 1);
        // True means that every step reached its state; a run that hits the bound reports false.
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(order, (QStringList{ QStringLiteral("A"), QStringLiteral("B") }));
    }

    // The condition is never true and the bound is 1 ms, so the runner gives up with a warning and
    // finished(false).
    void stateThatNeverComesFailsLoudly()
    {
        Run run;
        run.engine.load(run.file(QStringLiteral("Main.qml"), kMain));
        auto *window = qobject_cast<QQuickWindow *>(run.engine.rootObjects().value(0));
        QVERIFY(window);
        window->resize(200, 100);
        window->show();
        auto *runner = new shot::StepRunner(window, { { QStringLiteral("ZMO_SHOT_SKILL"), {}, {}, [] { return false; } } }, 1);
        QSignalSpy finished(runner, &shot::StepRunner::finished);
        // With so short a bound the time may run out before the first frame is drawn, so the
        // warning may name either that frame or the step.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
            "ZMO_SHOT: състоянието „(ZMO_SHOT_SKILL|първи кадър)“ не настъпи за 1 ms")));
        runner->start();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
    }

    void savePicture()
    {
        Run run;
        run.engine.load(run.file(QStringLiteral("Main.qml"), kMain));
        auto *window = qobject_cast<QQuickWindow *>(run.engine.rootObjects().value(0));
        QVERIFY(window);
        window->resize(200, 100);
        window->show();
        const QString path = run.root.path() + QStringLiteral("/shot.png");
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("ZMO_SHOT: записана ") + path));
        QVERIFY(shot::savePicture(window, path));
        const QImage image(path);
        // The picture is in device pixels: on a screen with a ratio of 2, the 200x100 window gives
        // 400x200.
        QCOMPARE(image.size(), QSize(200, 100) * window->devicePixelRatio());
        // The colour set in kMain, which shows that the window's content was drawn and the picture
        // is not blank.
        QCOMPARE(image.pixelColor(10, 10), QColor("#2B5797"));

        // The folder does not exist and is not created, so saving fails; the caller learns this
        // from the return value and from the log line.
        const QString bad = run.root.path() + QStringLiteral("/no/such/folder/shot.png");
        QTest::ignoreMessage(
            QtInfoMsg, qPrintable(QStringLiteral("ZMO_SHOT: НЕ е записана ") + bad));
        QVERIFY(!shot::savePicture(window, bad));
    }
};

ZMO_TEST(TestStartup)
#include "tst_startup.moc"
