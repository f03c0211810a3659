import QtQuick
import ZMOffice

// The text button with an optional leading icon, in four variants. Busy
// swaps the icon for a spinner; only interactive false dims it.
HoverButton {
    id: root
    property string text: ""
    property string icon: ""
    property string variant: "secondary"
    property bool busy: false
    readonly property color fg: variant === "primary" ? "#FFFFFF"
                              : variant === "danger" ? Theme.danger : Theme.ink

    // Any variant not named here looks like "secondary".
    readonly property bool _framed: variant !== "primary" && variant !== "ghost"

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 24
    radius: 8
    baseColor: variant === "primary" ? Theme.brand
             : variant === "ghost" ? "transparent" : "#FFFFFF"
    hoverColor: variant === "primary" ? Qt.lighter(Theme.brand, 1.08)
              : variant === "danger" ? "#FBEDEC" : Theme.hoverBg
    border.width: _framed ? 1 : 0
    border.color: variant === "danger" ? "#F0C9C6" : Theme.line
    pressScale: 0.97
    opacity: interactive ? 1 : 0.5

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6

        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            size: 15
            color: root.fg
            visible: root.busy
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 16
            color: root.fg
            visible: !root.busy && root.icon !== ""
        }
        PText {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            size: 12.5
            weight: 600
            color: root.fg
        }
    }
}
