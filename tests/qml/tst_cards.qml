import QtQuick
import QtTest
import ZMOffice
import "qrc:/qt/qml/ZMOffice/cards.js" as C

// The transcript's cards in a real transcript: tool steps with their result
// cards and actions, errors and notes, questions, plans and attached files.
Item {
    id: tc
    width: 900
    height: 700

    Component {
        id: viewComponent
        ChatView {}
    }
    Component {
        id: resultComponent
        ResultCard {}
    }
    Component {
        id: iconComponent
        Icon {}
    }

    TestCase {
        name: "Cards"
        when: windowShown

        property var view: null
        property var heard: []

        function hear(name) {
            return function () { heard = heard.concat([[name].concat(Array.from(arguments))]) }
        }

        function initTestCase() {
            for (const name of ["saveKscRequested", "saveMontageRequested", "saveWorkbookRequested"])
                AppState[name].connect(hear(name))
        }

        function init() {
            Chats.reset()
            Chats.sessions = [{ id: "n1", title: "Склад", group: "Днес", status: "idle", orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.tOpen = ({})
            AppState.settingsOpen = false
            heard = []
        }

        function open(list) {
            Chats.transcripts = { "n1": list.slice() }
            Chats.messagesRevision += 1
            view = createTemporaryObject(viewComponent, tc, { width: 900, height: 700, readyMs: 1e8,
                                                                holdMs: 1e8, followMs: 1e8 })
            verify(view)
            waitForRendering(view)
        }

        function block(row) { return view.blocksRep.itemAt(row).item }

        // ---- Tool steps ----------------------------------------------------

        function test_toolStep_data() {
            const longText = "Грешка: " + "дълъг текст ".repeat(25)
            return [
                { tag: "missing tool", item: { k: "tool", id: "a", icon: "bolt", title: "foo",
                                               detail: "Няма инструмент „foo“.", st: "error" },
                  expandable: false, whole: false, lines: 0 },
                { tag: "long detail", item: { k: "tool", id: "b", title: "T", detail: longText.slice(0, 300),
                                              st: "done" },
                  expandable: true, whole: true, lines: 0 },
                { tag: "lines, short detail", item: { k: "tool", id: "c", title: "T", detail: "ok",
                                                      lines: ["ред 1", "ред 2"] },
                  expandable: true, whole: false, lines: 2 },
            ]
        }

        function test_toolStep(data) {
            open([data.item])
            const step = block(0)
            const chevron = findChild(step, "toolChevron")
            compare(chevron.visible, data.expandable)
            compare(findChild(step, "toolHeader").interactive, data.expandable)
            const mark = findChild(findChild(step, "toolMark"), "glyph")
            compare(String(mark.color), String(data.item.st === "error" ? "#be3e3a" : Theme.ok))
            compare(mark.text, Ui.icon(data.item.st === "error" ? "error" : "check_circle"))

            mouseClick(findChild(step, "toolHeader"))
            const details = findChild(step, "toolDetails")
            compare(details.active, data.expandable)
            compare(AppState.tOpen[data.item.id] === true, data.expandable)
            if (!data.expandable)
                return
            compare(findChild(details.item, "wholeDetail").visible, data.whole)
            tryCompare(chevron, "rotation", 90)

            // A new transcript shows the step still open.
            view.destroy()
            open([data.item])
            tryCompare(findChild(block(0), "toolDetails"), "active", true)
        }

        function test_toolStep_runPill() {
            open([{ k: "tool", id: "r", title: "Подагенти", detail: "3 задачи", st: "run" }])
            const step = block(0)
            verify(findChild(step, "toolPill").visible)
            verify(!findChild(step, "toolMark").visible)
        }

        // ---- Result cards --------------------------------------------------

        function test_tiles_data() {
            return [
                { tag: "two tiles", tiles: [{ label: "A", value: "1 €" }, { label: "B", value: "2 €", accent: true }],
                  width: 295 },
                { tag: "one tile", tiles: [{ label: "A", value: "1 €" }], width: 600 },
            ]
        }

        function test_tiles(data) {
            const card = createTemporaryObject(resultComponent, tc, { width: 624, card: { tiles: data.tiles } })
            const tiles = findChild(card, "tiles")
            compare(tiles.width, 600)
            const shown = findAllText(tiles, "tile")
            compare(shown.length, data.tiles.length)
            for (const tile of shown)
                compare(tile.width, data.width)
            verify(!findChild(card, "rowsBox").visible)
            verify(!findChild(card, "sourceLine").visible)
        }

        function test_rowTexts() {
            const card = createTemporaryObject(resultComponent, tc, { width: 400, card: { rows: [
                { kind: "ok", text: "„Лист &lt;b&gt;1&lt;/b&gt; &amp; 2“", value: "12 позиции" },
                { kind: "off", text: "<b>" + "дълго име ".repeat(10), note: "не е включен", value: "—" },
                { kind: "nonsense", text: "x" }] } })
            waitForRendering(card)
            const texts = findAllText(card, "rowText")
            compare(texts[0].text, "„Лист <b>1</b> & 2“")
            compare(texts[0].textFormat, Text.PlainText)
            verify(!texts[0].truncated)
            verify(texts[1].truncated)
            const values = findAllText(card, "rowValue")
            compare(values[1].width, values[1].implicitWidth)
            const notes = findAllText(card, "rowNote")
            compare(notes[1].width, 0)
            const icons = findAllText(card, "rowIcon")
            compare(icons[2].text, Ui.icon("do_not_disturb_on"))
            compare(String(texts[2].color), String(Theme.ink))
            compare(String(texts[1].color), String(Theme.muted))
        }

        function findAllText(root, name) {
            const out = []
            const walk = item => {
                if (item.objectName === name)
                    out.push(item)
                for (let n = 0; n < item.children.length; ++n)
                    walk(item.children[n])
            }
            walk(root)
            return out
        }

        // ---- Actions -------------------------------------------------------

        function test_actionEntries_data() {
            return [
                { tag: "known", entry: "open-ksa", label: "Отвори анализите", icon: "receipt_long",
                  variant: "secondary", arg: "" },
                { tag: "two colons", entry: "save-tab-xlsx:Лист:2", label: "Запази в Excel…", icon: "download",
                  variant: "primary", arg: "Лист:2" },
                { tag: "unknown", entry: "foo:bar", label: "foo:bar", icon: "bolt", variant: "secondary",
                  arg: "bar" },
                { tag: "prototype key", entry: "constructor", label: "constructor", icon: "bolt",
                  variant: "secondary", arg: "" },
            ]
        }

        function test_actionEntries(data) {
            const a = C.action(data.entry)
            compare(a.label, data.label)
            compare(a.icon, data.icon)
            compare(a.variant, data.variant)
            compare(a.arg, data.arg)
        }

        function test_actionClicks() {
            open([{ k: "tool", id: "x", title: "T", detail: "ok", st: "done",
                    actions: ["open-sglobka:Мост", "save-ing-xlsx", "foo:bar"] }])
            const buttons = findAllText(block(0), "action")
            compare(buttons.length, 3)
            compare(buttons[2].text, "foo:bar")
            compare(buttons[2].icon, "bolt")
            compare(buttons[2].variant, "secondary")
            mouseClick(buttons[0])
            compare(AppState.openDoc, "sglobki")
            compare(AppState.sglobkaFocus, "sglobka/Мост")
            mouseClick(buttons[1])
            compare(heard, [["saveKscRequested", "o1", "xlsx"]])
            mouseClick(buttons[2])
            compare(AppState.openDoc, "tp")
        }

        function test_saveWithoutOrder() {
            Chats.sessions = [{ id: "n1", title: "Склад", group: "Днес", status: "idle" }]
            open([{ k: "tool", id: "x", title: "T", st: "done", actions: ["save-ing-xlsx"] }])
            mouseClick(findAllText(block(0), "action")[0])
            compare(heard, [])
        }

        // ---- Errors and notes ----------------------------------------------

        function test_error_data() {
            return [
                { tag: "key", text: "Няма въведен API ключ.", button: true, height: 46 },
                { tag: "connection", text: "Няма връзка с Claude: timeout", button: false, height: 40 },
                { tag: "capital only", text: "Ключът няма достъп", button: false, height: 40 },
                { tag: "markup literal", text: "<b>грешка</b> **x**", button: false, height: 40 },
            ]
        }

        function test_error(data) {
            open([{ k: "error", text: data.text }])
            const err = block(0)
            compare(findChild(err, "errorBox").height, data.height)
            compare(findChild(err, "errorText").text, data.text)
            compare(findChild(err, "errorText").textFormat, Text.PlainText)
            const button = findChild(err, "settingsButton")
            compare(button.visible, data.button)
            if (data.button) {
                mouseClick(button)
                verify(AppState.settingsOpen)
            }
        }

        function test_note() {
            open([{ k: "note", text: "Спряно от потребителя." }])
            const text = findChild(block(0), "noteText")
            compare(text.x, 61)
            verify(text.font.italic)
            compare(text.text, "Спряно от потребителя.")
        }

        // ---- Questions -----------------------------------------------------

        readonly property var form: [{ label: "Име на фирмата", placeholder: "" }, { label: "ЕИК", placeholder: "" },
                                     { label: "Адрес", placeholder: "" }]

        function test_askForm() {
            open([{ k: "ask", id: "q", question: "Данни?", options: [], fields: form, answer: "" }])
            const card = block(0).children[0]
            compare(String(card.color), "#f3f7fd")
            const header = findChild(card, "askHeader")
            compare(header.text, "Въпрос към вас")
            compare(header.font.capitalization, Font.AllUppercase)
            const inputs = findAllText(card, "askField")
            compare(inputs.length, 3)
            tryVerify(() => inputs[0].activeFocus)
            inputs[0].text = "  Алфа "
            inputs[2].text = "София"
            mouseClick(findChild(card, "askSend"))
            compare(Chats.calls, [["send", "n1", "Име на фирмата: Алфа; Адрес: София", undefined]])
        }

        function test_askFormKeys() {
            open([{ k: "ask", id: "q", question: "Данни?", fields: form, answer: "" }])
            const inputs = findAllText(block(0), "askField")
            tryVerify(() => inputs[0].activeFocus)
            keyClick(Qt.Key_Return)
            verify(inputs[1].activeFocus)
            compare(Chats.calls, [])
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Return)
            compare(Chats.calls, [])
            inputs[1].text = " 123 "
            keyClick(Qt.Key_Return)
            compare(Chats.calls, [["send", "n1", "ЕИК: 123", undefined]])
        }

        function test_askOptionsAndAnswer() {
            open([{ k: "ask", id: "q", question: "Да?", options: ["Да", "дълъг отговор ".repeat(20)],
                    fields: [], answer: "" }])
            const card = block(0).children[0]
            const options = findAllText(card, "askOption")
            verify(options[0].height === 32)
            compare(options[1].width, card.width - 32)
            verify(options[1].height > 32)
            mouseClick(options[0])
            compare(Chats.calls, [["send", "n1", "Да", undefined]])

            Chats.transcripts = { "n1": [{ k: "ask", id: "q", question: "Да?", options: ["Да"], answer: "Да" }] }
            Chats.messagesRevision += 1
            verify(!findChild(card, "askOptions").visible)
            verify(findChild(card, "askAnswer").visible)
            compare(findChild(card, "askAnswerText").text, "Отговор: Да")
            compare(String(card.color), String(Theme.chatCard))
        }

        // ---- Plans and files -----------------------------------------------

        function test_plan() {
            const steps = [{ t: "a", st: "done" }, { t: "b", st: "done" }, { t: "c", st: "run" },
                           { t: "d", st: "pending" }, { t: "e", st: "pending" }]
            Chats.busy = true
            open([{ k: "plan", id: "p1", steps: steps }, { k: "plan", id: "p2", steps: steps }])
            for (const row of [0, 1]) {
                const plan = block(row)
                compare(findChild(plan, "planTitle").text, "План за работа")
                compare(findChild(plan, "planCount").text, "· 2 от 5")
                const spinners = findAllText(plan, "stepSpinner").filter(s => s.visible)
                compare(spinners.length, row === 1 ? 1 : 0, "row " + row)
                compare(findAllText(plan, "stepText")[2].font.weight, 600)
            }
            Chats.busy = false
            compare(findAllText(block(1), "stepSpinner").filter(s => s.visible).length, 0)
        }

        function test_fileIcons_data() {
            return [
                { tag: "pdf caps", name: "A.PDF", icon: "picture_as_pdf" },
                { tag: "xlsm caps", name: "b.XLSM", icon: "table_view" },
                { tag: "csv", name: "c.csv", icon: "table_view" },
                { tag: "bak", name: "d.xlsx.bak", icon: "description" },
                { tag: "no extension", name: "README", icon: "description" },
            ]
        }

        function test_fileIcons(data) { compare(C.fileIcon(data.name), data.icon) }

        function test_filesBlock() {
            open([{ k: "files", names: ["A.PDF", "<b>x</b>.csv", "дълго-име-".repeat(30) + ".pdf"] },
                  { k: "files" }])
            const chips = findAllText(block(0), "fileChip")
            compare(chips.length, 3)
            compare(findChild(chips[0], "fileIcon").text, Ui.icon("picture_as_pdf"))
            const names = findAllText(block(0), "fileName")
            compare(names[1].textFormat, Text.PlainText)
            verify(names[2].truncated)
            compare(chips[0].x + chips[0].width, block(0).width)
            compare(findAllText(block(1), "fileChip").length, 0)
        }

        // Every action button's icon is in the program's icon font.
        function test_actionIcons() {
            for (const id in C.actions)
                verify(Ui.icon(C.actions[id][1]) !== "", id + ": " + C.actions[id][1])
        }

        function test_iconFallback() {
            compare(Ui.icon("no_such_symbol"), "")
            const icon = createTemporaryObject(iconComponent, tc, { name: "no_such_symbol" })
            verify(icon.text !== "")
            compare(icon.text, Ui.icon("description"))
            icon.name = ""
            compare(icon.text, "")
        }
    }
}
