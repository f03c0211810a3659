import QtQuick
import QtQuick.Dialogs
import ZMOffice

// The save dialog of a montage of drawing clips (PDF).
SaveBase {
    id: root
    objectName: "saveMontage"
    property string name: ""

    Connections {
        target: AppState
        function onSaveMontageRequested(orderId, name) {
            root.orderId = orderId
            root.name = name
            root.offer(dialog, Orders.suggestedMontageName(orderId, name))
        }
    }

    FileDialog {
        id: dialog
        objectName: "dialog"
        fileMode: FileDialog.SaveFile
        title: "Запази сглобката в PDF"
        nameFilters: ["PDF (*.pdf)"]
        defaultSuffix: "pdf"
        // The work of an accepted file dialog; tests call it directly.
        function acceptFile(url) { root.toast(Orders.saveMontage(root.orderId, url, root.name), true) }
        onAccepted: acceptFile(selectedFile)
    }
}
