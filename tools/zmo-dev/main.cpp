// zmo-dev: runs the stores and the registered tools from the command line on
// a data folder laid out as the application's own (DIR/orders, DIR/chats,
// DIR/folders.json).
#include "devcommand.h"

#include "app/wiring.h"
#include "domains/akt/forms.h"
#include "domains/akt/regulationtext.h"
#include "domains/akt/rulebooks.h"
#include "folders/registry.h"
#include "orders/orderstore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <cstdio>
#include <memory>
#include <utility>

namespace devcmd {
namespace {
// One registered handler. The gui flag is read before any application object exists, because it
// decides which kind of application is created.
struct Command
{
    QString usage;
    DevCommandFn fn;
    bool gui = false;
};
// The map is a function-local static because the ZMO_DEV_* macros register from static
// initialisers, whose order across source files is unspecified. It is built on the first call, so
// a registration cannot reach it before it is constructed.
QMap<QString, Command> &commands()
{
    static QMap<QString, Command> c;
    return c;
}
// Subcommands by "NAME SUB".
QMap<QString, Command> &subcommands()
{
    static QMap<QString, Command> c;
    return c;
}
} // namespace

// Joins the two names with one space, so "tp" and "scheme" give the key "tp scheme", the same form
// main builds for its lookup. The name must also be registered as a command of its own, since main
// rejects an unknown name before it looks for subcommands. Registering the same pair again
// replaces the earlier entry.
bool registerSubcommand(const char *name, const char *sub, const char *usage, DevCommandFn fn)
{
    subcommands().insert(QString::fromUtf8(name) + QLatin1Char(' ') + QString::fromUtf8(sub),
                         {QString::fromUtf8(usage), std::move(fn), false});
    return true;
}

bool registerGuiSubcommand(const char *name, const char *sub, const char *usage, DevCommandFn fn)
{
    subcommands().insert(QString::fromUtf8(name) + QLatin1Char(' ') + QString::fromUtf8(sub),
                         {QString::fromUtf8(usage), std::move(fn), true});
    return true;
}

// The constant true exists so that the macros have a value to initialise their static variable
// with, which is what makes the registration run before main. A second registration under the same
// name replaces the first.
bool registerCommand(const char *name, const char *usage, DevCommandFn fn)
{
    commands().insert(QString::fromUtf8(name), {QString::fromUtf8(usage), std::move(fn), false});
    return true;
}

bool registerGuiCommand(const char *name, const char *usage, DevCommandFn fn)
{
    commands().insert(QString::fromUtf8(name), {QString::fromUtf8(usage), std::move(fn), true});
    return true;
}

// Ends the text with exactly one added newline if it has none: "abc" and "abc\n" print the same,
// and an empty text prints a blank line. The flush after each call keeps stdout and stderr in the
// order of the calls when both go to the same place.
static void writeLine(std::FILE *stream, const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
    std::fflush(stream);
}

void out(const QString &text)
{
    writeLine(stdout, text);
}

void err(const QString &text)
{
    writeLine(stderr, text);
}

// Lets a handler report and leave in one statement, return fail(...). Code 1 stays distinct from
// the 2 that main returns for a wrong command line.
int fail(const QString &message)
{
    err(message);
    return 1;
}
} // namespace devcmd

// Searches rawArgs, because args has the options and their values removed. With rawArgs "--scope",
// "x", "a", option("scope") gives "x". The first occurrence counts, and a flag standing last gives
// an empty string; hasOption tells that case from an absent flag.
QString DevContext::option(const QString &name) const
{
    const QString flag = QStringLiteral("--") + name;
    const int i = rawArgs.indexOf(flag);
    return (i >= 0 && i + 1 < rawArgs.size()) ? rawArgs.at(i + 1) : QString();
}

bool DevContext::hasOption(const QString &name) const
{
    return rawArgs.contains(QStringLiteral("--") + name);
}

