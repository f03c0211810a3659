import QtQuick
import QtQuick.Dialogs
import ZMOffice

// The save dialog of an inquiry to a subcontractor (Word) or its offer form
// (Excel).
SaveBase {
    id: root
    objectName: "saveInquiry"
    property string name: ""
    property string format: "docx"

    Connections {
        target: AppState
        function onSaveInquiryRequested(orderId, name, format) {
            root.orderId = orderId
            root.name = name
            root.format = format
            root.offer(dialog, Orders.suggestedInquiryName(orderId, name, format))
        }
    }

    FileDialog {
        id: dialog
        objectName: "dialog"
        fileMode: FileDialog.SaveFile
        title: root.format === "xlsx" ? "Запази бланката за оферта в Excel" : "Запази запитването в Word"
        nameFilters: [root.format === "xlsx" ? "Книга на Excel (*.xlsx)" : "Документ на Word (*.docx)"]
        defaultSuffix: root.format
        // The work of an accepted file dialog; tests call it directly.
        function acceptFile(url) {
            root.toast(Orders.saveInquiry(root.orderId, url, root.name, root.format), false)
        }
        onAccepted: acceptFile(selectedFile)
    }
}
