#pragma once
#include "qml/nativesingletons.h"

#include <QString>

// What every Qt Quick Test runner of the program sets up: a home of its own,
// the application's names and fonts, and QML fakes for the native singletons.
namespace testfakes {

// Points the home, config, data, cache and runtime folders into `base`, so
// that no test reaches the user's own.
void isolateHome(const QString &base);

// The application's names and its fonts as start-up sets them.
void prepareApplication();

// A QML file made into one object of the engine that asks for it.
nativeqml::Factory fake(const QString &path);

// Registers the QML fakes of fakesDir in place of the native singletons;
// `chatsFake`, when given, stands for the chat engine in place of
// FakeChats.qml.
void registerAll(const QString &fakesDir, const QString &chatsFake = QString());

} // namespace testfakes
