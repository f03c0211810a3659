#include "app/startup.h"

#include "app/fitting.h"
#include "app/log.h"
#include "app/platform.h"

#include <QDir>
#include <QFontDatabase>
#include <QMetaObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>

namespace startup {

QStringList fontFiles(const QString &dir, Fonts which)
{
    // What the first frame and the splash show: Theme.sans, Theme.icons
    // (both styles) and the splash's title.
    static const QStringList firstFrame = { QStringLiteral("Onest-"),
        QStringLiteral("MaterialSymbols"), QStringLiteral("Michroma-") };
    QStringList files = QDir(dir).entryList(
        { QStringLiteral("*.ttf"), QStringLiteral("*.otf") }, QDir::Files, QDir::Name);
    if (which == Fonts::All)
        return files;
    files.removeIf([&](const QString &name) {
        const bool first = std::any_of(firstFrame.cbegin(), firstFrame.cend(),
            [&](const QString &prefix) { return name.startsWith(prefix); });
        return first != (which == Fonts::FirstFrame);
    });
    return files;
}

int registerFonts(const QString &dir, Fonts which)
{
    int refused = 0;
    for (const QString &name : fontFiles(dir, which)) {
        const QString path = dir + QLatin1Char('/') + name;
        if (QFontDatabase::addApplicationFont(path) < 0) {
            qCWarning(lcApp, "Font not loaded: %s", path.toLocal8Bit().constData());
            ++refused;
        }
    }
    return refused;
}

Launcher::Launcher(QQmlApplicationEngine &engine, Options options)
    : m_engine(engine), m_options(std::move(options))
{
    connect(&m_engine, &QQmlApplicationEngine::objectCreationFailed, this,
        &Launcher::onCreationFailed, Qt::QueuedConnection);
}

// Only the main window is needed: a splash that cannot be created is skipped
// (the main window is then shown at once), a main window that cannot be
// created ends the program with -1.
void Launcher::onCreationFailed(const QUrl &url)
{
    if (url == m_options.main) {
        m_options.exit(-1);
        return;
    }
    qCWarning(lcApp, "Splash not loaded: %s", qUtf8Printable(url.toString()));
}

QQuickWindow *Launcher::loadMain()
{
    m_engine.load(m_options.main);
    const QList<QObject *> roots = m_engine.rootObjects();
    m_main = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.last());
    platform::adaptWindow(m_main);
    return m_main;
}

void Launcher::showMain()
{
    watchFirstFrame(m_main);
    fitting::fitToScreen(m_main, m_options.hiddenShot);
}

// The frame is swapped on the render thread where there is one; the call
// runs on this thread.
void Launcher::watchFirstFrame(QQuickWindow *window)
{
    if (!window || !m_options.firstFrame || m_framed)
        return;
    connect(window, &QQuickWindow::frameSwapped, this, [this] {
        if (m_framed)
            return;
        m_framed = true;
        m_options.firstFrame();
    }, Qt::QueuedConnection);
}

QQuickWindow *Launcher::startAtOnce()
{
    loadMain();
    showMain();
    return m_main;
}

void Launcher::startWithSplash()
{
    m_engine.load(m_options.splash);
    const QList<QObject *> roots = m_engine.rootObjects();
    auto *splash = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!splash) {
        startAtOnce();
        return;
    }
    watchFirstFrame(splash);
    connect(splash, SIGNAL(finished()), splash, SLOT(close()));
    QTimer::singleShot(m_options.handOverMs, this, [this, splash = QPointer<QQuickWindow>(splash)] {
        if (splash)
            handOver(splash);
    });
}

// The main window is created hidden while the splash still shows; once the
// splash has finished and hidden itself, the main window takes its place.
void Launcher::handOver(QQuickWindow *splash)
{
    loadMain();
    connect(splash, &QWindow::visibleChanged, this, [this, splash](bool visible) {
        if (visible)
            return;
        showMain();
        splash->deleteLater();
    });
    QMetaObject::invokeMethod(splash, "ready");
}

} // namespace startup
