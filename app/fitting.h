#pragma once
#include <QByteArray>
#include <QRect>
#include <QSize>

#include <optional>

class QWindow;

namespace fitting {

// The main window's place on the screen and the ratio of its new width to
// the width it had.
struct Fit
{
    QRect geometry;
    qreal fitScale = 1;
};

// Shrinks a window of size current (never below minimum, never enlarged) so
// that it leaves 32 px of the available area free each way, and centres it;
// a window larger than the area sits at the area's left or top edge.
Fit fitWindow(QSize current, QSize minimum, QRect area);

// "WxH" (as in ZMO_SHOT_SCREEN): exactly two parts split at "x", a part that
// is not an integer reads as 0; anything else gives no size.
std::optional<QSize> parseSize(const QByteArray &value);

// Fits, places and shows the window. hiddenShot shows it almost transparent,
// without input or focus, and does not raise it.
void fitToScreen(QWindow *window, bool hiddenShot);

} // namespace fitting
