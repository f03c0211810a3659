// Words of a page's text layer and the straight pieces of its drawn paths.
#include "formats/pdfdocument.h"
#include "formats/pdfengine_p.h"

#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace kol {
using namespace pdfdetail;
namespace {

// One full turn in radians, used to compare angles across the wrap at 0.
constexpr double kTwoPi = 2 * std::numbers::pi;
// Floor for the length of a piece, so that a minLength of zero still drops pieces whose ends
// coincide.
constexpr double kMinPiece = 0.000001;

// Collects characters into one word at a time. theta and fontSize come from the word's first
// character, box grows with each one, and last is the previous character's box, which the gap test
// measures from. flush closes the word and resets them for the next.
struct WordBuilder
{
    QList<Word> words;
    QString text;
    QRectF box;
    double theta = 0;
    double fontSize = 0;
    QRectF last;
    int pageRotation = 0;

    void flush()
    {
        if (!text.trimmed().isEmpty()) {
            // theta is in radians; its sign is turned and the page's rotation taken in before
            // wrapping. On an unrotated page theta π/2 gives -90, then 270.
            double angle = std::fmod(-(theta * 180 / std::numbers::pi + pageRotation), 360.0);
            if (angle < 0)
                angle += 360;
            angle = std::round(angle * 10) / 10; // halves away from zero
            // Rounding can reach 360 again: 359.96 becomes 360.0 and has to be stored as 0.
            if (angle >= 360)
                angle -= 360;
            words.append(Word{text, box, angle, fontSize});
        }
        text.clear();
        box = QRectF();
        theta = 0;
        fontSize = 0;
        last = QRectF(0, 0, 0, 0);
    }
};

// c is the first UTF-16 unit of u. The no-break space (0xA0) breaks words like an ordinary one.
bool isBreak(char32_t u, QChar c)
{
    const ushort v = c.unicode();
    return u == 0 || (v >= 9 && v <= 13) || v == 32 || v == 0x85 || v == 0xA0
        || (v >= 0x80 && c.isSpace()) || c.category() == QChar::Other_Control;
}

double longerSide(const QRectF &r)
{
    return std::max(r.width(), r.height());
}

// A word ends when the direction turns by more than 0.05 rad from its first character, or when the
// gap to the previous character exceeds half the smaller of the two boxes' longer sides. For boxes
// 6 by 10 and 5 by 10 that is a gap over 5 pt on either axis; overlapping boxes have gap 0.
bool startsNewWord(const WordBuilder &w, double angle, const QRectF &n)
{
    const double d = std::fmod(std::abs(angle - w.theta), kTwoPi);
    // The shorter way round counts: 0.01 and 6.27 rad differ by 6.26, but only by about 0.02
    // across the wrap.
    if (std::min(d, kTwoPi - d) > 0.05)
        return true;
    const QRectF &l = w.last;
    const double gapX = std::max(0.0, std::max(n.left(), l.left()) - std::min(n.right(), l.right()));
    const double gapY = std::max(0.0, std::max(n.top(), l.top()) - std::min(n.bottom(), l.bottom()));
    return std::max(gapX, gapY) > 0.5 * std::min(longerSide(n), longerSide(l));
}

// A font whose character codes are UTF-8 (as libHaru writes them, CAD
// programs among its users) and whose ToUnicode map the engine cannot use
// gives each code as the character of that number: "М" (D0 9C) reads as
// U+D09C, a Hangul syllable. Such a character is a two-byte UTF-8 sequence
// read as one 16-bit number.
bool isUtf8Pair(char32_t u)
{
    // Lead bytes run from C2 to DF, since C0 and C1 could only encode characters below 0x80; the
    // low byte must be a continuation byte, 80 to BF.
    return u >= 0xC280 && u <= 0xDFBF && (u & 0xFF) >= 0x80 && (u & 0xFF) <= 0xBF;
}

char32_t utf8PairCharacter(char32_t u)
{
    // Five bits of the lead byte, then six of the other: 0xD09C gives 0x10 << 6 | 0x1C = 0x41C,
    // "М".
    return ((u >> 8) & 0x1F) << 6 | (u & 0x3F);
}

// Whether a page's characters are such codes: at least three of them, and no
// character of that block of numbers (Hangul syllables, surrogates) that is
// not one, as a page of real Korean text has.
char32_t codeOf(QChar c)
{
    return c.unicode();
}

char32_t codeOf(char32_t u)
{
    return u;
}

// Works on the code points words() gathers and on the QString text() builds, through the two
// codeOf overloads. One character from 0xAC00 to 0xDFFF that is no such pair, say 0xD0C0, settles
// the whole page as ordinary text.
template<typename Chars>
bool readsUtf8Codes(const Chars &chars)
{
    int pairs = 0;
    for (const auto c : chars) {
        const char32_t u = codeOf(c);
        if (isUtf8Pair(u))
            ++pairs;
        else if (u >= 0xAC00 && u <= 0xDFFF)
            return false;
    }
    return pairs >= 3;
}

// Takes character u (number i of the text page) into the words being built.
void takeChar(fpdf::TextPage tp, int i, char32_t u, const PageBox &pb, WordBuilder &w)
{
    const QString ch = QString::fromUcs4(&u, 1);
    fpdf::RectF r{};
    // A character without a box cannot be placed, so it ends the word just as a space does.
    if (ch.isEmpty() || isBreak(u, ch.at(0)) || !api().FPDFText_GetLooseCharBox(tp, i, &r)) {
        w.flush();
        return;
    }
    // Rotation can swap which corner is left or top, hence the normalizing after conversion.
    const QRectF box = QRectF(pb.toModel(r.left, r.top), pb.toModel(r.right, r.bottom)).normalized();
    double angle = api().FPDFText_GetCharAngle(tp, i);
    // Negative values, which the engine returns on failure, and NaN become 0.
    if (!(angle > 0))
        angle = 0;
    if (!w.text.isEmpty() && startsNewWord(w, angle, box))
        w.flush();
    if (!w.text.isEmpty()) {
        w.box = w.box.united(box);
    } else {
        w.theta = angle;
        w.box = box;
        w.fontSize = api().FPDFText_GetFontSize(tp, i);
    }
    w.text += ch;
    w.last = box;
}

// State of one walk over a page. box is a reference, so the PageInfo it comes from must outlive
// the walk; attrs holds the current path's attributes, which add copies into each piece.
struct PathWalk
{
    const PageBox &box;
    double minLength;
    QList<Segment> out;
    int pathCounter = -1;
    Segment attrs;

