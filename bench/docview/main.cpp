// Benchmark of opening the document view: the view is created over a chapter
// of 300, 1 000 and 3 000 blocks (headings, paragraphs, lists, tables and 100
// pictures) and drawn once (docview_open_N), and the memory it takes
// (docview_mem_N: the rise of the peak resident size, each measured in a fresh
// run of this program so that freed memory of earlier runs does not hide it).
// The baseline, measured in the same run, is a column of plain Text items
// holding the same texts at the same width, drawn once in the same window.
// Prints one line per figure: name value unit baseline ratio; times are
// medians.
#include "app/startup.h"
#include "bench/benchstats.h"
#include "bench/qmlstandins.h"
#include "models/tphighlighter.h"
#include "qml/nativesingletons.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

namespace {

using benchqml::make;
using benchqml::makeSingleton;

// Upper limit as well as divisor: it sets the spacing of the pictures and stops them at 100 when n
// does not divide evenly.
const int kPictures = 100;

// document() ignores its arguments and returns whatever C++ last stored in doc, so swapping that
// property swaps the chapter.
const char *const kTpQml = R"QML(
import QtQml
QtObject {
    property var doc: ({})
    function document(orderId, docId, revision) { return doc }
    function sampleChapter() { return "" }
    function chapter(text, orderId, start) { return ({}) }
    function lineStarts(text) { return [0] }
}
)QML";

// Null until the engine first instantiates Tp; set by the singleton callback and used by main to
// hand over each chapter.
QObject *g_tp = nullptr;

void registerFakes()
{
    auto empty = [](QQmlEngine *engine) {
        return makeSingleton(engine, "import QtQml\nQtObject { property int revision: 0\n"
                                     "function documentTitle(id) { return id } }");
    };
    nativeqml::registerSingletons({ empty, empty, empty, empty, empty });
    // The callback runs only when QML first uses Tp, so registering alone leaves g_tp null.
    qmlRegisterSingletonType<QObject>("ZMOffice", 1, 0, "Tp", [](QQmlEngine *engine, QJSEngine *) {
        g_tp = makeSingleton(engine, kTpQml);
        return g_tp;
    });
}

const QString kSentence = QStringLiteral("Работите по фасадата се изпълняват от скеле, монтирано по "
                                         "проект, след приемане на основата от техническия ръководител.");

