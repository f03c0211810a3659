// zmo-dev: the providers' API keys, stored and removed through the real
// secure store in the current user's settings, as the settings dialog does
// after a key was validated (no listing is made here).
#include "devcommand.h"

#include "llm/keystore.h"
#include "models/providersettings.h"

#include <QSettings>

namespace {

bool knownProvider(const QString &id)
{
    return id == QLatin1String("anthropic") || id == QLatin1String("deepseek");
}

int devKey(DevContext &ctx)
{
    const QString sub = ctx.args.value(0);
    const QString id = ctx.args.value(1);
    const SecureStore store;
    QString err;
    if (sub == QLatin1String("set") && ctx.args.size() >= 3 && knownProvider(id)) {
        const QString key = ctx.args.at(2).trimmed();
        if (key.isEmpty())
            return devcmd::fail(QStringLiteral("Въведете ключ."));
        if (!store.save(ProviderSettings::secretName(id), key.toUtf8(), &err))
            return devcmd::fail(err);
        QSettings s;
        s.setValue(id + QStringLiteral("/hasKey"), true);
        s.setValue(id + QStringLiteral("/keyHint"), ProviderSettings::makeHint(key));
        devcmd::out(ProviderSettings::makeHint(key));
        return 0;
    }
    if (sub == QLatin1String("clear") && ctx.args.size() >= 2 && knownProvider(id)) {
        if (!store.remove(ProviderSettings::secretName(id), &err))
            return devcmd::fail(err);
        QSettings s;
        s.remove(id + QStringLiteral("/hasKey"));
        s.remove(id + QStringLiteral("/keyHint"));
        return 0;
    }
    return devcmd::fail(QStringLiteral("key set anthropic|deepseek KEY | key clear anthropic|deepseek"));
}
ZMO_DEV_COMMAND("key", "key set PROVIDER KEY | clear PROVIDER", devKey)

} // namespace
