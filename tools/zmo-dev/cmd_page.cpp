// zmo-dev page FILE PAGE [top|bottom] OUT.png: the picture the model gets of a
// PDF page or a picture file, written as PNG; prints the caption and the detail.
#include "devcommand.h"

#include "core/fileio.h"
#include "formats/pageview.h"

#include <QFileInfo>

namespace {

int devPage(DevContext &ctx)
{
    const QStringList &a = ctx.args;
    if (a.size() != 3 && a.size() != 4)
        return devcmd::fail(QStringLiteral("page FILE PAGE [top|bottom] OUT.png"));
    bool numeric = false;
    const int page = a[1].toInt(&numeric);
    if (!numeric)
        return devcmd::fail(QStringLiteral("Номерът на страницата „%1“ не е число.").arg(a[1]));
    const QString half = a.size() == 4 ? a[2] : QStringLiteral("all");
    const QFileInfo file(a[0]);
    const PageView view = pageview::view(file.filePath(), file.fileName(), file.suffix(), page, half);
    if (!view.ok)
        return devcmd::fail(view.error);
    QString error;
    if (!writeFileViaTemp(a.last(), pageview::png(view.image), &error))
        return devcmd::fail(error);
    devcmd::out(pageview::caption(view, file.fileName(), half));
    devcmd::out(pageview::detail(view));
    return 0;
}
ZMO_DEV_COMMAND("page", "page FILE PAGE [top|bottom] OUT.png", devPage)

} // namespace
