import QtQuick
import QtTest
import ZMOffice

// The document toolbar around a fake view: which controls each kind of
// document shows, the chapter control chip, the narrow labels, and what each
// button calls.
Item {
    id: root
    width: 1000
    height: 200

    Component {
        id: viewComponent
        FakeDocView {
            width: 900
            height: 200
            DocToolbar { objectName: "toolbar"; view: parent; width: parent.width }
        }
    }

    SignalSpy { id: docxSpy; target: AppState; signalName: "saveDocxRequested" }

    TestCase {
        name: "DocToolbar"
        when: windowShown

        property var view: null

        function init() {
            Orders.reset()
            AppState.closeAllDocs()
            AppState.openOrderDoc("tp/glava-01")
            AppState.docZ = 100
            AppState.docMode = "view"
            AppState.outline = false
            docxSpy.clear()
            view = createTemporaryObject(viewComponent, root)
            verify(view)
        }

        function part(name) { return findChild(view, name) }
        // Waits until the row has placed the controls shown now.
        function settle() {
            const row = part("toolbarRow")
            tryVerify(() => !isPolishScheduled(row))
        }

        // The view of one kind of document, as DocView derives it.
        function show(kind) {
            const kinds = {
                sample: { orderId: "", docId: "", sample: true, docInfo: {} },
                whole: { docId: "tp", docInfo: { docId: "tp", whole: true, title: "Техническо предложение", version: 4 } },
                chapter: { docId: "tp/glava-01",
                           docInfo: { docId: "tp/glava-01", title: "Глава 01", version: 3,
                                      control: { percent: 92, chars: 4000, baseChars: 4350, markers: 0, ready: true,
                                                 summary: "обем 92 % от основата · готова" } } },
                requirements: { docId: "tp/iziskvania", listView: true,
                                docInfo: { docId: "tp/iziskvania", viewer: "tp-req", title: "Изисквания", version: 1 } },
                other: { docId: "tp/analiz", docInfo: { docId: "tp/analiz", title: "Анализ", version: 2 } },
                missing: { docId: "tp/glava-09", missing: true, docInfo: {} }
            }
            const k = kinds[kind]
            view.orderId = k.orderId === undefined ? "o1" : k.orderId
            view.sample = k.sample === true
            view.listView = k.listView === true
            view.missing = k.missing === true
            view.docId = k.docId
            view.docInfo = k.docInfo
            settle()
        }

        function test_controls_data() {
            // back, outline, separator, mode, notes, chip, check, Word, Word separator, zoom, close separator, close
            return [
                { tag: "sample", kind: "sample", shown: [0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0] },
                { tag: "whole proposal", kind: "whole", shown: [0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1] },
                { tag: "chapter", kind: "chapter", shown: [0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1] },
                { tag: "requirements", kind: "requirements", shown: [0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1] },
                { tag: "other document", kind: "other", shown: [0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1] },
                { tag: "missing", kind: "missing", shown: [0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1] },
                { tag: "stacked chapter", kind: "chapter", stacked: true, shown: [1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1] },
                { tag: "stacked missing", kind: "missing", stacked: true, shown: [1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1] },
                { tag: "stacked sample", kind: "sample", stacked: true, shown: [0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0] }
            ]
        }

        function test_controls(data) {
            if (data.stacked)
                AppState.openOrderDoc("tp")
            show(data.kind)
            const names = ["backButton", "outlineToggle", "modeSeparator", "modeSwitch", "notesButton", "ctrlChip",
                           "checkButton", "wordButton", "wordSeparator", "zoomIn", "closeSeparator", "closeButton"]
            for (let i = 0; i < names.length; ++i)
                compare(part(names[i]).visible, data.shown[i] === 1, names[i])
            verify(part("zoomOut").visible && part("zoomValue").visible)
        }

        // In the sample the zoom-in button is the last control on the right.
        function test_sampleEndsWithZoom() {
            show("sample")
            const zoomIn = part("zoomIn")
            const right = zoomIn.mapToItem(view, zoomIn.width, 0).x
            compare(right, view.width - 8)
        }

        function test_chip_data() {
            return [
                { tag: "no base, markers", c: { percent: -1, chars: 5200, markers: 3, ready: false },
                  wide: "5200 знака · 3 маркера", narrow: "3 маркера" },
                { tag: "ready", c: { percent: 92, chars: 0, markers: 0, ready: true },
                  wide: "обем 92 % · готова", narrow: "92 %" },
                { tag: "errors", c: { percent: 85, markers: 0, ready: false }, wide: "обем 85 %", narrow: "85 %" },
                { tag: "one marker", c: { percent: 70, markers: 1, ready: false },
                  wide: "обем 70 % · 1 маркер", narrow: "70 % · 1 маркер" },
                { tag: "no base, clean", c: { percent: -1, chars: 5200, markers: 0, ready: false },
                  wide: "5200 знака", narrow: "" }
            ]
        }

        function test_chip(data) {
            show("chapter")
            view.docInfo = { docId: "tp/glava-01", title: "Глава 01", version: 3, control: data.c }
            const text = part("ctrlText")
            compare(text.text, data.wide)
            view.width = 600
            compare(text.text, data.narrow)
            // An empty text leaves the icon alone in the chip.
            compare(text.visible, data.narrow !== "")
            const chip = part("ctrlChip")
            compare(chip.color, data.c.ready ? Theme.chatTile : Theme.selBg)
            compare(part("ctrlIcon").name, data.c.ready ? "verified" : "fact_check")
            compare(text.color, data.c.ready ? Theme.brand : Theme.brandDark)
        }

        function test_chipTooltip() {
            show("chapter")
            const chip = part("ctrlChip")
            compare(chip.tipText, "Контрол на главата: обем 92 % от основата · готова\n4000 от 4350 знака от основата")
            view.docInfo = { docId: "tp/glava-01", control: { percent: -1, chars: 10, baseChars: 0, summary: "10 знака (без основа) · не е готова" } }
            compare(chip.tipText, "Контрол на главата: 10 знака (без основа) · не е готова")
            mouseMove(chip, 5, 5)
            tryVerify(() => chip.hovered)
        }

        function test_narrowLabels() {
            show("whole")
            const labels = ["outlineLabel", "checkLabel", "wordLabel"]
            for (const name of labels)
                verify(part(name).visible, name)
            compare(part("modeSwitch").model[0].icon, "visibility")
            view.width = 639
            verify(!part("outlineLabel").visible)
            verify(!part("checkLabel").visible)
            verify(part("wordLabel").visible)
            compare(part("modeSwitch").model[0].icon, "")
            compare(part("modeSwitch").model[1].icon, "")
        }

        function test_checkRunsThenOpensPanel() {
            show("whole")
            mouseClick(part("checkButton"))
            compare(Orders.calls, [["runCheck", "o1"]])
            compare(AppState.openDoc, "proverka")
            compare(AppState.docStack[AppState.docStack.length - 1], "proverka")
        }

        // The Word button saves the whole proposal, from a chapter as well.
        function test_wordSavesWholeProposal_data() {
            return [{ tag: "whole", kind: "whole" }, { tag: "chapter", kind: "chapter" }]
        }
        function test_wordSavesWholeProposal(data) {
            show(data.kind)
            mouseClick(part("wordButton"))
            compare(docxSpy.count, 1)
            compare(docxSpy.signalArguments[0][0], "o1")
        }

        function test_backAndClose() {
            AppState.openOrderDoc("tp/glava-02")
            show("chapter")
            verify(part("backButton").visible)
            mouseClick(part("backButton"))
            compare(AppState.docStack, ["tp/glava-01"])
            verify(!part("backButton").visible)
            AppState.openOrderDoc("tp/glava-02")
            settle()
            mouseClick(part("closeButton"))
            compare(AppState.docStack, [])
            compare(AppState.openDoc, "")
        }

        function test_outlineAndMode() {
            show("chapter")
            const toggle = part("outlineToggle")
            mouseClick(toggle)
            verify(AppState.outline)
            compare(toggle.baseColor, Theme.selBg)
            mouseClick(toggle)
            verify(!AppState.outline)
            const tabs = findChild(part("modeSwitch"), "tab").parent.children
            let source = null
            for (let i = 0; i < tabs.length; ++i) {
                if (tabs[i].objectName === "tab" && tabs[i].modelData.id === "source")
                    source = tabs[i]
            }
            mouseClick(source)
            compare(AppState.docMode, "source")
            compare(part("modeSwitch").current, "source")
        }

        function test_notesButton() {
            show("chapter")
            const button = part("notesButton")
            verify(part("notesClean").visible)
            verify(!part("notesErrors").visible && !part("notesWarnings").visible)
            mouseClick(button)
            verify(!view.issuesOpen)
            compare(button.hoverColor, Qt.color("transparent"))
            compare(button.tip, "Без грешки и без маркери за решаване")

            view.issues = [{ sev: "error", line: 2, message: "a" }, { sev: "error", line: 5, message: "b" }]
            view.errorCount = 2
            verify(!part("notesClean").visible)
            verify(part("notesErrors").visible)
            verify(!part("notesWarnings").visible)
            mouseClick(button)
            verify(view.issuesOpen)
            compare(button.baseColor, Theme.selBg)
            mouseClick(button)
            verify(!view.issuesOpen)
            compare(button.tip, "Забележки: грешки в синтаксиса и маркери за решаване")
        }

        function test_zoom() {
            show("chapter")
            const value = part("zoomValue")
            compare(value.text, "100%")
            mouseClick(part("zoomIn"))
            mouseClick(part("zoomIn"))
            mouseClick(part("zoomIn"))
            compare(value.text, "130%")
            for (let i = 0; i < 4; ++i)
                mouseClick(part("zoomOut"))
            compare(AppState.docZ, 85)
        }
    }
}