// A chapter of n blocks; every n / 100-th block is a picture.
QVariantMap chapter(int n, const QString &pictures, QStringList *texts)
{
    QVariantList blocks;
    // Integer division gives 3 for 300 blocks, 10 for 1 000 and 30 for 3 000; qMax keeps it at 1
    // when n is below 100, so the modulo never divides by zero.
    const int every = kPictures > 0 ? qMax(1, n / kPictures) : n + 1;
    QString section;
    for (int i = 0; i < n; ++i) {
        QVariantMap b{ { "line", i + 1 } };
        // Tested first, so a picture wins over the other kinds. With n = 300, block 20 is a
        // picture (20 % 3 == 2) and not a heading, so section "2." does not occur and block 40
        // opens "3.".
        if (i % every == every - 1 && i / every < kPictures) {
            b.insert("k", "img");
            // The remainder must stay within p0 to p9, the files main writes into this directory.
            b.insert("url", QUrl::fromLocalFile(pictures + QStringLiteral("/p%1.png").arg(i % 10)).toString());
            b.insert("path", QStringLiteral("p%1.png").arg(i % 10));
            b.insert("caption", QStringLiteral("Фиг. %1").arg(i));
            texts->append(b.value("caption").toString());
        } else if (i % 20 == 0) {
            section = QStringLiteral("%1.").arg(i / 20 + 1);
            b.insert("k", "h");
            b.insert("level", 1);
            b.insert("num", section);
            b.insert("id", section);
            b.insert("text", QStringLiteral("Раздел %1").arg(i / 20 + 1));
            texts->append(section + QLatin1Char(' ') + b.value("text").toString());
        } else if (i % 20 == 7) {
            QVariantList items;
            for (int j = 0; j < 4; ++j) {
                items.append(QVariantMap{ { "level", 0 }, { "label", "•" }, { "text", kSentence.left(60) } });
                // Each list item becomes a Text of its own in the baseline.
                texts->append(kSentence.left(60));
            }
            b.insert("k", "list");
            b.insert("items", items);
        } else if (i % 50 == 13) {
            QVariantList rows;
            QStringList cells{ "Груб строеж", "96 дни", "Бригада 1" };
            for (int j = 0; j < 6; ++j)
                rows.append(QVariantMap{ { "cells", cells }, { "bold", false } });
            // Appending a list adds its strings one by one, so a table gives the baseline 6 × 3 =
            // 18 texts.
            for (int j = 0; j < 6; ++j)
                texts->append(cells);
            b.insert("k", "table");
            b.insert("cols", 3);
            b.insert("header", QStringList{ "Етап", "Срок", "Изпълнител" });
            b.insert("rows", rows);
            // Shares of the width that add up to 1; widths, minChars, header and every row need as
            // many entries as cols.
            b.insert("widths", QVariantList{ 0.5, 0.2, 0.3 });
            b.insert("minChars", QVariantList{ 8, 4, 9 });
        } else {
            b.insert("k", "p");
            b.insert("text", kSentence + QLatin1Char(' ') + kSentence);
            texts->append(b.value("text").toString());
        }
        // Block 0 is a heading once n reaches 200. Below that every is 1, the first 100 blocks are
        // pictures, and they get no secs because no section has begun.
        if (!section.isEmpty() && b.value("k") != QLatin1String("h"))
            b.insert("secs", QStringList{ section });
        blocks.append(b);
    }
    return QVariantMap{ { "docId", "tp/glava-01" }, { "viewer", "tp" }, { "title", "Глава 01" }, { "version", 1 },
        { "source", "" }, { "parsed", QVariantMap{ { "blocks", blocks } } } };
}

// The size equals the window's, so the view fills the drawn frame.
const char *const kViewQml = "import QtQuick\nimport ZMOffice\n"
                             "DocView { orderId: \"o1\"; docId: \"tp/glava-01\"; width: 1000; height: 800 }";

// The honest simplest form: one Text per paragraph, wrapped at the page's
// text width, in a column.
const char *const kBaseQml = "import QtQuick\n"
                             "Column { property var texts: []; width: 1000\n"
                             "  Repeater { model: texts\n"
                             "    Text { required property string modelData; width: 648; text: modelData\n"
                             "           wrapMode: Text.Wrap; textFormat: Text.PlainText } } }";

// Creates the item in the window and draws one frame with it.
double openOnce(QQmlEngine *engine, QQuickWindow *window, const QByteArray &qml, const QStringList *texts,
                std::unique_ptr<QObject> *keep)
{
    QElapsedTimer timer;
    timer.start();
    QQmlComponent component(engine);
    component.setData(qml, QUrl(QStringLiteral("file:///bench/view.qml")));
    // Creation is split in two so that the item already has its place in the window when its
    // bindings settle and completion handlers run.
    QObject *object = component.beginCreate(engine->rootContext());
    if (!object)
        qFatal("%s", qPrintable(component.errorString()));
    auto *item = qobject_cast<QQuickItem *>(object);
    item->setParentItem(window->contentItem());
    component.completeCreate();
    // Set only on the baseline; the Repeater makes its Texts from this assignment, so it has to
    // come before the frame is drawn.
    if (texts)
        object->setProperty("texts", *texts);
    // Renders synchronously, so the frame is finished when the call returns.
    window->grabWindow();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // The caller takes ownership; whatever keep held before is deleted here, and the new item
    // stays in the window until keep is reset.
    keep->reset(object);
    return ms;
}

