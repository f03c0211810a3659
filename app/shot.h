#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QObject;
class QQuickWindow;

// The screenshot automation: steered by ZMO_SHOT* variables, it drives the
// main window into a chosen state and saves a picture of it. Each step runs
// only when its own variable is set, waits for what it acts on, and the next
// step waits for the state it led to; the picture is the frame after the
// last. Time is only an upper bound: a state that does not come within it
// fails the run loudly.
namespace shot {

// ZMO_SHOT names a PNG file (any letter case) and no send probe runs: the
// run saves the picture and quits.
bool takesPicture(const QByteArray &shotPath, bool probeSend);

// The longest wait for the states of a run: ZMO_SHOT_MS when it is a
// positive integer, else 60 s.
int stateBound(const QByteArray &shotMs);

// One step of the automation: it acts once ready holds, and the next step
// begins once reached holds. A missing predicate holds at once.
struct Step
{
    QString name;
    std::function<bool()> ready;
    std::function<void()> act;
    std::function<bool()> reached;
};

// Runs steps in order from the window's first frame, checking at every frame
// the window shows and on a short poll (a still window draws no frames).
// finished(true) follows the last step's state; when the bound passes first,
// it logs "ZMO_SHOT: състоянието „NAME“ не настъпи за N ms" and emits
// finished(false).
class StepRunner : public QObject
{
    Q_OBJECT

public:
    StepRunner(QQuickWindow *window, QList<Step> steps, int boundMs);
    void start();

signals:
    void finished(bool reached);

private:
    void check();

    QQuickWindow *m_window;
    QList<Step> m_steps;
    int m_boundMs;
    int m_next = 0;
    bool m_acted = false;
    bool m_framed = false;
    bool m_over = false;
    QElapsedTimer m_clock;
    QTimer m_poll;
};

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

// The steps whose variables are set, in their order.
QList<Step> steps(QQuickWindow *window);

// Runs the steps from now and, when ZMO_SHOT names a picture, saves it
// and quits (exit status 1 when a state did not come).
void schedule(QQuickWindow *window);

} // namespace shot
