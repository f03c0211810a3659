#pragma once
// The PDF engine (PDFium), loaded at run time from "libpdfium.so".
// Every call into the engine runs under Pdfium::mutex(), held for the whole of
// each document operation; the engine is initialised once per process.
#include <QRecursiveMutex>
#include <QString>

namespace kol {

// Opaque engine handles and the few plain structures the engine exchanges.
namespace fpdf {
using Document = void *;
using Page = void *;
using TextPage = void *;
using Bitmap = void *;
using PageObject = void *;
using PathSegment = void *;
using XObject = void *;
struct RectF { float left, top, right, bottom; };
struct Matrix { float a, b, c, d, e, f; };
struct FileWrite
{
    int version;
    int (*writeBlock)(FileWrite *self, const void *data, unsigned long size);
};

enum : int { ObjText = 1, ObjPath = 2, ObjImage = 3, ObjShading = 4, ObjForm = 5 };
enum : int { SegLineTo = 0, SegBezierTo = 1, SegMoveTo = 2 };
enum : int { FillNone = 0 };
enum : int { BitmapBGRx = 3 };
enum : int { RenderAnnotations = 0x01 };
enum : int { FlattenNormalDisplay = 0 };
enum : int { FlattenSuccess = 1 };
enum : unsigned long { ErrFile = 2, ErrFormat = 3, ErrPassword = 4, ErrSecurity = 5, ErrPage = 6 };

// The entry points the program uses, in the order they are resolved.
struct Api
{
    void (*FPDF_InitLibrary)();
    unsigned long (*FPDF_GetLastError)();
    Document (*FPDF_LoadMemDocument)(const void *data, int size, const char *password);
    void (*FPDF_CloseDocument)(Document doc);
    int (*FPDF_GetPageCount)(Document doc);
    Page (*FPDF_LoadPage)(Document doc, int index);
    void (*FPDF_ClosePage)(Page page);
    int (*FPDF_GetPageBoundingBox)(Page page, RectF *rect);
    float (*FPDF_GetPageWidthF)(Page page);
    float (*FPDF_GetPageHeightF)(Page page);
    int (*FPDFPage_GetRotation)(Page page);
    Bitmap (*FPDFBitmap_CreateEx)(int width, int height, int format, void *first, int stride);
    int (*FPDFBitmap_FillRect)(Bitmap bitmap, int left, int top, int width, int height,
                               unsigned long color);
    void (*FPDFBitmap_Destroy)(Bitmap bitmap);
    void (*FPDF_RenderPageBitmap)(Bitmap bitmap, Page page, int startX, int startY, int sizeX,
                                  int sizeY, int rotate, int flags);
    TextPage (*FPDFText_LoadPage)(Page page);
    void (*FPDFText_ClosePage)(TextPage text);
    int (*FPDFText_CountChars)(TextPage text);
    int (*FPDFText_GetText)(TextPage text, int start, int count, unsigned short *result);
    unsigned int (*FPDFText_GetUnicode)(TextPage text, int index);
    int (*FPDFText_GetLooseCharBox)(TextPage text, int index, RectF *rect);
    float (*FPDFText_GetCharAngle)(TextPage text, int index);
    double (*FPDFText_GetFontSize)(TextPage text, int index);
    int (*FPDFPage_CountObjects)(Page page);
    PageObject (*FPDFPage_GetObject)(Page page, int index);
    int (*FPDFPageObj_GetType)(PageObject obj);
    int (*FPDFPageObj_GetMatrix)(PageObject obj, Matrix *matrix);
    int (*FPDFFormObj_CountObjects)(PageObject form);
    PageObject (*FPDFFormObj_GetObject)(PageObject form, unsigned long index);
    int (*FPDFPath_CountSegments)(PageObject path);
    PathSegment (*FPDFPath_GetPathSegment)(PageObject path, int index);
    int (*FPDFPathSegment_GetPoint)(PathSegment seg, float *x, float *y);
    int (*FPDFPathSegment_GetType)(PathSegment seg);
    int (*FPDFPathSegment_GetClose)(PathSegment seg);
    int (*FPDFPath_GetDrawMode)(PageObject path, int *fillMode, int *stroke);
    int (*FPDFPageObj_GetStrokeWidth)(PageObject obj, float *width);
    int (*FPDFPageObj_GetStrokeColor)(PageObject obj, unsigned *r, unsigned *g, unsigned *b,
                                      unsigned *a);
    int (*FPDFPageObj_GetFillColor)(PageObject obj, unsigned *r, unsigned *g, unsigned *b,
                                    unsigned *a);
    int (*FPDFPageObj_GetDashCount)(PageObject obj);
    int (*FPDFImageObj_GetImagePixelSize)(PageObject image, unsigned *width, unsigned *height);
    Document (*FPDF_CreateNewDocument)();
    int (*FPDF_ImportPages)(Document dest, Document src, const char *range, int index);
    XObject (*FPDF_NewXObjectFromPage)(Document dest, Document src, int srcPage);
    PageObject (*FPDF_NewFormObjectFromXObject)(XObject xobject);
    void (*FPDF_CloseXObject)(XObject xobject);
    Page (*FPDFPage_New)(Document doc, int index, double width, double height);
    void (*FPDFPage_SetRotation)(Page page, int rotate);
    void (*FPDFPage_SetMediaBox)(Page page, float left, float bottom, float right, float top);
    void (*FPDFPage_SetCropBox)(Page page, float left, float bottom, float right, float top);
    int (*FPDFPage_TransFormWithClip)(Page page, const Matrix *matrix, const RectF *clip);
    void (*FPDFPageObj_Transform)(PageObject obj, double a, double b, double c, double d,
                                  double e, double f);
    void (*FPDFPage_InsertObject)(Page page, PageObject obj);
    int (*FPDFPage_GenerateContent)(Page page);
    int (*FPDF_SaveAsCopy)(Document doc, FileWrite *writer, unsigned long flags);
    int (*FPDFPage_Flatten)(Page page, int flag);
};
} // namespace fpdf

class Pdfium
{
public:
    // True when the engine is ready; only the first call in the process does
    // work, later calls repeat its result (and its message) at once.
    [[nodiscard]] static bool ensureLoaded(QString *error);
    // Adds a folder to search; has an effect only before the first attempt.
    static void addSearchDir(const QString &dir);
    // Canonical path of the loaded library; empty when none is loaded.
    static QString libraryPath();
    // The process-wide engine mutex.
    static QRecursiveMutex &mutex();
    // The resolved entry points; valid only after ensureLoaded() gave true.
    static const fpdf::Api &api();
};

} // namespace kol
