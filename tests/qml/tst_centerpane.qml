import QtQuick
import QtTest
import ZMOffice

// The centre pane: its header, the switch between the welcome page and the
// transcript, the drop area, and the notices it shows while the right pane
// is hidden.
Item {
    id: tc
    width: 1000
    height: 700

    Component {
        id: paneComponent
        CenterPane {}
    }

    Item {
        id: dragSource
        width: 10
        height: 10
        Drag.keys: ["text/plain"]
    }

    TestCase {
        name: "CenterPane"
        when: windowShown

        property var pane: null

        function init() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "Склад", orderName: "", group: "Днес",
                                status: "idle", orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.rOpen = true
            AppState.showToast("")
            pane = createTemporaryObject(paneComponent, tc, { width: 1000, height: 700 })
            verify(pane)
            waitForRendering(pane)
        }

        function item(name) { return findChild(pane, name) }

        function test_picker() {
            AppState.newSession()
            waitForRendering(pane)
            compare(item("headerTitle").text, "Нов чат")
            verify(!item("headerTitle").truncated)
            compare(item("chipText").text, "Готов")
            verify(Qt.colorEqual(item("stateDot").color, Theme.ok))
            compare(item("orderName").visible, false)
            shows("welcomeView")
            verify(item("centerDrop").enabled)
        }

        function test_chip_data() {
            return [
                { tag: "running", status: "running", busy: true, text: "Работи" },
                { tag: "awaiting", status: "awaiting", busy: false, text: "Чака отговор",
                  dot: "#D08A0B" },
                { tag: "paused", status: "paused", busy: false, text: "Пауза", dot: Theme.faint },
                { tag: "idle", status: "idle", busy: false, text: "Готов", dot: Theme.ok },
            ]
        }

        function test_chip(data) {
            Chats.currentStatus = data.status
            Chats.busy = data.busy
            compare(item("chipText").text, data.text)
            compare(item("chipSpinner").visible, data.busy)
            compare(item("stateDot").visible, !data.busy)
            if (!data.busy)
                verify(Qt.colorEqual(item("stateDot").color, data.dot))
            waitForRendering(pane)
            const chip = item("stateChip")
            fuzzyCompare(chip.width, findChild(chip, "chipText").parent.implicitWidth + 24, 1)
        }

        function test_orderName_data() {
            return [
                { tag: "empty", name: "", shown: false },
                { tag: "same as the title", name: "Склад", shown: false },
                { tag: "another name", name: "Училище „Христо Ботев“", shown: true },
            ]
        }

        function test_orderName(data) {
            Chats.sessions = [{ id: "n1", title: "Склад", orderName: data.name, group: "Днес",
                                status: "idle", orderId: "o1" }]
            compare(item("orderName").visible, data.shown)
            const expected = data.shown ? "Склад — " + data.name : "Склад"
            compare(item("headerTitle").text, expected)
            if (data.shown)
                compare(item("orderNameText").text, data.name)
        }

        function test_longNames() {
            const longText = "Основен ремонт на сградата на общинската администрация, "
                       + "покрив, фасада, отводняване и прилежащо пространство"
            Chats.sessions = [{ id: "n1", title: longText, orderName: longText + " — етап 2",
                                group: "Днес", status: "idle", orderId: "o1" }]
            pane.width = 500
            waitForRendering(pane)
            const name = item("orderName")
            compare(name.width, 500 * 0.35)
            verify(name.clip)
            const title = item("headerTitle")
            verify(title.truncated)
            verify(title.width >= 40)
            const chip = item("stateChip")
            fuzzyCompare(chip.width, findChild(chip, "chipText").parent.implicitWidth + 24, 1)
        }

        // The title is as wide as its text rounded up plus one pixel.
        function test_titleWidth() {
            const title = item("headerTitle")
            compare(title.width, Math.ceil(title.implicitWidth) + 1)
            verify(!title.truncated)
        }

        function shows(name) {
            const loader = item("centerContent")
            tryVerify(() => loader.item !== null && loader.item.objectName === name)
        }

        // Leaving the picker for a chat without items keeps one welcome page.
        function test_contentSwitch() {
            AppState.newSession()
            shows("welcomeView")
            const page = item("centerContent").item
            AppState.selectSession("n1")
            wait(0)
            verify(item("centerContent").item === page)
            Chats.transcripts = { "n1": [{ k: "user", text: "Здравей", time: "10:00", files: [] }] }
            Chats.messagesRevision += 1
            shows("chatView")
            AppState.newSession()
            shows("welcomeView")
        }

        function test_dragWithoutUrls() {
            const overlay = item("dropOverlay")
            compare(overlay.visible, false)
            dragSource.x = 300
            dragSource.y = 300
            dragSource.Drag.active = true
            compare(overlay.visible, true)
            dragSource.Drag.drop()
            dragSource.Drag.active = false
            compare(overlay.visible, false)
            compare(Orders.calls, [])
            compare(Chats.calls, [])
        }

        function test_dropDisabledWithoutChat() {
            Chats.sessions = []
            AppState.picker = false
            compare(AppState.cur, null)
            verify(!item("centerDrop").enabled)
            dragSource.x = 300
            dragSource.y = 300
            dragSource.Drag.active = true
            compare(item("dropOverlay").visible, false)
            dragSource.Drag.active = false
            AppState.newSession()
        }

        // With the right pane hidden the notice shows on the centre pane, at
        // the place it has on the right pane.
        function test_noticeWhileRightPaneHidden() {
            AppState.newSession()
            compare(AppState.rightOpen, false)
            Orders.createFails = true
            AppState.attachUrls(["file:///tmp/a.pdf"])
            const toast = item("centerToast")
            compare(findChild(toast, "toastText").text, "Чатът не може да се създаде.")
            verify(toast.visible)
            compare(toast.y, 58)
            compare(toast.x + toast.width, pane.width - 12)
            AppState.selectSession("n1")
            compare(AppState.rightOpen, true)
            compare(toast.visible, false)
        }
    }
}
