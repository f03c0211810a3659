#pragma once
// Pictures for the model: one page of a PDF (or its upper or lower part) or a
// picture file, at most 1568 pixels on the longer side, with a caption and,
// for a PDF, the page's own text in reading order.
#include "formats/pdfdocument.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

struct PageView
{
    bool ok = false;
    bool unsupported = false; // neither a PDF nor a picture by its suffix
    QString error;
    QImage image;
    QString text;             // text layer of the shown PDF region
    bool pdf = false;
    int page = 1;
    int pages = 1;
};

namespace pageview {

// True when the suffix (without the dot, any case) names a picture.
bool isImage(const QString &suffix);
// Page `page` (from 1; below 1 means 1) of `path`; `half` is "top", "bottom"
// or anything else for the whole page. `name` is the file name in messages.
[[nodiscard]] PageView view(const QString &path, const QString &name, const QString &suffix,
                            int page, const QString &half);
// The picture with its colour space dropped (pixels unchanged).
QImage plain(QImage image);
// PNG bytes: 8-bit greyscale, no colour profile; empty for a null picture.
QByteArray png(const QImage &image);
QString caption(const PageView &view, const QString &name, const QString &half);
QString detail(const PageView &view);
// The text of the words inside `region`, grouped into lines top to bottom.
QString textLayer(const QList<kol::Word> &words, const QRectF &region);

} // namespace pageview
