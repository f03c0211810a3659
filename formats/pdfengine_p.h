#pragma once
// Helpers shared by the document operations; callers hold the engine mutex.
#include "formats/pdfium.h"

namespace kol::pdfdetail {

// Forms nested deeper than this are not entered.
constexpr int kMaxFormDepth = 11;

// Limits of a page's trial load (pdfguard.cpp): memory it may add, CPU time,
// and the wall-clock bound that only a stuck trial reaches.
constexpr int kPageMemoryMiB = 384;
constexpr int kPageCpuSeconds = 6;
constexpr int kPageWallSeconds = 120;

inline const fpdf::Api &api()
{
    return Pdfium::api();
}

enum class PageCheck { Fine, Unreadable, BeyondLimits, NotChecked };
// What a trial does with the page: load it as drawn, or also flatten its
// annotations into its content and load it again, as the text reading does.
enum class PageTrial { AsDrawn, WithAnnotations };
// Loads page `page` of `doc` (and its text) in a forked copy of the process
// under those limits and tells how it went. Called with the engine mutex held.
PageCheck checkPage(fpdf::Document doc, int page, PageTrial trial = PageTrial::AsDrawn);

// The page's annotations that show (form-field values, text boxes; hidden
// ones left out) flattened into its content: the page is closed and loaded
// again so that its objects and text include them. Null when it cannot be.
inline fpdf::Page flattenedPage(fpdf::Document doc, int page, fpdf::Page loaded)
{
    if (loaded && api().FPDFPage_Flatten(loaded, fpdf::FlattenNormalDisplay) == fpdf::FlattenSuccess) {
        api().FPDF_ClosePage(loaded);
        return api().FPDF_LoadPage(doc, page);
    }
    return loaded;
}

// Points map as x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Affine
{
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    double mapX(double x, double y) const { return a * x + c * y + e; }
    double mapY(double x, double y) const { return b * x + d * y + f; }
};

// m applied first, then p.
inline Affine combine(const fpdf::Matrix &m, const Affine &p)
{
    return {m.a * p.a + m.b * p.c, m.a * p.b + m.b * p.d, m.c * p.a + m.d * p.c,
            m.c * p.b + m.d * p.d, m.e * p.a + m.f * p.c + p.e, m.e * p.b + m.f * p.d + p.f};
}

// The object's matrix, identity when the engine gives none.
inline fpdf::Matrix objectMatrix(fpdf::PageObject obj)
{
    fpdf::Matrix m{1, 0, 0, 1, 0, 0};
    if (!api().FPDFPageObj_GetMatrix(obj, &m))
        m = fpdf::Matrix{1, 0, 0, 1, 0, 0};
    return m;
}

} // namespace kol::pdfdetail
