import QtQuick
import QtQuick.Dialogs
import ZMOffice

// The save dialog of scanned sheets bound into one PDF.
SaveBase {
    id: root
    objectName: "saveScanPdf"
    property string name: ""

    Connections {
        target: AppState
        function onSaveScanPdfRequested(orderId, name) {
            root.orderId = orderId
            root.name = name
            root.offer(dialog, Orders.suggestedScanPdfName(orderId, name))
        }
    }

    FileDialog {
        id: dialog
        objectName: "dialog"
        fileMode: FileDialog.SaveFile
        title: "Запази сканираните листове в PDF"
        nameFilters: ["PDF (*.pdf)"]
        defaultSuffix: "pdf"
        // The work of an accepted file dialog; tests call it directly.
        function acceptFile(url) { root.toast(Orders.saveScanPdf(root.orderId, url, root.name), true) }
        onAccepted: acceptFile(selectedFile)
    }
}
