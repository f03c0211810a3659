import QtQuick

// Stands in for the application settings; its name is the one that the
// persisted QML settings must not be confused with.
QtObject {
    property string fake: "Settings"

    signal dataNeeded()
}
