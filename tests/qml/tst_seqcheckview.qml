import QtQuick
import QtTest
import ZMOffice

// The sequence check view over the fake orders model: the bar's subtitle
// and counters, the filter and its empty texts, the chips of a finding, and
// the marking and reopening of findings with their editor.
Item {
    id: root
    width: 1300
    height: 900

    Component { id: viewComp; SeqCheckView { width: 1250; height: 850 } }
    Component { id: spyComp; SignalSpy {} }

    TestCase {
        name: "SeqCheckView"
        when: windowShown

        function init() {
            Orders.reset()
            Orders.sequenceMap = Orders.cannedSequence()
            Orders.acceptAnswer = ""
            Chats.reset()
            Chats.sessions = [{ id: "n1", title: "Обект", orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.closeAllDocs()
            AppState.toast = ""
        }

        function show(map, filter) {
            if (map !== undefined)
                Orders.sequenceMap = map
            const v = createTemporaryObject(viewComp, root)
            verify(v)
            if (filter)
                v.filter = filter
            waitForRendering(v)
            return v
        }
        function kids(item, name) {
            const list = []
            const walk = it => {
                for (let i = 0; i < it.children.length; ++i) {
                    if (it.children[i].objectName === name)
                        list.push(it.children[i])
                    walk(it.children[i])
                }
            }
            walk(item)
            return list
        }
        function one(item, name) {
            const list = kids(item, name)
            verify(list.length > 0, "no " + name)
            return list[0]
        }
        // The row of finding no as the list shows it now.
        function rowOf(v, no) {
            waitForRendering(v)
            const row = kids(v, "findingRow").find(r => r.no === no)
            verify(row, "no row " + no)
            return row
        }
        function accepts() { return Orders.calls.filter(c => c[0] === "acceptFinding") }
        function withFindings(list) {
            const m = Orders.cannedSequence()
            m.findings = list
            return m
        }
        function finding(extra) {
            return Object.assign({ no: 1, sev: "warn", code: "order", n: 0, n2: 0, text: "Т.", status: "", model: false },
                                 extra)
        }

        function test_subtitle_data() {
            return [
                { tag: "own schedule", change: {},
                  want: "графикът на програмата · 31 дейности · срок 180 дни · 12.05.2025 09:40" },
                { tag: "no deadline", change: { deadline: 0 },
                  want: "графикът на програмата · 31 дейности · срок — дни · 12.05.2025 09:40" },
                { tag: "no check", change: null, want: " · 0 дейности · срок — дни · " },
            ]
        }
        function test_subtitle(data) {
            const v = show(data.change === null ? { exists: false }
                                                : Object.assign(Orders.cannedSequence(), data.change))
            compare(one(v, "previewBar").subtitle, data.want)
            compare(one(v, "excelButton").interactive, data.change !== null)
        }

        function test_countersCountTheWholeCheck() {
            const v = show()
            const counts = () => kids(v, "counterText").map(t => t.text)
            compare(counts(), ["2 грешки", "2 внимание", "1 не е проблем"])
            compare(kids(v, "findingRow").length, 4)
            v.filter = "all"
            compare(counts(), ["2 грешки", "2 внимание", "1 не е проблем"])
            compare(rowOf(v, 5).closed, true)
            const saves = createTemporaryObject(spyComp, root, { target: AppState, signalName: "saveSequenceRequested" })
            mouseClick(one(v, "excelButton"))
            compare(saves.count, 1)
            compare(saves.signalArguments[0][0], "o1")
        }

        function test_emptyTexts_data() {
            return [
                { tag: "all closed, open filter", list: [finding({ status: "не е проблем: x" })], filter: "open",
                  want: "Няма открити констатации." },
                { tag: "all closed, every finding", list: [finding({ status: "не е проблем: x" })], filter: "all",
                  want: "" },
                { tag: "no findings", list: [], filter: "open", want: "Графикът няма констатации." },
                { tag: "no findings, every finding", list: [], filter: "all", want: "Графикът няма констатации." },
            ]
        }
        function test_emptyTexts(data) {
            const v = show(withFindings(data.list), data.filter)
            const empty = one(v, "emptyText")
            compare(empty.visible ? empty.text : "", data.want)
        }

        function test_chips_data() {
            return [
                { tag: "resource", f: { code: "resource", n: 7, n2: 0 }, code: "ресурс", fill: "#EEF2F7", act: "№ 7" },
                { tag: "model", f: { code: "model", model: true, n: 7, n2: 9 }, code: "от модела", fill: "#F1EAFB",
                  act: "№ 7 ↔ 9" },
                { tag: "unknown code, whole schedule", f: { code: "weather" }, code: "weather", fill: "#EEF2F7", act: "" },
            ]
        }
        function test_chips(data) {
            const v = show(withFindings([finding(data.f)]))
            compare(one(v, "codeText").text, data.code)
            verify(Qt.colorEqual(one(v, "codeChip").color, data.fill))
            const chip = one(v, "activityChip")
            compare(chip.visible ? one(v, "activityText").text : "", data.act)
        }

        function test_blankReasonSavesNothing() {
            const v = show()
            mouseClick(one(rowOf(v, 2), "actionButton"))
            compare(v.editing, 2)
            const field = one(rowOf(v, 2), "reasonField")
            tryVerify(() => field.activeFocus)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Space)
            compare(field.text, "  ")
            verify(!one(rowOf(v, 2), "saveButton").interactive)
            keyClick(Qt.Key_Return)
            mouseClick(one(rowOf(v, 2), "saveButton"))
            compare(accepts().length, 0)
            compare(v.editing, 2)
        }

        function test_saveMarksTheFinding() {
            const v = show(undefined, "all")
            mouseClick(one(rowOf(v, 2), "actionButton"))
            verify(!one(rowOf(v, 2), "actionButton").visible)
            const field = one(rowOf(v, 2), "reasonField")
            compare(field.placeholderText, "Защо не е проблем (напр. „бетон с ускорител“)")
            field.text = "бетон клас C30"
            mouseClick(one(rowOf(v, 2), "saveButton"))
            compare(accepts(), [["acceptFinding", "o1", 2, "бетон клас C30", 3]])
            compare(AppState.toast, "Отбелязано: не е проблем")
            compare(v.editing, 0)
            // Read again: closed, with its status and the reopening button.
            const row = rowOf(v, 2)
            verify(row.closed)
            compare(one(row, "statusText").text, "не е проблем (потребител): бетон клас C30")
            compare(one(row, "actionButton").text, "Отново открита")
            verify(Qt.colorEqual(row.color, "#FAFBFC"))
        }

        function test_enterSavesAndRefusalIsShown() {
            Orders.acceptAnswer = "Документът „Проверка на графика“ е променен междувременно (текуща версия 4, прочетена 3). Прочетете го отново и повторете промяната."
            const v = show()
            mouseClick(one(rowOf(v, 1), "actionButton"))
            const field = one(rowOf(v, 1), "reasonField")
            tryVerify(() => field.activeFocus)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return)
            compare(accepts(), [["acceptFinding", "o1", 1, "a", 3]])
            compare(AppState.toast, Orders.acceptAnswer)
            compare(v.editing, 0)
            verify(!rowOf(v, 1).closed)
        }

        function test_secondEditorClosesTheFirst() {
            const v = show()
            mouseClick(one(rowOf(v, 1), "actionButton"))
            mouseClick(one(rowOf(v, 3), "actionButton"))
            compare(v.editing, 3)
            verify(one(rowOf(v, 1), "actionButton").visible)
            verify(!one(rowOf(v, 1), "editorLoader").active)
            verify(one(rowOf(v, 3), "editorLoader").active)
            mouseClick(one(rowOf(v, 3), "cancelButton"))
            compare(v.editing, 0)
            compare(accepts().length, 0)
        }

        function test_reopen_data() {
            return [
                { tag: "written", answer: "", toast: "", closed: false },
                { tag: "refused", answer: "Няма такава констатация.", toast: "Няма такава констатация.", closed: true },
            ]
        }
        function test_reopen(data) {
            Orders.acceptAnswer = data.answer
            const v = show(undefined, "all")
            mouseClick(one(rowOf(v, 5), "actionButton"))
            compare(accepts(), [["acceptFinding", "o1", 5, "", 3]])
            compare(AppState.toast, data.toast)
            compare(rowOf(v, 5).closed, data.closed)
            compare(v.editing, 0)
        }

        // A new check run puts another finding at the edited number: the
        // editor closes. The same finding in a newer version keeps it, and
        // the mark goes with the version now shown.
        function test_refreshKeepsOnlyTheSameFinding() {
            const v = show()
            mouseClick(one(rowOf(v, 2), "actionButton"))
            const newer = Orders.cannedSequence()
            newer.version = 4
            Orders.sequenceMap = newer
            Orders.revision += 1
            compare(v.editing, 2)
            one(rowOf(v, 2), "reasonField").text = "склад"
            mouseClick(one(rowOf(v, 2), "saveButton"))
            compare(accepts(), [["acceptFinding", "o1", 2, "склад", 4]])

            mouseClick(one(rowOf(v, 1), "actionButton"))
            const rerun = Orders.sequenceMap
            const moved = Object.assign({}, rerun)
            moved.findings = rerun.findings.map(f => f.no !== 1 ? f : Object.assign({}, f, { code: "cycle", text: "Цикъл." }))
            Orders.sequenceMap = moved
            Orders.revision += 1
            compare(v.editing, 0)
        }
    }
}
