/*
 * Gathers test classes during static initialisation, runs them one after another under a single
 * exit code, and offers a wait that keeps events flowing.
 */
#include "support/testmain.h"

#include <QCoreApplication>
#include <QTest>
#include <QVector>

#include <utility>

namespace testmain {
namespace {
QVector<std::pair<QByteArray, Factory>> &registry()
{
    // Built on first use, so registerTest() works from static initialisers of other source files,
    // whose order is not fixed.
    static QVector<std::pair<QByteArray, Factory>> r;
    return r;
}
} // namespace

bool registerTest(const char *name, Factory factory)
{
    registry().append({QByteArray(name), std::move(factory)});
    return true;
}

// Runs every registered class; "--class NAME" runs only that class, and the
// remaining arguments go to Qt Test as usual.
int runAll(int argc, char **argv)
{
    QStringList args;
    QByteArray only;
    for (int i = 0; i < argc; ++i) {
        if (qstrcmp(argv[i], "--class") == 0 && i + 1 < argc) {
            only = argv[++i];
            continue;
        }
        args << QString::fromLocal8Bit(argv[i]);
    }
    int failures = 0;
    int ran = 0;
    for (const auto &[name, factory] : registry()) {
        if (!only.isEmpty() && name != only)
            continue;
        QObject *obj = factory();
        failures += QTest::qExec(obj, args);
        delete obj;
        ++ran;
    }
    if (!only.isEmpty() && ran == 0) {
        qWarning("No test class %s", only.constData());
        return 1;
    }
    // Reduced to 0 or 1, as an exit status keeps just 8 bits and 256 failures would read as 0.
    return failures > 0 ? 1 : 0;
}

bool waitFor(const std::function<bool()> &cond, int guardMs)
{
    // These rounds do not sleep, so a condition that needs only queued events is met without
    // delay.
    for (int i = 0; i < 1000; ++i) {
        if (cond())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return QTest::qWaitFor(cond, guardMs);
}

} // namespace testmain
