#include "app/shot.h"

#include "app/log.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

namespace shot {

bool takesPicture(const QByteArray &shotPath, bool probeSend)
{
    return !probeSend && shotPath.toLower().endsWith(".png");
}

int pictureDelay(const QByteArray &shotMs)
{
    bool ok = false;
    const int ms = shotMs.toInt(&ok);
    return ok && ms > 0 ? ms : 3000;
}

bool savePicture(QQuickWindow *window, const QString &path)
{
    const QImage image = window->grabWindow();
    const bool saved = !image.isNull() && image.save(path);
    qCInfo(lcApp, "ZMO_SHOT: %s %s", saved ? "записана" : "НЕ е записана", qUtf8Printable(path));
    return saved;
}

void schedule(QQuickWindow *window)
{
    const QByteArray path = qgetenv("ZMO_SHOT");
    if (!takesPicture(path, qEnvironmentVariableIsSet("ZMO_PROBE_SEND")))
        return;
    QTimer::singleShot(pictureDelay(qgetenv("ZMO_SHOT_MS")), window,
        [window = QPointer<QQuickWindow>(window), path] {
            if (window)
                (void)savePicture(window, QString::fromLocal8Bit(path));
            QCoreApplication::quit();
        });
}

} // namespace shot
