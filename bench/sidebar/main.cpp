// Benchmark of the sessions sidebar over 500 chats, in the window's QML with
// a stand-in for the chat engine.
// - sidebar_status_500: one chat changes its status and goes to the top, as
//   the engine announces it (Chats.sessionRaised with the chat's row):
//   AppState moves and updates that row, and the sidebar's list lays out
//   again (ms). Baseline, measured in the same run: the same change in a
//   bare list view of one text per row over a ListModel — the row moved to
//   the top and its text set.
// - sidebar_list_500: the engine's whole list read again with one chat moved
//   to the top (as after a chat is deleted or an order renamed):
//   AppState.sessions rebuilt, the changed rows found and the list laid out
//   again (ms). Baseline: the same rows built as maps in C++ and handed
//   whole to a bare list view of one text per row.
// Prints one line per figure: name value unit baseline ratio; times are
// medians.
#include "app/startup.h"
#include "bench/benchstats.h"
#include "bench/qmlstandins.h"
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

using benchqml::make;
using benchqml::makeSingleton;

const int kChats = 500;
const int kReps = 31;

// The chat engine with the list it was given and the engine's one-row
// announcement.
const char *const kChatsQml = R"QML(
import QtQml
QtObject {
    property var sessions: []
    property int messagesRevision: 0
    property string currentChat: ""
    property string currentStatus: "idle"
    property bool busy: false
    property var skills: []
    signal messagesChanged(string chatId)
    signal sessionRaised(var row)
    function messages(chatId, revision) { return [] }
    function status(chatId) { return "idle" }
    function skillFlow(id) { return null }
}
)QML";

QObject *g_chats = nullptr;

void registerFakes()
{
    auto empty = [](QQmlEngine *engine) { return makeSingleton(engine, "import QtQml\nQtObject {}"); };
    nativeqml::registerSingletons({ [](QQmlEngine *engine) { return g_chats = makeSingleton(engine, kChatsQml); },
        empty, empty, empty, empty });
}

const char *const kGroups[] = { "Днес", "Вчера", "Тази седмица", "Миналата седмица", "Този месец",
                                "Октомври", "Септември", "Август" };

QString chatId(int i)
{
    return QStringLiteral("n%1").arg(i, 32, 10, QLatin1Char('0'));
}

QVariantMap chat(int i, const QString &status, int group)
{
    return QVariantMap{ { "id", chatId(i) }, { "title", QStringLiteral("Обект %1 — детска градина").arg(i) },
        { "group", kGroups[group] }, { "when", QStringLiteral("10:%1").arg(i % 60, 2, 10, QLatin1Char('0')) },
        { "status", status }, { "orderId", QStringLiteral("o%1").arg(i) }, { "renamed", false } };
}

// The chats as the engine lists them, most recent first; `top` runs.
QVariantList chats(int top)
{
    QVariantList list;
    list.append(chat(top, QStringLiteral("running"), 0));
    for (int i = 0; i < kChats; ++i)
        if (i != top)
            list.append(chat(i, QStringLiteral("idle"), qMin(7, 1 + i / 70)));
    return list;
}

// The rows of the list as the application state builds them, in C++.
QVariantList rowsOf(const QVariantList &list, const QString &sid)
{
    QVariantList rows;
    QString group;
    for (const QVariant &v : list) {
        const QVariantMap c = v.toMap();
        const QString g = c.value("group").toString();
        if (!g.isEmpty() && g != group) {
            rows.append(QVariantMap{ { "id", "group:" + g }, { "title", g }, { "header", true } });
            group = g;
        }
        const QString status = c.value("status").toString();
        rows.append(QVariantMap{ { "id", c.value("id") }, { "title", c.value("title") },
            { "sub", status == QLatin1String("running") ? QStringLiteral("Работи…") : QStringLiteral("Готов") },
            { "icon", "chat" }, { "status", status }, { "when", c.value("when") },
            { "active", c.value("id").toString() == sid } });
    }
    return rows;
}

