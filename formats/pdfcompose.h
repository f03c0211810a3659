#pragma once
// New PDFs made from pages of other PDFs inside the PDF engine, as vector
// content (form XObjects), never rendered: a page of a project drawing with a
// stamp laid over it, and sheets assembled from clipped, transformed regions
// of drawing pages with an optional PDF of titles and marks over them. Both
// hold the engine mutex throughout and return the bytes of the new file, or
// empty bytes and a Bulgarian message.
#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

namespace kol {

// One region of a source page placed on a sheet.
struct SheetClip
{
    QByteArray pdf;       // the source PDF; clips sharing one byte array load it once
    int page = 0;         // zero-based page of the source
    // Source page model coordinates (top-left of the displayed page, y down,
    // pt) to sheet coordinates (top-left of the sheet, y down, pt).
    QTransform transform;
    QRectF rect;          // the visible part, in sheet coordinates
};

// One output sheet: its size in pt and its clips, later ones over earlier.
struct ComposedSheet
{
    QSizeF size;
    QList<SheetClip> clips;
};

// A new one-page PDF: page `page` (zero-based) of `pdf` with the first page
// of `stamp` over it, the stamp's origin at the displayed page's bottom-left
// corner whatever the page's rotation. `error` may be null.
[[nodiscard]] QByteArray stampPage(const QByteArray &pdf, int page, const QByteArray &stamp,
                                   QString *error);

// A new PDF with one page per sheet; page i of `marks` (when not empty) lies
// over sheet i, sheets beyond its last page get none. `error` may be null.
[[nodiscard]] QByteArray composeSheets(const QList<ComposedSheet> &sheets, const QByteArray &marks,
                                       QString *error);

} // namespace kol
