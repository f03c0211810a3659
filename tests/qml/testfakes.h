#pragma once
#include <QString>

class QObject;
class QQmlEngine;

namespace testfakes {

// Registers the QML fakes of fakesDir in place of the native singletons.
void registerAll(const QString &fakesDir);

} // namespace testfakes
