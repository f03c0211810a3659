#pragma once
// The pieces of a painted montage sheet, drawn by the layout pass into the
// rectangles it has measured. The painter works in sheet points.
#include "domains/sgl/layout.h"

#include <QColor>

class QPainter;

namespace sgl::sheet {

inline const QColor kMainText(0x1C, 0x24, 0x33);
inline const QColor kSecondary(0x56, 0x62, 0x7A);
inline const QColor kRule(0xB7, 0xC2, 0xD0);
inline const QColor kNotice(0xC0, 0x00, 0x00);

// Font sizes of the sheet's texts, in points.
inline constexpr int kNoticeSize = 7;
inline constexpr int kTitleSize = 11;
inline constexpr int kNumberSize = 8;
inline constexpr int kSheetTitleSize = 13;
inline constexpr int kBlockSize = 9;
inline constexpr int kClipTitleSize = 10;
inline constexpr int kCaptionSize = 7;
inline constexpr int kLegendSize = 8;
inline constexpr int kBadgeSize = 7;
inline constexpr int kTextMarkSize = 8;

// The height of the text wrapped at `width` (left-aligned, word wrap).
[[nodiscard]] double textHeight(const QFont &font, double width, const QString &text);

// One line of text, left-aligned (or as `align` says) and vertically centred,
// elided to the rectangle's width as `elide` says.
void line(QPainter *p, const QRectF &rect, const QString &text, const QFont &font,
    const QColor &color, Qt::TextElideMode elide, Qt::Alignment align = Qt::AlignLeft);
// Wrapped text cut off at the rectangle.
void wrapped(
    QPainter *p, const QRectF &rect, const QString &text, const QFont &font, const QColor &color);
void rule(QPainter *p, const QPointF &from, const QPointF &to);

// A clip's title, caption, picture, marks, badges, frame and legend.
void clip(
    QPainter *p, const Clip &clip, int number, const PlacedClip &placed, const QImage &picture);

} // namespace sgl::sheet
