import QtQuick
import QtQuick.Controls.Basic
import ZMOffice

// The composer's task field. It mirrors AppState.draft both ways without
// writing equal values back, so the two never loop; Return sends, with Ctrl
// (Command on macOS) in the autonomous mode, and Shift+Return breaks the line.
TextArea {
    id: ta
    objectName: "composerField"
    property var pc: AppState.pc

    placeholderText: AppState.chatStatus === "awaiting"
                     ? "Отговорете на въпроса или изберете вариант по-горе…"
                     : AppState.cur !== null ? "Опишете задачата за „" + AppState.str(AppState.cur.title) + "“…"
                                             : "Опишете задача за ZM Office…"
    placeholderTextColor: "#AEB5C0"
    color: pc.cmpText
    selectionColor: Theme.brand
    selectedTextColor: "#FFFFFF"
    font.family: Theme.sans
    font.pointSize: 13.5 * Ui.ptPerPx
    wrapMode: TextEdit.Wrap
    leftPadding: 14
    rightPadding: 14
    topPadding: 12
    bottomPadding: 4
    background: null

    // The focus asked for by a chosen skill: the cursor after the text.
    function takeFocus() {
        forceActiveFocus()
        cursorPosition = length
    }

    Component.onCompleted: text = AppState.draft
    onTextChanged: if (text !== AppState.draft) AppState.draft = text

    Connections {
        target: AppState
        function onDraftChanged() {
            if (ta.text === AppState.draft)
                return
            ta.text = AppState.draft
            ta.cursorPosition = ta.length
        }
    }

    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        if (event.modifiers & Qt.ShiftModifier)
            return
        event.accepted = true
        if (AppState.chatBusy)
            return
        const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
        AppState.send(ctrl && AppState.chatStatus !== "awaiting")
    }
}
