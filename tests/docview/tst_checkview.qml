import QtQuick
import QtTest
import ZMOffice

// The check panel of the current chat's order over a fake orders model:
// the summary, the groups of findings, a new check, the export and the
// opening of a finding's document.
Item {
    id: root
    width: 900
    height: 800

    Component { id: checkComponent; CheckView { width: root.width; height: root.height } }

    TestCase {
        name: "CheckView"
        when: windowShown

        function useOrder(orderId) {
            Chats.sessions = [{ id: "n1", title: "Обект", group: "Днес", when: "10:00", status: "idle",
                                orderId: orderId, renamed: false }]
            AppState.sid = "n1"
            AppState.picker = false
        }
        function show(result) {
            if (result !== undefined) {
                const checks = {}
                checks["o1"] = result
                Orders.checks = checks
            }
            const v = createTemporaryObject(checkComponent, root)
            verify(v)
            waitForRendering(v)
            return v
        }
        function result(extra) {
            return Object.assign({ time: "2026-03-05T09:30:00", errors: 0, warnings: 0, chapters: 12, chars: 1010,
                                   osnovaChars: 2000, usedImages: 3, osnovaImages: 5, positions: 40, issues: [] },
                                 extra || {})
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

        function init() {
            Orders.reset()
            Chats.reset()
            AppState.toast = ""
            AppState.docLine = 0
            useOrder("o1")
            AppState.closeAllDocs()
        }

        function test_withoutFindings() {
            const v = show(result())
            verify(v.has)
            compare(findChild(v, "previewBar").subtitle, "Последна: 05.03.2026 09:30")
            compare(findChild(v, "countText").text, "0 грешки · 0 внимание")
            compare(findChild(v, "verdictText").text, "ТП може да се сглоби и предаде (ВНИМАНИЕ се преглежда).")
            compare(findChild(v, "figuresText").text,
                    "Глави: 12 · знаци: 1010 (51 % от основата) · снимки на основата: 3 от 5 · позиции: 40")
            verify(Qt.colorEqual(findChild(v, "summaryCard").color, "#EEF7F1"))
            verify(!findChild(v, "severityTabs").visible)
            verify(!findChild(v, "exportButton").visible)
            verify(!findChild(v, "fixAllButton").visible)
            verify(!findChild(v, "staleNotice").visible)
            verify(!findChild(v, "explanation").visible)
            compare(findChild(v, "checkButton").text, "Провери отново")
            compare(v.groups.length, 0)
        }

        function test_figures_data() {
            return [
                { tag: "half down", chars: 1005, base: 2000, imported: "", want: "Глави: 12 · знаци: 1005 (50 % от основата) · снимки на основата: 3 от 5 · позиции: 40" },
                { tag: "no base", chars: 1005, base: 0, imported: "", want: "Глави: 12 · знаци: 1005 · снимки на основата: 3 от 5 · позиции: 40" },
                { tag: "imported", chars: 1010, base: 0, imported: "ТП.docx", want: "Глави: 12 · знаци: 1010 · позиции: 40" },
            ]
        }
        function test_figures(data) {
            const v = show(result({ chars: data.chars, osnovaChars: data.base, imported: data.imported }))
            compare(findChild(v, "figuresText").text, data.want)
        }

        function test_noCheckYet() {
            const v = show({})
            verify(!v.has)
            compare(findChild(v, "previewBar").subtitle, "Още не е пускана")
            compare(findChild(v, "checkButton").text, "Провери")
            verify(findChild(v, "explanation").visible)
            verify(!findChild(v, "summaryCard").visible)
        }

        function test_groupsByDocument() {
            const issue = (doc, sev) => ({ sev: sev, doc: doc, line: 4, code: "c", message: "находка " + doc })
            const v = show(result({ errors: 3, warnings: 3, issues: [
                issue("tp/iziskvania", "warning"), issue("", "error"), issue("tp/glava-10", "error"),
                issue("ksc", "warning"), issue("params", "warning"), issue("tp/glava-02", "error")] }))
            compare(v.groups.map(g => g.doc), ["", "ksc", "params", "tp/glava-02", "tp/glava-10", "tp/iziskvania"])
            compare(v.groups.map(g => g.title), ["Цялото ТП", "ksc", "params", "Глава 02", "Глава 10", "tp/iziskvania"])
            compare(kids(v, "groupTitle").map(t => t.text), v.groups.map(g => g.title))
            verify(findChild(v, "severityTabs").visible)
            verify(findChild(v, "exportButton").visible)
            verify(findChild(v, "fixAllButton").visible)
            verify(Qt.colorEqual(findChild(v, "summaryCard").color, "#FBEDEC"))
            compare(findChild(v, "verdictText").text,
                    "ТП не се предава, докато има грешки — поправете ги в главите и проверете отново.")
            // Errors only: the warning groups go.
            v.filter = "error"
            compare(v.groups.map(g => g.doc), ["", "tp/glava-02", "tp/glava-10"])
            compare(kids(v, "groupCount").map(t => t.text), ["1", "1", "1"])
        }

        function test_findingRows() {
            const v = show(result({ warnings: 2, issues: [
                { sev: "warning", doc: "", line: 0, message: "общо" },
                { sev: "warning", doc: "tp/glava-02", line: 17, message: "в главата" }] }))
            const rows = kids(v, "finding")
            compare(rows.length, 2)
            verify(!rows[0].interactive)
            verify(!findChild(rows[0], "lineLabel").visible)
            compare(rows[0].tip, "")
            compare(findChild(rows[1], "lineLabel").text, "ред 17")
            compare(rows[1].tip, "Отвори на реда")
            mouseClick(rows[0])
            compare(AppState.openDoc, "")
            mouseClick(rows[1])
            compare(AppState.openDoc, "tp/glava-02")
            compare(AppState.docLine, 17)
            compare(AppState.docLineDoc, "tp/glava-02")
        }

        function test_importedAndStale() {
            const v = show(result({ imported: "ТП-окончателно.docx", stale: true, warnings: 1,
                                    issues: [{ sev: "warning", doc: "", line: 0, message: "внимание" }] }))
            compare(findChild(v, "previewBar").subtitle, "Последна: 05.03.2026 09:30 · внесено готово ТП „ТП-окончателно.docx“")
            verify(findChild(v, "staleNotice").visible)
            verify(!findChild(v, "fixAllButton").visible)
            compare(findChild(v, "verdictText").text, "Внесеното ТП няма грешки (ВНИМАНИЕ се преглежда).")
        }

        function test_runCheck_data() {
            return [
                { tag: "clean", answer: { errors: 0, warnings: 2 }, toast: "Проверката мина: 0 грешки" },
                { tag: "errors", answer: { errors: 3, warnings: 0 }, toast: "Проверката: 3 грешки" },
                { tag: "no such order", answer: {}, toast: "Няма такава поръчка." },
            ]
        }
        function test_runCheck(data) {
            const v = show({})
            Orders.runAnswer = data.answer
            mouseClick(findChild(v, "checkButton"))
            compare(Orders.calls, [["runCheck", "o1"]])
            compare(AppState.toast, data.toast)
        }

        function test_export_data() {
            return [
                { tag: "written", answer: "", toast: "Проверката е изнесена в Excel" },
                { tag: "refused", answer: "Проверката още не е пускана.", toast: "Проверката още не е пускана." },
            ]
        }
        function test_export(data) {
            const v = show(result({ warnings: 1, issues: [{ sev: "warning", doc: "", line: 0, message: "x" }] }))
            Orders.exportAnswer = data.answer
            const dialog = findChild(v, "xlsDialog")
            compare(dialog.title, "Изнеси проверката в Excel")
            compare(dialog.nameFilters, ["Книга на Excel (*.xlsx)"])
            dialog.selectedFile = "file:///tmp/proverka.xlsx"
            dialog.accepted()
            compare(Orders.calls, [["exportCheck", "o1", "file:///tmp/proverka.xlsx"]])
            compare(AppState.toast, data.toast)
        }

        function test_withoutOrder() {
            useOrder("")
            const v = show(result())
            compare(v.orderId, "")
            verify(!v.has)
            verify(findChild(v, "explanation").visible)
        }

        function test_fixAll() {
            const v = show(result({ errors: 1, issues: [{ sev: "error", doc: "tp/glava-02", line: 3, message: "x" }] }))
            Chats.fixAnswer = "busy"
            mouseClick(findChild(v, "fixAllButton"))
            compare(Chats.calls[Chats.calls.length - 1], ["fixAll", "n1"])
            compare(AppState.toast, "Чатът работи — изчакайте или го спрете")
        }
    }
}
