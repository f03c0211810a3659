/*
 * Computes the geometry of one montage sheet and, if a painter is given, paints it along the way.
 * A running y moves down past the sheet title and the text blocks, and the grid of clips takes the
 * height that is left. Each cell then gets a scale, a target rectangle and a page-to-sheet
 * transform, which the painting of that clip receives as they are. Text heights are measured with
 * or without a painter, so the inspection can call this with a null one and judge the same scales
 * that are painted.
 */
#include "domains/sgl/layout.h"

#include "domains/sgl/log.h"
#include "domains/sgl/sheetpaint.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace sgl {

namespace {

constexpr double kMargin = 26;
constexpr double kGap = 12;
constexpr double kCaptionBand = 27; // clip title and caption above the target
constexpr double kSheetTitleCap = 36;
// Floor for the height offered to a picture when its scale is computed.
constexpr double kMinPicture = 20;

// Tries an Onest already known to the font database, then the copies in the program's resources,
// then the application's font and at last the system's general one.
QString chooseFamily()
{
    const QString onest = QStringLiteral("Onest");
    if (QFontDatabase::families().contains(onest))
        return onest;
    for (const char *file : { "Onest-Regular.ttf", "Onest-Bold.ttf" }) {
        const QString path = QStringLiteral(":/qt/qml/ZMOffice/fonts/") + QLatin1String(file);
        if (QFile::exists(path))
            (void)QFontDatabase::addApplicationFont(path);
    }
    // The list is read again because registering the files above may have added the family; a
    // failed registration simply falls through to the next choice.
    if (QFontDatabase::families().contains(onest))
        return onest;
    QString family = QGuiApplication::font().family();
    if (family.isEmpty())
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    qCInfo(lcSgl) << "Onest is missing; montage sheets use" << family;
    return family;
}

// The numbered marks: a label and a kind other than a text mark.
QList<int> numberedMarks(const Clip &clip)
{
    QList<int> out;
    for (int i = 0; i < clip.marks.size(); ++i) {
        const Mark &m = clip.marks.at(i);
        const Kind *kind = findKind(m.kind);
        // Compares the id of the kind that was found; the raw text of the mark serves just when no
        // kind matches.
        const QString id = kind ? kind->id : m.kind;
        if (!m.label.trimmed().isEmpty() && id != QLatin1String("text"))
            out << i;
    }
    return out;
}

// Maps the region's corner that becomes top-left after the turn onto topLeft: bottom-left for 90,
// bottom-right for 180, top-right for 270. For 90 with region x 100, y 200, 50 × 30, s 2 and
// topLeft (10, 20), page point (100, 230) gives x = -460 + 10 + 460 = 10 and y = 200 + 20 - 200 =
// 20. At 90 and 270 the region lands rh·s wide and rw·s high.
QTransform pageToSheet(const Clip &clip, const QPointF &topLeft, double s)
{
    const double X = topLeft.x(), Y = topLeft.y();
    const double rx = clip.region.x(), ry = clip.region.y();
    const double rw = clip.region.width(), rh = clip.region.height();
    switch (clip.rotate) {
    case 90:
        return QTransform(0, s, -s, 0, X + (ry + rh) * s, Y - rx * s);
    case 180:
        return QTransform(-s, 0, 0, -s, X + (rx + rw) * s, Y + (ry + rh) * s);
    case 270:
        return QTransform(0, -s, s, 0, X - ry * s, Y + (rx + rw) * s);
    default:
        return QTransform(s, 0, 0, s, X - rx * s, Y - ry * s);
    }
}

// Fits the picture into what the caption band and the legend leave, keeping its proportions and
// centring it across the cell. In a 500 × 300 cell with a shown size of 200 × 200 and a legend
// estimated at 28, the reserve is 34 and 300 - 27 - 34 = 239 remains. The scale is min(239 / 200,
// 500 / 200) = 1.195, and the 239 wide target starts 130.5 from the cell's left edge.
PlacedClip placeClip(const Clip &clip, const QRectF &cell)
{
    PlacedClip placed;
    placed.cell = cell;
    placed.numbered = numberedMarks(clip);
    const double w = cell.width(), h = cell.height();
    const QSizeF shown = clip.shownSize();
    const double sw = shown.width(), sh = shown.height();
    double scale = 1;
    // Guards the divisions below; without a size the scale stays 1.
    if (sw > 0 && sh > 0) {
        const QFont legend = sheetFont(sheet::kLegendSize, false);
        double estimate = 0;
        int i = 0;
        // Legend numbers run from 1 over the numbered marks and so may differ from the marks' own
        // indices.
        for (int index : placed.numbered) {
            const QString entry
                = QStringLiteral("%1 — %2").arg(++i).arg(clip.marks.at(index).label.simplified());
            estimate += sheet::textHeight(legend, w - 14, entry) + 2;
        }
        // The legend may claim at most 35% of the cell's height, so long labels can't squeeze the
        // picture out. The 6 points of spacing are added just when there is a legend.
        double reserve = std::min(0.35 * h, estimate);
        reserve = reserve > 0 ? reserve + 6 : 0;
        // The floor keeps the scale above zero even when the texts above the grid leave a cell
        // lower than its caption band.
        const double available = std::max(h - kCaptionBand - reserve, kMinPicture);
        scale = std::min(available / sh, w / sw);
    }
    placed.scale = scale;
    placed.target
        = QRectF(cell.x() + (w - sw * scale) / 2, cell.y() + kCaptionBand, sw * scale, sh * scale);
    placed.toSheet = pageToSheet(clip, placed.target.topLeft(), scale);
    return placed;
}

} // namespace

