#pragma once
#include <functional>

class QObject;
class QQmlEngine;

namespace nativeqml {

// The demonstration data read from the module's mock.json: what the program
// gives MockData unless a runner names another.
QObject *resourceMockData(QQmlEngine *engine);

// Gives the object that stands behind one QML singleton in the given engine.
// The program's models return their one process-wide instance (owned by
// native code); tests return a fake made for that engine.
using Factory = std::function<QObject *(QQmlEngine *)>;

// The native singletons that the QML of the module ZMOffice reaches by name.
struct Singletons
{
    Factory chats;    // Chats: the chat engine
    Factory orders;   // Orders: the orders model
    Factory folders;  // Folders: the attached-folders model
    Factory settings; // Settings: the application settings
    Factory usage;    // Usage: the token-usage summary
    Factory tp = {};  // Tp: the proposal markup bridge
    Factory updater = {}; // Updater: application updates
    Factory mockData = resourceMockData; // MockData: the demonstration data
};

// Registers each singleton of the module ZMOffice 1.0 under its QML name,
// before any engine loads the module. Call it once per process. A factory
// left empty is not registered and is reported in the log, since the QML
// that reads it cannot work without it.
void registerSingletons(const Singletons &singletons);

} // namespace nativeqml
