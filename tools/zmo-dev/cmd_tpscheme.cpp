// zmo-dev tp scheme SCHEME.json OUT.png: draws the organisation scheme of a
// description into a PNG file and prints its size as "W×H", or the error.
#include "devcommand.h"

#include "core/fileio.h"
#include "domains/tp/organisation/orgscheme.h"
#include "domains/tp/schedule/schedulediagrams.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// Reads the description, draws it to an image in memory and writes the PNG only once there is a
// picture, so a bad description does not touch OUT.png.
int devTpScheme(DevContext &ctx)
{
    if (ctx.args.size() != 2)
        return devcmd::fail(QStringLiteral("tp scheme SCHEME.json OUT.png"));
    QFile file(ctx.args.at(0));
    if (!file.open(QIODevice::ReadOnly))
        return devcmd::fail(QStringLiteral("Файлът „%1“ не се отваря.").arg(ctx.args.at(0)));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A text that does not parse gives a null document, so this one test rejects both broken JSON
    // and valid JSON whose top level is an array.
    if (!doc.isObject())
        return devcmd::fail(QStringLiteral("Описанието на схемата не е JSON обект."));
    QString error;
    const QImage image = tp::narisuvaiShema(doc.object(), &error);
    // The null image is the sign of failure, not the error text, which may be empty; the general
    // message covers that case.
    if (image.isNull())
        return devcmd::fail(error.isEmpty() ? QStringLiteral("Схемата не се начерта.") : error);
    if (!writeFileViaTemp(ctx.args.at(1), tp::pngBytes(image)))
        return devcmd::fail(QStringLiteral("Файлът „%1“ не е записан.").arg(ctx.args.at(1)));
    devcmd::out(QStringLiteral("%1×%2").arg(image.width()).arg(image.height()));
    return 0;
}
// Registered as a GUI command because text drawn into a QImage needs the fonts of a GUI
// application.
ZMO_DEV_GUI_SUBCOMMAND("tp", "scheme", "tp scheme SCHEME.json OUT.png", devTpScheme)

} // namespace
