import QtQuick
import QtQuick.Controls

// Stands for the reference-data package dialog.
Popup {
    objectName: "dataDialog"
    modal: true
    focus: true
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape
}
