import QtQuick
import QtTest
import ZMOffice

// The frame with the demonstration sessions switched on for this engine: the
// right pane's views and save buttons by session, and the status bar's run
// toggle.
Item {
    id: tc
    width: 1200
    height: 700

    Component {
        id: paneComponent
        RightPane {}
    }
    Component {
        id: barComponent
        StatusBar {}
    }

    TestCase {
        name: "FrameDemo"
        when: windowShown

        function initTestCase() {
            AppState.prototypeSwitch = true
        }

        function init() {
            Chats.reset()
            AppState.running = true
            AppState.rFull = false
            AppState.selectSession("b0")
        }

        function test_views_data() {
            return [
                { tag: "b0", session: "b0", rv: "", view: "kssView" },
                { tag: "b2", session: "b2", rv: "", view: "docView" },
                { tag: "plan", session: "b1", rv: "plan", view: "planView" },
                { tag: "unknown", session: "b1", rv: "nyama", view: "" },
            ]
        }

        function test_views(data) {
            const pane = createTemporaryObject(paneComponent, tc, { width: 800, height: 600 })
            AppState.selectSession(data.session)
            if (data.rv !== "")
                AppState.setRv(data.rv)
            const view = findChild(pane, "docSwitch").view
            if (data.view === "") {
                compare(view, null)
                return
            }
            compare(view.objectName, data.view)
            if (data.view === "docView")
                compare(view.orderId, "")
            compare(findChild(pane, "fullToggle").visible, data.rv !== "plan")
            AppState.setRv(AppState.mainView[data.session])
        }

        function test_saveButtons_data() {
            return [
                { tag: "b0", session: "b0", excel: true, zamrik: true, word: false },
                { tag: "b3", session: "b3", excel: true, zamrik: true, word: false },
                { tag: "b2", session: "b2", excel: false, zamrik: false, word: true },
                { tag: "b4", session: "b4", excel: false, zamrik: false, word: true },
                { tag: "b5", session: "b5", excel: true, zamrik: false, word: false },
            ]
        }

        function test_saveButtons(data) {
            const pane = createTemporaryObject(paneComponent, tc, { width: 800, height: 600 })
            AppState.selectSession(data.session)
            compare(findChild(pane, "excelButton").visible, data.excel)
            compare(findChild(pane, "zamrikButton").visible, data.zamrik)
            compare(findChild(pane, "wordButton").visible, data.word)
        }

        function test_runToggle() {
            const bar = createTemporaryObject(barComponent, tc, { width: 1200 })
            waitForRendering(bar)
            const toggle = findChild(bar, "runToggle")
            verify(toggle.visible)
            compare(toggle.text, "Пауза")
            compare(findChild(bar, "stateWord").text, "Работи")
            compare(findChild(bar, "pauseButton").visible, false)
            mouseClick(toggle)
            compare(AppState.running, false)
            compare(toggle.text, "Продължи")
            compare(toggle.icon, "play_arrow")
            compare(findChild(bar, "stateWord").text, "Пауза")
            compare(findChild(findChild(bar, "stateIcon"), "glyph").name, "pause_circle")
            const counter = findChild(bar, "counter2")
            verify(counter.visible)
            verify(counter.x + counter.width >= bar.width - 14 - 14 - 1)
        }
    }
}