// What each command does, one line, for "zmo-dev help"; its syntax is the
// usage it was registered with.
static QString helpText(const QString &name)
{
    static const QMap<QString, QString> what{
        { QStringLiteral("base"), QStringLiteral("indexes a technical-solutions library into DIR/baza; stale or stats of the index") },
        { QStringLiteral("cfb-dump"), QStringLiteral("lists the streams of an OLE2 compound file") },
        { QStringLiteral("chat"), QStringLiteral("creates, shows, lists chats; send runs a task as the window does") },
        { QStringLiteral("data"), QStringLiteral("the reference data package: state prints the installed version, an unfinished download and whether an offer is needed") },
        { QStringLiteral("doc"), QStringLiteral("reads, writes, undoes, approves and removes an order's documents; their history and stale marks") },
        { QStringLiteral("docx-notice"), QStringLiteral("adds the machine-generated notice to a DOCX") },
        { QStringLiteral("export"), QStringLiteral("saves an order's analyses, priced bill, comparison table, sequence check or linear schedule as a workbook, MS Project or Zamrik file, an inquiry as its Word letter or offer form, the acts as the acts XML file for Zamrik, a take-off part's quantities as the Zamrik quantities file") },
        { QStringLiteral("folder"), QStringLiteral("attaches a folder of the disk to an order") },
        { QStringLiteral("g5"), QStringLiteral("reads a schedule file with the proposal's schedule reader and prints its JSON and warnings") },
        { QStringLiteral("input"), QStringLiteral("attaches a file to an order; text prints an input's extracted text") },
        { QStringLiteral("key"), QStringLiteral("stores or clears a provider's API key (read from standard input when not given)") },
        { QStringLiteral("mpp"), QStringLiteral("reads an MS Project .mpp file and prints its tasks") },
        { QStringLiteral("mpp-dump"), QStringLiteral("shows the inner blocks of an MS Project .mpp file") },
        { QStringLiteral("mpp-xml"), QStringLiteral("converts an MS Project .mpp file to MS Project XML") },
        { QStringLiteral("order"), QStringLiteral("creates, lists, renames and shows orders") },
        { QStringLiteral("page"), QStringLiteral("draws the picture of a PDF page that the model sees") },
        { QStringLiteral("pdf"), QStringLiteral("a PDF's pages, words, lines, pictures, room regions; sample writes a test PDF") },
        { QStringLiteral("prices"), QStringLiteral("reads an earlier estimate in a folder into price lines and prints its record and lines") },
        { QStringLiteral("read"), QStringLiteral("prints a file as the agent reads it") },
        { QStringLiteral("schedule"), QStringLiteral("imports a schedule (MS Project XML or .mpp, .zmgantt, .zm7, workbook, CSV) and prints it; pictures draws its diagrams") },
        { QStringLiteral("tool"), QStringLiteral("runs any registered tool on an order (as a sub-agent with --scope), background jobs to their end") },
        { QStringLiteral("tp"), QStringLiteral("the technical proposal: assemble, decompose, scheme, scope, mark") },
        { QStringLiteral("update"), QStringLiteral("checks for a new version as the settings do; keygen and sign make the release key and a manifest's signature") },
        { QStringLiteral("unzip"), QStringLiteral("unpacks a ZIP file with the program's reader") },
        { QStringLiteral("xlsx-demo"), QStringLiteral("writes a demonstration workbook") },
        { QStringLiteral("xlsx-fill"), QStringLiteral("fills cells of a workbook template") },
    };
    // A name without an entry gives an empty string, and usageText then leaves out the dash and
    // the description.
    return what.value(name);
}

static QString usageText(bool withHelp)
{
    QString text = QStringLiteral("zmo-dev --data DIR COMMAND …   (zmo-dev help: what each command does)\n");
    // Collects usages by command name, so that a command and its subcommands share one line. The
    // map also sorts the lines by name.
    QMap<QString, QStringList> lines;
    for (auto it = devcmd::commands().cbegin(); it != devcmd::commands().cend(); ++it)
        lines[it.key()] << it.value().usage;
    // The part of the key before the space is the command, so "tp scheme" is added under "tp",
    // after that command's own usage.
    for (auto it = devcmd::subcommands().cbegin(); it != devcmd::subcommands().cend(); ++it)
        lines[it.key().section(QLatin1Char(' '), 0, 0)] << it.value().usage;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        const QString what = withHelp ? helpText(it.key()) : QString();
        text += QStringLiteral("  ") + it.value().join(QStringLiteral(" | "))
                + (what.isEmpty() ? QString() : QStringLiteral(" — ") + what) + QLatin1Char('\n');
    }
    return text;
}

static void usage()
{
    devcmd::err(usageText(false));
}

// The command named on the command line (the first argument besides --data DIR).
static QString commandName(int argc, char **argv)
{
    // Works on argv directly, since QCoreApplication::arguments() needs an application object and
    // this runs to choose which one to create.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--data") == 0)
            ++i;
        else
            return QString::fromLocal8Bit(argv[i]);
    }
    return {};
}

// "NAME SUB" from the first two arguments besides --data DIR.
static QString subcommandName(int argc, char **argv)
{
    QStringList words;
    for (int i = 1; i < argc && words.size() < 2; ++i) {
        if (qstrcmp(argv[i], "--data") == 0)
            ++i;
        else
            words << QString::fromLocal8Bit(argv[i]);
    }
    // With a single word the result has no space and so matches no subcommand key, as those are
    // always joined with one.
    return words.join(QLatin1Char(' '));
}

