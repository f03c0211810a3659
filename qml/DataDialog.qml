import QtQuick
import QtQuick.Controls

// Stands for the reference-data package dialog.
Popup {
    objectName: "dataDialog"
    // Over everything in the window, whoever loads it.
    parent: Overlay.overlay
    modal: true
    focus: true
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape
}
