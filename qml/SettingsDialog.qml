import QtQuick
import QtQuick.Controls
import ZMOffice

// Stands for the settings dialog: a modal popup that clears the settings
// flag whenever it closes.
Popup {
    objectName: "settingsDialog"
    modal: true
    focus: true
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: AppState.settingsOpen = false
}
