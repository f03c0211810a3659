import QtQuick
import QtQuick.Dialogs
import ZMOffice

// The save dialog of the analysis of a finished technical proposal (Word).
SaveBase {
    id: root
    objectName: "saveTpAnalysis"

    Connections {
        target: AppState
        function onSaveTpAnalysisRequested(orderId) {
            root.orderId = orderId
            root.offer(saveDialog, Orders.suggestedTpAnalysisName(orderId))
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        title: "Запази анализа в Word"
        nameFilters: ["Документ на Word (*.docx)"]
        defaultSuffix: "docx"
        // The work of an accepted file dialog; tests call it directly.
        function acceptFile(url) { root.toast(Orders.saveTpAnalysis(root.orderId, url), false) }
        onAccepted: acceptFile(selectedFile)
    }
}
