import QtQuick
import QtTest
import ZMOffice

// The main window: pane widths scaled and stored, the narrow threshold, the
// full-window views, the shortcuts, the service dialogs and the edge strips.
// The views and dialogs the first frame does not show come after it, or at
// once when they are asked for.
Item {
    id: tc
    width: 100
    height: 100

    Component { id: mainComponent; Main {} }

    TestCase {
        name: "Main"
        when: windowShown

        property var win: null
        property var layout: null

        function init() {
            Chats.reset()
            Chats.sessions = [{ id: "n1", title: "Склад", group: "Днес", status: "idle",
                                orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.showSess = null
            AppState.rOpen = true
            AppState.rFull = false
            AppState.usageOpen = false
            AppState.flowsOpen = false
            AppState.settingsOpen = false
            AppState.closeAllDocs()
            win = createTemporaryObject(mainComponent, tc)
            verify(win)
            layout = member("layout")
            verify(layout)
            layout.sessW = 296
            layout.rightW = 530
            win.fitScale = 1
            win.applyPanels()
        }

        // The window's non-visual members: settings, dialogs, popups.
        function member(name) {
            for (let i = 0; i < win.data.length; ++i)
                if (win.data[i].objectName === name)
                    return win.data[i]
            return null
        }

        function shown(scale) {
            AppState.showSess = true
            win.width = Math.round(1517 * scale)
            win.fitScale = scale
            win.visible = true
            waitForRendering(win.contentItem)
            tryVerify(() => item("body") !== null)
            waitForRendering(win.contentItem)
        }

        function item(name) { return findChild(win.contentItem, name) }

        function kids() {
            const list = []
            for (let i = 0; i < win.contentItem.children.length; ++i)
                list.push(win.contentItem.children[i])
            return list
        }

        function test_narrow_data() {
            return [
                { tag: "1179", width: 1179, narrow: true },
                { tag: "1180", width: 1180, narrow: false },
                { tag: "design", width: 1517, narrow: false },
            ]
        }

        function test_narrow(data) {
            win.width = data.width
            compare(AppState.narrow, data.narrow)
            compare(AppState.sessionsShown, !data.narrow)
        }

        function test_scaledWidths_data() {
            return [
                { tag: "0.8", scale: 0.8, sess: 237, right: 424, shownRight: 500, stored: [296, 530] },
                { tag: "minimum width", scale: 1040 / 1517, sess: 203, right: 420, shownRight: 500,
                  stored: [296, 613] },
                { tag: "design", scale: 1, sess: 296, right: 530, shownRight: 530, stored: [296, 530] },
            ]
        }

        // A press and release without moving stores the shown width back
        // in design pixels.
        function test_scaledWidths(data) {
            shown(data.scale)
            compare(AppState.sessW, data.sess)
            compare(AppState.rW, data.right)
            tryCompare(item("sessionsSidebar"), "width", data.sess)
            tryCompare(item("rightPane"), "width", data.shownRight)
            mouseClick(item("sessSplit"), 3, 10)
            mouseClick(item("splitMa"), 3, 10)
            compare([layout.sessW, layout.rightW], data.stored)
        }

        function test_storedOutOfRangeIsClamped() {
            layout.sessW = 1000
            win.applyPanels()
            compare(AppState.sessW, 420)
            compare(layout.sessW, 1000)
        }

        function test_sessionsDrag_data() {
            return [
                { tag: "to 300 at 0.8", scale: 0.8, dx: 63, shown: 300, stored: 375 },
                { tag: "past the upper bound", scale: 0.8, dx: 900, shown: 420, stored: 525 },
                { tag: "past the lower bound", scale: 1, dx: -900, shown: 180, stored: 180 },
            ]
        }

        function test_sessionsDrag(data) {
            shown(data.scale)
            const handle = item("sessSplit")
            mousePress(handle, 3, 10)
            mouseMove(handle, 3 + data.dx, 10)
            compare(AppState.sessW, data.shown)
            mouseRelease(handle, 3 + data.dx, 10)
            compare(layout.sessW, data.stored)
        }

        function test_splitterDragWidensToTheLeft() {
            shown(1)
            const handle = item("splitMa")
            mousePress(handle, 3, 10)
            mouseMove(handle, 3 - 40, 10)
            compare(AppState.rW, 570)
            mouseRelease(handle, 3 - 40, 10)
            compare(layout.rightW, 570)
        }

        function test_sessionsDoubleClickResets() {
            layout.sessW = 350
            shown(0.8)
            compare(AppState.sessW, 280)
            mouseDoubleClickSequence(item("sessSplit"), 3, 10)
            compare(AppState.sessW, 237)
            compare(layout.sessW, 296)
        }

        function test_fullScreenRightPaneTakesTheRow() {
            shown(1)
            AppState.openOrderDoc("a")
            verify(AppState.full)
            waitForRendering(win.contentItem)
            verify(!item("centerPane").visible)
            verify(!item("splitter").visible)
            verify(!item("sessionsSidebar").visible)
            tryCompare(item("rightPane"), "width", win.width)
        }

        function test_overlaysCoverTheBodyNotTheTitleBar() {
            shown(1)
            AppState.usageOpen = true
            const usage = item("usageView")
            verify(usage)
            tryVerify(() => item("skillFlowView") !== null, 60000)
            const flow = item("skillFlowView")
            compare(usage.mapToItem(win.contentItem, 0, 0).y, 44)
            compare(usage.height, win.height - 44)
            compare(usage.width, win.width)
            verify(usage.parent.z >= flow.parent.z)
            verify(kids().indexOf(usage.parent) > kids().indexOf(flow.parent))
        }

        // Nothing the first frame does not show is made before it, the body
        // row included; after it all comes without being asked for.
        function test_laterMembersComeAfterTheFirstFrame() {
            const later = ["skillFlowLater", "usageLater", "attachLater", "attachFolderLater",
                           "settingsLater", "updateLater", "dataLater"]
            for (const name of later)
                verify(member(name).item === null, name)
            verify(!win.drawn)
            verify(item("body") === null)
            activate()
            tryVerify(() => win.drawn)
            tryVerify(() => item("body") !== null)
            for (const name of later)
                tryVerify(() => member(name).item !== null, 60000, name)
        }

        function activate() {
            win.visible = true
            win.requestActivate()
            tryVerify(() => win.active)
        }

        // One Esc closes one thing: the full-window view first, then the
        // preview below it.
        function test_keys() {
            activate()
            keyClick(Qt.Key_F1)
            verify(AppState.flowsOpen)
            keyClick(Qt.Key_F1)
            verify(!AppState.flowsOpen)
            AppState.usageOpen = true
            keyClick(Qt.Key_F1)
            verify(AppState.flowsOpen)
            verify(!AppState.usageOpen)
            keyClick(Qt.Key_Escape)
            verify(!AppState.flowsOpen)
            verify(!AppState.usageOpen)
        }

        function test_escClosesOnlyTheTopmost() {
            activate()
            AppState.openOrderDoc("a")
            AppState.openOrderDoc("b")
            AppState.usageOpen = true
            keyClick(Qt.Key_Escape)
            verify(!AppState.usageOpen)
            compare(AppState.openDoc, "b")
            keyClick(Qt.Key_Escape)
            compare(AppState.openDoc, "a")
            keyClick(Qt.Key_Escape)
            compare(AppState.openDoc, "")
            verify(!AppState.full)
        }

        function test_settingsKeyAndDialogFollowEachOther() {
            activate()
            const settings = popup("settingsDialog")
            verify(!settings.visible)
            keyClick(Qt.Key_Comma, Qt.ControlModifier)
            verify(AppState.settingsOpen)
            tryVerify(() => settings.opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !settings.visible)
            verify(!AppState.settingsOpen)
            AppState.settingsOpen = true
            tryVerify(() => settings.opened)
            AppState.settingsOpen = false
            tryVerify(() => !settings.visible)
        }

        // A dialog, made at once if it is not there yet.
        function popup(name) {
            const later = member(name.replace(/Dialog$/, "Later"))
            later.wanted = true
            tryVerify(() => later.item !== null)
            return later.item
        }

        function test_dataOfferedOncePerRun() {
            activate()
            const data = popup("dataDialog")
            Settings.dataNeeded()
            tryVerify(() => data.opened)
            data.close()
            tryVerify(() => !data.visible)
            Settings.dataNeeded()
            wait(0)
            verify(!data.visible)
        }

        function test_dataWaitsForTheUpdateDialog() {
            activate()
            const data = popup("dataDialog")
            const update = popup("updateDialog")
            const settings = popup("settingsDialog")
            AppState.settingsOpen = true
            tryVerify(() => settings.opened)
            win.offerUpdate()
            tryVerify(() => update.opened)
            tryVerify(() => !settings.visible)
            verify(!AppState.settingsOpen)
            Settings.dataNeeded()
            verify(!win.dataOffered)
            update.close()
            tryVerify(() => !update.visible)
            Settings.dataNeeded()
            tryVerify(() => data.opened)
        }

        // A request before the dialog is there makes it and opens it.
        function test_attachRequestsOpenTheDialogs() {
            AppState.attachRequested()
            const files = member("attachLater").item
            verify(files)
            verify(files.visible)
            compare(files.title, "Прикачване на документи")
            compare(files.nameFilters, Orders.fileFilters())
            files.close()
            AppState.folderRequested()
            const folder = member("attachFolderLater").item
            verify(folder.visible)
            compare(folder.title, "Закачане на папка")
            folder.close()
        }

        // Which strip takes a press at a point of the window's border.
        function test_edges_data() {
            return [
                { tag: "left", x: 0, y: 400, edges: Qt.LeftEdge },
                { tag: "left inner pixel", x: 3, y: 400, edges: Qt.LeftEdge },
                { tag: "right", x: 1516, y: 400, edges: Qt.RightEdge },
                { tag: "top", x: 700, y: 0, edges: Qt.TopEdge },
                { tag: "bottom", x: 700, y: 819, edges: Qt.BottomEdge },
                { tag: "top left", x: 5, y: 5, edges: Qt.LeftEdge | Qt.TopEdge },
                { tag: "bottom right", x: 1511, y: 814, edges: Qt.RightEdge | Qt.BottomEdge },
                { tag: "top right", x: 1516, y: 0, edges: Qt.RightEdge | Qt.TopEdge },
                { tag: "bottom left", x: 0, y: 819, edges: Qt.LeftEdge | Qt.BottomEdge },
                { tag: "inside", x: 4, y: 400, edges: 0 },
            ]
        }

        function test_edges(data) {
            const strips = kids().filter(c => c.edges !== undefined)
            compare(strips.length, 8)
            const hit = strips.filter(s => data.x >= s.x && data.x < s.x + s.width
                                           && data.y >= s.y && data.y < s.y + s.height)
            compare(hit.length, data.edges === 0 ? 0 : 1)
            if (hit.length === 1) {
                compare(hit[0].edges, data.edges)
                verify(hit[0].enabled)
                const top = win.contentItem.childAt(data.x, data.y)
                compare(top, hit[0])
            }
        }
    }
}
