// zmo-dev tp decompose FILE [--own] [--out DIR]: splits a finished proposal
// into chapters, prints the composition report and, with --out, writes the
// chapters ("osnova-NN.md") and the pictures under the image folder.
#include "devcommand.h"

#include "core/fileio.h"
#include "domains/tp/assembly/decompose.h"

#include <QDir>

namespace {

// Writes the pictures' folder, the chapters, the pictures and last the composition report, and
// stops at the first failure. Files written before that point stay in place, since nothing is
// rolled back.
bool writeDecomposition(const tp::Decomposition &d, const QString &dir, const QString &imageFolder)
{
    const QString pictures = dir + QLatin1Char('/') + imageFolder;
    // mkpath also creates missing parents, so this one call makes DIR itself, even when the
    // proposal has no pictures.
    if (!QDir().mkpath(pictures))
        return false;
    for (const tp::DecomposedChapter &c : d.chapters) {
        // Pads the number to two digits so that the names sort in chapter order: chapter 7 becomes
        // osnova-07.md and chapter 12 osnova-12.md.
        const QString name = QStringLiteral("/osnova-%1.md").arg(c.number, 2, 10, QLatin1Char('0'));
        if (!writeFileViaTemp(dir + name, c.markup.toUtf8()))
            return false;
    }
    for (const auto &image : d.images) {
        if (!writeFileViaTemp(pictures + QLatin1Char('/') + image.first, image.second))
            return false;
    }
    return writeFileViaTemp(dir + QStringLiteral("/00-sadarzhanie.md"), d.composition.toUtf8());
}

int devTpDecompose(DevContext &ctx)
{
    // Scans the raw arguments because --own is a flag without a value and FILE may follow it
    // directly. The first word that is neither an option nor the value of --out is the file; later
    // ones are ignored. With "--out d --own a.docx", "d" is skipped and a.docx is taken.
    const QStringList &raw = ctx.rawArgs;
    QString file;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == QLatin1String("--out"))
            ++i;
        else if (!raw.at(i).startsWith(QLatin1String("--")) && file.isEmpty())
            file = raw.at(i);
    }
    if (file.isEmpty())
        return devcmd::fail(QStringLiteral("tp decompose FILE [--own] [--out DIR]"));
    tp::DecomposeOptions options;
    options.ownProposal = raw.contains(QStringLiteral("--own"));
    // Must be set before decomposeDocx, which receives the options; the same folder is later used
    // for writing the pictures, so both work with one path.
    if (options.ownProposal)
        options.imageFolder = QStringLiteral("snimki/vnos");
    const tp::Decomposition d = tp::decomposeDocx(file, options);
    if (!d.ok)
        return devcmd::fail(d.error);
    // The report goes out before anything is written, so it is seen even if writing to DIR fails.
    devcmd::out(d.composition);
    const QString out = ctx.option(QStringLiteral("out"));
    if (!out.isEmpty() && !writeDecomposition(d, out, options.imageFolder))
        return devcmd::fail(QStringLiteral("Не може да се запише в „%1“.").arg(out));
    return 0;
}
ZMO_DEV_SUBCOMMAND("tp", "decompose", "tp decompose FILE [--own] [--out DIR]", devTpDecompose)

} // namespace
