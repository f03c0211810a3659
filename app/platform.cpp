/*
 * Adapts start-up and windows to the desktop. hasCompositor() decides from the Qt platform name
 * and, on X11, from the owner of the compositor selection. prepareWindows() and adaptWindow() both
 * ask it, so the alpha buffer and the square corners follow the same test.
 */
#include "app/platform.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QVariant>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define ZMO_HAVE_XCB 1
#endif

namespace platform {
namespace {

#ifdef ZMO_HAVE_XCB
// An X11 compositor owns the selection _NET_WM_CM_S<screen>.
bool x11Compositor(xcb_connection_t *connection, int screen)
{
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    // The 1 asks only for an atom that already exists. If no client ever made the name, the reply
    // carries no atom, the owner request then fails with a null reply, and the result is false.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, name.size(), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool composited = owner && owner->owner != XCB_NONE;
    // xcb replies belong to the caller; free() accepts the null owner of a failed request.
    free(owner);
    free(atom);
    return composited;
}
#endif

} // namespace

void prepareEnvironment(bool hiddenShot)
{
#ifdef Q_OS_MACOS
    if (hiddenShot)
        qputenv("QT_MAC_DISABLE_FOREGROUND_APPLICATION_TRANSFORM", "1");
#else
    Q_UNUSED(hiddenShot);
#endif
}

bool hasCompositor()
{
    const QString name = QGuiApplication::platformName();
    if (name == QLatin1String("xcb")) {
#ifdef ZMO_HAVE_XCB
        if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            return x11Compositor(x11->connection(), 0);
#endif
        // Reached without the native X11 interface, or in a build without the xcb header: X11 then
        // counts as not composited.
        return false;
    }
    // Wayland, macOS and Windows always composite; offscreen and the
    // framebuffer plug-ins never show translucency.
    return !(name == QLatin1String("offscreen") || name == QLatin1String("minimal")
        || name == QLatin1String("linuxfb") || name == QLatin1String("vnc"));
}

void prepareWindows()
{
    QQuickWindow::setDefaultAlphaBuffer(hasCompositor());
}

void adaptWindow(QWindow *window)
{
    if (window)
        window->setProperty("squareCorners", !hasCompositor());
}

} // namespace platform
