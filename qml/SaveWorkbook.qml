import QtQuick
import QtQuick.Dialogs
import ZMOffice

// The save dialog of a workbook of the order (Excel, with macros when its
// base workbook has them).
SaveBase {
    id: root
    objectName: "saveWorkbook"
    property string name: ""
    property bool macros: false

    Connections {
        target: AppState
        function onSaveWorkbookRequested(orderId, name) {
            root.orderId = orderId
            root.name = name
            const file = String(Orders.suggestedWorkbookName(orderId, name))
            root.macros = file.toLowerCase().endsWith(".xlsm")
            root.offer(dialog, file)
        }
    }

    FileDialog {
        id: dialog
        objectName: "dialog"
        fileMode: FileDialog.SaveFile
        title: "Запази таблицата в Excel"
        nameFilters: [root.macros ? "Работна книга на Excel с макроси (*.xlsm)" : "Работна книга на Excel (*.xlsx)"]
        defaultSuffix: root.macros ? "xlsm" : "xlsx"
        // The work of an accepted file dialog; tests call it directly.
        function acceptFile(url) { root.toast(Orders.saveWorkbook(root.orderId, url, root.name), true) }
        onAccepted: acceptFile(selectedFile)
    }
}
