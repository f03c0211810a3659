import QtQuick
import ZMOffice

// The state of a piece of work: a spinner while it runs (a pause glyph while
// the application is paused), a check when done, an error glyph, or a dot.
Item {
    id: root
    property string kind: "run"
    property real size: 14
    property color color: Theme.brand
    property color pauseColor: Theme.faint

    readonly property bool _spinning: kind === "run" && AppState.running

    implicitWidth: size
    implicitHeight: size

    Spinner {
        objectName: "spinner"
        anchors.centerIn: parent
        size: root.size
        color: root.color
        visible: root._spinning
    }
    Icon {
        objectName: "glyph"
        anchors.centerIn: parent
        size: root.size
        visible: !root._spinning
        name: root.kind === "run" ? "pause_circle"
            : root.kind === "done" ? "check_circle"
            : root.kind === "error" ? "error" : "radio_button_checked"
        color: root.kind === "run" ? root.pauseColor
             : root.kind === "error" ? Theme.danger : root.color
    }
}
