#pragma once
// What the QML benchmarks share: objects made from QML text, singleton
// stand-ins owned by their engine, and a chat engine that holds no chats.
#include <QByteArray>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

namespace benchqml {

// The chat engine with no sessions and no messages.
inline constexpr const char *kChatsQml = R"QML(
import QtQml
QtObject {
    property var sessions: []
    property int messagesRevision: 0
    property string currentChat: ""
    property string currentStatus: "idle"
    property bool busy: false
    property var skills: []
    signal messagesChanged(string chatId)
    function messages(chatId, revision) { return [] }
    function status(chatId) { return "idle" }
    function skillFlow(id) { return null }
}
)QML";

// An object made from QML text; stops the benchmark when it does not load.
inline QObject *make(QQmlEngine *engine, const QByteArray &qml)
{
    QQmlComponent component(engine);
    // A file URL of its own: code without one does not compile its functions.
    component.setData(qml, QUrl(QStringLiteral("file:///bench/standin.qml")));
    QObject *object = component.create();
    if (!object)
        qFatal("%s", qPrintable(component.errorString()));
    return object;
}

// A singleton stand-in: made for the engine and deleted with it.
inline QObject *makeSingleton(QQmlEngine *engine, const QByteArray &qml)
{
    QObject *object = make(engine, qml);
    QJSEngine::setObjectOwnership(object, QJSEngine::JavaScriptOwnership);
    return object;
}

} // namespace benchqml
