import QtQuick
import QtTest
import ZMOffice

// The composer's frame and task field: the notice, the placeholder of each
// state, the two-way draft, the keys that send and the focus for a skill.
Item {
    id: tc
    width: 900
    height: 400

    Component {
        id: composerComponent
        Composer {}
    }

    TestCase {
        name: "ComposerField"
        when: windowShown

        property var composer: null
        property var field: null

        function init() {
            Chats.reset()
            Orders.reset()
            Folders.reset()
            Chats.sessions = [{ id: "n1", title: "Ремонт", orderId: "o1", group: "Днес", status: "idle" }]
            AppState.selectSession("n1")
            AppState.draft = ""
            AppState.settingsOpen = false
            composer = createTemporaryObject(composerComponent, tc, { width: 900 })
            verify(composer)
            field = findChild(composer, "composerField")
            verify(field)
        }

        function sends() { return Chats.calls.filter(c => c[0] === "send") }

        function test_notice() {
            compare(findChild(composer, "composerHint").text,
                    "ZM Office е изкуствен интелект и може да греши — проверявайте резултатите.")
        }

        function test_placeholder_data() {
            return [
                { tag: "new chat", picker: true, status: "idle",
                  text: "Опишете задача за ZM Office…" },
                { tag: "chat", picker: false, status: "idle",
                  text: "Опишете задачата за „Ремонт“…" },
                { tag: "awaiting", picker: false, status: "awaiting",
                  text: "Отговорете на въпроса или изберете вариант по-горе…" },
            ]
        }

        function test_placeholder(row) {
            Chats.currentStatus = row.status
            if (row.picker)
                AppState.newSession()
            compare(field.placeholderText, row.text)
        }

        // Typing reaches the draft; a draft set elsewhere replaces the text
        // and puts the cursor at its end.
        function test_draftBothWays() {
            field.forceActiveFocus()
            keyClick("a")
            keyClick("b")
            compare(AppState.draft, "ab")
            AppState.draft = "Нова задача"
            compare(field.text, "Нова задача")
            compare(field.cursorPosition, field.length)
            AppState.draft = ""
            compare(field.text, "")
        }

        function test_keys_data() {
            return [
                { tag: "Return sends", key: Qt.Key_Return, mod: Qt.NoModifier, status: "idle",
                  sent: [["send", "n1", "Смятай", false]], left: "" },
                { tag: "keypad Enter sends", key: Qt.Key_Enter, mod: Qt.NoModifier, status: "idle",
                  sent: [["send", "n1", "Смятай", false]], left: "" },
                { tag: "Ctrl+Return is autonomous", key: Qt.Key_Return, mod: Qt.ControlModifier,
                  status: "idle", sent: [["send", "n1", "Смятай", true]], left: "" },
                { tag: "Alt+Return is ordinary", key: Qt.Key_Return, mod: Qt.AltModifier,
                  status: "idle", sent: [["send", "n1", "Смятай", false]], left: "" },
                { tag: "Ctrl+Return answers", key: Qt.Key_Return, mod: Qt.ControlModifier,
                  status: "awaiting", sent: [["send", "n1", "Смятай", false]], left: "" },
                { tag: "Shift+Return breaks the line", key: Qt.Key_Return, mod: Qt.ShiftModifier,
                  status: "idle", sent: [], left: "Смятай\n" },
            ]
        }

        function test_keys(row) {
            Chats.currentStatus = row.status
            AppState.draft = "Смятай"
            field.forceActiveFocus()
            keyClick(row.key, row.mod)
            compare(sends(), row.sent)
            compare(AppState.draft, row.left)
            compare(field.text, row.left)
        }

        // While the chat runs Return neither sends nor breaks the line; a
        // blank draft is not sent and stays as it is.
        function test_keysThatDoNothing_data() {
            return [
                { tag: "busy", busy: true, draft: "Смятай" },
                { tag: "blank", busy: false, draft: "  \n " },
            ]
        }

        function test_keysThatDoNothing(row) {
            Chats.busy = row.busy
            Chats.busyIds = row.busy ? ["n1"] : []
            AppState.draft = row.draft
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(sends(), [])
            compare(field.text, row.draft)
            compare(AppState.draft, row.draft)
        }

        // A new chat sends after its order and chat are made.
        function test_sendFromNewChat() {
            AppState.newSession()
            AppState.draft = "Направи график"
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(Orders.calls[0], ["createOrder", "Нов обект"])
            compare(sends().length, 1)
            compare(sends()[0][2], "Направи график")
            compare(AppState.picker, false)
        }

        // A chosen skill: the sample task in the field, the focus in it and
        // the cursor after the last character.
        function test_focusForSkill() {
            verify(!field.activeFocus)
            AppState.newSessionWithSkill({ id: "lkg", example: "Изготви линеен график." })
            compare(field.text, "Изготви линеен график.")
            tryVerify(() => field.activeFocus)
            compare(field.cursorPosition, field.length)
        }

        // The field grows with its text from 58 to 130 and the box with it.
        function test_fieldHeight() {
            const scroll = findChild(composer, "composerScroll")
            const box = findChild(composer, "composerBox")
            compare(scroll.height, 58)
            const low = composer.implicitHeight
            AppState.draft = Array(40).fill("ред").join("\n")
            compare(scroll.height, 130)
            // The column takes its new height when it is laid out.
            tryCompare(composer, "implicitHeight", low + 72)
            compare(box.height + 24 + findChild(composer, "composerHint").implicitHeight + 4,
                    composer.implicitHeight)
        }

        function test_boxWidth_data() {
            return [
                { tag: "narrow", width: 700, box: 652 },
                { tag: "at 788", width: 788, box: 740 },
                { tag: "wide", width: 1200, box: 740 },
            ]
        }

        function test_boxWidth(row) {
            composer.width = row.width
            const box = findChild(composer, "composerBox")
            compare(box.width, row.box)
            compare(box.x, (row.width - row.box) / 2)
        }

        // The bottom row keeps clear of the send control and the model chip.
        function test_rowPadding() {
            const chip = findChild(composer, "modelChip")
            const row = findChild(composer, "composerRow")
            compare(row.rightPadding, 78 + chip.width + 8)
            AppState.selectSession("x")
            verify(!chip.visible)
            compare(row.rightPadding, 78)
        }
    }
}
