// Benchmark of the document view's source mode over 1 000, 5 000 and 20 000
// lines of proposal markup: entering the source mode (the view turns visible,
// its gutter rows are made and a frame is drawn), one zoom step and one width
// change, each ending with a drawn frame. The baseline, measured in the same
// run and window, does the same with a plain TextEdit of the same text, font
// and wrapping, without gutter or highlighter. Prints one line per figure:
// name value unit baseline ratio; times are medians.
#include "app/startup.h"
#include "bench/benchstats.h"
#include "bench/qmlstandins.h"
#include "models/tphighlighter.h"
#include "qml/nativesingletons.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(ZMOfficePlugin)

namespace {

using benchqml::kChatsQml;
using benchqml::make;
using benchqml::makeSingleton;

const int kReps = 7;

// The source view around a stand-in of the document view, and beside it the
// baseline: a Flickable with a plain TextEdit placed as the source view's.
const char *const kSceneQml = R"QML(
import QtQuick
import ZMOffice
Item {
    width: 900
    height: 700
    property alias view: fake
    property alias plain: plainFlick
    Item {
        id: fake
        anchors.fill: parent
        property string source: ""
        property var lineStarts: [0]
        property var issueLines: ({})
        property real fs: 13.5
        property bool sourceMode: false
        property bool missing: false
        property int flashLine: 0
        property bool issuesOpen: false
        DocSource { view: fake; anchors.fill: parent }
    }
    Flickable {
        id: plainFlick
        property bool shown: false
        property real fs: 13.5
        property string text: ""
        visible: shown
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: edit.height + 32
        TextEdit {
            id: edit
            x: 63
            y: 16
            width: plainFlick.width - x - 18
            text: plainFlick.text
            readOnly: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font.family: Theme.mono
            font.pointSize: 0.82 * plainFlick.fs * Ui.ptPerPx
        }
    }
}
)QML";

void registerFakes()
{
    auto singleton = [](const QByteArray &qml) {
        return [qml](QQmlEngine *engine) { return makeSingleton(engine, qml); };
    };
    const QByteArray empty = "import QtQml\nQtObject {}";
    nativeqml::registerSingletons(
        { singleton(kChatsQml), singleton(empty), singleton(empty), singleton(empty), singleton(empty) });
    TpHighlighter::registerQmlType();
}

// Proposal markup of `lines` lines: headings, boxes with labels, lists,
// tables, pictures, comments and long paragraphs that wrap.
QString markup(int lines)
{
    const QStringList cycle = {
        QStringLiteral("## 3.%1. Монтаж на рамково фасадно скеле – 3 450 м2"),
        QStringLiteral("Скелето се монтира на етапи по **фасади**, като всеки етап се приема от "
                       "техническия ръководител преди да започне работа по него ⟦ПРОВЕРИ⟧ и се вписва в дневника."),
        QStringLiteral("::: мярка Ежедневен контрол на анкерирането"),
        QStringLiteral("Експерт, който ще извършва контрол: Ръководител обект — всяка седмица."),
        QStringLiteral(":::"),
        QStringLiteral("- анкериране към носещата стена през 4 м"),
        QStringLiteral("| Позиция | Количество | Мярка |"),
        QStringLiteral("![Анкериране на скелето](snimki/skele-ankeri.jpg)"),
        QStringLiteral("<!-- бележка за проверяващия -->"),
        QStringLiteral("Отнася се за позиции: 12, 14, 15"),
    };
    QStringList out;
    out.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        const QString &line = cycle.at(i % cycle.size());
        out.append(line.contains(QLatin1String("%1")) ? line.arg(i) : line);
    }
    return out.join(QLatin1Char('\n'));
}

QVariantList startsOf(const QString &text)
{
    QVariantList starts{ 0 };
    for (qsizetype i = text.indexOf(QLatin1Char('\n')); i >= 0; i = text.indexOf(QLatin1Char('\n'), i + 1))
        starts.append(int(i + 1));
    return starts;
}

// Draws one frame of the window, the way the scene graph would next show it.
void frame(QQuickWindow &window)
{
    QCoreApplication::processEvents();
    (void)window.grabWindow();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    const QByteArray base = home.path().toUtf8();
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_DATA_HOME", base + "/data");
    qputenv("XDG_CACHE_HOME", base + "/cache");
    qputenv("HOME", base + "/home");
    QGuiApplication app(argc, argv);
    startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts"));
    registerFakes();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(900, 700);
    std::unique_ptr<QObject> scene(make(&engine, kSceneQml));
    auto *root = qobject_cast<QQuickItem *>(scene.get());
    root->setParentItem(window.contentItem());
    window.show();
    QObject *view = scene->property("view").value<QObject *>();
    QObject *plain = scene->property("plain").value<QObject *>();

    for (const int lines : { 1000, 5000, 20000 }) {
        const QString text = markup(lines);
        view->setProperty("source", text);
        view->setProperty("lineStarts", startsOf(text));
        view->setProperty("issueLines", QVariantMap{ { "3", "error" }, { "40", "warning" } });
        plain->setProperty("text", text);
        frame(window);

        // Leaves, then enters the mode, timing the entry.
        auto timeEntry = [&](QObject *target, const char *property) {
            QList<double> times;
            for (int r = 0; r < kReps; ++r) {
                target->setProperty(property, false);
                frame(window);
                QElapsedTimer t;
                t.start();
                target->setProperty(property, true);
                frame(window);
                times.append(double(t.nsecsElapsed()) / 1e6);
            }
            return bench::median(times);
        };
        // One step of the named property between two values, drawn.
        auto timeStep = [&](QObject *target, const char *property, const QVariant &a, const QVariant &b) {
            QList<double> times;
            for (int r = 0; r < kReps; ++r) {
                QElapsedTimer t;
                t.start();
                target->setProperty(property, r % 2 ? a : b);
                frame(window);
                times.append(double(t.nsecsElapsed()) / 1e6);
            }
            return bench::median(times);
        };

        plain->setProperty("shown", false);
        const double enter = timeEntry(view, "sourceMode");
        const double zoom = timeStep(view, "fs", 13.5, 15.525);
        const double width = timeStep(root, "width", 900.0, 640.0);
        view->setProperty("sourceMode", false);
        view->setProperty("fs", 13.5);
        root->setProperty("width", 900.0);

        const double baseEnter = timeEntry(plain, "shown");
        const double baseZoom = timeStep(plain, "fs", 13.5, 15.525);
        const double baseWidth = timeStep(root, "width", 900.0, 640.0);
        plain->setProperty("shown", false);
        plain->setProperty("fs", 13.5);
        root->setProperty("width", 900.0);

        const QByteArray n = QByteArray::number(lines);
        bench::printMs(("docsource_enter_" + n).constData(), enter, baseEnter);
        bench::printMs(("docsource_zoom_" + n).constData(), zoom, baseZoom);
        bench::printMs(("docsource_width_" + n).constData(), width, baseWidth);
    }
    return 0;
}
