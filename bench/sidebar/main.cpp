// Benchmark of the sessions sidebar over 500 chats: one chat changes its
// status and moves to the top, as the chat engine reports it, and
// AppState.sessions is rebuilt (sidebar_sessions_500) and with it every row
// of the sidebar's list (sidebar_rows_500). The baselines do the same work
// in the simplest honest way: the rows built as maps in C++, and the same
// rows handed to a bare list view of one text per row. Prints one line per
// figure: name value unit baseline ratio; times are medians.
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

using benchqml::kChatsQml;
using benchqml::make;
using benchqml::makeSingleton;

const int kChats = 500;
const int kReps = 31;

void registerFakes()
{
    auto empty = [](QQmlEngine *engine) { return makeSingleton(engine, "import QtQml\nQtObject {}"); };
    nativeqml::registerSingletons({ [](QQmlEngine *engine) { return makeSingleton(engine, kChatsQml); },
        empty, empty, empty, empty });
}

const char *const kGroups[] = { "Днес", "Вчера", "Тази седмица", "Миналата седмица", "Този месец",
                                "Октомври", "Септември", "Август" };

// The chats as the engine lists them, most recent first; `top` runs.
QVariantList chats(int top)
{
    QVariantList list;
    auto chat = [](int i, const QString &status, int group) {
        return QVariantMap{ { "id", QStringLiteral("n%1").arg(i, 32, 10, QLatin1Char('0')) },
            { "title", QStringLiteral("Обект %1 — детска градина").arg(i) }, { "group", kGroups[group] },
            { "when", QStringLiteral("10:%1").arg(i % 60, 2, 10, QLatin1Char('0')) }, { "status", status },
            { "orderId", QStringLiteral("o%1").arg(i) }, { "renamed", false } };
    };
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
    int top = 0;
    const QString sid = QStringLiteral("n%1").arg(0, 32, 10, QLatin1Char('0'));
    std::unique_ptr<QObject> state(make(&engine, "import QtQml\nimport ZMOffice\n"
        "QtObject { readonly property int rows: AppState.sessions.length\n"
        "  readonly property int chats: Chats.sessions.length\n"
        "  property string sid\n"
        "  onSidChanged: AppState.selectSession(sid)\n"
        "  property var list: []\n"
        "  onListChanged: Chats.sessions = list }"));
    state->setProperty("list", chats(top));
    state->setProperty("sid", sid);
    std::printf("# %d chats, %d rows\n", state->property("chats").toInt(), state->property("rows").toInt());
    const double sessions = bench::medianMs(kReps, [&] {
        state->setProperty("list", chats(++top % kChats));
        (void)state->property("rows");
    });
    const double sessionsBase = bench::medianMs(kReps, [&] { (void)rowsOf(chats(++top % kChats), sid); });
    print("sidebar_sessions_500", sessions, sessionsBase);

    std::unique_ptr<QObject> window(make(&engine, "import QtQuick\nimport ZMOffice\n"
        "Window { width: 900; height: 860; visible: true\n"
        "  SessionsSidebar { width: 296; height: 860 }\n"
        "  ListView { objectName: \"bare\"; x: 400; width: 296; height: 860\n"
        "    delegate: Text { required property var modelData; text: modelData.title } } }"));
    auto *win = qobject_cast<QQuickWindow *>(window.get());
    auto *list = win->findChild<QQuickItem *>(QStringLiteral("sessionsList"));
    auto *bare = win->findChild<QQuickItem *>(QStringLiteral("bare"));
    if (!list || !bare)
        qFatal("no list views");
    settle(list);
    const double rows = bench::medianMs(kReps, [&] {
        state->setProperty("list", chats(++top % kChats));
        settle(list);
    });
    const double rowsBase = bench::medianMs(kReps, [&] {
        bare->setProperty("model", rowsOf(chats(++top % kChats), sid));
        settle(bare);
    });
    std::printf("# %d rows in the list\n", state->property("rows").toInt());
    print("sidebar_rows_500", rows, rowsBase);
    return 0;
}
