#pragma once
// PDF files for the engine's tests: literal PDF bytes for exact geometry
// (rotation, boxes, nested forms, paths, images) and QPdfWriter pages for text.
#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>

namespace pdffix {

// A small PDF writer: numbered objects, a cross-reference table and a trailer.
class RawPdf
{
public:
    int add(const QByteArray &body);                 // returns the object number
    int addStream(const QByteArray &dict, const QByteArray &data);
    void set(int number, const QByteArray &body);    // fills a reserved number
    int reserve();
    QByteArray finish(int catalog) const;

private:
    QList<QByteArray> m_objects;
};

// One page: content stream, extra page-dictionary entries, resources.
QByteArray onePage(const QByteArray &content, const QByteArray &pageExtra = {},
                   const QByteArray &resources = {}, const QByteArray &mediaBox = "[0 0 595 842]");
// A page whose content is `content` wrapped in `depth` nested form XObjects.
QByteArray nestedForms(const QByteArray &content, int depth);
// A page drawing one image of pw × ph pixels with the matrix `cm`.
QByteArray imagePage(int pw, int ph, const QByteArray &cm, const QByteArray &mediaBox);
// Helvetica text `text` placed by the text matrix `tm` on a page with /Rotate.
QByteArray textPage(const QByteArray &tm, const QByteArray &text, int rotate);
// A QPdfWriter page (A4, 72 dpi) with `text` drawn at (100, 100) in 12 pt.
QByteArray writerTextPage(const QString &text);
// QPdfWriter pages (A4, 72 dpi), one a text, each drawn at `at` in 12 pt.
QByteArray writerTextPages(const QStringList &texts, QPointF at = QPointF(100, 100));
// A page whose content stream, about a thousandth of `decodedBytes` in the
// file, inflates to `decodedBytes` of line drawing (a whole number of MiB).
QByteArray inflatingPage(qint64 decodedBytes);
// A generated sample by name ("text", "rotate90", "paths" …); empty when unknown.
QByteArray sample(const QString &name);
QStringList sampleNames();

} // namespace pdffix
