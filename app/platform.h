#pragma once

class QWindow;

// What differs between the desktops the program runs on. The main window is
// drawn frameless with rounded, translucent corners; that needs a compositor,
// which a bare X11 display does not have.
namespace platform {

// Before the application exists: variables the platform plug-ins read.
void prepareEnvironment(bool hiddenShot);

// Whether the window system composites translucent windows.
bool hasCompositor();

// After the application exists, before any window: an alpha buffer for
// translucent windows where a compositor draws them.
void prepareWindows();

// Tells a loaded main window to draw square and opaque where nothing
// composites it (its "squareCorners" property).
void adaptWindow(QWindow *window);

} // namespace platform
