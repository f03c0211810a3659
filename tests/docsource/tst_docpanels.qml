import QtQuick
import QtTest
import ZMOffice

// The outline and notes panels around a fake view: which rows show, the
// current mark, the arrow that only opens and closes, the jumps that close
// the panels, the notes header and the widths on narrow views.
Item {
    id: root
    width: 1000
    height: 700

    readonly property var outline: [
        { id: "1.", num: "1.", text: "Организация", depth: 0, anc: [], children: 2, hidden: 6 },
        { id: "1.1.", num: "1.1.", text: "Площадка", depth: 1, anc: ["1."], children: 1, hidden: 2 },
        { id: "1.1.1.", num: "1.1.1.", text: "Ограда", depth: 2, anc: ["1.", "1.1."], children: 0, hidden: 1 },
        { id: "1.2.", num: "1.2.", text: "Скеле", depth: 1, anc: ["1."], children: 0, hidden: 1 },
        { id: "2.", num: "2.", text: "Качество " + "и контрол ".repeat(12), depth: 0, anc: [], children: 0, hidden: 0 }
    ]

    Component {
        id: viewComponent
        FakeDocView {
            width: 900
            height: 600
            outlineList: root.outline
            tocOpen: ({ "1.": true })
            DocOutline { view: parent; anchors.fill: parent; z: 4 }
            DocNotes { view: parent; anchors.fill: parent; z: 5 }
        }
    }

    TestCase {
        name: "DocPanels"
        when: windowShown

        property var view: null

        function init() {
            AppState.outline = true
            AppState.docMode = "view"
            view = createTemporaryObject(viewComponent, root)
            verify(view)
            settle(part("outlinePanel"))
        }

        function part(name) { return findChild(view, name) }
        // Waits until the panel's column has laid out its rows.
        function settle(panel) {
            const col = findChild(panel, panel.objectName === "outlinePanel" ? "tocCol" : "issCol")
            tryVerify(() => !isPolishScheduled(col))
        }
        function rowsOf(panel, name) {
            const list = []
            const col = findChild(panel, panel.objectName === "outlinePanel" ? "tocCol" : "issCol")
            for (let i = 0; i < col.children.length; ++i) {
                if (col.children[i].objectName === name)
                    list.push(col.children[i])
            }
            return list
        }
        function shownIds() {
            settle(part("outlinePanel"))
            return rowsOf(part("outlinePanel"), "tocRow").filter(r => r.visible).map(r => r.entryId)
        }
        function tocRow(id) { return rowsOf(part("outlinePanel"), "tocRow").find(r => r.entryId === id) }

        function test_rowsAndHeaderButtons() {
            compare(shownIds(), ["1.", "1.1.", "1.2.", "2."])
            mouseClick(findChild(part("outlinePanel"), "tocCollapse"))
            compare(shownIds(), ["1.", "2."])
            mouseClick(findChild(part("outlinePanel"), "tocExpand"))
            compare(shownIds(), ["1.", "1.1.", "1.1.1.", "1.2.", "2."])
            verify(AppState.outline)
            compare(view.calls, [])
        }

        // The arrow only opens and closes its node; the row jumps and closes.
        function test_arrowAndRowClicks() {
            const arrow = findChild(tocRow("1."), "tocArrow")
            compare(arrow.icon, "expand_more")
            mouseClick(arrow)
            compare(shownIds(), ["1.", "2."])
            compare(arrow.icon, "chevron_right")
            compare(view.calls, [])
            verify(AppState.outline)
            verify(part("outlinePanel").visible)
            verify(!findChild(tocRow("2."), "tocArrow").visible)

            AppState.docMode = "source"
            settle(part("outlinePanel"))
            mouseClick(tocRow("2."), 200, 10)
            compare(view.calls, [["goSection", "2."]])
            verify(!AppState.outline)
            verify(!part("outlinePanel").visible)
            compare(AppState.docMode, "view")
        }

        function test_currentMark() {
            view.crumb = ["1.", "1.1.", "1.1.1."]
            compare(rowsOf(part("outlinePanel"), "tocRow").filter(r => r.current).length, 1)
            verify(!tocRow("1.1.1.").visible)
            view.toggleToc("1.1.")
            verify(tocRow("1.1.1.").visible)
            compare(tocRow("1.1.1.").baseColor, Theme.selBg)
            compare(tocRow("1.").baseColor, Qt.color("transparent"))
        }

        function test_rowGeometry() {
            const deep = tocRow("1.1.")
            compare(findChild(deep, "tocNum").x, 4 + 16 + 24)
            const wrapped = tocRow("2.")
            const title = findChild(wrapped, "tocTitle")
            verify(title.lineCount > 1)
            compare(wrapped.height, Math.max(30, title.height + 12))
            verify(wrapped.height > 30)
        }

        function test_sampleStates() {
            view.sample = true
            view.mockSt = { "1.": "run" }
            compare(findChild(tocRow("1."), "stateDot").state_, "run")
            compare(findChild(tocRow("2."), "stateDot").state_, "ready")
            verify(!findChild(tocRow("1.1."), "stateDot").visible)
            verify(rowsOf(part("outlinePanel"), "tocPending").length > 0)
            view.sample = false
            compare(rowsOf(part("outlinePanel"), "tocPending").length, 0)
        }

        function test_hiddenForListsAndMissing() {
            view.listView = true
            verify(!part("outlinePanel").visible)
            view.listView = false
            view.missing = true
            verify(!part("outlinePanel").visible)
        }

        function test_widths_data() {
            return [
                { tag: "wide", w: 900, outline: 360, notes: 440 },
                { tag: "below 480", w: 450, outline: 360, notes: 410 },
                { tag: "below 400", w: 390, outline: 350, notes: 350 }
            ]
        }
        function test_widths(data) {
            view.width = data.w
            compare(part("outlinePanel").width, data.outline)
            compare(part("notesPanel").width, data.notes)
            verify(part("outlinePanel").height <= view.height - 64)
        }

        function test_notesHeader_data() {
            return [
                { tag: "errors only", e: 2, w: 0, text: "Забележки · 2 грешки · 0 за решаване" },
                { tag: "warnings only", e: 0, w: 3, text: "Забележки · 3 за решаване" },
                { tag: "both", e: 1, w: 4, text: "Забележки · 1 грешка · 4 за решаване" }
            ]
        }
        function test_notesHeader(data) {
            view.issues = [{ sev: "error", line: 1, message: "x" }]
            view.errorCount = data.e
            view.warnCount = data.w
            const header = findChild(part("notesPanel"), "notesHeader")
            compare(header.text, data.text)
            compare(header.font.capitalization, Font.AllUppercase)
        }

        function test_notesJumpAndClose() {
            AppState.outline = false
            const notes = part("notesPanel")
            view.issues = [{ sev: "error", line: 4, message: "Неразрешен маркер" },
                           { sev: "warning", line: 9, message: "Снимката „a.jpg“ не е намерена — " + "много дълго обяснение ".repeat(8) }]
            verify(!notes.visible)
            view.issuesOpen = true
            verify(notes.visible)
            settle(notes)
            const rows = rowsOf(notes, "noteRow")
            compare(rows.length, 2)
            verify(rows[1].height > 32)
            compare(rows[1].height, findChild(rows[1], "msg").height + 14)
            mouseClick(rows[1], 150, 10)
            compare(view.calls, [["goIssue", 9]])
            verify(!view.issuesOpen)
            verify(!notes.visible)
            // Without notes the panel stays hidden while issuesOpen holds.
            view.issues = []
            view.issuesOpen = true
            verify(!notes.visible)
        }
    }
}
