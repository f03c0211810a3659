/*
 * Builds new PDFs from pages of existing ones: stampPage lays a stamp over a copy of one page,
 * composeSheets fills new sheets with clipped pages and an optional layer of marks. Both load the
 * engine, take its mutex and run a worker, stampIn or composeIn, which fills a byte array and
 * returns a failure text, empty when it succeeded. finish turns that pair into the result. Handles
 * opened by a worker are registered in its Opened, which closes them before the mutex is released.
 * Content moves between documents as a page wrapped in a form object.
 */
#include "formats/pdfcompose.h"

#include "formats/pdfdocument.h"
#include "formats/pdfengine_p.h"

#include <QHash>
#include <QMutexLocker>

#include <climits>
#include <cmath>

namespace kol {
namespace {

using pdfdetail::api;

// The largest page side a PDF allows (200 in).
constexpr double kMaxSheetSide = 14400;

// Appends every block the engine writes to a byte array.
struct ByteSink : fpdf::FileWrite
{
    // Not owned; it must stay alive until the save has returned.
    QByteArray *out = nullptr;

    explicit ByteSink(QByteArray *target) : fpdf::FileWrite{1, &ByteSink::write}, out(target) {}

    static int write(fpdf::FileWrite *self, const void *data, unsigned long size)
    {
        // The engine hands back the pointer it was given, so the cast recovers this sink and its
        // target.
        static_cast<ByteSink *>(self)->out->append(static_cast<const char *>(data),
                                                   static_cast<qsizetype>(size));
        // Nonzero tells the engine that the block was taken and it may go on.
        return 1;
    }
};

// Every engine object an operation opens, closed on every path when the
// operation ends (the engine mutex is still held then).
struct Opened
{
    QList<fpdf::XObject> xobjects;
    QList<fpdf::Page> pages;
    QList<fpdf::Document> documents;

    Opened() = default;
    // A copy would close the same handles a second time.
    Opened(const Opened &) = delete;
    Opened &operator=(const Opened &) = delete;
    ~Opened()
    {
        // Documents go last, because the objects and pages closed before them belong to them.
        for (fpdf::XObject x : std::as_const(xobjects))
            api().FPDF_CloseXObject(x);
        for (fpdf::Page p : std::as_const(pages))
            api().FPDF_ClosePage(p);
        for (fpdf::Document d : std::as_const(documents))
            api().FPDF_CloseDocument(d);
    }

