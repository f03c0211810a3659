#pragma once
// What the settings dialog's QML tests reach as the singleton Bed: the local
// server that plays both model services, the settings file, the clock, and
// a chat engine wired as in the program over the engine's own settings.
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "core/clock.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testhttpserver.h"

#include <QObject>
#include <QVariant>

#include <memory>

class AppSettings;
class ChatEngine;

class SettingsBed : public QObject
{
    Q_OBJECT

public:
    SettingsBed();
    ~SettingsBed() override;

    bool listen();
    // The settings of the QML engine being set up, owned from now on (the
    // earlier ones and the chat engine over them go); the chat engine uses them.
    void setSettings(std::unique_ptr<AppSettings> settings);

    // A model list of count models, in the Anthropic service's form.
    Q_INVOKABLE void serveModels(int count);
    Q_INVOKABLE void serveError(int status, const QString &body);
    // A streamed answer that ends the turn.
    Q_INVOKABLE void serveText(const QString &text);
    Q_INVOKABLE int requestCount() const;
    Q_INVOKABLE QString header(int request, const QString &name) const;
    Q_INVOKABLE QString path(int request) const;
    Q_INVOKABLE QString body(int request) const;
    Q_INVOKABLE QVariant setting(const QString &key) const;
    Q_INVOKABLE void setSetting(const QString &key, const QVariant &value);
    // The program's clock runs hours ahead of the real one (0: real time).
    Q_INVOKABLE void shiftClock(int hours);
    // Makes an order and a chat bound to it, and sends the chat its first
    // task; the engine's answer ("" when sent, "no-key" without a key).
    Q_INVOKABLE QString sendFirstTask(const QString &text);
    Q_INVOKABLE QString chatStatus() const;

private:
    TestHttpServer m_server;
    std::unique_ptr<zclock::Override> m_clock;
    std::unique_ptr<AppSettings> m_settings;
    TempDataRoot m_root;
    std::unique_ptr<OrderStore> m_store;
    ToolRegistry m_registry;
    DocumentLocks m_locks;
    std::unique_ptr<ToolExecutor> m_executor;
    std::unique_ptr<ChatEngine> m_engine;
    QString m_chat;
};
