import QtQuick
import QtTest
import ZMOffice

// The composer's "+" menu, the pinned-folders chip with its list, and the
// model chip with its menu.
Item {
    id: tc
    width: 900
    height: 700

    Component {
        id: composerComponent
        Composer {}
    }

    TestCase {
        name: "ComposerChips"
        when: windowShown

        property var composer: null

        function init() {
            Chats.reset()
            Orders.reset()
            Folders.reset()
            Chats.sessions = [{ id: "n1", title: "Ремонт", orderId: "o1", group: "Днес", status: "idle" }]
            AppState.selectSession("n1")
            AppState.draft = ""
            AppState.settingsOpen = false
            AppState.showToast("")
            attachSpy.clear()
            folderSpy.clear()
            composer = createTemporaryObject(composerComponent, tc, { width: 900, y: 500 })
            verify(composer)
        }

        function item(name) { return findChild(composer, name) }
        // Opens a popup and waits until it is laid out and drawn.
        function openMenu(menu) {
            menu.open()
            tryVerify(() => menu.opened)
            waitForRendering(menu.contentItem)
        }
        function folder(name, available) {
            return { id: name, name: name, path: "/d/" + name, shared: false, available: available,
                     reading: false, prices: "" }
        }
        function models(n) {
            return Array.from({ length: n }, (_, i) => ({ id: "m" + i, name: "Модел " + i, current: false }))
        }

        // ---- "+" ----------------------------------------------------------

        function test_addMenu_data() {
            return [
                { tag: "file", entry: "addFile", file: 1, folder: 0 },
                { tag: "folder", entry: "addFolder", file: 0, folder: 1 },
            ]
        }

        function test_addMenu(row) {
            const menu = item("addMenu")
            mouseClick(item("addBtn"))
            tryVerify(() => menu.opened)
            waitForRendering(menu.contentItem)
            mouseClick(findChild(menu.contentItem, row.entry))
            compare(attachSpy.count, row.file)
            compare(folderSpy.count, row.folder)
            verify(!menu.visible)
        }

        function test_addMenuToggles() {
            const menu = item("addMenu")
            mouseClick(item("addBtn"))
            tryVerify(() => menu.opened)
            mouseClick(item("addBtn"))
            tryVerify(() => !menu.visible)
            // Neither a chat nor a new chat: the button does nothing.
            AppState.selectSession("x")
            mouseClick(item("addBtn"))
            wait(0)
            verify(!menu.visible)
        }

        // ---- Folders ------------------------------------------------------

        function test_folderChip_data() {
            return [
                { tag: "none", rows: [], visible: false },
                { tag: "two", rows: [folder("Оферти", true), folder("Сметки", true)],
                  visible: true, label: "2 папки", icon: "folder" },
                { tag: "one missing of three",
                  rows: [folder("А", true), folder("Б", false), folder("В", true)],
                  visible: true, label: "3 папки", icon: "warning" },
                { tag: "one", rows: [folder("Сметки 2024", true)], visible: true,
                  label: "Сметки 2024", icon: "folder" },
            ]
        }

        function test_folderChip(row) {
            Folders.rows = { "o1": row.rows }
            const chip = item("folderChip")
            compare(chip.visible, row.visible)
            if (!row.visible)
                return
            compare(chip.tip, "Закачени папки")
            compare(findChild(chip, "folderLabel").text, row.label)
            compare(findChild(chip, "folderIcon").name, row.icon)
        }

        function test_longFolderNameElided() {
            Folders.rows = { "o1": [folder("Папка с много дълго име за сметките на фирмата от всички години", true)] }
            const label = findChild(item("folderChip"), "folderLabel")
            compare(label.width, 190)
            verify(label.truncated)
        }

        // Without a chat the chip lists the shared folders.
        function test_sharedFoldersInNewChat() {
            Folders.rows = { "": [folder("Общи", true)] }
            verify(!item("folderChip").visible)
            AppState.newSession()
            verify(item("folderChip").visible)
            compare(item("folderChip").orderId, "")
        }

        function test_folderMenu() {
            Folders.rows = { "o1": [folder("Оферти", true), folder("Сметки", true)] }
            const menu = item("folderMenu")
            mouseClick(item("folderChip"))
            tryVerify(() => menu.opened)
            waitForRendering(menu.contentItem)
            const more = findChild(menu.contentItem, "attachMore")
            compare(more.text, "Закачи още папка…")
            mouseClick(more)
            compare(folderSpy.count, 1)
            verify(!menu.visible)
        }

        // ---- Model --------------------------------------------------------

        function test_chipLabel_data() {
            return [
                { tag: "with effort", bind: { modelName: "Claude Opus", effortLabel: "Високо" },
                  text: "Claude Opus · Високо" },
                { tag: "without effort", bind: { modelName: "DeepSeek Chat", effortLabel: "" },
                  text: "DeepSeek Chat" },
            ]
        }

        function test_chipLabel(row) {
            Chats.bindingMap = row.bind
            compare(findChild(item("modelChip"), "modelLabel").text, row.text)
        }

        function test_menuNote_data() {
            return [
                { tag: "unbound", bound: false, text: "Важи за този и за следващите нови чатове." },
                { tag: "bound", bound: true,
                  text: "Сменя модела само на този чат. Разговорът и документите остават." },
            ]
        }

        function test_menuNote(row) {
            Chats.menuMap = { bound: row.bound, groups: [], efforts: [] }
            compare(findChild(item("modelMenu").contentItem, "modelNote").text, row.text)
        }

        function test_modelCount_data() {
            return [
                { tag: "one", n: 1, text: "1 модел" },
                { tag: "three", n: 3, text: "3 модела" },
                { tag: "none", n: 0, text: "0 модела" },
            ]
        }

        function test_modelCount(row) {
            Chats.menuMap = { provider: "anthropic", groups: [
                { id: "anthropic", name: "Claude", hasKey: true, models: models(row.n) }] }
            const menu = item("modelMenu")
            menu.open()
            tryVerify(() => menu.opened)
            const group = findChild(menu.contentItem, "group_anthropic")
            compare(findChild(group, "modelCount").text, row.text)
            menu.close()
        }

        // Up to 10 models every group opens; from 11 only the current
        // provider's. A toggle made while open is forgotten on reopening.
        function test_expansion_data() {
            return [
                { tag: "10 models", a: 6, d: 4, open: { anthropic: true, deepseek: true } },
                { tag: "11 models", a: 6, d: 5, open: { anthropic: false, deepseek: true } },
            ]
        }

        function test_expansion(row) {
            Chats.menuMap = { provider: "deepseek", groups: [
                { id: "anthropic", name: "Claude", hasKey: true, models: models(row.a) },
                { id: "deepseek", name: "DeepSeek", hasKey: true, models: models(row.d) }] }
            const menu = item("modelMenu")
            menu.open()
            tryVerify(() => menu.opened)
            compare(menu.openGroups, row.open)
            menu.toggleGroup("anthropic")
            compare(menu.openGroups.anthropic, !row.open.anthropic)
            menu.close()
            tryVerify(() => !menu.visible)
            menu.open()
            compare(menu.openGroups, row.open)
            menu.close()
        }

        // A refused choice stays on screen as a toast with the menu open; an
        // accepted one closes the menu.
        function test_pick() {
            Chats.menuMap = { provider: "anthropic", groups: [
                { id: "anthropic", name: "Claude", hasKey: true,
                  models: [{ id: "opus", name: "Opus", current: true }, { id: "sonnet", name: "Sonnet", current: false }] },
                { id: "deepseek", name: "DeepSeek", hasKey: false,
                  models: [{ id: "chat", name: "Chat", current: false }] }] }
            const menu = item("modelMenu")
            mouseClick(item("modelChip"))
            tryVerify(() => menu.opened)
            waitForRendering(menu.contentItem)
            const keyless = findChild(menu.contentItem, "model_chat")
            compare(keyless.opacity, 0.5)
            verify(findChild(findChild(menu.contentItem, "group_deepseek"), "addKey").visible)
            Chats.chooseAnswer = "Няма въведен API ключ за DeepSeek — добавете го в Настройки → Доставчици."
            mouseClick(keyless)
            compare(AppState.toast, Chats.chooseAnswer)
            verify(menu.opened)
            Chats.chooseAnswer = ""
            mouseClick(findChild(menu.contentItem, "model_sonnet"))
            tryVerify(() => !menu.visible)
            compare(Chats.calls.filter(c => c[0] === "chooseModel"),
                    [["chooseModel", "n1", "deepseek", "chat"], ["chooseModel", "n1", "anthropic", "sonnet"]])
        }

        // The effort block follows the model's levels; a choice keeps the
        // menu open.
        function test_efforts() {
            Chats.menuMap = { provider: "anthropic", effort: "high", groups: [],
                              efforts: [{ id: "low", label: "Ниско" }, { id: "high", label: "Високо" }] }
            const menu = item("modelMenu")
            openMenu(menu)
            verify(findChild(menu.contentItem, "effortBlock").visible)
            const low = findChild(menu.contentItem, "effort_low")
            verify(findChild(menu.contentItem, "effort_high").on)
            verify(!low.on)
            mouseClick(low)
            compare(Chats.calls, [["chooseEffort", "n1", "low"]])
            verify(menu.opened)
            Chats.menuMap = { provider: "anthropic", effort: "", groups: [], efforts: [] }
            verify(!findChild(menu.contentItem, "effortBlock").visible)
            menu.close()
        }

        // In the new-chat state the menu works on no chat.
        function test_newChatPassesNoChat() {
            AppState.newSession()
            verify(item("modelChip").visible)
            compare(item("modelChip").chatId, "")
        }
    }

    SignalSpy {
        id: attachSpy
        target: AppState
        signalName: "attachRequested"
    }
    SignalSpy {
        id: folderSpy
        target: AppState
        signalName: "folderRequested"
    }
}
