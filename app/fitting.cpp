/*
 * Sizes, places and shows a window. fitToScreen() takes the screen's usable area, lets fitWindow()
 * work out the geometry by arithmetic alone, and applies it together with the fitScale property
 * before the window is shown. A null window is ignored, and without a screen the window is shown
 * as it is.
 */
#include "app/fitting.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QVariant>
#include <QWindow>

#include <algorithm>

namespace fitting {
namespace {

constexpr int kMargin = 32;

// The screen's available area; ZMO_SHOT_SCREEN replaces its size.
QRect availableArea(const QScreen *screen)
{
    QRect area = screen->availableGeometry();
    if (const auto size = parseSize(qgetenv("ZMO_SHOT_SCREEN")))
        area.setSize(*size);
    return area;
}

void showWindow(QWindow *window, bool hiddenShot)
{
    if (hiddenShot) {
        window->setFlags(
            window->flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
        window->setOpacity(0.02);
        window->show();
        return;
    }
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace

Fit fitWindow(QSize current, QSize minimum, QRect area)
{
    // A 1400 px wide window with a minimum of 900 on a 1366 px area gets min(1400, max(1334, 900))
    // = 1334, a left offset of 16 and a fitScale of about 0.95.
    const int w = std::min(current.width(), std::max(area.width() - kMargin, minimum.width()));
    const int h = std::min(current.height(), std::max(area.height() - kMargin, minimum.height()));
    const int left = area.left() + std::max(0, (area.width() - w) / 2);
    const int top = area.top() + std::max(0, (area.height() - h) / 2);
    Fit fit;
    fit.geometry = QRect(left, top, w, h);
    fit.fitScale = current.width() > 0 ? qreal(w) / current.width() : 1.0;
    return fit;
}

std::optional<QSize> parseSize(const QByteArray &value)
{
    const QList<QByteArray> parts = value.split('x');
    // "800x" has two parts and gives 800 by 0, while "800" has one and gives no size. An unset
    // variable reads as empty, also one part, so the real area stays.
    if (parts.size() != 2)
        return std::nullopt;
    bool ok = false;
    int w = parts.at(0).toInt(&ok);
    if (!ok)
        w = 0;
    int h = parts.at(1).toInt(&ok);
    if (!ok)
        h = 0;
    return QSize(w, h);
}

void fitToScreen(QWindow *window, bool hiddenShot)
{
    if (!window)
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const Fit fit = fitWindow(window->size(), window->minimumSize(), availableArea(screen));
        window->resize(fit.geometry.size());
        window->setPosition(fit.geometry.topLeft());
        window->setProperty("fitScale", fit.fitScale);
    }
    showWindow(window, hiddenShot);
}

} // namespace fitting
