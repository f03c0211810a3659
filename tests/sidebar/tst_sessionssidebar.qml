import QtQuick
import QtQuick.Controls
import QtTest
import ZMOffice

// The sessions sidebar over fake chat lists: rows, groups and status dots,
// the split button and its skills menu, the chat menu, the rename in place
// and the delete confirmation.
Item {
    id: root
    // The window is as wide as the root: the preview's room depends on it.
    width: 1180
    height: 860

    Component { id: sidebarComponent; SessionsSidebar { width: 296; height: root.height } }

    TestCase {
        name: "SessionsSidebar"
        when: windowShown

        property var bar: null

        function chat(id, title, group, status, extra) {
            return Object.assign({ id: id, title: title, group: group, when: "10:1" + id.length,
                                   status: status, orderId: "o-" + id, renamed: false }, extra || {})
        }

        function init() {
            Chats.reset()
            AppState.picker = true
            AppState.sid = ""
            AppState.skillsOpen = false
            AppState.draft = ""
            bar = createTemporaryObject(sidebarComponent, root)
            verify(bar)
        }

        function cleanup() {
            AppState.skillsOpen = false
            bar.confirm.close()
        }

        function list() { return findChild(bar, "sessionsList") }

        // The delegate of the row with that id, once the list has made it.
        function rowOf(id) {
            const view = list()
            view.forceLayout()
            const at = AppState.sessions.findIndex(r => r.id === id)
            return at >= 0 ? view.itemAtIndex(at) : null
        }

        function useChats(chats, sid) {
            Chats.sessions = chats
            AppState.sid = sid
            AppState.picker = false
        }

        function test_noChats() {
            compare(AppState.sessions.length, 1)
            const row = rowOf("new")
            verify(row)
            compare(findChild(row, "rowTitle").text, "Нов чат")
            compare(findChild(row, "subText").text, "Опишете задачата")
            compare(findChild(row, "subText").x, 0)
            compare(findChild(row, "rowIcon").name, "add_circle")
            verify(!findChild(row, "subDot").visible)
            compare(findChild(row, "whenText").text, "")
            verify(!findChild(row, "dots").visible)
            compare(findChild(row, "rowItem").color, Theme.selBg)
            mouseClick(findChild(row, "rowItem"))
            verify(AppState.picker)
        }

        function test_splitButton() {
            const main = findChild(bar, "newMain")
            verify(main)
            compare(findChild(bar, "newBtn").width, 296 - 1 - 24)
            compare(main.width, findChild(bar, "newBtn").width - 40 - 1)
            useChats([chat("n1", "Офис", "Днес", "idle")], "n1")
            AppState.draft = "задача"
            mouseClick(main)
            verify(AppState.picker)
            compare(AppState.draft, "")
            compare(AppState.sid, "n1")
            compare(Chats.calls.length, 0)
        }

        function test_dots_data() {
            return [
                { tag: "running", status: "running", color: Theme.brand, pulsing: true, sub: "Работи…" },
                { tag: "awaiting", status: "awaiting", color: "#D08A0B", pulsing: false, sub: "Чака вашия отговор" },
                { tag: "paused", status: "paused", color: "#8A94A6", pulsing: false, sub: "Пауза" },
                { tag: "idle", status: "idle", color: "#2F8F5B", pulsing: false, sub: "Готов" },
                { tag: "empty", status: "", color: "#2F8F5B", pulsing: false, sub: "Готов" }
            ]
        }

        function test_dots(data) {
            useChats([chat("n1", "Офис", "Днес", data.status)], "n1")
            const row = rowOf("n1")
            const dot = findChild(row, "subDot")
            verify(dot.visible)
            verify(Qt.colorEqual(dot.color, data.color))
            compare(dot.pulsing, data.pulsing)
            compare(findChild(row, "subText").text, data.sub)
            compare(findChild(row, "subText").x, 13)
            compare(findChild(row, "whenText").text, "10:12")
            verify(findChild(row, "dots").visible)
        }

        function test_groupLabels() {
            useChats([chat("n1", "Първи", "Днес", "idle"), chat("n2", "Втори", "Днес", "idle"),
                      chat("n3", "Трети", "Вчера", "idle")], "n2")
            const first = rowOf("group:Днес")
            const label = findChild(first, "groupLabel")
            compare(first.height, label.height + 2 + 6)
            compare(first.height - label.y - label.height, 6)
            const second = rowOf("group:Вчера")
            compare(second.height, findChild(second, "groupLabel").height + 16 + 6)
            verify(!findChild(first, "rowItem").visible)
            // Only the selected chat is marked; the picker would mark "new".
            compare(findChild(rowOf("n2"), "rowItem").color, Theme.selBg)
            compare(findChild(rowOf("n1"), "rowItem").color, "#00000000")
            mouseClick(findChild(rowOf("n3"), "rowItem"))
            compare(AppState.sid, "n3")
        }

        // A chat raised to the top by the engine: the rows become those of
        // the list read whole, in the model as in AppState.sessions, and
        // every delegate that was there stays (the raised one moves).
        function test_raisedChat_data() {
            const today = (id, status) => chat(id, "Чат " + id, "Днес", status || "idle")
            const yesterday = id => chat(id, "Чат " + id, "Вчера", "idle")
            const week = id => chat(id, "Чат " + id, "Тази седмица", "idle")
            const loose = id => chat(id, "Чат " + id, "", "idle")
            return [
                { tag: "from the middle of today", chats: [today("n1"), today("n2"), yesterday("n3")],
                  raised: today("n2", "running") },
                { tag: "last of its group", chats: [today("n1"), yesterday("n2"), week("n3")],
                  raised: today("n2", "running") },
                { tag: "first of the day", chats: [yesterday("n1"), yesterday("n2")],
                  raised: today("n2", "awaiting") },
                { tag: "top chat, status only", chats: [today("n1"), today("n2")],
                  raised: today("n1", "paused") },
                { tag: "top chat from yesterday", chats: [yesterday("n1"), yesterday("n2")],
                  raised: today("n1", "running") },
                { tag: "new chat", chats: [today("n1"), yesterday("n2")], raised: today("n9") },
                { tag: "ungrouped around", chats: [today("n1"), loose("n2"), yesterday("n3"), loose("n4"),
                                                   today("n5")], raised: today("n3", "running") },
                { tag: "ungrouped raised", chats: [today("n1"), yesterday("n2"), loose("n3"), yesterday("n4")],
                  raised: loose("n3") },
                { tag: "with the picker", picker: true, chats: [today("n1"), yesterday("n2")],
                  raised: today("n2", "running") },
                { tag: "the selected chat", sid: "n3", chats: [today("n1"), today("n2"), yesterday("n3")],
                  raised: today("n3", "running") }
            ]
        }

        function test_raisedChat(data) {
            useChats(data.chats, data.sid || "n1")
            AppState.picker = data.picker === true
            const before = {}
            for (const c of data.chats)
                before[c.id] = rowOf(c.id)
            Chats.sessionRaised(data.raised)

            const chats = [data.raised].concat(data.chats.filter(c => c.id !== data.raised.id))
            const rows = AppState.sessionRows(AppState.picker, AppState.sid, chats, AppState.running)
            compare(AppState.sessions, rows)
            compare(AppState.sessionModel.rows(), rows)
            compare(AppState.ns.map(c => c.id), chats.map(c => c.id))
            for (const c of data.chats)
                verify(rowOf(c.id) === before[c.id], c.id)
            const row = rowOf(data.raised.id)
            compare(findChild(row, "subText").text, AppState.chatSub(data.raised.status))
            compare(findChild(row, "rowItem").color, data.raised.id === AppState.sid && !AppState.picker
                                                     ? Theme.selBg : "#00000000")
        }

        function test_renameSurvivesRaise() {
            useChats([chat("n1", "Склад", "Днес", "idle"), chat("n2", "Офис", "Днес", "idle")], "n1")
            const field = startRename("n2")
            keyClick(Qt.Key_End)
            keyClick("a")
            Chats.sessionRaised(chat("n2", "Офис", "Днес", "running"))
            verify(findChild(rowOf("n2"), "renameField") === field)
            verify(field.activeFocus)
            compare(field.text, "Офисa")
            compare(field.cursorPosition, 5)
            compare(field.selectedText, "")
            compare(AppState.sessions.filter(r => r.header !== true).map(r => r.id), ["n2", "n1"])
        }

        function test_pickerWithChats() {
            Chats.sessions = [chat("n1", "Първи", "Днес", "idle"), chat("n2", "Втори", "Вчера", "paused")]
            AppState.sid = "n1"
            compare(AppState.sessions.map(r => r.id), ["new", "group:Днес", "n1", "group:Вчера", "n2"])
            compare(findChild(rowOf("new"), "rowItem").color, Theme.selBg)
            verify(Qt.colorEqual(findChild(rowOf("n1"), "rowItem").baseColor, "transparent"))
            const header = rowOf("group:Днес")
            compare(header.height, findChild(header, "groupLabel").height + 16 + 6)
        }

        function test_columnWidths() {
            useChats([chat("n1", "Дълго заглавие на чат, което не се побира на два реда в колоната на "
                           + "списъка със сесии и трябва да завърши с многоточие", "Днес", "idle")], "n1")
            const row = rowOf("n1")
            const title = findChild(row, "rowTitle")
            compare(title.width, row.width - 47 - 22)
            verify(title.truncated)
            compare(title.lineCount, 2)
            const when = findChild(row, "whenText")
            compare(when.width, when.implicitWidth)
        }

        function test_skillsButtonToggles() {
            const button = findChild(bar, "skillsBtn")
            const menu = bar.skillsMenu
            compare(button.tip, "Умения — нов чат с избрано умение")
            mouseClick(button)
            verify(AppState.skillsOpen)
            tryVerify(() => menu.opened)
            compare(button.tip, "")
            // A press on the button is a press outside the open menu: it
            // closes, and the click that ends the press does not reopen it.
            mouseClick(button)
            tryVerify(() => !menu.visible)
            verify(!AppState.skillsOpen)
            // A close that the clock still counts as just now, however long
            // a loaded machine takes to deliver the click.
            menu.closedAt = Date.now() + 60000
            mouseClick(button)
            verify(!AppState.skillsOpen)
            menu.closedAt = Date.now() - 300
            mouseClick(button)
            verify(AppState.skillsOpen)
            tryVerify(() => menu.opened)
            AppState.skillsOpen = false
            tryVerify(() => !menu.visible)
        }

        function test_menuPlacement_data() {
            // Window 1180: 1180 - (296 + 8) - 468 - 24 = 384; a hidden
            // sidebar counts as 0 wide: 1180 - 8 - 468 - 24 = 680, capped.
            return [
                { tag: "shown", shown: true, x: 296 + 8, previewW: 384 },
                { tag: "hidden", shown: false, x: 8, previewW: 560 }
            ]
        }

        function test_menuPlacement(data) {
            bar.visible = data.shown
            const menu = bar.skillsMenu
            compare(menu.previewW, data.previewW)
            compare(menu.maxListHeight, Math.max(220, 860 - 12 - 220))
            AppState.skillsOpen = true
            tryVerify(() => menu.opened)
            compare(menu.x, data.x)
            compare(menu.y, 12)
            compare(menu.width, 468 + 1 + data.previewW)
            compare(menu.contentItem.mapToItem(root, 0, 0).x, data.x)
        }

        function test_narrowWindowHidesPreview() {
            bar.width = 420
            const menu = bar.skillsMenu
            compare(menu.previewW, 1180 - 428 - 468 - 24)
            verify(!menu.showPreview)
            AppState.skillsOpen = true
            tryVerify(() => menu.opened)
            compare(menu.width, 468)
            verify(!findChild(menu.contentItem, "previewArea").visible)
        }

        function openMenuFor(id) {
            mouseClick(findChild(rowOf(id), "dots"))
            tryVerify(() => bar.chatMenu.opened)
            compare(bar.chatMenu.chatId, id)
        }

        function test_chatMenuEntries() {
            useChats([chat("n1", "Склад", "Днес", "idle", { renamed: true }),
                      chat("n2", "Офис", "Днес", "idle")], "n1")
            openMenuFor("n2")
            verify(!findChild(bar.chatMenu.contentItem, "menuAutoTitle").visible)
            // The row keeps the selected look while its menu is open.
            verify(Qt.colorEqual(findChild(rowOf("n2"), "rowItem").baseColor, Theme.selBg))
            verify(Qt.colorEqual(findChild(rowOf("n1"), "rowItem").baseColor, Theme.selBg))
            const p = findChild(rowOf("n2"), "dots").mapToItem(bar, 0, 28)
            compare(bar.chatMenu.y, p.y)
            compare(bar.chatMenu.x, Math.min(p.x, 296 - 200 - 8))
            bar.chatMenu.close()
            tryVerify(() => !bar.chatMenu.visible)
            openMenuFor("n1")
            const auto = findChild(bar.chatMenu.contentItem, "menuAutoTitle")
            verify(auto.visible)
            mouseClick(auto)
            compare(Chats.calls, [["renameSession", "n1", ""]])
            tryVerify(() => !bar.chatMenu.visible)
        }

        function startRename(id) {
            openMenuFor(id)
            mouseClick(findChild(bar.chatMenu.contentItem, "menuRename"))
            const field = findChild(rowOf(id), "renameField")
            tryVerify(() => field.visible && field.activeFocus)
            return field
        }

        function test_renameCommit_data() {
            return [
                { tag: "typed as is", text: "  Нов   офис ", saved: ["renameSession", "n2", "  Нов   офис "] },
                { tag: "blanks", text: "   ", saved: null },
                { tag: "empty", text: "", saved: null },
                { tag: "unchanged", text: "Офис", saved: null },
                { tag: "unchanged padded", text: "  Офис ", saved: null }
            ]
        }

        function test_renameCommit(data) {
            useChats([chat("n1", "Склад", "Днес", "idle"), chat("n2", "Офис", "Днес", "idle")], "n1")
            const field = startRename("n2")
            compare(field.text, "Офис")
            compare(field.selectedText, "Офис")
            verify(!findChild(rowOf("n2"), "rowTitle").visible)
            verify(!findChild(rowOf("n2"), "dots").visible)
            compare(field.width, findChild(rowOf("n2"), "rowTitle").width + 22)
            bar.editingText = data.text
            keyClick(Qt.Key_Return)
            compare(Chats.calls, data.saved === null ? [] : [data.saved])
            compare(bar.editingId, "")
            verify(!field.visible)
        }

        function test_renameTypingAndRebuild() {
            useChats([chat("n1", "Склад", "Днес", "idle"), chat("n2", "Офис", "Днес", "idle")], "n1")
            startRename("n2")
            keyClick(Qt.Key_End)
            keyClick("a")
            keyClick("b")
            compare(bar.editingText, "Офисab")
            // A new whole list keeps the row; were it made anew, the field
            // would come back with the typed text and the focus, the cursor
            // at the end.
            Chats.sessions = Chats.sessions.map(c => Object.assign({}, c))
            const field = findChild(rowOf("n2"), "renameField")
            tryVerify(() => field.activeFocus)
            compare(field.text, "Офисab")
            compare(field.cursorPosition, 6)
            // A click on the row being edited does not select it.
            mouseClick(findChild(rowOf("n2"), "rowItem"), 5, 5)
            compare(AppState.sid, "n1")
            keyClick(Qt.Key_Escape)
            compare(bar.editingId, "")
            compare(Chats.calls, [])
        }

        function test_renameEndsOnOtherChat() {
            useChats([chat("n1", "Склад", "Днес", "idle"), chat("n2", "Офис", "Днес", "idle")], "n1")
            startRename("n2")
            mouseClick(findChild(bar, "newMain"))
            compare(bar.editingId, "n2")
            AppState.selectSession("n2")
            compare(bar.editingId, "n2")
            AppState.selectSession("n1")
            compare(bar.editingId, "")
            compare(Chats.calls, [])
        }

        function test_deleteRunning() {
            useChats([chat("n1", "Офис", "Днес", "running"), chat("n2", "Склад", "Днес", "idle")], "n1")
            Chats.statuses = { n1: "running" }
            openMenuFor("n1")
            mouseClick(findChild(bar.chatMenu.contentItem, "menuDelete"))
            tryVerify(() => bar.confirm.opened)
            compare(findChild(bar.confirm.contentItem, "confirmText").text,
                    "Чатът „Офис“ ще бъде изтрит от този компютър заедно с разговора. Работата му ще бъде спряна."
                    + " Изтриват се и данните на обекта — прикачените файлове, техническото предложение, графикът."
                    + "\n\n" + "Изтриването не може да се отмени.")
            // The answer is taken once, when the question opens.
            Chats.statuses = {}
            verify(bar.confirm.running)
            mousePress(root, 1400, 800)
            mouseRelease(root, 1400, 800)
            verify(bar.confirm.opened)
            compare(Chats.calls, [])
            mouseClick(findChild(bar.confirm.contentItem, "confirmDelete"))
            tryVerify(() => !bar.confirm.visible)
            compare(Chats.calls, [["deleteSession", "n1"]])
            compare(AppState.sid, "n2")
            verify(!AppState.picker)
        }

        function test_deleteOnly() {
            useChats([chat("n1", "Офис", "Днес", "idle")], "n1")
            openMenuFor("n1")
            mouseClick(findChild(bar.chatMenu.contentItem, "menuDelete"))
            tryVerify(() => bar.confirm.opened)
            verify(findChild(bar.confirm.contentItem, "confirmText").text.indexOf("спряна") < 0)
            mouseClick(findChild(bar.confirm.contentItem, "confirmDelete"))
            compare(Chats.calls, [["deleteSession", "n1"]])
            verify(AppState.picker)
            tryCompare(AppState.sessions[0], "id", "new")
        }

        function test_deleteCancel() {
            useChats([chat("n1", "Офис", "Днес", "idle")], "n1")
            openMenuFor("n1")
            mouseClick(findChild(bar.chatMenu.contentItem, "menuDelete"))
            tryVerify(() => bar.confirm.opened)
            mouseClick(findChild(bar.confirm.contentItem, "confirmCancel"))
            tryVerify(() => !bar.confirm.visible)
            compare(Chats.calls, [])
        }
    }
}
