import QtQuick
import QtQuick.Controls

// Stands for the update dialog.
Popup {
    objectName: "updateDialog"
    // Over everything in the window, whoever loads it.
    parent: Overlay.overlay
    modal: true
    focus: true
    anchors.centerIn: parent
    closePolicy: Popup.NoAutoClose
}
