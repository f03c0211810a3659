import QtQuick
import QtQuick.Controls

// Stands for the update dialog.
Popup {
    objectName: "updateDialog"
    modal: true
    focus: true
    anchors.centerIn: parent
    closePolicy: Popup.NoAutoClose
}
