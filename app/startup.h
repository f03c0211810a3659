#pragma once
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QQmlApplicationEngine;

namespace startup {

// Which font files of a folder a call takes: those that the window's first
// frame and the splash show (the interface face, the icons, the splash's
// title face), the others (the document faces), or every one.
enum class Fonts { FirstFrame, Later, All };

// The *.ttf and *.otf files of dir (no subfolders) of that part, by name.
QStringList fontFiles(const QString &dir, Fonts which = Fonts::All);

// Adds those files to the application's font database; a file it refuses
// gives the warning "Font not loaded: %s". Returns the number of files
// refused. The font database may be called from any thread: the program
// registers the later part on a worker while the window loads.
int registerFonts(const QString &dir, Fonts which = Fonts::All);

// The two roads from a ready application to the shown main window.
class Launcher : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QUrl splash;
        QUrl main;
        bool hiddenShot = false;
        // From the splash's creation to the main window's.
        int handOverMs = 350;
        // Ends the event loop with the given status (QCoreApplication::exit).
        std::function<void(int)> exit;
        // Called once, after the first frame of the first window shown (the
        // splash or the main window): what can wait for the window starts.
        std::function<void()> firstFrame = {};
    };

    Launcher(QQmlApplicationEngine &engine, Options options);

    // The splash window first, the main window 350 ms later once it exists;
    // without a splash window, the main window at once.
    void startWithSplash();
    // The main window at once; returns it (none when Main is not a window).
    QQuickWindow *startAtOnce();

    QQuickWindow *mainWindow() const { return m_main; }

private:
    QQuickWindow *loadMain();
    void watchFirstFrame(QQuickWindow *window);
    void showMain();
    void handOver(QQuickWindow *splash);
    void onCreationFailed(const QUrl &url);

    QQmlApplicationEngine &m_engine;
    Options m_options;
    QPointer<QQuickWindow> m_main;
    bool m_framed = false;
};

} // namespace startup
