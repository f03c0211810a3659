import QtQuick
import QtQuick.Dialogs
import ZMOffice

// The save dialog of the acts: one act or all of them as Word, or all acts
// as the Zamrik acts file (which drops an act id that came with the request).
SaveBase {
    id: root
    objectName: "saveActs"
    property string docId: ""
    property string format: ""

    // The shared reporting of the two file dialogs.
    function report(r) { toast(r, true) }

    Connections {
        target: AppState
        function onSaveActsRequested(orderId, docId, format) {
            root.orderId = orderId
            root.format = format
            root.docId = format === "act" ? "" : docId
            if (format === "act")
                root.offer(actDialog, Orders.suggestedActsName(orderId, "", "act"))
            else
                root.offer(saveDialog, Orders.suggestedActsName(orderId, root.docId, ""))
        }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        title: root.docId !== "" ? "Запази акта в Word" : "Запази актовете в Word"
        nameFilters: ["Документ на Word (*.docx)"]
        defaultSuffix: "docx"
        // The work of an accepted file dialog; tests call it directly.
        function acceptFile(url) { root.report(Orders.saveActs(root.orderId, url, root.docId)) }
        onAccepted: acceptFile(selectedFile)
    }

    FileDialog {
        id: actDialog
        objectName: "actDialog"
        fileMode: FileDialog.SaveFile
        title: "Запази актовете за Zamrik"
        nameFilters: ["Актове за Zamrik 7 (*.act)"]
        defaultSuffix: "act"
        function acceptFile(url) { root.report(Orders.saveActsFile(root.orderId, url)) }
        onAccepted: acceptFile(selectedFile)
    }
}
