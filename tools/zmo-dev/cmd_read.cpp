// zmo-dev read FILE [--numbered]: the text that the agent reads of a file,
// or with --numbered the DOCX body with its list labels.
#include "devcommand.h"

#include "formats/docreader.h"
#include "formats/isolatedread.h"

namespace {

int devRead(DevContext &ctx)
{
    // Taken from the raw arguments: --numbered is a flag without a value.
    QStringList files = ctx.rawArgs;
    const bool numbered = files.removeAll(QStringLiteral("--numbered")) > 0;
    if (files.size() != 1 || files.first().startsWith(QStringLiteral("--")))
        return devcmd::fail(QStringLiteral("read FILE [--numbered]"));
    const QString path = files.first();
    if (numbered) {
        QString error;
        const QString text = DocReader::docxNumberedText(path, &error);
        if (!error.isEmpty())
            return devcmd::fail(error);
        devcmd::out(text);
        return 0;
    }
    const DocContent content = formats::readIsolated(path);
    if (!content.ok)
        return devcmd::fail(content.error);
    devcmd::out(DocReader::toAgentText(content));
    if (!content.note.isEmpty())
        devcmd::err(content.note);
    return 0;
}
ZMO_DEV_COMMAND("read", "read FILE [--numbered]", devRead)

} // namespace
