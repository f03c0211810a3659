// The shared main of every test executable. Keeps tests away from the home
// folder: XDG folders and Qt's standard paths point into a temporary folder.
#include "support/testmain.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef ZMO_TEST_GUI
#include <QGuiApplication>
#endif

int main(int argc, char **argv)
{
    QTemporaryDir home;
    const QByteArray base = home.path().toUtf8();
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_DATA_HOME", base + "/data");
    qputenv("XDG_CACHE_HOME", base + "/cache");
    qputenv("XDG_RUNTIME_DIR", base + "/runtime");
    qputenv("HOME", base + "/home");
    QStandardPaths::setTestModeEnabled(true);
#ifdef ZMO_TEST_GUI
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("ZM"));
    QCoreApplication::setApplicationName(QStringLiteral("ZM Office"));
    return testmain::runAll(argc, argv);
}
