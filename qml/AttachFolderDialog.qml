import QtQuick
import QtQuick.Dialogs
import ZMOffice

// The dialog that attaches a folder of documents to the current order.
FolderDialog {
    objectName: "attachFolderDialog"
    title: "Закачане на папка"
    onAccepted: AppState.attachFolder(selectedFolder)
}