// Commands that draw text into pictures need a GUI application's fonts; they
// run on the offscreen platform, since zmo-dev shows no window.
static std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
    const auto it = devcmd::commands().constFind(commandName(argc, argv));
    const auto sub = devcmd::subcommands().constFind(subcommandName(argc, argv));
    // Either entry is enough to ask for the GUI application, so a plain command can have a drawing
    // subcommand. Each iterator is compared with the end before its flag is read.
    const bool gui = (it != devcmd::commands().cend() && it->gui)
                     || (sub != devcmd::subcommands().cend() && sub->gui);
    // Qt keeps a reference to argc for the life of the application object, which is why argc comes
    // in by reference from main and not as a local copy.
    if (!gui)
        return std::make_unique<QCoreApplication>(argc, argv);
    // Must be set before QGuiApplication is constructed, because the constructor loads the
    // platform plugin. A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Returns 0 after help, 2 for a missing or unknown command or a missing data folder, and otherwise
// the handler's own code.
int main(int argc, char **argv)
{
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZM"));
    QCoreApplication::setApplicationName(QStringLiteral("ZM Office"));
    // ZMO_REFERENCE_TEXTS=DIR reads the ordinance text and the rule books from
    // DIR/naredbi and DIR/pipsmr in place of the resources, and the act form
    // templates from DIR/n3.
    if (!qEnvironmentVariableIsEmpty("ZMO_REFERENCE_TEXTS")) {
        // Made absolute so that the roots derived from it do not depend on the working directory
        // later on.
        const QString texts = QFileInfo(qEnvironmentVariable("ZMO_REFERENCE_TEXTS")).absoluteFilePath();
        naredbi::setTextRoot(texts + QStringLiteral("/naredbi"));
        pipsmr::setRoot(texts + QStringLiteral("/pipsmr"));
        // DIR/n3, when there is one, holds the act form templates; nothing
        // has read the catalogue yet.
        if (QFileInfo(texts + QStringLiteral("/n3")).isDir())
            (void)akt::setTemplateRoot(texts + QStringLiteral("/n3"));
    }

    QStringList all = QCoreApplication::arguments().mid(1);
    QString dataDir;
    // The option may stand anywhere: "order --data D list" becomes "order list" with dataDir "D".
    // A trailing --data without a value stays in the list and leaves dataDir empty, which ends in
    // the usage text.
    const int d = all.indexOf(QStringLiteral("--data"));
    if (d >= 0 && d + 1 < all.size()) {
        dataDir = all.at(d + 1);
        all.remove(d, 2);
    }
    // Tested before the data folder is required, so help works without --data. On an empty list
    // value(0) gives an empty string instead of reading out of range.
    if (all.value(0) == QLatin1String("help")) {
        devcmd::out(usageText(true));
        return 0;
    }
    if (all.isEmpty() || dataDir.isEmpty()) {
        usage();
        return 2;
    }
    const QString name = all.takeFirst();
    const auto it = devcmd::commands().constFind(name);
    if (it == devcmd::commands().cend()) {
        devcmd::err(QStringLiteral("Непозната команда „%1“.").arg(name));
        usage();
        return 2;
    }

    DevContext ctx;
    ctx.dataDir = QFileInfo(dataDir).absoluteFilePath();
    ctx.rawArgs = all;
    // Splits off the positional words: from "NAME --scope S x", args gets "NAME" and "x" while
    // rawArgs keeps all four. Every option takes the word after it as its value, so that word
    // never reaches args. A bare "--" is too short to count as an option and stays positional.
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).startsWith(QStringLiteral("--")) && all.at(i).size() > 2) {
            ++i; // skip the option's value
            continue;
        }
        ctx.args << all.at(i);
    }
    // Creates the missing parents too, so a new data folder comes into being here, before the
    // registry and the store are pointed at it.
    QDir().mkpath(ctx.dataDir + QStringLiteral("/chats"));

    // The attached-folders registry reads DIR/folders.json, and the store is
    // wired as the application's, so tools see the data folder as it would.
    folders::Registry::useDataFolder(ctx.dataDir);
    // The store lives on main's stack and ctx only borrows it, so a handler must not keep the
    // pointer after main ends. Declared after the application object, it is destroyed before it.
    OrderStore store(ctx.dataDir + QStringLiteral("/orders"));
    wiring::wireOrderStore(store);
    ctx.store = &store;
    // Called once both dataDir and store are filled in, since the context is all it receives.
    devcmd::wireBase(ctx);
    DevCommandFn fn = it.value().fn;
    // Uses the first positional word, so options may stand before SUB. Without positional words
    // the key ends in a space and the plain command runs.
    const auto sub = devcmd::subcommands().constFind(name + QLatin1Char(' ') + ctx.args.value(0));
    if (sub != devcmd::subcommands().cend()) {
        fn = sub.value().fn;
        // Takes SUB out of both lists, so for "tp scheme A" the handler sees just "A" in args and
        // in rawArgs.
        ctx.rawArgs.removeOne(ctx.args.takeFirst());
    }
    // The code is held back rather than returned at once, so that the wait below also happens when
    // the handler fails.
    const int rc = fn(ctx);
    // An extraction resumed at loading is finished before the command ends,
    // so that the command leaves none half done.
    store.waitForExtractions();
    return rc;
}
