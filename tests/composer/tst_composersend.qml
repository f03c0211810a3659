import QtQuick
import QtTest
import ZMOffice

// The send control: the split button and its mode menu, the answering state
// and the Stop button with its tooltip.
Item {
    id: tc
    width: 900
    height: 500

    Component {
        id: composerComponent
        Composer {}
    }

    TestCase {
        name: "ComposerSend"
        when: windowShown

        property var composer: null

        function init() {
            Chats.reset()
            Orders.reset()
            Folders.reset()
            Chats.sessions = [{ id: "n1", title: "Ремонт", orderId: "o1", group: "Днес", status: "idle" }]
            AppState.selectSession("n1")
            AppState.draft = ""
            composer = createTemporaryObject(composerComponent, tc, { width: 900, y: 300 })
            verify(composer)
        }

        function item(name) { return findChild(composer, name) }
        function sends() { return Chats.calls.filter(c => c[0] === "send") }

        // Spaces only count as empty: light, and a click neither sends nor
        // clears; the first character turns it blue.
        function test_emptyAndReady() {
            const split = item("sendSplit")
            AppState.draft = "   "
            verify(Qt.colorEqual(split.color, "#E3E9F0"))
            mouseClick(item("sendMain"))
            compare(sends(), [])
            compare(AppState.draft, "   ")
            AppState.draft = "   а"
            verify(Qt.colorEqual(split.color, Theme.brand))
            mouseClick(item("sendMain"))
            compare(sends(), [["send", "n1", "а", false]])
            compare(AppState.draft, "")
        }

        function test_modeMenu_data() {
            return [
                { tag: "ordinary", entry: "modeSend", auto: false },
                { tag: "autonomous", entry: "modeAuto", auto: true },
            ]
        }

        // An entry closes the menu before it sends in its mode.
        function test_modeMenu(row) {
            AppState.draft = "Задача"
            const menu = item("sendModeMenu")
            mouseClick(item("sendArrow"))
            tryVerify(() => menu.opened)
            const entry = findChild(menu.contentItem, row.entry)
            let closedBeforeSend = false
            const check = () => { if (AppState.draft === "") closedBeforeSend = !menu.visible }
            AppState.draftChanged.connect(check)
            mouseClick(entry)
            AppState.draftChanged.disconnect(check)
            verify(closedBeforeSend)
            compare(sends(), [["send", "n1", "Задача", row.auto]])
        }

        function test_modeMenuTexts() {
            const menu = item("sendModeMenu")
            menu.open()
            tryVerify(() => menu.opened)
            const auto = findChild(menu.contentItem, "modeAuto")
            compare(findChild(auto, "title").text, "Без прекъсвания")
            compare(findChild(auto, "keyHint").text, Qt.platform.os === "osx" ? "⌘ Enter" : "Ctrl+Enter")
            compare(findChild(findChild(menu.contentItem, "modeSend"), "keyHint").text, "Enter")
            // With an empty draft both entries are off.
            verify(!auto.enabled)
            compare(auto.opacity, 0.55)
            menu.close()
        }

        // Answering: the arrow is off at half opacity and the left half's
        // tooltip speaks of the answer.
        function test_answering() {
            Chats.currentStatus = "awaiting"
            const arrow = item("sendArrow")
            verify(!arrow.enabled)
            compare(arrow.opacity, 0.5)
            compare(item("sendMain").tip, "Изпрати отговора (Enter; нов ред — Shift+Enter)")
            mouseClick(arrow)
            verify(!item("sendModeMenu").opened)
        }

        function test_stop_data() {
            return [
                { tag: "autonomous run", auto: true, tip: "Спри работата без прекъсвания" },
                { tag: "ordinary run", auto: false, tip: "Спри отговора" },
            ]
        }

        function test_stop(row) {
            Chats.busy = true
            Chats.autonomous = row.auto
            const stop = item("stopBtn")
            verify(stop.visible)
            verify(!item("sendSplit").visible)
            compare(stop.tip, row.tip)
            tryCompare(item("sendBtn"), "width", 32)
            mouseClick(stop)
            compare(Chats.calls, [["stop", "n1"]])
            Chats.busy = false
            tryCompare(item("sendBtn"), "width", 62)
        }
    }
}
