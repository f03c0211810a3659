#pragma once
// What the view benchmarks on a real window share: stand-ins for the chat
// engine with one session on order "o1" and for the orders model, a wait for
// the next swapped frame, and a look-up of a named item.
#include "bench/qmlstandins.h"
#include "qml/nativesingletons.h"

#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTimer>

namespace benchqml {

// The chat engine holding the one session "n1" on order "o1", titled `title`.
inline QByteArray chatsWithSession(const QString &title)
{
    return QByteArray(kChatsQml)
        .replace("property var sessions: []",
                 "property var sessions: [{ id: \"n1\", title: \"" + title.toUtf8()
                     + "\", group: \"Днес\", status: \"idle\", orderId: \"o1\" }]");
}

// Registers the chats and orders stand-ins (the orders one kept in `*orders`
// for the benchmark to feed) and empty folders, settings and usage.
inline void registerStandins(const QByteArray &chatsQml, const QByteArray &ordersQml, QObject **orders)
{
    auto empty = [](QQmlEngine *engine) {
        return makeSingleton(engine, "import QtQml\nQtObject { property int revision: 0 }");
    };
    nativeqml::registerSingletons({ [chatsQml](QQmlEngine *engine) { return makeSingleton(engine, chatsQml); },
        [ordersQml, orders](QQmlEngine *engine) {
            *orders = makeSingleton(engine, ordersQml);
            return *orders;
        },
        empty, empty, empty });
}

// Waits for the window's next swapped frame (a hang guard, not a time).
inline void nextFrame(QQuickWindow *window)
{
    QEventLoop loop;
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
}

inline QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *hit = findNamed(child, name))
            return hit;
    return nullptr;
}

} // namespace benchqml
