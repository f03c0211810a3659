import QtQuick
import QtQuick.Layouts
import ZMOffice
import "cards.js" as C

// A failure that stopped the agent's work, in a red box; a message about a
// key also offers the way to the settings, where keys are entered.
Item {
    id: root
    property var b: ({})
    property real indent: 40

    readonly property string text: C.str(b.text)
    readonly property bool keyHint: text.indexOf("ключ") >= 0

    implicitHeight: box.height

    Rectangle {
        id: box
        objectName: "errorBox"
        x: root.indent
        width: root.width - root.indent
        height: content.height + 20
        radius: 10
        color: Theme.dangerBg
        border.width: 1
        border.color: Theme.dangerLine

        RowLayout {
            id: content
            x: 12
            width: box.width - 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            Icon {
                name: "error"
                size: 18
                color: Theme.danger
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                Layout.alignment: Qt.AlignTop
            }
            PText {
                objectName: "errorText"
                text: root.text
                size: 13
                color: "#8E2C29"
                lh: 1.5
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
            }
            HoverButton {
                objectName: "settingsButton"
                visible: root.keyHint
                implicitWidth: settingsRow.implicitWidth + 18
                implicitHeight: 26
                radius: 7
                baseColor: "#FFFFFF"
                hoverColor: "#FBEDEC"
                border.width: 1
                border.color: Theme.dangerLine
                Layout.alignment: Qt.AlignVCenter
                onClicked: AppState.settingsOpen = true
                Row {
                    id: settingsRow
                    anchors.centerIn: parent
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "settings"
                        size: 15
                        color: Theme.danger
                    }
                    PText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Настройки"
                        size: 11.5
                        color: Theme.danger
                    }
                }
            }
        }
    }
}
