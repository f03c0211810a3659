#pragma once
#include <QObject>
#include <QTest>
#include <functional>

// A wait in a test guards against a hang; it is no time limit. On a loaded
// machine a step may take far longer than Qt's default five seconds.
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 60000)
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 60000)

// Registration of Qt Test classes, so that one executable runs several classes.
namespace testmain {
using Factory = std::function<QObject *()>;
bool registerTest(const char *name, Factory factory);
int runAll(int argc, char **argv);
// Processes events until cond holds: a quick round first, then a wait for the
// state whose bound (a minute) only guards against a hang, so that work in
// another thread or process may take as long as a loaded machine needs.
bool waitFor(const std::function<bool()> &cond, int guardMs = 60000);
} // namespace testmain

#define ZMO_TEST(Class)                                                                        \
    static const bool zmoTestRegistered_##Class =                                              \
        testmain::registerTest(#Class, [] { return static_cast<QObject *>(new Class); });
