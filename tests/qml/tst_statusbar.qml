import QtQuick
import QtTest
import ZMOffice

// The status bar through the run of a chat: state icon and word, the step
// label, and the pause button with its pending form.
Item {
    id: tc
    width: 900
    height: 100

    Component {
        id: barComponent
        StatusBar {}
    }

    TestCase {
        name: "StatusBar"
        when: windowShown

        property var bar: null

        function init() {
            Chats.reset()
            Chats.sessions = [{ id: "n1", title: "Склад", group: "Днес", status: "idle",
                                orderId: "o1" }]
            AppState.selectSession("n1")
            bar = createTemporaryObject(barComponent, tc, { width: 900 })
            verify(bar)
        }

        function item(name) { return findChild(bar, name) }

        function setRun(status, pauseRequested) {
            Chats.currentStatus = status
            Chats.busy = status === "running"
            Chats.pauseRequested = pauseRequested
        }

        function test_states_data() {
            return [
                { tag: "picker", picker: true, status: "idle", pending: false, spinner: false,
                  word: "Готов", step: "· Опишете задачата", button: "" },
                { tag: "idle", status: "idle", pending: false, spinner: false, word: "Готов",
                  step: "· Склад", button: "" },
                { tag: "running", status: "running", pending: false, spinner: true,
                  word: "Работи", step: "· Склад", button: "Пауза", icon: "pause",
                  interactive: true, opacity: 1,
                  tip: "Спира след текущата стъпка — после може да продължи" },
                { tag: "pause requested", status: "running", pending: true, spinner: true,
                  word: "Работи", step: "· Склад", button: "Спира след стъпката…",
                  icon: "pause", interactive: false, opacity: 0.6, tip: "" },
                { tag: "paused", status: "paused", pending: false, spinner: false,
                  word: "Пауза", step: "· Склад", button: "Продължи", icon: "play_arrow",
                  interactive: true, opacity: 1,
                  tip: "Продължава работата от мястото, където спря" },
                { tag: "awaiting", status: "awaiting", pending: false, spinner: false,
                  word: "Чака отговор", step: "· Склад", button: "" },
            ]
        }

        function test_states(data) {
            if (data.picker)
                AppState.newSession()
            setRun(data.status, data.pending)
            compare(item("stateSpinner").visible, data.spinner)
            compare(item("stateIcon").visible, !data.spinner)
            compare(item("stateWord").text, data.word)
            compare(item("stepLabel").text, data.step)
            const button = item("pauseButton")
            compare(button.visible, data.button !== "")
            if (data.button === "")
                return
            compare(button.text, data.button)
            compare(button.icon, data.icon)
            compare(button.interactive, data.interactive)
            compare(button.opacity, data.opacity)
            compare(button.tip, data.tip)
        }

        function test_readyIcon() {
            AppState.newSession()
            const glyph = findChild(item("stateIcon"), "glyph")
            compare(glyph.name, "radio_button_checked")
            verify(Qt.colorEqual(glyph.color, Theme.brand))
        }

        function test_clicks_data() {
            return [
                { tag: "pause", status: "running", pending: false, call: ["pause", "n1"] },
                { tag: "resume", status: "paused", pending: false, call: ["resume", "n1"] },
                { tag: "pending takes no click", status: "running", pending: true, call: null },
            ]
        }

        function test_clicks(data) {
            setRun(data.status, data.pending)
            waitForRendering(bar)
            mouseClick(item("pauseButton"))
            compare(Chats.calls, data.call === null ? [] : [data.call])
        }

        function test_stepLabelWidth() {
            const label = item("stepLabel")
            waitForRendering(bar)
            verify(label.width >= label.implicitWidth)
            verify(label.width <= Math.ceil(label.implicitWidth) + 1)
            verify(!label.truncated)
            Chats.sessions = [{ id: "n1", title: "Ремонт на покрива и фасадата на общинската"
                                + " администрация в град Тополовград, втори етап с отводняване",
                                group: "Днес", status: "idle", orderId: "o1" }]
            setRun("running", false)
            bar.width = 300
            waitForRendering(bar)
            verify(label.width < label.implicitWidth)
            verify(label.truncated)
            const button = item("pauseButton")
            verify(button.x + button.width <= 300 - 14 - 14 + 1)
            bar.width = 120
            waitForRendering(bar)
            verify(label.width >= 0)
        }
    }
}
