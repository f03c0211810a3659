// zmo-dev tp assemble ORDER OUT [--template F]: assembles the order's
// technical proposal into a Word file (the built-in template by default) and
// prints the counters, the warnings and, on failure, the problems.
#include "devcommand.h"

#include "core/fileio.h"
#include "domains/tp/assembly/assembly.h"
#include "resources/shabloni/shabloni.h"

#include <QFile>

namespace {

const char kTpUsage[] = "tp assemble ORDER OUT [--template F]";

// Loads the template, assembles in memory and only then writes OUT, so a template that does not
// open or a failed assembly leaves an existing OUT untouched. The counters are printed last and
// therefore stand for a document that was written.
int devTp(DevContext &ctx)
{
    // The word "assemble" is itself the first argument here, so ORDER is at index 1 and OUT at
    // index 2. The handlers registered with ZMO_DEV_SUBCOMMAND count their arguments without that
    // word.
    if (ctx.args.size() != 3 || ctx.args.at(0) != u"assemble")
        return devcmd::fail(QString::fromUtf8(kTpUsage));
    const QString templatePath =
        ctx.hasOption(QStringLiteral("template")) ? ctx.option(QStringLiteral("template")) : shabloni::builtinTemplatePath();
    QFile file(templatePath);
    if (!file.open(QIODevice::ReadOnly))
        return devcmd::fail(QStringLiteral("Шаблонът „%1“ не се отваря.").arg(templatePath));
    const tp::AssembleResult r = tp::assembleOrder(ctx.store, ctx.args.at(1), file.readAll(), {});
    // Printed before the result is tested, so the warnings of a failed assembly are shown too.
    for (const QString &w : r.warnings)
        devcmd::out(QStringLiteral("warning: %1\n").arg(w));
    // A failure has two levels: r.errors holds the separate problems, one line each, and r.error
    // the message that ends the command.
    if (!r.ok) {
        for (const QString &e : r.errors)
            devcmd::err(QStringLiteral("error: %1\n").arg(e));
        return devcmd::fail(r.error);
    }
    if (!writeFileViaTemp(ctx.args.at(2), r.docx))
        return devcmd::fail(QStringLiteral("Файлът „%1“ не е записан.").arg(ctx.args.at(2)));
    devcmd::out(QStringLiteral("path: %1\nchapters: %2\nheadings: %3\nparagraphs: %4\nimages: %5\n"
                               "tables: %6\nmarkersLeft: %7\n")
                    .arg(ctx.args.at(2))
                    .arg(r.chapters)
                    .arg(r.headings)
                    .arg(r.paragraphs)
                    .arg(r.images)
                    .arg(r.tables)
                    .arg(r.markersLeft));
    return 0;
}
ZMO_DEV_COMMAND("tp", "tp assemble ORDER OUT [--template F]", devTp)

} // namespace
