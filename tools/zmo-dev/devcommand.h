#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class OrderStore;

// What every subcommand receives: the data folder and the opened order store.
struct DevContext
{
    QString dataDir;        // --data DIR (the layout of the application's data folder)
    OrderStore *store = nullptr;
    QStringList args;       // the arguments after the subcommand's name, options removed
    QString option(const QString &name) const; // value of "--name VALUE", empty if absent
    bool hasOption(const QString &name) const;
    QStringList rawArgs;    // the arguments after the subcommand's name, as given
};

using DevCommandFn = std::function<int(DevContext &)>;

namespace devcmd {
bool registerCommand(const char *name, const char *usage, DevCommandFn fn);
// A command that draws text into pictures: it runs in a GUI application.
bool registerGuiCommand(const char *name, const char *usage, DevCommandFn fn);
// A subcommand "NAME SUB …": it runs in place of the command NAME when the
// first argument after NAME is SUB, and receives the arguments after SUB.
bool registerSubcommand(const char *name, const char *sub, const char *usage, DevCommandFn fn);
// A subcommand that draws text into pictures: it runs in a GUI application.
bool registerGuiSubcommand(const char *name, const char *sub, const char *usage, DevCommandFn fn);
// Output helpers: UTF-8 to stdout / stderr.
void out(const QString &text);
void err(const QString &text);
// Prints the message to stderr and gives the failing exit code 1.
int fail(const QString &message);
// The technical-solutions index of the data folder and the library scope of
// an order, for the library tools.
void wireBase(const DevContext &ctx);
// Reads the price folders attached to the order to their end, as the
// application's folder panel does on start, so the price tools find them read.
void readPriceFolders(const QString &orderId);
} // namespace devcmd

#define ZMO_DEV_COMMAND(name, usage, fn)                                                       \
    static const bool zmoDevCommand_##fn = devcmd::registerCommand(name, usage, fn);

#define ZMO_DEV_GUI_COMMAND(name, usage, fn)                                                   \
    static const bool zmoDevCommand_##fn = devcmd::registerGuiCommand(name, usage, fn);

#define ZMO_DEV_SUBCOMMAND(name, sub, usage, fn)                                               \
    static const bool zmoDevCommand_##fn = devcmd::registerSubcommand(name, sub, usage, fn);

#define ZMO_DEV_GUI_SUBCOMMAND(name, sub, usage, fn)                                           \
    static const bool zmoDevCommand_##fn = devcmd::registerGuiSubcommand(name, sub, usage, fn);