// The rise of the peak resident size of one opening in a fresh run of this
// program ("--mem view|base N").
double memoryInChild(const QString &kind, int n)
{
    QProcess child;
    // With the program name this makes the four arguments main checks for.
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--mem"), kind, QString::number(n) });
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        qFatal("the memory run failed: %s", child.readAllStandardError().constData());
    return child.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    // The environment has to be set before the application object exists, as Qt picks its platform
    // plugin while constructing it. The temporary directory keeps settings out of the user's own
    // configuration.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("ZM"));
    QGuiApplication::setApplicationName(QStringLiteral("ZM Office bench"));
    startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts"));
    registerFakes();
    TpHighlighter::registerQmlType();

    QTemporaryDir pictures;
    for (int i = 0; i < 10; ++i) {
        QImage image(1200, 900, QImage::Format_RGB32);
        // Hues run from 0 to 324 in steps of 36, so the ten pictures differ in colour.
        image.fill(QColor::fromHsv(i * 36, 80, 200));
        image.save(pictures.filePath(QStringLiteral("p%1.png").arg(i)));
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(1000, 800);
    window.show();
    // Load the module and its fonts once, outside the measurements.
    {
        std::unique_ptr<QObject> warm;
        // Referring to Tp forces the singleton into being; without this g_tp would still be null
        // on the next line. The holder can go, since the engine keeps the singleton.
        make(&engine, "import QtQml\nimport ZMOffice\nQtObject { property var t: Tp }")->deleteLater();
        g_tp->setProperty("doc", QVariantMap{});
        openOnce(&engine, &window, kViewQml, nullptr, &warm);
    }

    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--mem")) {
        QStringList texts;
        // The chapter and its texts are built before the peak is reset, so their own memory stays
        // out of the rise for both kinds.
        g_tp->setProperty("doc", chapter(args.at(3).toInt(), pictures.path(), &texts));
        const bool view = args.at(2) == QLatin1String("view");
        std::unique_ptr<QObject> keep;
        const double before = bench::resetPeak();
        openOnce(&engine, &window, view ? kViewQml : kBaseQml, view ? nullptr : &texts, &keep);
        // memoryInChild parses this line, so print nothing else to standard output on this path.
        std::printf("%.1f\n", bench::peakMb() - before);
        return 0;
    }

    for (const int n : { 300, 1000, 3000 }) {
        QStringList texts;
        g_tp->setProperty("doc", chapter(n, pictures.path(), &texts));
        const int reps = n >= 3000 ? 3 : 5;
        std::unique_ptr<QObject> keep;
        // Resetting keep first means only one opened view exists at a time; on the first pass
        // there is nothing to free.
        const double view = bench::medianMs(reps, [&] {
            keep.reset();
            QCoreApplication::processEvents();
            openOnce(&engine, &window, kViewQml, nullptr, &keep);
        });
        // The last view must leave the window here, or it would be drawn along with the baseline.
        keep.reset();
        QCoreApplication::processEvents();
        const double base = bench::medianMs(reps, [&] {
            keep.reset();
            QCoreApplication::processEvents();
            openOnce(&engine, &window, kBaseQml, &texts, &keep);
        });
        keep.reset();
        QCoreApplication::processEvents();

        // The children run one after the other, after the timed work for this size is over, so
        // they do not compete with it.
        const double viewMb = memoryInChild(QStringLiteral("view"), n);
        const double baseMb = memoryInChild(QStringLiteral("base"), n);

        std::printf("docview_open_%d %.1f ms %.1f %.1f\n", n, view, base, view / base);
        // The floor of 0.1 MB keeps the ratio finite: a rise of 50 MB against 0 prints 500.0,
        // while the baseline column still shows 0.0.
        std::printf("docview_mem_%d %.1f MB %.1f %.1f\n", n, viewMb, baseMb, viewMb / qMax(0.1, baseMb));
        // Shows the figures of each size as soon as they are ready, even when the output goes to a
        // pipe.
        std::fflush(stdout);
    }
    return 0;
}
