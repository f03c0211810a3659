#pragma once
#include <QObject>
#include <functional>

// Registration of Qt Test classes, so that one executable runs several classes.
namespace testmain {
using Factory = std::function<QObject *()>;
bool registerTest(const char *name, Factory factory);
int runAll(int argc, char **argv);
} // namespace testmain

#define ZMO_TEST(Class)                                                                        \
    static const bool zmoTestRegistered_##Class =                                              \
        testmain::registerTest(#Class, [] { return static_cast<QObject *>(new Class); });