QFont sheetFont(int size, bool bold)
{
    // Chosen at the first call and kept for the life of the program, so a later change of the
    // application's font has no effect. The first call needs a running QGuiApplication, as the
    // font database does.
    static const QString family = chooseFamily();
    QFont font(family);
    font.setPixelSize(size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

QList<PlacedClip> layoutSheet(QPainter *painter, const Montage &montage, int sheetIndex,
    const QString &notice, const ClipPictures &pictures)
{
    if (sheetIndex < 0 || sheetIndex >= montage.sheets.size())
        return {};
    const Sheet &sheetData = montage.sheets.at(sheetIndex);
    const QSizeF size = montage.sheetSize();
    const double W = size.width(), H = size.height();
    const double C = W - 2 * kMargin;

    // Header band.
    if (painter && !notice.isEmpty())
        sheet::line(painter, QRectF(kMargin, 8, C, 10), notice, sheetFont(sheet::kNoticeSize, true),
            sheet::kNotice, Qt::ElideNone);
    // The header band has fixed positions and the content below starts at 45 in any case, so a
    // notice or a long title shifts nothing.
    if (painter) {
        sheet::line(painter, QRectF(kMargin, 22, C - 90, 15),
            QStringLiteral("Сглобка: ") + montage.title.simplified(),
            sheetFont(sheet::kTitleSize, true), sheet::kMainText, Qt::ElideRight);
        sheet::line(painter, QRectF(W - 116, 22, 90, 15),
            QStringLiteral("лист %1 от %2").arg(sheetIndex + 1).arg(montage.sheets.size()),
            sheetFont(sheet::kNumberSize, false), sheet::kSecondary, Qt::ElideNone, Qt::AlignRight);
        sheet::rule(painter, QPointF(kMargin, 40), QPointF(W - kMargin, 40));
    }
    double y = 45;
    const QString sheetTitle = sheetData.title.simplified();
    if (!sheetTitle.isEmpty()) {
        const QFont font = sheetFont(sheet::kSheetTitleSize, true);
        // A title that wraps to more than 36 points is given just that much, so it can't push the
        // grid further down.
        const double h = std::min(sheet::textHeight(font, C, sheetTitle), kSheetTitleCap);
        if (painter)
            sheet::wrapped(painter, QRectF(kMargin, y, C, h), sheetTitle, font, sheet::kMainText);
        y += h;
    }
    y += 3;

    struct Block
    {
        QString label;
        QString text;
        double cap;
        QColor color;
    };
    QList<Block> blocks;
    // Question and answer appear on the first sheet alone, so the grid of later sheets can start
    // higher.
    if (sheetIndex == 0) {
        blocks.append({ QStringLiteral("Въпрос:"), montage.question, 48, sheet::kMainText });
        blocks.append({ QStringLiteral("Отговор:"), montage.answer, 84, sheet::kMainText });
    }
    blocks.append({ QString(), sheetData.note, 48, sheet::kSecondary });
    const QFont blockFont = sheetFont(sheet::kBlockSize, false);
    for (const Block &b : blocks) {
        // A blank block takes no height, not even the gap of 2 after it.
        if (b.text.trimmed().isEmpty())
            continue;
        const QString text = b.label.isEmpty() ? b.text.simplified()
                                               : b.label + QLatin1Char(' ') + b.text.simplified();
        const double h = std::min(sheet::textHeight(blockFont, C, text), b.cap);
        if (painter)
            sheet::wrapped(painter, QRectF(kMargin, y, C, h), text, blockFont, b.color);
        y += h + 2;
    }
    // Top of the grid. Without a sheet title and blocks it is 45 + 3 + 4 = 52.
    const double T = y + 4;

    // Grid.
    const QList<Clip> &clips = sheetData.clips;
    const int n = int(clips.size());
    int columns = 1;
    // Two clips stand side by side on a landscape sheet and one above the other on a portrait one;
    // from three on there are two columns either way.
    if (n == 2)
        columns = montage.landscape ? 2 : 1;
    else if (n >= 3)
        columns = 2;
    // Rounds up, so 3 clips in 2 columns make 2 rows. A sheet without clips counts as one row,
    // since 0 would be a divisor two lines below.
    const int rows = n <= 0 ? 1 : (n + columns - 1) / columns;
    const double cw = (C - kGap * (columns - 1)) / columns;
    // On a sheet of 842 × 595 with T at 52 and three clips, C is 790, cw is (790 - 12) / 2 = 389
    // and ch is (595 - 26 - 52 - 12) / 2 = 252.5.
    const double ch = (H - kMargin - T - kGap * (rows - 1)) / rows;

    QList<PlacedClip> placed;
    placed.reserve(n);
    for (int k = 0; k < n; ++k) {
        const int column = k % columns, row = k / columns;
        // An odd last clip in two columns gets the full width C: of three clips, the one with k =
        // 2.
        const bool aloneInLastRow = columns == 2 && n % columns == 1 && k == n - 1;
        const QRectF cell(
            kMargin + column * (cw + kGap), T + row * (ch + kGap), aloneInLastRow ? C : cw, ch);
        placed << placeClip(clips.at(k), cell);
        // Painting takes the PlacedClip just computed, so picture and returned geometry can't
        // drift apart. A clip without an entry in pictures is passed a null image.
        if (painter)
            sheet::clip(
                painter, clips.at(k), k + 1, placed.last(), pictures.value({ sheetIndex, k }));
    }
    return placed;
}

} // namespace sgl
