// zmo-dev: the providers' API keys, stored and removed through the real
// secure store in the current user's settings, as the settings dialog does
// after a key was validated (no listing is made here). The key is read from
// standard input when the command line does not give it.
#include "devcommand.h"

#include "llm/keystore.h"
#include "models/providersettings.h"

#include <QFile>
#include <QSettings>

namespace {

bool knownProvider(const QString &id)
{
    return id == QLatin1String("anthropic") || id == QLatin1String("deepseek");
}

// The first line of standard input (at most 4 KiB: no key is longer).
QString keyFromStdin()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readLine(4096)).trimmed();
}

int devKey(DevContext &ctx)
{
    const QString sub = ctx.args.value(0);
    const QString id = ctx.args.value(1);
    const SecureStore store;
    QString err;
    if (sub == QLatin1String("set") && ctx.args.size() >= 2 && knownProvider(id)) {
        // Without a key on the command line it comes from standard input, so
        // that it stays out of the shell's history and the process list.
        const QString key = ctx.args.size() >= 3 ? ctx.args.at(2).trimmed() : keyFromStdin();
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
    return devcmd::fail(QStringLiteral("key set anthropic|deepseek [KEY] | key clear anthropic|deepseek"));
}
ZMO_DEV_COMMAND("key", "key set PROVIDER [KEY; else the first line of standard input] | clear PROVIDER", devKey)

} // namespace
