import QtQuick
import QtQuick.Controls
import QtTest
import ZMOffice

// The title bar over a stand-in window that records what the bar asks of it:
// moving by the window system or by hand, maximising, the toggles and the
// width of the centred title.
Item {
    id: tc
    width: 1517
    height: 100

    QtObject {
        id: win
        property real x: 100
        property real y: 50
        property bool maximized: false
        property bool acceptMove: false
        property int systemMoves: 0
        property var calls: []
        function startSystemMove() { systemMoves += 1; return acceptMove }
        function toggleMax() { maximized = !maximized; calls = calls.concat(["toggleMax"]) }
        function showMinimized() { calls = calls.concat(["showMinimized"]) }
        function close() { calls = calls.concat(["close"]) }
    }

    Component {
        id: barComponent
        TitleBar { window: win }
    }

    TestCase {
        name: "TitleBar"
        when: windowShown

        property var bar: null

        function init() {
            Chats.reset()
            Chats.sessions = [{ id: "n1", title: "Склад", group: "Днес", status: "idle",
                                orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.flowsOpen = false
            AppState.usageOpen = false
            AppState.settingsOpen = false
            win.x = 100
            win.y = 50
            win.maximized = false
            win.acceptMove = false
            win.systemMoves = 0
            win.calls = []
            bar = createTemporaryObject(barComponent, tc, { width: 1517 })
            verify(bar)
            waitForRendering(bar)
        }

        function item(name) { return findChild(bar, name) }

        function test_centredTitle_data() {
            return [
                { tag: "1517 with a chat", width: 1517, picker: false, room: 675, max: 675 },
                { tag: "1040 with a chat", width: 1040, picker: false, room: 198, max: 198 },
                // without the right-pane toggle the room is 44 px wider
                { tag: "1517 in the picker", width: 1517, picker: true, room: 763,
                  max: 1517 * 0.46 },
                { tag: "never below 60", width: 700, picker: false, room: 60, max: 60 },
            ]
        }

        function test_centredTitle(data) {
            if (data.picker)
                AppState.newSession()
            Chats.sessions = [{ id: "n1", title: "Ремонт на покрива и фасадата на сградата"
                                + " на общинската администрация в град Тополовград, етап втори,"
                                + " с допълнителни работи по отводняването",
                                group: "Днес", status: "idle", orderId: "o1" }]
            bar.width = data.width
            waitForRendering(bar)
            const title = item("centerTitle")
            compare(title.room, data.room)
            fuzzyCompare(title.maxWidth, data.max, 0.001)
            const text = item("centerTitleText")
            if (!data.picker) {
                fuzzyCompare(text.width, data.max - 25, 0.001)
                verify(text.truncated)
                verify(title.width <= data.max)
            }
            fuzzyCompare(title.x + title.width / 2, bar.width / 2, 1)
        }

        // The bar's tooltips load with the first hover and show the tip
        // after the buttons' delay; moving away hides them.
        function test_tooltip() {
            const max = item("maxButton")
            const lazy = findChild(max, "lazyTip")
            verify(!lazy.item)
            mouseMove(max)
            tryVerify(() => lazy.item && lazy.item.ToolTip.visible)
            compare(lazy.item.ToolTip.text, "Максимизирай")
            compare(lazy.item.ToolTip.delay, 600)
            mouseMove(tc, 5, 95)
            tryVerify(() => !lazy.item.ToolTip.visible)
        }

        function test_pickerTitle() {
            AppState.newSession()
            compare(item("centerTitleText").text, "Нов чат")
            verify(!item("centerTitleText").truncated)
            compare(item("rightToggle").visible, false)
            AppState.selectSession("n1")
            compare(item("rightToggle").visible, true)
            compare(item("rightToggle").tip, "Обектът")
            compare(item("centerTitleText").text, "Склад")
        }

        function test_drag_data() {
            return [
                { tag: "accepted by the window system", accept: true, maximized: false,
                  dx: 0, dy: 0 },
                { tag: "refused: followed by hand", accept: false, maximized: false,
                  dx: 40, dy: -11 },
                { tag: "refused on a maximised window", accept: false, maximized: true,
                  dx: 0, dy: 0 },
            ]
        }

        // The stand-in window does not move, so every pointer move past the
        // activating one moves it by the whole offset from the press point.
        function test_drag(data) {
            win.acceptMove = data.accept
            win.maximized = data.maximized
            const gap = item("barGap")
            mousePress(gap, 100, 20)
            mouseMove(gap, 130, 20)
            mouseMove(gap, 135, 15)
            compare(win.systemMoves, 1)
            compare(item("mover").manual, !data.accept && !data.maximized)
            const x0 = win.x, y0 = win.y
            mouseMove(gap, 140, 9)
            compare(win.x - x0, data.dx)
            compare(win.y - y0, data.dy)
            mouseRelease(gap, 140, 9)
            compare(item("mover").manual, false)
            compare(win.systemMoves, 1)
        }

        function test_follow_data() {
            return [
                { tag: "halves up", dx: 10.5, dy: -10.5, x: 111, y: 40 },
                { tag: "minus a half is zero", dx: -0.5, dy: 0.49, x: 100, y: 50 },
                { tag: "whole pixels", dx: -3, dy: 7, x: 97, y: 57 },
            ]
        }

        function test_follow(data) {
            bar.follow(data.dx, data.dy)
            compare(win.x, data.x)
            compare(win.y, data.y)
        }

        function test_windowButtons() {
            const max = item("maxButton")
            compare(max.icon, "crop_square")
            compare(max.tip, "Максимизирай")
            mouseClick(max)
            compare(win.calls, ["toggleMax"])
            compare(max.icon, "filter_none")
            compare(max.tip, "Възстанови")
            mouseClick(max)
            compare(win.maximized, false)
            compare(max.icon, "crop_square")
            mouseClick(item("minButton"))
            mouseClick(item("closeButton"))
            compare(win.calls, ["toggleMax", "toggleMax", "showMinimized", "close"])
        }

        function test_hoverColours_data() {
            return [
                { tag: "close", name: "closeButton", colour: "#C42B1C" },
                { tag: "maximise", name: "maxButton", colour: Qt.rgba(1, 1, 1, 0.14) },
                { tag: "toggle", name: "usageToggle", colour: Qt.rgba(1, 1, 1, 0.14) },
            ]
        }

        function test_hoverColours(data) {
            const button = item(data.name)
            mouseMove(button, 5, 5)
            tryVerify(() => Qt.colorEqual(button.color, data.colour))
            mouseMove(item("barGap"), 5, 5)
            tryVerify(() => Qt.colorEqual(button.color, "transparent"))
        }

        function test_toggles() {
            mouseClick(item("settingsToggle"))
            compare(AppState.settingsOpen, true)
            mouseClick(item("settingsToggle"))
            compare(AppState.settingsOpen, true)
            verify(item("settingsToggle").on)

            mouseClick(item("usageToggle"))
            compare(AppState.usageOpen, true)
            mouseClick(item("flowsToggle"))
            compare(AppState.flowsOpen, true)
            compare(AppState.usageOpen, false)
            verify(item("flowsToggle").on)
            verify(!item("usageToggle").on)
            mouseClick(item("flowsToggle"))
            compare(AppState.flowsOpen, false)

            const shown = AppState.rightOpen
            mouseClick(item("rightToggle"))
            compare(AppState.rightOpen, !shown)
            compare(item("rightToggle").on, !shown)
            mouseClick(item("rightToggle"))

            const sessions = AppState.sessionsToggled
            mouseClick(item("sessionsToggle"))
            compare(AppState.sessionsToggled, !sessions)
            AppState.showSess = null
        }
    }
}