    fpdf::Document keep(fpdf::Document d)
    {
        // Null is passed through unregistered, so a call's result can be wrapped directly and
        // tested afterwards.
        if (d)
            documents.append(d);
        return d;
    }
    fpdf::XObject keepX(fpdf::XObject x)
    {
        if (x)
            xobjects.append(x);
        return x;
    }
    // Pages are closed as soon as their part is done.
    void closePage(fpdf::Page p)
    {
        // Removing the handle from the list keeps the destructor from closing it again; a page
        // that is null or no longer listed is left alone.
        if (p && pages.removeOne(p))
            api().FPDF_ClosePage(p);
    }
    fpdf::Page keepPage(fpdf::Page p)
    {
        if (p)
            pages.append(p);
        return p;
    }
};

// Loads bytes as a document; the bytes must outlive it. Null with the
// engine's error code in `code` when it cannot.
fpdf::Document loadBytes(const QByteArray &bytes, unsigned long *code)
{
    // The engine takes the length as an int, so larger data is refused here rather than cut by the
    // cast.
    if (bytes.isEmpty() || bytes.size() > INT_MAX) {
        *code = fpdf::ErrFormat;
        return nullptr;
    }
    fpdf::Document doc = api().FPDF_LoadMemDocument(bytes.constData(), static_cast<int>(bytes.size()),
                                                    nullptr);
    *code = doc ? 0 : api().FPDF_GetLastError();
    return doc;
}

// The page box as these operations read it: normalised from the engine's
// bounding box, the rotation taken from its two low bits.
PageBox normalisedBox(fpdf::Page page)
{
    PageBox box;
    fpdf::RectF r{};
    if (api().FPDF_GetPageBoundingBox(page, &r)) {
        box.x0 = std::min(r.left, r.right);
        box.x1 = std::max(r.left, r.right);
        box.y0 = std::min(r.top, r.bottom);
        box.y1 = std::max(r.top, r.bottom);
    }
    // The engine counts quarter turns: 3 becomes 270 degrees.
    box.rotation = (api().FPDFPage_GetRotation(page) & 3) * 90;
    return box;
}

// The one-based page number as the engine's page range text.
QByteArray pageRange(int page)
{
    return QByteArray::number(page + 1);
}

// Gives the bytes only when there are some and no failure was reported. Otherwise the result is
// empty and `error`, which may be null, gets the failure text or, without one, the text for an
// empty result. On success `error` is not touched.
QByteArray finish(const QByteArray &bytes, const QString &failure, const QString &empty, QString *error)
{
    if (!bytes.isEmpty() && failure.isEmpty())
        return bytes;
    if (error)
        *error = failure.isEmpty() ? empty : failure;
    return {};
}

// The stamp's own coordinates (origin bottom-left, y up) laid along the
// displayed page, whatever its rotation.
fpdf::Matrix stampMatrix(const PageBox &box)
{
    // A quarter turn swaps the sides, so the displayed height is then the box's width: 595 for a
    // box of 595 × 842 turned by 90.
    const bool turned = box.rotation == 90 || box.rotation == 270;
    const double hm = turned ? box.x1 - box.x0 : box.y1 - box.y0;
    const QPointF p0 = box.toPdf(QPointF(0, hm));
    const QPointF p1 = box.toPdf(QPointF(1, hm));
    const QPointF p2 = box.toPdf(QPointF(0, hm - 1));
    // Three points fix the matrix: where the stamp's origin lands, and the steps from there for
    // one unit to the right and one unit up.
    return {float(p1.x() - p0.x()), float(p1.y() - p0.y()), float(p2.x() - p0.x()),
            float(p2.y() - p0.y()), float(p0.x()), float(p0.y())};
}

QString stampIn(const QByteArray &pdf, int page, const QByteArray &stamp, QByteArray *out)
{
    Opened opened;
    unsigned long code = 0;
    fpdf::Document project = opened.keep(loadBytes(pdf, &code));
    if (!project)
        return QStringLiteral("Проектният PDF не може да бъде прочетен — %1.").arg(pdfEngineReason(code));
    const QString noStamp = QStringLiteral("Наслагването не може да се подготви.");
    fpdf::Document stampDoc = opened.keep(loadBytes(stamp, &code));
    if (!stampDoc)
        return noStamp;
    fpdf::Document target = opened.keep(api().FPDF_CreateNewDocument());
    if (!target)
        return noStamp;
    if (page < 0 || page >= api().FPDF_GetPageCount(project))
        return QStringLiteral("Проектният PDF няма такава страница.");
    // Only the wanted page is copied into the new document, so the result has a single page and
    // the input bytes stay as they were.
    if (!api().FPDF_ImportPages(target, project, pageRange(page).constData(), 0))
        return QStringLiteral("Страницата от проекта не може да се копира.");
    fpdf::Page targetPage = opened.keepPage(api().FPDF_LoadPage(target, 0));
    // The stamp is taken from the first page of its document.
    fpdf::XObject xobject = targetPage ? opened.keepX(api().FPDF_NewXObjectFromPage(target, stampDoc, 0))
                                       : nullptr;
    fpdf::PageObject form = xobject ? api().FPDF_NewFormObjectFromXObject(xobject) : nullptr;
    if (!form)
        return QStringLiteral("Промените не могат да се наложат върху страницата.");
    const fpdf::Matrix m = stampMatrix(normalisedBox(targetPage));
    api().FPDFPageObj_Transform(form, m.a, m.b, m.c, m.d, m.e, m.f);
    api().FPDFPage_InsertObject(targetPage, form);
    // Writes the inserted object into the page's content; without this step the saved file would
    // lack the stamp.
    if (!api().FPDFPage_GenerateContent(targetPage))
        return QStringLiteral("Страницата с промените не може да се запише.");
    opened.closePage(targetPage);
    ByteSink sink(out);
    if (!api().FPDF_SaveAsCopy(target, &sink, 0)) {
        // A failed save may already have delivered some blocks.
        out->clear();
        return QStringLiteral("Новият PDF не може да се запише.");
    }
    return {};
}

// Places one clip on the sheet page; an empty text when it is there.
QString placeClip(const SheetClip &clip, const QString &label, fpdf::Document output, fpdf::Page sheetPage,
                  double sheetW, double sheetH, QHash<const char *, fpdf::Document> *sources,
                  Opened &opened)
{
    // Sources are keyed by the address of their bytes, so clips sharing one array have it parsed
    // once. The sheets must therefore stay unchanged while the composition runs.
    fpdf::Document source = sources->value(clip.pdf.constData());
    if (!source) {
        unsigned long code = 0;
        source = opened.keep(loadBytes(clip.pdf, &code));
        if (!source)
            return QStringLiteral("%1: чертежът не може да бъде прочетен — %2.").arg(label, pdfEngineReason(code));
        sources->insert(clip.pdf.constData(), source);
    }
    if (clip.page < 0 || clip.page >= api().FPDF_GetPageCount(source))
        return QStringLiteral("%1: чертежът няма такава страница.").arg(label);
    // Each clip works on its own copy of the page, since the page is transformed and its boxes are
    // replaced below; the source stays usable for further clips.
    fpdf::Document temp = opened.keep(api().FPDF_CreateNewDocument());
    if (!temp || !api().FPDF_ImportPages(temp, source, pageRange(clip.page).constData(), 0))
        return QStringLiteral("%1: страницата не може да се копира.").arg(label);
    fpdf::Page tempPage = opened.keepPage(api().FPDF_LoadPage(temp, 0));
    if (!tempPage)
        return QStringLiteral("%1: страницата не може да се отвори.").arg(label);

    const PageBox box = normalisedBox(tempPage);
    const QPointF p0 = box.toPdf(QPointF(0, 0));
    const QPointF u = box.toPdf(QPointF(1, 0)) - p0;
    const QPointF v = box.toPdf(QPointF(0, 1)) - p0;
    const double det = u.x() * v.y() - v.x() * u.y();
    // The steps u and v must span a plane for the mapping to be inverted; a page without width or
    // height fails here instead of dividing by zero.
    if (std::abs(det) < 1e-9) {
        opened.closePage(tempPage);
        return QStringLiteral("%1: страницата е с невалидни размери.").arg(label);
    }
    // The clip's transform gives sheet coordinates with y downwards, and PDF counts upwards: on a
    // sheet 842 high, y 100 becomes 742.
    const auto toSheetPdf = [&](const QPointF &model) {
        const QPointF s = clip.transform.map(model);
        return QPointF(s.x(), sheetH - s.y());
    };
    const QPointF s0 = toSheetPdf(QPointF(0, 0));
    const QPointF a = toSheetPdf(QPointF(1, 0)) - s0;
    const QPointF b = toSheetPdf(QPointF(0, 1)) - s0;
    // The engine takes single precision: e and f follow from the reduced a–d.
    fpdf::Matrix m;
    // The matrix must carry u to a and v to b, which is solved by determinants. With u (1, 0), v
    // (0, -1), a (0.5, 0) and b (0, -0.5), det is -1 and the result is a = d = 0.5, b = c = 0: a
    // plain reduction to half.
    m.a = float((a.x() * v.y() - b.x() * u.y()) / det);
    m.b = float((a.y() * v.y() - b.y() * u.y()) / det);
    m.c = float((b.x() * u.x() - a.x() * v.x()) / det);
    m.d = float((b.y() * u.x() - a.y() * v.x()) / det);
    m.e = float(s0.x() - (double(m.a) * p0.x() + double(m.c) * p0.y()));
    m.f = float(s0.y() - (double(m.b) * p0.x() + double(m.d) * p0.y()));
    // The clip rectangle is flipped the same way: y 100 with height 200 on a sheet 842 high is cut
    // between 742 and 542.
    const fpdf::RectF cut{float(clip.rect.x()), float(sheetH - clip.rect.y()), float(clip.rect.x() + clip.rect.width()),
                          float(sheetH - (clip.rect.y() + clip.rect.height()))};
    const bool moved = api().FPDFPage_TransFormWithClip(tempPage, &m, &cut);
    // The matrix already contains the page's rotation through toPdf, so leaving it set would turn
    // the content twice. The boxes become the sheet's because the content now lies in sheet
    // coordinates.
    api().FPDFPage_SetRotation(tempPage, 0);
    api().FPDFPage_SetMediaBox(tempPage, 0, 0, float(sheetW), float(sheetH));
    api().FPDFPage_SetCropBox(tempPage, 0, 0, float(sheetW), float(sheetH));
    opened.closePage(tempPage);
    const QString misplaced = QStringLiteral("%1: участъкът не може да се постави на листа.").arg(label);
    if (!moved)
        return misplaced;
    fpdf::XObject xobject = opened.keepX(api().FPDF_NewXObjectFromPage(output, temp, 0));
    fpdf::PageObject form = xobject ? api().FPDF_NewFormObjectFromXObject(xobject) : nullptr;
    if (!form)
        return misplaced;
    // The form needs no transform of its own, and later clips lie over earlier ones.
    api().FPDFPage_InsertObject(sheetPage, form);
    return {};
}

QString composeIn(const QList<ComposedSheet> &sheets, const QByteArray &marks, QByteArray *out)
{
    Opened opened;
    fpdf::Document marksDoc = nullptr;
    int marksPages = 0;
    if (!marks.isEmpty()) {
        unsigned long code = 0;
        marksDoc = opened.keep(loadBytes(marks, &code));
        if (!marksDoc)
            return QStringLiteral("Листовете със заглавията и маркировките не могат да се подготвят.");
        // Sheet i takes page i of the marks; sheets beyond the last marks page get none.
        marksPages = api().FPDF_GetPageCount(marksDoc);
    }
    fpdf::Document output = opened.keep(api().FPDF_CreateNewDocument());
    // No text is needed: the bytes stay empty, and finish then reports the empty result.
    if (!output)
        return {};
    QHash<const char *, fpdf::Document> sources;
    for (int i = 0; i < sheets.size(); ++i) {
        const ComposedSheet &sheet = sheets[i];
        const double w = sheet.size.width(), h = sheet.size.height();
        const QString sheetNo = QString::number(i + 1);
        // A page the PDF cannot hold is refused before the engine is asked.
        const auto fits = [](double side) { return std::isfinite(side) && side >= 1 && side <= kMaxSheetSide; };
        fpdf::Page page = fits(w) && fits(h) ? opened.keepPage(api().FPDFPage_New(output, i, w, h)) : nullptr;
        if (!page)
            return QStringLiteral("Лист %1 не може да се създаде.").arg(sheetNo);
        for (int j = 0; j < sheet.clips.size(); ++j) {
            const QString label = QStringLiteral("Лист %1, изрезка %2").arg(i + 1).arg(j + 1);
            const QString failure = placeClip(sheet.clips[j], label, output, page, w, h, &sources, opened);
            // The first clip that fails ends the whole composition, so no sheet is delivered with
            // a part left out.
            if (!failure.isEmpty())
                return failure;
        }
        // Inserted after the clips, so that titles and marks lie on top of the drawings.
        if (marksDoc && i < marksPages) {
            fpdf::XObject xobject = opened.keepX(api().FPDF_NewXObjectFromPage(output, marksDoc, i));
            fpdf::PageObject form = xobject ? api().FPDF_NewFormObjectFromXObject(xobject) : nullptr;
            if (!form)
                return QStringLiteral("Лист %1: заглавията и маркировките не могат да се наложат.").arg(sheetNo);
            api().FPDFPage_InsertObject(page, form);
        }
        // Runs once all objects of the sheet are in place and before its page is closed, or they
        // would be absent from the saved file.
        if (!api().FPDFPage_GenerateContent(page))
            return QStringLiteral("Лист %1 не може да се запише.").arg(sheetNo);
        opened.closePage(page);
    }
    ByteSink sink(out);
    if (!api().FPDF_SaveAsCopy(output, &sink, 0)) {
        out->clear();
        return QStringLiteral("Сглобката не може да се запише.");
    }
    return {};
}

} // namespace

QByteArray stampPage(const QByteArray &pdf, int page, const QByteArray &stamp, QString *error)
{
    QString failure;
    if (!Pdfium::ensureLoaded(&failure))
        return finish({}, failure, failure, error);
    QByteArray bytes;
    {
        // The engine is not thread-safe. The lock spans the whole worker, including the closing of
        // its handles, and is released before the result is assembled.
        QMutexLocker lock(&Pdfium::mutex());
        failure = stampIn(pdf, page, stamp, &bytes);
    }
    return finish(bytes, failure, QStringLiteral("Новият PDF е празен."), error);
}

QByteArray composeSheets(const QList<ComposedSheet> &sheets, const QByteArray &marks, QString *error)
{
    QString failure;
    if (!Pdfium::ensureLoaded(&failure))
        return finish({}, failure, failure, error);
    // An empty list is refused before the engine creates anything; the text for an empty result is
    // not needed, as a failure is given.
    if (sheets.isEmpty())
        return finish({}, QStringLiteral("Сглобката няма листове."), {}, error);
    QByteArray bytes;
    {
        QMutexLocker lock(&Pdfium::mutex());
        failure = composeIn(sheets, marks, &bytes);
    }
    return finish(bytes, failure, QStringLiteral("Сглобката е празна."), error);
}

} // namespace kol
