import QtQuick
import QtQuick.Layouts
import QtTest
import ZMOffice

// The hub's parameter rows over their list model, the note, message and
// more-link rows, and the road of the work fed by the task model.
Item {
    id: root
    width: 700
    height: 900

    ParamRowsModel { id: params }
    ColumnLayout {
        id: column
        width: 600
        spacing: 0
        Repeater {
            id: paramRows
            model: params
            delegate: OrderView.ParamRow {
                required property var model
                required property int index
                objectName: "param-" + model.label
                label: model.label
                value: model.value
                hint: model.hint
                first: index === 0
                onSaved: text => savedTexts.push([label, text])
            }
        }
        OrderView.NoteRow { id: lineNote; first: true; sev: "error"; text: "Липсва срок"; doc: "tp/glava-01"; line: 12 }
        OrderView.NoteRow { id: plainNote; sev: "info"; text: "Бележка"; doc: "" }
        OrderView.MsgRow { id: msg; Layout.maximumWidth: 200; text: "Дълъг текст на бележката ".repeat(12) }
        OrderView.MoreLink { id: more; text: "Покажи още 3" }
    }

    property var savedTexts: []
    SignalSpy { id: moreClicks; target: more; signalName: "clicked" }

    FakeHubApi { id: fakeApi }
    Component { id: hubComponent; OrderView { api: fakeApi; width: 700; height: 800 } }
    Component {
        id: roadComponent
        OrderView.Road { width: 600 }
    }

    TestCase {
        name: "HubRows"
        when: windowShown

        function init() {
            savedTexts = []
            params.params = [{ label: "Обект", value: "Детска градина", hint: "" },
                             { label: "Срок", value: "", hint: "в дни" }]
            AppState.openDoc = ""
            AppState.docLine = 0
            waitForItemPolished(column)
        }

        function cleanup() {
            for (const label of ["Обект", "Срок", "Гаранция"])
                if (row(label))
                    row(label).editing = false
        }

        function row(label) { return findChild(column, "param-" + label) }

        function edit(label) {
            const r = row(label)
            mouseClick(r, 60, 10)
            verify(r.editing)
            const field = findChild(r, "prEdit")
            tryVerify(() => field.activeFocus)
            return field
        }

        function test_returnSavesOnce() {
            const field = edit("Обект")
            tryCompare(field, "selectedText", "Детска градина")
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return)
            verify(!row("Обект").editing)
            compare(savedTexts, [["Обект", "a"]])
            field.focus = false
            compare(savedTexts, [["Обект", "a"]])
        }

        function test_escapeDrops() {
            const field = edit("Обект")
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Escape)
            verify(!row("Обект").editing)
            compare(findChild(row("Обект"), "prValue").text, "Детска градина")
            field.focus = false
            compare(savedTexts, [])
            // The next edit starts from the stored value.
            compare(edit("Обект").text, "Детска градина")
        }

        function test_normalised_data() {
            return [
                { tag: "a paste of three lines", label: "Обект", typed: "ул. Роза 3\n  блок 2 \r\nвход А", want: [["Обект", "ул. Роза 3 блок 2 вход А"]] },
                { tag: "blanks only on an empty value", label: "Срок", typed: "   ", want: [] },
                { tag: "no change but blanks", label: "Обект", typed: "  Детска градина ", want: [] },
                { tag: "erased", label: "Обект", typed: "", want: [["Обект", ""]] },
            ]
        }

        function test_normalised(data) {
            const field = edit(data.label)
            field.text = data.typed
            keyClick(Qt.Key_Enter)
            compare(savedTexts, data.want)
        }

        function test_focusLeavingSaves() {
            const first = edit("Обект")
            first.text = "Училище"
            edit("Срок")
            verify(!row("Обект").editing)
            compare(savedTexts, [["Обект", "Училище"]])
            compare(findChild(row("Срок"), "prEdit").placeholderText, "в дни")
        }

        // A new read of the parameters keeps the rows, and the text typed.
        function test_editSurvivesRevision() {
            const before = row("Срок")
            const field = edit("Срок")
            field.text = "120"
            params.params = [{ label: "Обект", value: "Детска градина №2", hint: "" },
                             { label: "Срок", value: "", hint: "в дни" },
                             { label: "Гаранция", value: "5 г.", hint: "" }]
            compare(row("Срок"), before)
            verify(before.editing)
            compare(field.text, "120")
            compare(findChild(row("Обект"), "prValue").text, "Детска градина №2")
            keyClick(Qt.Key_Return)
            compare(savedTexts, [["Срок", "120"]])
        }

        function test_emptyValue() {
            const value = findChild(row("Срок"), "prValue")
            compare(value.text, "—")
            compare(value.color, Theme.disabled)
            verify(!findChild(row("Обект"), "separator").visible)
            verify(findChild(row("Срок"), "separator").visible)
        }

        function test_noteRows() {
            compare(findChild(lineNote, "nrLine").text, "ред 12")
            compare(findChild(lineNote, "nrIcon").name, "error")
            compare(findChild(lineNote, "nrIcon").color, Theme.brandDark)
            mouseClick(lineNote, 200, 10)
            compare(AppState.docLine, 12)
            compare(AppState.openDoc, "tp/glava-01")
            AppState.openDoc = ""
            // Without a document: no click, no chevron, the warning icon.
            verify(!findChild(plainNote, "rowArea").enabled)
            verify(!findChild(plainNote, "nrChevron").visible)
            verify(!findChild(plainNote, "nrTile").visible)
            compare(findChild(plainNote, "nrIcon").name, "warning")
            mouseClick(plainNote, 200, 10)
            compare(AppState.openDoc, "")
        }

        function test_msgAndMore() {
            const text = findChild(msg, "mrText")
            verify(text.truncated)
            compare(text.lineCount, 3)
            compare(more.implicitWidth, findChild(more, "mlText").implicitWidth + 2)
            mouseClick(more)
            compare(moreClicks.count, 1)
        }

        // ---- Road, fed by the task model of a hub ---------------------------

        function road(blocks, busy) {
            Chats.reset()
            Chats.sessions = [{ id: "n1", title: "Чат", group: "Днес", status: "idle", orderId: "o1" }]
            Chats.transcripts = { "n1": blocks }
            Chats.busy = busy
            AppState.picker = false
            AppState.sid = "n1"
            Chats.messagesRevision += 1
            const hub = createTemporaryObject(hubComponent, root)
            return createTemporaryObject(roadComponent, root, {
                planSteps: hub.planSteps, planDone: hub.planDone, workLive: hub.workLive, liveTrail: hub.liveTrail })
        }

        function texts(r) {
            return [findChild(r, "roadCaption").text, findChild(r, "roadHeadline").text,
                    findChild(r, "roadCounter").visible ? findChild(r, "roadCounter").text : "",
                    findChild(r, "finale").visible ? findChild(r, "finaleText").text : ""]
        }

        function plan(states) {
            return { k: "plan", steps: states.map((st, i) => ({ t: "Стъпка " + (i + 1), st: st })) }
        }

        function test_road_data() {
            return [
                { tag: "working, third of five", busy: true,
                  blocks: [{ k: "user" }, plan(["done", "done", "run", "pending", "pending"]), { k: "tool", title: "Чете", st: "run" }],
                  want: ["Сега", "Стъпка 3", "Стъпка 3 от 5 · 2 готови", "Финал — 3 стъпки до края"], note: "2 от 5 стъпки · работи" },
                { tag: "stopped", busy: false,
                  blocks: [plan(["done", "done", "run", "pending", "pending"])],
                  want: ["Следваща спирка", "Стъпка 3", "Стъпка 3 от 5 · 2 готови", "Финал — 3 стъпки до края"], note: "2 от 5 стъпки" },
                { tag: "four of four", busy: false, blocks: [plan(["done", "done", "done", "done"])],
                  want: ["Пътят е изминат", "Всички 4 стъпки от плана са готови.", "Стъпка 4 от 4 · 4 готови", "Готово"], note: "4 от 4 стъпки" },
                { tag: "one of one", busy: false, blocks: [plan(["done"])],
                  want: ["Пътят е изминат", "Единствената стъпка от плана е готова.", "Стъпка 1 от 1 · 1 готова", "Готово"], note: "1 от 1 стъпка" },
                { tag: "all pending", busy: false, blocks: [plan(["pending", "pending"])],
                  want: ["Следваща спирка", "Стъпка 1", "Стъпка 1 от 2", "Финал — 2 стъпки до края"], note: "0 от 2 стъпки" },
                { tag: "working without a plan", busy: true, blocks: [{ k: "user" }],
                  want: ["Сега", "Моделът работи по задачата", "", ""], note: "работи" },
                { tag: "without a plan after three steps", busy: true,
                  blocks: [{ k: "user" }, { k: "tool", title: "Едно" }, { k: "tool", title: "Две" }, { k: "tool", title: "Три", st: "run" }],
                  want: ["Сега", "Три", "", ""], note: "работи" },
            ]
        }

        function test_road(data) {
            const r = road(data.blocks, data.busy)
            verify(r.visible)
            compare(texts(r), data.want)
            compare(findChild(r, "roadLabel").note, data.note)
        }

        // Every descendant of item with that object name, in tree order.
        function all(item, name) {
            const found = []
            const walk = it => {
                for (let i = 0; i < it.children.length; ++i) {
                    const c = it.children[i]
                    if (c.objectName === name)
                        found.push(c)
                    walk(c)
                }
            }
            walk(item)
            return found
        }

        function test_roadStops() {
            const r = road([{ k: "user" }, plan(["done", "run", "run"]), { k: "tool", title: "Чете", st: "run" }], true)
            compare(r.currentIdx, 1)
            waitForItemPolished(r)
            const nodes = all(r, "stopNode")
            compare(nodes.map(n => n.size), [18, 20, 18])
            compare(nodes.map(n => n.st), ["done", "run", "run"])
            verify(nodes[1].pulsing && nodes[2].pulsing)
            // The trail stands under the current stop only.
            const trail = all(r, "trailRow").filter(t => t.visible)
            compare(trail.length, 1)
            const stops = all(r, "stop")
            tryVerify(() => trail[0].mapToItem(r, 0, 0).y > stops[1].mapToItem(r, 0, 0).y
                            && trail[0].mapToItem(r, 0, 0).y < stops[2].mapToItem(r, 0, 0).y)
            compare(all(r, "runLight").filter(l => l.visible).length, 2)
            verify(findChild(r, "liveDot").visible)
            // Stopping ends every endless animation; the current stop stays.
            r.workLive = false
            verify(!findChild(r, "liveDot").visible)
            compare(all(r, "runLight").filter(l => l.visible).length, 0)
            verify(!nodes[1].pulsing)
            compare(r.currentIdx, 1)
            compare(findChild(r, "roadCaption").text, "Следваща спирка")
        }

        function test_roadHidden() {
            const r = road([{ k: "user" }], false)
            verify(!r.visible)
        }
    }
}