    void add(const QPointF &a, const QPointF &b, bool curve)
    {
        if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x())
            || !std::isfinite(b.y()))
            return;
        // For curves the minimum applies to each chord, not to the curve as a whole.
        if (std::hypot(b.x() - a.x(), b.y() - a.y()) < std::max(minLength, kMinPiece))
            return;
        Segment s = attrs;
        s.a = a;
        s.b = b;
        s.curve = curve;
        out.append(s);
    }
};

quint32 rgb(unsigned r, unsigned g, unsigned b)
{
    return ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// Stroke, fill, colours, width and dash of a path drawn with M.
Segment pathAttributes(fpdf::PageObject obj, const Affine &m)
{
    Segment s;
    float width = 0;
    s.width = api().FPDFPageObj_GetStrokeWidth(obj, &width)
        ? width * std::sqrt(std::abs(m.a * m.d - m.b * m.c)) : 0;
    s.dashed = api().FPDFPageObj_GetDashCount(obj) > 0;
    int fillMode = fpdf::FillNone, stroke = 1;
    // If the draw mode cannot be read, Segment's defaults stay: stroked, not filled.
    if (api().FPDFPath_GetDrawMode(obj, &fillMode, &stroke)) {
        s.fill = fillMode != fpdf::FillNone;
        s.stroke = stroke != 0;
    }
    unsigned r = 0, g = 0, b = 0, a = 0;
    if (api().FPDFPageObj_GetStrokeColor(obj, &r, &g, &b, &a))
        s.strokeColor = rgb(r, g, b);
    if (s.fill && api().FPDFPageObj_GetFillColor(obj, &r, &g, &b, &a))
        s.fillColor = rgb(r, g, b);
    return s;
}

QPointF bezier(const QPointF &p0, const QPointF &p1, const QPointF &p2, const QPointF &p3,
               double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

void walkPathSegments(fpdf::PageObject obj, const Affine &m, PathWalk &w)
{
    QPointF current, start;
    QList<QPointF> pending;
    bool started = false;
    const int n = api().FPDFPath_CountSegments(obj);
    for (int i = 0; i < n; ++i) {
        fpdf::PathSegment seg = api().FPDFPath_GetPathSegment(obj, i);
        float x = 0, y = 0;
        if (!seg || !api().FPDFPathSegment_GetPoint(seg, &x, &y))
            continue;
        const QPointF p = w.box.toModel(m.mapX(x, y), m.mapY(x, y));
        const int type = api().FPDFPathSegment_GetType(seg);
        // The first readable point starts the subpath whatever its type, as there is nothing to
        // draw from yet.
        if (type == fpdf::SegMoveTo || !started) {
            current = start = p;
            pending.clear();
        } else if (type == fpdf::SegLineTo) {
            w.add(current, p, false);
            current = p;
            pending.clear();
        } else if (type == fpdf::SegBezierTo) {
            // A curve arrives as three consecutive points, two controls and the end; current stays
            // at the curve's start until the third is in.
            pending.append(p);
            if (pending.size() == 3) {
                QPointF prev = current;
                // Eight chords stand in for the curve. The points are already in model
                // coordinates, which is sound because an affine map of a Bézier curve is the curve
                // of the mapped points.
                for (int k = 1; k <= 8; ++k) {
                    const QPointF next = bezier(current, pending[0], pending[1], pending[2], k / 8.0);
                    w.add(prev, next, true);
                    prev = next;
                }
                current = pending[2];
                pending.clear();
            }
        }
        // The closing edge is a straight piece even after a curve; if the path already ended at
        // its start, add drops it for zero length.
        if (api().FPDFPathSegment_GetClose(seg)) {
            w.add(current, start, false);
            current = start;
        }
        started = true;
    }
}

// Descends depth first, combining each form's matrix with its parent's, so path numbers follow the
// order of objects on the page. Page objects have depth 0.
void walkObject(fpdf::PageObject obj, const Affine &parent, int depth, PathWalk &w)
{
    const int type = api().FPDFPageObj_GetType(obj);
    if (type != fpdf::ObjPath && type != fpdf::ObjForm)
        return;
    const Affine m = combine(objectMatrix(obj), parent);
    if (type == fpdf::ObjForm) {
        if (depth > kMaxFormDepth)
            return;
        const int n = api().FPDFFormObj_CountObjects(obj);
        for (int i = 0; i < n; ++i)
            walkObject(api().FPDFFormObj_GetObject(obj, static_cast<unsigned long>(i)), m,
                       depth + 1, w);
        return;
    }
    if (api().FPDFPath_CountSegments(obj) < 1)
        return;
    w.attrs = pathAttributes(obj, m);
    if (!w.attrs.stroke && !w.attrs.fill)
        return;
    // Numbers start at 0. Invisible paths take none, but a path whose pieces are all too short
    // still uses one up.
    w.attrs.path = ++w.pathCounter;
    walkPathSegments(obj, m, w);
}

bool usable(const PageInfo &info)
{
    return info.page >= 0 && info.size.width() > 0 && info.size.height() > 0;
}

} // namespace

double Segment::length() const
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// Weighted brightness below 200 of 255 counts as dark: red (about 76) does, yellow (about 226)
// does not. An unfilled path is never dark.
bool Segment::darkFill() const
{
    const double r = (fillColor >> 16) & 0xFF, g = (fillColor >> 8) & 0xFF, bl = fillColor & 0xFF;
    return fill && 0.299 * r + 0.587 * g + 0.114 * bl < 200;
}

QList<Word> PdfDocument::words(int page) const
{
    // pageInfo and loadPage lock this mutex again, so it has to be recursive.
    QMutexLocker lock(&Pdfium::mutex());
    const PageInfo info = pageInfo(page);
    if (!usable(info))
        return {};
    fpdf::Page p = loadPage(page);
    if (!p)
        return {};
    fpdf::TextPage tp = api().FPDFText_LoadPage(p);
    if (!tp) {
        api().FPDF_ClosePage(p);
        return {};
    }
    WordBuilder w;
    w.pageRotation = info.rotation;
    const int n = api().FPDFText_CountChars(tp);
    QList<char32_t> chars(std::max(n, 0));
    // All characters are read before any is used, because the verdict on UTF-8 codes needs the
    // whole page.
    for (int i = 0; i < n; ++i)
        chars[i] = api().FPDFText_GetUnicode(tp, i);
    const bool utf8 = readsUtf8Codes(chars);
    for (int i = 0; i < n; ++i)
        takeChar(tp, i, utf8 && isUtf8Pair(chars.at(i)) ? utf8PairCharacter(chars.at(i)) : chars.at(i),
                 info.box, w);
    // No break follows the last character, so the final word is closed here.
    w.flush();
    api().FPDFText_ClosePage(tp);
    api().FPDF_ClosePage(p);
    return w.words;
}

QString PdfDocument::text(int page) const
{
    QMutexLocker lock(&Pdfium::mutex());
    // This page comes from the second document handle, with annotations flattened in, so its
    // characters may differ from those words() sees.
    fpdf::Page p = loadShownPage(page);
    if (!p)
        return {};
    QString out;
    if (fpdf::TextPage tp = api().FPDFText_LoadPage(p)) {
        const int n = api().FPDFText_CountChars(tp);
        if (n > 0) {
            // UTF-16 with a closing zero that the count includes.
            QList<unsigned short> buffer(qsizetype(n) + 1);
            const int got = api().FPDFText_GetText(tp, 0, n, buffer.data());
            if (got > 1)
                out = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer.constData()),
                                         got - 1);
            if (readsUtf8Codes(out)) {
                for (QChar &c : out) {
                    // Decoded values are at most 0x7FF, so each fits the one UTF-16 unit it
                    // replaces.
                    if (isUtf8Pair(c.unicode()))
                        c = QChar(char16_t(utf8PairCharacter(c.unicode())));
                }
            }
        }
        api().FPDFText_ClosePage(tp);
    }
    api().FPDF_ClosePage(p);
    return out;
}

QList<Segment> PdfDocument::segments(int page, double minLength) const
{
    QMutexLocker lock(&Pdfium::mutex());
    const PageInfo info = pageInfo(page);
    if (!usable(info))
        return {};
    fpdf::Page p = loadPage(page);
    if (!p)
        return {};
    // minLength is in points of model space, after all matrices have been applied.
    PathWalk w{info.box, minLength, {}, -1, {}};
    const int n = api().FPDFPage_CountObjects(p);
    for (int i = 0; i < n; ++i)
        walkObject(api().FPDFPage_GetObject(p, i), Affine{}, 0, w);
    api().FPDF_ClosePage(p);
    return w.out;
}

} // namespace kol
