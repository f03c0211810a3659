import QtQuick
import ZMOffice

// Stands for the sessions list: its background and right border. The main
// window adds its drag handle among the children.
Rectangle {
    objectName: "sessionsSidebar"
    color: Theme.sidebarBg

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.line
    }
}
