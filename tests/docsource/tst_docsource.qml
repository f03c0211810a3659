import QtQuick
import QtTest
import ZMOffice

// The source view around a fake view: the gutter's width and marks, numbers
// level with their lines through re-wrapping, the flash band, the read-only
// text with select-all and copy, and a long text with few gutter items.
Item {
    id: root
    width: 900
    height: 600

    Component {
        id: viewComponent
        FakeDocView {
            width: 800
            height: 500
            DocSource { objectName: "source"; view: parent; anchors.fill: parent }
        }
    }
    Component { id: pasteComponent; TextEdit {} }

    TestCase {
        name: "DocSource"
        when: windowShown

        property var view: null
        property var src: null

        function init() {
            AppState.docZ = 100
            AppState.docMode = "source"
            view = createTemporaryObject(viewComponent, root)
            verify(view)
            src = findChild(view, "source")
        }

        function lines(n) {
            const list = []
            for (let i = 1; i <= n; ++i)
                list.push("ред " + i)
            return list.join("\n")
        }
        function rows() {
            const gutter = src.gutter
            const list = []
            for (let i = 0; i < gutter.children.length; ++i) {
                const c = gutter.children[i]
                if (c.objectName === "gutterRow" && c.visible)
                    list.push(c)
            }
            return list
        }
        function row(line) { return rows().find(r => r.line === line) }

        function test_gutterWidth_data() {
            return [
                { tag: "99 lines at 100 %", n: 99, z: 100, w: 44 },
                { tag: "100 lines at 100 %", n: 100, z: 100, w: 51.11 },
                { tag: "99 lines at 85 %", n: 99, z: 85, w: 44 },
                { tag: "99 lines at 115 %", n: 99, z: 115, w: 45.251 },
                { tag: "99 lines at 130 %", n: 99, z: 130, w: 47.762 },
                { tag: "10 000 lines at 100 %", n: 10000, z: 100, w: 67.85 }
            ]
        }
        function test_gutterWidth(data) {
            AppState.docZ = data.z
            view.source = lines(data.n)
            fuzzyCompare(src.gutterWidth, data.w, 0.01)
            fuzzyCompare(src.edit.x, data.w + 12, 0.01)
        }

        function test_marks_data() {
            return [
                { tag: "warning then error", issues: [{ sev: "warning", line: 2 }, { sev: "error", line: 2 }],
                  line: 2, num: Theme.danger, dot: Theme.danger },
                { tag: "error then warning", issues: [{ sev: "error", line: 2 }, { sev: "warning", line: 2 }],
                  line: 2, num: Theme.danger, dot: Theme.danger },
                { tag: "warning only", issues: [{ sev: "warning", line: 3 }], line: 3, num: "#B45309", dot: "#D08A0B" },
                { tag: "another severity", issues: [{ sev: "info", line: 3 }], line: 3, num: "#B45309", dot: "#D08A0B" },
                { tag: "no notes", issues: [{ sev: "error", line: 3 }], line: 1, num: Theme.faint, dot: "" }
            ]
        }
        function test_marks(data) {
            view.source = lines(5)
            view.issues = data.issues
            const r = row(data.line)
            verify(r)
            compare(findChild(r, "num").color, Qt.color(data.num))
            const dot = findChild(r, "dot")
            compare(dot.visible, data.dot !== "")
            if (data.dot !== "")
                compare(dot.color, Qt.color(data.dot))
            // A marked number opens the notes; a plain one does nothing.
            mouseClick(findChild(r, "num"))
            compare(view.issuesOpen, data.dot !== "")
        }

        // Each number stands at the first row of its line, also after the
        // text wraps anew at another width or zoom.
        function test_numbersFollowWrapping() {
            view.source = "първи\n" + "дълъг ред с много думи ".repeat(30) + "\nтрети\nчетвърти"
            const check = () => {
                for (let i = 0; i < 4; ++i) {
                    const r = row(i + 1)
                    if (!r || Math.abs(r.y - src.edit.positionToRectangle(view.lineStarts[i]).y) > 0.01)
                        return false
                }
                return true
            }
            tryVerify(check)
            const third = row(3).y
            verify(third - row(2).y > 3 * row(1).height, "the long line wraps onto several rows")
            view.width = 500
            tryVerify(() => row(3).y > third + 10)
            tryVerify(check)
            AppState.docZ = 130
            tryVerify(check)
            // The band of the long line covers all its rows, 1 px more on each side.
            view.flashLine = 2
            const band = findChild(src, "flashBand")
            const a = src.edit.positionToRectangle(view.lineStarts[1])
            const b = src.edit.positionToRectangle(view.lineStarts[2] - 1)
            fuzzyCompare(band.y, src.edit.y + a.y - 1, 0.01)
            fuzzyCompare(band.height, b.y + b.height - a.y + 2, 0.01)
            tryCompare(band, "opacity", 0.8)
            view.flashLine = 40
            compare(band.y, src.edit.y - 101)
            AppState.docMode = "view"
            tryCompare(band, "opacity", 0)
        }

        function test_lineCounts_data() {
            return [
                { tag: "empty text", text: "", count: 1 },
                { tag: "final line break", text: "а\nб\n", count: 3 },
                { tag: "CRLF line ends", text: "а\r\nб\r\nв", count: 3 }
            ]
        }
        function test_lineCounts(data) {
            view.source = data.text
            compare(src.lineCount, data.count)
            const list = rows()
            compare(list.length, data.count)
            compare(list[list.length - 1].line, data.count)
            compare(src.lineRect(data.count, 0).h > 0, true)
            compare(src.lineRect(data.count + 1, 0).y, -100)
        }

        function test_readOnlySelectAndCopy() {
            const text = "# Глава\nтекст за копиране"
            view.source = text
            const edit = src.edit
            mouseClick(edit, 20, 5)
            verify(edit.activeFocus)
            keyClick(Qt.Key_X)
            compare(edit.text, text)
            keySequence(StandardKey.SelectAll)
            compare(edit.selectedText.replace(/\u2029/g, "\n"), text)
            keySequence(StandardKey.Copy)
            const target = createTemporaryObject(pasteComponent, root)
            target.paste()
            compare(target.text, text)
        }

        // A long text keeps only the rows in view; scrolling moves them.
        function test_longText() {
            view.source = lines(20000)
            const count = rows().length
            verify(count > 0 && count < 200, count)
            compare(rows()[0].line, 1)
            compare(src.topLine(), 1)
            src.bringLineIntoView(15000)
            tryVerify(() => row(15000) !== undefined)
            const r = row(15000)
            fuzzyCompare(r.y + src.edit.y - src.contentY, src.height / 3, 1)
            const top = src.topLine()
            verify(top > 14950 && top < 15000, top)
            AppState.docMode = "view"
            compare(rows().length, 0)
        }
    }
}
