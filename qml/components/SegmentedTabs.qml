pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import ZMOffice

// A segmented switch. It keeps no selection: the owner binds current and
// changes it when selected(id) arrives. Ids are compared strictly, so a
// numeric id never matches the string current.
Rectangle {
    id: root
    property var model: []
    property string current: ""
    property real itemHeight: 30
    property real itemPadding: 14
    property real fontSize: 12.5
    property real pad: 3
    property bool fillWidth: false

    signal selected(string id)

    color: Theme.tabsBg
    radius: 9
    implicitWidth: row.implicitWidth + 2 * pad
    implicitHeight: itemHeight + 2 * pad

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: root.pad
        spacing: 2

        Repeater {
            model: root.model

            delegate: Rectangle {
                id: tab
                required property var modelData
                readonly property bool active: modelData.id === root.current
                readonly property string iconName: modelData.icon ?? ""
                readonly property color fg: active ? Theme.brandDark : Theme.muted

                objectName: "tab"
                radius: root.radius - 2
                Layout.preferredHeight: root.itemHeight
                Layout.preferredWidth: root.fillWidth ? 1 : content.implicitWidth + 2 * root.itemPadding
                Layout.fillWidth: root.fillWidth
                color: active ? "#FFFFFF" : "transparent"
                Behavior on color { ColorAnimation { duration: 100 } }

                // Carries its own white fill, so a tab that becomes current
                // turns white at once.
                ShadowRect {
                    anchors.fill: parent
                    z: -1
                    visible: tab.active
                    radius: tab.radius
                    blur: 0.1
                    shadowOpacity: 0.14
                    offsetY: 1
                }

                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 7

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: tab.iconName !== ""
                        name: tab.iconName
                        size: 17
                        color: tab.fg
                    }
                    PText {
                        objectName: "label"
                        anchors.verticalCenter: parent.verticalCenter
                        text: tab.modelData.label ?? ""
                        size: root.fontSize
                        color: tab.fg
                        weight: tab.active ? 600 : 500
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.selected(tab.modelData.id)
                }
            }
        }
    }
}
