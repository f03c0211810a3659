#pragma once
#include <QByteArray>
#include <QString>

class QQuickWindow;

// The screenshot automation: steered by ZMO_SHOT* variables, it drives the
// main window and saves a picture of it.
namespace shot {

// ZMO_SHOT names a PNG file (any letter case) and no send probe runs: the
// run saves the picture and quits.
bool takesPicture(const QByteArray &shotPath, bool probeSend);

// The picture's time in ms from the automation start: ZMO_SHOT_MS when it is
// a positive integer, else 3000.
int pictureDelay(const QByteArray &shotMs);

// Grabs the window's scene, saves it to path (format by suffix), logs
// "ZMO_SHOT: записана|НЕ е записана PATH"; returns whether it was written.
bool savePicture(QQuickWindow *window, const QString &path);

// Schedules, from now, the steps whose variables are set.
void schedule(QQuickWindow *window);

} // namespace shot
