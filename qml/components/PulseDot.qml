import QtQuick
import ZMOffice

// A status dot: filled when ready, filled and pulsing while its item runs,
// an empty ring while pending.
Item {
    id: root
    property string state_: "ready"
    property bool pulsing: state_ === "run" && AppState.running
    property real dotSize: 7
    property color color: Theme.brand

    implicitWidth: dotSize
    implicitHeight: dotSize

    Rectangle {
        id: dot
        objectName: "dot"
        anchors.centerIn: parent
        width: root.dotSize
        height: root.dotSize
        radius: root.dotSize / 2
        color: root.state_ === "pending" ? "transparent" : root.color
        border.width: root.state_ === "pending" ? 1.5 : 0
        border.color: Theme.ring
    }

    SequentialAnimation {
        running: root.pulsing
        loops: Animation.Infinite
        ParallelAnimation {
            NumberAnimation {
                target: dot; property: "opacity"; to: 0.35
                duration: 550; easing.type: Easing.InOutQuad
            }
            NumberAnimation {
                target: dot; property: "scale"; to: 0.7
                duration: 550; easing.type: Easing.InOutQuad
            }
        }
        ParallelAnimation {
            NumberAnimation {
                target: dot; property: "opacity"; to: 1
                duration: 550; easing.type: Easing.InOutQuad
            }
            NumberAnimation {
                target: dot; property: "scale"; to: 1
                duration: 550; easing.type: Easing.InOutQuad
            }
        }
        // A dot that stops in mid-pulse snaps back to full size and strength.
        onRunningChanged: {
            if (!running) {
                dot.opacity = 1
                dot.scale = 1
            }
        }
    }
}
