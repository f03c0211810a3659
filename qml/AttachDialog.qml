import QtQuick
import QtQuick.Dialogs
import ZMOffice

// The dialog that attaches documents to the current order.
FileDialog {
    objectName: "attachDialog"
    title: "Прикачване на документи"
    fileMode: FileDialog.OpenFiles
    nameFilters: Orders.fileFilters()
    onAccepted: AppState.attachUrls(selectedFiles)
}
