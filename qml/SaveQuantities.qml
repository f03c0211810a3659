import QtQuick
import QtQuick.Dialogs
import ZMOffice

// The save dialog of a take-off part: its quantities as the Zamrik
// quantities file, or its quantity estimate as Excel.
SaveBase {
    id: root
    objectName: "saveQuantities"
    property string part: "kol"

    Connections {
        target: AppState
        function onSaveQuantitiesRequested(orderId, part) {
            root.orderId = orderId
            root.part = part
            root.offer(saveDialog, Orders.suggestedQuantitiesName(orderId, part))
        }
        function onSaveEstimateRequested(orderId, part) {
            root.orderId = orderId
            root.part = part
            root.offer(xlsxDialog, Orders.suggestedQuantitiesName(orderId, part, "xlsx"))
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        title: "Запази количествата в Zamrik"
        nameFilters: ["Количества на Zamrik 7 (*.zmq)"]
        defaultSuffix: "zmq"
        // The work of an accepted file dialog; tests call it directly.
        function acceptFile(url) { root.toast(Orders.saveQuantities(root.orderId, url, root.part), true) }
        onAccepted: acceptFile(selectedFile)
    }

    FileDialog {
        id: xlsxDialog
        objectName: "xlsxDialog"
        fileMode: FileDialog.SaveFile
        title: "Запази количествената сметка в Excel"
        nameFilters: ["Работна книга на Excel (*.xlsx)"]
        defaultSuffix: "xlsx"
        function acceptFile(url) { root.toast(Orders.saveEstimate(root.orderId, url, root.part), true) }
        onAccepted: acceptFile(selectedFile)
    }
}
