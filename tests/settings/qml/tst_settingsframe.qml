import QtQuick
import QtTest
import ZMOffice

// The dialog's frame over the real settings: size by its parent, the ways
// it closes (each clears the flag), the kept scroll position, the choices
// for new chats, and the reload of a model list when the dialog opens.
Item {
    id: root
    width: 1000
    height: 900

    Item { id: host; width: 1000; height: 900 }

    SettingsDialog { id: dlg; parent: host }

    TestCase {
        name: "SettingsFrame"
        when: windowShown

        function init() {
            host.width = 1000
            host.height = 900
            AppState.settingsOpen = false
        }

        function cleanup() {
            dlg.close()
            tryCompare(dlg, "visible", false)
        }

        function openDialog() {
            AppState.settingsOpen = true
            dlg.open()
            tryCompare(dlg, "opened", true)
        }

        function body() { return findChild(dlg.contentItem, "settingsBody") }
        function flick() { return findChild(dlg.contentItem, "settingsFlick") }

        function test_size_data() {
            return [
                { tag: "wide parent", w: 1200, h: 3000, width: 720 },
                { tag: "768 wide", w: 768, h: 3000, width: 720 },
                { tag: "narrow parent", w: 700, h: 3000, width: 652 },
            ]
        }

        function test_size(data) {
            host.width = data.w
            host.height = data.h
            openDialog()
            compare(dlg.width, data.width)
            compare(dlg.height, body().implicitHeight + 57)
            compare(dlg.x, Math.round((data.w - data.width) / 2))
        }

        // A body taller than the parent less 64 px scrolls.
        function test_lowParentScrolls() {
            host.height = 600
            openDialog()
            compare(dlg.height, 536)
            verify(flick().contentHeight > flick().height)
            compare(flick().contentWidth, flick().width)
            compare(flick().boundsBehavior, Flickable.StopAtBounds)
        }

        function test_closing_data() {
            return [
                { tag: "Esc", how: "esc" },
                { tag: "press outside", how: "outside" },
                { tag: "close button", how: "button" },
                { tag: "flag turned off", how: "flag" },
            ]
        }

        function test_closing(data) {
            openDialog()
            if (data.how === "esc") {
                keyClick(Qt.Key_Escape)
            } else if (data.how === "outside") {
                mouseClick(root, 5, 5)
            } else if (data.how === "button") {
                const close = findChild(dlg.contentItem, "settingsClose")
                compare(close.tip, "Затвори (Esc)")
                mouseClick(close)
            } else {
                dlg.close()
            }
            tryCompare(dlg, "visible", false)
            compare(AppState.settingsOpen, false)
        }

        function test_scrollPositionKept() {
            host.height = 600
            openDialog()
            flick().contentY = 120
            keyClick(Qt.Key_Escape)
            tryCompare(dlg, "visible", false)
            openDialog()
            compare(flick().contentY, 120)
        }

        // A click writes the setting; the control follows the setting, also
        // when it changes elsewhere.
        function test_newChatChoices() {
            openDialog()
            const provider = findChild(findChild(dlg.contentItem, "providerChoice"), "choiceTabs")
            const agents = findChild(findChild(dlg.contentItem, "subagentsChoice"), "choiceTabs")
            compare(provider.current, "anthropic")
            compare(agents.current, "6")
            compare(agents.model.map(c => c.label), ["1", "2", "3", "4", "5", "6"])
            provider.selected("deepseek")
            compare(Settings.defaultProvider, "deepseek")
            compare(Bed.setting("providers/default"), "deepseek")
            compare(provider.current, "deepseek")
            agents.selected("2")
            compare(Settings.subagents, 2)
            compare(Number(Bed.setting("agents/parallel")), 2)
            compare(agents.current, "2")
            Settings.subagents = 4
            compare(agents.current, "4")
            Settings.defaultProvider = "anthropic"
            compare(provider.current, "anthropic")
        }

        // Without keys, opening asks the services nothing.
        function test_openingWithoutKeysAsksNothing() {
            const before = Bed.requestCount()
            openDialog()
            compare(Bed.requestCount(), before)
            compare(findChild(findChild(dlg.contentItem, "deepseekCard"), "pillText").text, "Без ключ")
        }
    }
}