void settle(QQuickItem *list)
{
    QMetaObject::invokeMethod(list, "forceLayout");
    QCoreApplication::processEvents();
}

void print(const char *name, double ms, double base)
{
    std::printf("%s %.3f ms %.3f %.1f\n", name, ms, base, ms / base);
}

} // namespace

int main(int argc, char **argv)
{
    // Settings of the application state go to a folder of this run.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("ZM"));
    QGuiApplication::setApplicationName(QStringLiteral("ZM Office bench"));
    startup::registerFonts(QStringLiteral(":/qt/qml/ZMOffice/fonts"));
    registerFakes();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    const QString sid = chatId(0);
    std::unique_ptr<QObject> state(make(&engine, "import QtQml\nimport ZMOffice\n"
        "QtObject { readonly property int rows: AppState.sessions.length\n"
        "  readonly property int chats: Chats.sessions.length\n"
        "  property string sid\n"
        "  onSidChanged: AppState.selectSession(sid)\n"
        "  property var list: []\n"
        "  onListChanged: Chats.sessions = list }"));
    state->setProperty("list", chats(0));
    state->setProperty("sid", sid);
    std::printf("# %d chats, %d rows\n", state->property("chats").toInt(), state->property("rows").toInt());

    std::unique_ptr<QObject> window(make(&engine, "import QtQuick\nimport ZMOffice\n"
        "Window { width: 900; height: 860; visible: true\n"
        "  SessionsSidebar { width: 296; height: 860 }\n"
        "  ListModel { id: texts }\n"
        "  function fill(rows) { texts.clear(); for (const r of rows) texts.append({ title: r.title }) }\n"
        "  function raise(from, title) { texts.move(from, 0, 1); texts.setProperty(0, \"title\", title) }\n"
        "  ListView { objectName: \"bareModel\"; x: 400; width: 296; height: 860; model: texts\n"
        "    delegate: Text { required property string title; text: title } }\n"
        "  ListView { objectName: \"bare\"; x: 400; width: 296; height: 860\n"
        "    delegate: Text { required property var modelData; text: modelData.title } } }"));
    auto *win = qobject_cast<QQuickWindow *>(window.get());
    auto *list = win->findChild<QQuickItem *>(QStringLiteral("sessionsList"));
    auto *bareModel = win->findChild<QQuickItem *>(QStringLiteral("bareModel"));
    auto *bare = win->findChild<QQuickItem *>(QStringLiteral("bare"));
    if (!list || !bare || !bareModel || !g_chats)
        qFatal("no list views");
    settle(list);

    // Chats from all over the list in turn, each raised with a new status.
    int turn = 0;
    const auto next = [&turn] { return (++turn * 37) % kChats; };
    const double status = bench::medianMs(kReps, [&] {
        const int i = next();
        const QVariantMap row = chat(i, turn % 2 ? QStringLiteral("running") : QStringLiteral("idle"), 0);
        QMetaObject::invokeMethod(g_chats, "sessionRaised", Q_ARG(QVariant, row));
        settle(list);
    });
    QMetaObject::invokeMethod(window.get(), "fill", Q_ARG(QVariant, rowsOf(chats(0), sid)));
    settle(bareModel);
    const double statusBase = bench::medianMs(kReps, [&] {
        const int from = 1 + next();
        QMetaObject::invokeMethod(window.get(), "raise", Q_ARG(QVariant, from),
                                  Q_ARG(QVariant, QStringLiteral("Обект %1 — работи").arg(from)));
        settle(bareModel);
    });
    std::printf("# %d rows in the list\n", state->property("rows").toInt());
    print("sidebar_status_500", status, statusBase);

    int top = 0;
    state->setProperty("list", chats(top));
    settle(list);
    const double whole = bench::medianMs(kReps, [&] {
        state->setProperty("list", chats(++top % kChats));
        settle(list);
    });
    const double wholeBase = bench::medianMs(kReps, [&] {
        bare->setProperty("model", rowsOf(chats(++top % kChats), sid));
        settle(bare);
    });
    print("sidebar_list_500", whole, wholeBase);
    return 0;
}
