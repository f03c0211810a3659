import QtQuick

// Stands in for the updater: tests set its state and texts and read the
// calls of install() and later().
QtObject {
    readonly property string currentVersion: "1.1.0.19"
    property string state: "idle"
    property string newVersion: ""
    property string notes: ""
    property string message: ""
    property real progress: 0
    property string progressText: ""
    property int installs: 0
    property int laters: 0
    property int checks: 0

    signal updateAvailable()
    signal checkFinished(string message)

    function reset() {
        state = "idle"; newVersion = ""; notes = ""; message = ""; progress = 0; progressText = ""
        installs = 0; laters = 0; checks = 0
    }
    function check(manual) { checks++ }
    function install() { installs++ }
    function later() { laters++ }
}
