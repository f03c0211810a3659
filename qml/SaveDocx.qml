import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import ZMOffice

// The save dialog of the technical proposal as Word. The orders model checks
// the proposal first; a check with errors asks whether to write it anyway.
SaveBase {
    id: root
    objectName: "saveDocx"

    function start(id) {
        orderId = id
        offer(saveDialog, Orders.suggestedDocxName(id))
    }

    function saveTo(url, force) {
        const r = Orders.saveDocx(orderId, url, force)
        if (r && r.needConfirm) {
            confirmSave.url = url
            confirmSave.errors = r.errors || 0
            confirmSave.open()
            return
        }
        toast(r, false)
    }

    Connections {
        target: AppState
        function onSaveDocxRequested(orderId) { root.start(orderId) }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        title: "Запази техническото предложение в Word"
        nameFilters: ["Документ на Word (*.docx)"]
        defaultSuffix: "docx"
        // The work of an accepted file dialog; tests call it directly.
        function acceptFile(url) { root.saveTo(url, false) }
        onAccepted: acceptFile(selectedFile)
    }

    Dialog {
        id: confirmSave
        objectName: "confirmSave"
        property url url
        property int errors: 0
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: "Проверката има грешки"
        contentWidth: 320
        standardButtons: Dialog.Save | Dialog.Cancel
        onAccepted: root.saveTo(url, true)

        PText {
            objectName: "confirmText"
            width: 320
            size: 12.5
            wrapMode: Text.WordWrap
            // One error is "грешка", any other count "грешки".
            text: "Проверката на ТП намери " + confirmSave.errors
                  + (confirmSave.errors === 1 ? " грешка" : " грешки")
                  + " — по умението такова ТП не се предава. Да го запиша ли въпреки това (за преглед)?"
        }
    }
}
