import QtQuick
import QtQuick.Dialogs
import ZMOffice

// The save dialog of the unit-price analyses: Excel or the Zamrik estimate.
SaveBase {
    id: root
    objectName: "saveAnalyses"
    property string format: "xlsx"

    function start(id, fmt) {
        orderId = id
        format = fmt === "zm7" ? "zm7" : "xlsx"
        offer(saveDialog, Orders.suggestedAnalysesName(id, format))
    }

    Connections {
        target: AppState
        function onSaveAnalysesRequested(orderId, format) { root.start(orderId, format) }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        title: root.format === "zm7" ? "Запази анализите в Zamrik" : "Запази анализите в Excel"
        nameFilters: [root.format === "zm7" ? "Сметка на Zamrik 7 (*.zm7)" : "Работна книга на Excel (*.xlsx)"]
        defaultSuffix: root.format
        // The work of an accepted file dialog; tests call it directly.
        function acceptFile(url) { root.toast(Orders.saveAnalyses(root.orderId, url, root.format), true) }
        onAccepted: acceptFile(selectedFile)
    }
}
