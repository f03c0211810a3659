#pragma once
// Shared by the settings tests: a key store on a fixed machine and user with
// a scripted keychain, and a clean settings file per test.
#include "llm/keystore.h"

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

struct FakeKeychain
{
    QByteArray item;          // what the keychain holds; empty: nothing
    int asked = 0;
};

inline KeyStorePlatform testPlatform(std::shared_ptr<FakeKeychain> keychain = {},
                                     const QByteArray &machine = "machine-a",
                                     const QByteArray &user = "1000")
{
    KeyStorePlatform p;
    p.machineId = [machine] { return machine; };
    p.userId = [user] { return user; };
    p.keychain = [keychain](const QString &, const QString &) -> std::optional<QByteArray> {
        if (!keychain)
            return std::nullopt;
        ++keychain->asked;
        if (keychain->item.isEmpty())
            return std::nullopt;
        return keychain->item;
    };
    return p;
}

// Empties the settings file of the test run (it lies under the temporary
// XDG_CONFIG_HOME that the test main sets).
inline void clearSettings()
{
    QSettings s;
    s.clear();
    s.sync();
}
