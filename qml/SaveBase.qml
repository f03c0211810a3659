import QtQuick
import ZMOffice

// What every save dialog shares: the order of the request it answers, the
// opening of a file dialog on the suggested name and the report of the
// orders model's answer in the toast. Draws nothing.
Item {
    property string orderId: ""

    // Puts the suggested name into the file dialog's current folder and
    // opens it; the folder is the file dialog's own for the whole run.
    function offer(dialog, name) {
        const folder = String(dialog.currentFolder)
        dialog.selectedFile = folder === "" ? name : folder + "/" + name
        dialog.open()
    }

    // An export's answer in the toast: the error unchanged; else, when a
    // file was written, "Записано: " and its path, with the note in
    // parentheses where the dialog shows notes; nothing for neither.
    function toast(r, withNote) {
        if (!r)
            return
        if (r.error) {
            AppState.showToast(String(r.error))
            return
        }
        if (!r.ok)
            return
        let text = "Записано: " + r.path
        if (withNote && r.note)
            text += " (" + r.note + ")"
        AppState.showToast(text)
    }
}
