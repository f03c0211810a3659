#pragma once
// One PDF opened through the PDF engine: page geometry, pictures of pages and
// regions, scanned-sheet detection, words and drawn lines. Positions are in
// model coordinates: points, origin at the top-left corner of the displayed
// page (after its rotation), x to the right, y downward.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace kol {

// The page box in PDF user space and its conversions to and from the model.
struct PageBox
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int rotation = 0;
    QPointF toModel(double x, double y) const;
    QPointF toPdf(const QPointF &p) const;
};

struct PageInfo
{
    int page = -1;       // -1: invalid record
    QSizeF size;         // displayed size (pt), turned by the rotation
    int rotation = 0;    // 0, 90, 180 or 270
    PageBox box;
};

struct Word
{
    QString text;
    QRectF box;
    double angle = 0;    // degrees, 0 <= angle < 360, one decimal
    double fontSize = 0;
};

struct Segment
{
    QPointF a;
    QPointF b;
    double width = 0;
    bool dashed = false;
    bool stroke = true;
    bool fill = false;
    quint32 strokeColor = 0x000000;
    quint32 fillColor = 0xFFFFFF;
    bool curve = false;
    int path = 0;
    double length() const;
    bool darkFill() const;
};

class PdfDocument
{
public:
    PdfDocument() = default;
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    [[nodiscard]] bool open(const QString &path, QString *error);
    [[nodiscard]] bool openData(const QByteArray &bytes, QString *error);
    void close();

    int pageCount() const;
    PageInfo pageInfo(int page) const;
    // Region in model coordinates (empty: the whole page), scale in pixels per
    // point, maxPx the cap on the longer side (0 or less: none). Null on failure.
    QImage render(int page, const QRectF &region, double scale, int maxPx) const;
    // Pixels per point of a scanned sheet, 0 when the page is not one.
    double scanScale(int page) const;
    QList<Word> words(int page) const;
    QList<Segment> segments(int page, double minLength) const;
    // The page's text as the engine orders it, lines ended by "\r\n", with
    // what its annotations show (form-field values, text boxes; not hidden
    // ones) after the page's own text.
    QString text(int page) const;
    // Why the page cannot be read, empty while nothing is known against it.
    // A page is first loaded on trial under limits on memory and time; one
    // that exceeds them is never loaded for real.
    QString pageError(int page) const;
    // The engine's error code of the last failed open, 0 after a success.
    unsigned long openErrorCode() const { return m_openError; }

    QString path() const { return m_path; }
    // The bytes the open document was read from; empty when none is open.
    const QByteArray &data() const { return m_data; }

private:
    // The engine's page after its trial; null when it cannot be read.
    void *loadPage(int page) const;
    // The same for text(): the page of m_textDoc with its annotations
    // flattened in, after a trial that flattens them too.
    void *loadShownPage(int page) const;

    void *m_doc = nullptr;
    // A second handle on the same bytes, only for text(): flattening changes
    // the page's content and boxes, which pictures and geometry must not see.
    mutable void *m_textDoc = nullptr;
    unsigned long m_openError = 0;
    QByteArray m_data;
    QString m_path;
    mutable QHash<int, PageInfo> m_pageCache;
    mutable QHash<int, double> m_scanCache;
    mutable QHash<int, QString> m_pageErrors; // tried pages; empty: fine
    mutable QHash<int, QString> m_shownErrors; // the same for loadShownPage
};

// Engine error code to the reason that ends "PDF файлът не може да бъде прочетен — %1.".
QString pdfEngineReason(unsigned long code);

} // namespace kol
