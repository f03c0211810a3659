import QtQuick
import QtQuick.Dialogs
import ZMOffice

// The save dialog of a drawing: the Zamrik detail file, or a PDF of its
// sheet. Each file dialog passes its own format, whatever was requested.
SaveBase {
    id: root
    objectName: "saveDrawing"
    property string name: ""
    property string format: ""

    // The shared reporting of the two file dialogs: the path only.
    function report(r) { toast(r, false) }

    Connections {
        target: AppState
        function onSaveDrawingRequested(orderId, name, format) {
            root.orderId = orderId
            root.name = name
            root.format = format
            root.offer(format === "pdf" ? pdfDialog : detailDialog,
                       Orders.suggestedDrawingName(orderId, name, format))
        }
    }

    FileDialog {
        id: detailDialog
        objectName: "detailDialog"
        fileMode: FileDialog.SaveFile
        title: "Запази чертежа за Zamrik"
        nameFilters: ["Строителен детайл за Zamrik 7 (*.detail)"]
        defaultSuffix: "detail"
        // The work of an accepted file dialog; tests call it directly.
        function acceptFile(url) { root.report(Orders.saveDrawing(root.orderId, url, root.name, "detail")) }
        onAccepted: acceptFile(selectedFile)
    }

    FileDialog {
        id: pdfDialog
        objectName: "pdfDialog"
        fileMode: FileDialog.SaveFile
        title: "Запази чертежа в PDF"
        nameFilters: ["PDF (*.pdf)"]
        defaultSuffix: "pdf"
        function acceptFile(url) { root.report(Orders.saveDrawing(root.orderId, url, root.name, "pdf")) }
        onAccepted: acceptFile(selectedFile)
    }
}
