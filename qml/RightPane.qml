import QtQuick
import ZMOffice

// Stands for the right pane (order hub or one document view).
Rectangle {
    objectName: "rightPane"
    color: Theme.sidebarBg
}
