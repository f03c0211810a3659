#pragma once
#include <QByteArray>
#include <QPointF>
#include <QString>

#include <optional>

class QObject;
class QQuickWindow;

// The screenshot automation: steered by ZMO_SHOT* variables, it drives the
// main window into a chosen state and saves a picture of it. Every step is a
// single-shot timer from the automation start and runs only when its own
// variable is set; a step whose target is missing does nothing.
namespace shot {

// ZMO_SHOT names a PNG file (any letter case) and no send probe runs: the
// run saves the picture and quits.
bool takesPicture(const QByteArray &shotPath, bool probeSend);

// The picture's time in ms from the automation start: ZMO_SHOT_MS when it is
// a positive integer, else 3000. With ZMO_SHOT_DOC and no ZMO_SHOT_MS the
// picture waits instead for the document view to show that document (with
// ZMO_SHOT_APPROVE: for the approval its approve button records) and logs
// "ZMO_SHOT_DOC: …" lines with what it shows.
int pictureDelay(const QByteArray &shotMs);

// The times that follow ZMO_SHOT_MS (its integer value, 0 when unset).
int hoverDelay(int shotMs);
int topDelay(int shotMs);

// A variable's integer or real value: 0 when it is not a number.
int readInt(const QByteArray &value);
double readReal(const QByteArray &value);

// "x,y": exactly two parts split at ","; a part that is not a number reads
// as 0; anything else gives no point.
std::optional<QPointF> parsePoint(const QByteArray &value);

// Grabs the window's scene, saves it to path (format by suffix), logs
// "ZMO_SHOT: записана|НЕ е записана PATH"; returns whether it was written.
bool savePicture(QQuickWindow *window, const QString &path);

// The application state singleton of the window's engine, or none.
QObject *appState(QQuickWindow *window);

// The first object of the window (its items, popups and their children)
// with that object name, or none.
QObject *findObject(QQuickWindow *window, const QString &name);

// Selects the n-th real chat among the sessions rows of the application
// state and logs "ZMO_SHOT_CHAT: N от COUNT чата"; returns the count reached.
int selectChat(QObject *state, int n);

// Schedules, from now, the steps whose variables are set.
void schedule(QQuickWindow *window);

} // namespace shot
