import QtQuick
import QtTest
import ZMOffice

// The document view over a fake bridge: zoom, jumps to issues and sections,
// folding, the sheet's geometry, the blocks of a chapter and the sample.
Item {
    id: root
    width: 1100
    height: 700

    Component { id: viewComponent; DocView {} }

    // A table block alone in a column of a given width, drawn for a view.
    Component {
        id: tableHost
        Loader {
            property var b: ({})
            property real k: 1
            property Item view: null
            sourceComponent: Component { DocTable { view: parent ? parent.view : null } }
        }
    }

    // The plain-text twin of a text, to compare widths of what is drawn.
    Component { id: plainText; PText {} }

    TestCase {
        name: "DocView"
        when: windowShown

        property var view: null

        function words(n) { return Array(n).fill("Текст на раздела за организацията на работата.").join(" ") }
        function h(line, num, level, secs) {
            return { k: "h", line: line, id: num, num: num, level: level, text: "Заглавие " + num, secs: secs || [] }
        }
        function p(line, secs, extra) {
            return Object.assign({ k: "p", line: line, text: words(80), secs: secs || [] }, extra || {})
        }
        function chapter(blocks, extra) {
            return Object.assign({ docId: "tp/glava-01", viewer: "tp", title: "Глава 01", version: 1,
                                   source: "ред\n".repeat(40),
                                   parsed: { blocks: blocks, outline: [], issues: [], errors: 0, warnings: 0 } },
                                 extra || {})
        }
        function show(record, width, docId) {
            Tp.put("o1", docId || "tp/glava-01", record)
            const v = createTemporaryObject(viewComponent, root, { orderId: "o1", docId: docId || "tp/glava-01",
                                                                  width: width || 1026, height: 600 })
            verify(v)
            // The page is laid out in the polish before a frame.
            waitForRendering(v)
            return v
        }
        function flick(v) { return findChild(v, "flick") }
        function blockItem(v, i) { return findChild(v, "blockRep").itemAt(i) }
        function blockOf(v, i) { return findChild(blockItem(v, i), "blockLoader").item }
        function topOf(v, item) { return item.mapToItem(flick(v).contentItem, 0, 0).y }

        function kids(item) {
            const list = []
            for (let i = 0; i < item.children.length; ++i)
                list.push(item.children[i])
            return list
        }

        function init() {
            Tp.reset()
            Orders.reset()
            AppState.docZ = 100
            AppState.docMode = "view"
            AppState.docLine = 0
            AppState.docLineDoc = ""
            AppState.running = true
        }

        function test_zoom() {
            const v = show(chapter([h(1, "1.", 2)]))
            v.zoom(1)
            compare(AppState.docZ, 115)
            v.zoom(1)
            compare(AppState.docZ, 130)
            v.zoom(1)
            compare(AppState.docZ, 130)
            AppState.docZ = 85
            v.zoom(-1)
            compare(AppState.docZ, 85)
            AppState.docZ = 90
            v.zoom(1)
            compare(AppState.docZ, 85)

            AppState.docZ = 100
            const head = blockOf(v, 0)
            const num = findChild(head, "hNum")
            fuzzyCompare(num.size, 1.1 * 13.5, 1e-9)
            fuzzyCompare(num.font.pointSize, 1.1 * 13.5 * Ui.ptPerPx, 1e-6)
            compare(num.font.weight, 700)
            compare(num.color, Theme.brandDark)
            compare(num.parent.y, 18)
            AppState.docZ = 130
            fuzzyCompare(num.parent.y, 23.4, 1e-9)
            // The sheet keeps its width at every zoom.
            compare(findChild(v, "page").width, 760)
        }

        function test_headingLevels_data() {
            return [
                { tag: "level 1", level: 1, em: 1.22, pad: 24, weight: 700, num: Theme.brandDark, title: Theme.brandDark, italic: false },
                { tag: "level 3", level: 3, em: 1.0, pad: 14, weight: 600, num: Theme.ink2, title: Theme.ink, italic: false },
                { tag: "level 5", level: 5, em: 0.93, pad: 8, weight: 600, num: Theme.ink2, title: Theme.ink2, italic: true },
                { tag: "level 7", level: 7, em: 1, pad: 10, weight: 600, num: Theme.ink2, title: Theme.ink2, italic: false },
            ]
        }
        function test_headingLevels(data) {
            const v = show(chapter([h(1, "1.", data.level)]))
            const head = blockOf(v, 0)
            const num = findChild(head, "hNum")
            const title = findChild(head, "hText")
            fuzzyCompare(num.size, data.em * 13.5, 1e-9)
            compare(num.parent.y, data.pad)
            compare(title.font.weight, data.weight)
            compare(num.color, data.num)
            compare(title.color, data.title)
            compare(title.font.italic, data.italic)
            verify(!num.font.italic)
        }

        function test_headingWithoutNumber() {
            const v = show(chapter([{ k: "h", line: 1, id: "h1", num: "", level: 2, text: "Въведение", secs: [] }]))
            const head = blockOf(v, 0)
            const title = findChild(head, "hText")
            compare(title.x, 0)
            compare(title.width, head.width - 9)
        }

        function test_issueLines() {
            const v = show(chapter([p(1)], {
                parsed: { blocks: [p(1)], issues: [
                    { line: 4, sev: "warning" }, { line: 4, sev: "error" }, { line: 5, sev: "error" },
                    { line: 5, sev: "warning" }, { line: 6, sev: "warning" }] } }))
            compare(JSON.stringify(v.issueLines), JSON.stringify({ "4": "error", "5": "error", "6": "warning" }))
        }

        function test_goIssue() {
            const v = show(chapter([p(3), p(10), p(15, [], { text: "Кратко." })]))
            const f = flick(v)
            verify(f.contentHeight > 2 * f.height)
            v.goIssue(12)
            compare(v.flashLine, 10)
            const flash = findChild(v, "flash")
            verify(flash.target === blockItem(v, 1))
            tryCompare(flash, "opacity", 0.7)
            compare(flash.y, topOf(v, blockItem(v, 1)) - 2)
            compare(flash.height, blockItem(v, 1).height + 4)
            const want = v.clampY(f, topOf(v, blockItem(v, 1)) - f.height / 4)
            verify(want > 0)
            tryCompare(f, "contentY", want)
            // Before every block: the first one, clamped at the top.
            v.goIssue(1)
            compare(v.flashLine, 3)
            tryCompare(f, "contentY", 0)
            // The last block near the end: clamped at the bottom.
            v.goIssue(99)
            compare(v.flashLine, 15)
            tryCompare(f, "contentY", f.contentHeight - f.height)
            // The highlight goes out by itself.
            tryCompare(v, "flashLine", 0, 5000)
            tryCompare(flash, "opacity", 0)
        }

        function test_goIssueInSourceMode() {
            const v = show(chapter([p(3), p(10)]))
            v.issuesOpen = true
            AppState.docMode = "source"
            v.goIssue(12)
            verify(!v.issuesOpen)
            compare(v.pendingLine, 12)
            compare(v.flashLine, 12)
            compare(AppState.docMode, "source")
        }

        function test_openAtLine() {
            // A view created with no line to open at never jumps; a line asked
            // for another document is left to the view that shows it, which
            // takes it once.
            const still = show(chapter([p(3), p(10), p(15)]), 1026, "tp/glava-02")
            AppState.docLineDoc = "tp/glava-01"
            AppState.docLine = 12
            const moved = show(chapter([p(3), p(10), p(15)]))
            tryCompare(moved, "flashLine", 10)
            compare(AppState.docLine, 0)
            compare(AppState.docLineDoc, "")
            compare(still.flashLine, 0)
            compare(flick(still).contentY, 0)
            // A line without a document goes to the view on screen.
            AppState.docLine = 15
            tryCompare(still, "flashLine", 15)
            compare(AppState.docLine, 0)
        }

        function test_sampleConsumesLineWithoutJump() {
            Tp.sampleRecord = { blocks: [p(3), p(10)] }
            const v = createTemporaryObject(viewComponent, root, { width: 1026, height: 600 })
            AppState.docLine = 10
            tryCompare(AppState, "docLine", 0)
            compare(v.flashLine, 0)
        }

        function outlined() {
            const outline = [
                { id: "1.", depth: 0, anc: [], hidden: 5, children: 1, line: 1 },
                { id: "1.1.", depth: 1, anc: ["1."], parent: "1.", hidden: 2, children: 0, line: 6 },
                { id: "2.", depth: 0, anc: [], hidden: 0, children: 0, line: 20 }]
            const blocks = [h(1, "1.", 1), p(2, ["1."]), p(3, ["1."]), p(4, ["1."]),
                            h(6, "1.1.", 2, ["1."]), p(7, ["1.", "1.1."]),
                            h(20, "2.", 1), p(21, ["2."]), p(22, ["2."])]
            return chapter(blocks, { parsed: { blocks: blocks, outline: outline, issues: [] } })
        }

        function slot(v, name) { return findChild(v, name) }
        function numbered(count, eol) {
            const lines = []
            for (let i = 1; i <= count; ++i)
                lines.push("ред " + i)
            return lines.join(eol) + eol
        }
        // The line (from 1) of the source view's text at height y of its viewport.
        function sourceLineAt(src, y) {
            return src.lineOf(src.edit.positionAt(1, src.contentY - src.edit.y + y)) + 1
        }

        // The toolbar, path bar, notice, source view and both panels are in
        // their slots, each knowing the view; a missing document shows the
        // notice alone.
        function test_parts() {
            const v = show(outlined())
            const bar = slot(v, "toolbarSlot")
            verify(findChild(bar.item, "toolbarRow"))
            compare(bar.height, 40)
            const path = slot(v, "pathBarSlot")
            verify(findChild(path.item, "pathRow"))
            compare(path.height, 30)
            const src = slot(v, "sourceSlot").item
            verify(v.srcFlick === src)
            verify(v.srcEdit === src.edit)
            verify(!slot(v, "noticeSlot").item)
            for (const [name, z] of [["outlineSlot", 5], ["notesSlot", 6]]) {
                const panel = slot(v, name)
                compare(panel.z, z)
                verify(panel.item.view === v, name)
            }
            verify(findChild(v, "flick").visible)
            verify(!src.visible)
            AppState.docMode = "source"
            verify(src.visible)
            verify(!findChild(v, "flick").visible)

            const gone = show({}, 1026, "tp/glava-07")
            verify(gone.missing)
            const notice = slot(gone, "noticeSlot").item
            verify(notice.visible)
            compare(notice.height, slot(gone, "noticeSlot").parent.height)
            compare(slot(gone, "pathBarSlot").height, 0)
            verify(!slot(gone, "sourceSlot").item.visible)
            verify(!findChild(gone, "flick").visible)
        }

        // A jump to a line in source mode puts that very line a third of the
        // height below the top and bands it, "\r\n" texts included.
        function test_sourceJump_data() {
            return [{ tag: "LF", eol: "\n" }, { tag: "CRLF", eol: "\r\n" }]
        }
        function test_sourceJump(data) {
            const v = show(chapter([p(1)], { source: numbered(400, data.eol) }))
            AppState.docMode = "source"
            const src = slot(v, "sourceSlot").item
            verify(src.contentHeight > 3 * src.height)
            v.goIssue(250)
            compare(v.flashLine, 250)
            tryVerify(() => src.contentY > 0)
            compare(sourceLineAt(src, src.height / 3 + 2), 250)
            const band = findChild(src, "flashBand")
            compare(src.lineOf(src.edit.positionAt(1, band.y + band.height / 2 - src.edit.y)) + 1, 250)
            compare(v.lineRect(250, 0), src.lineRect(250, 0))
            compare(v.lineY(src.starts[249], 0, 0), src.lineRect(250, 0).y)
            // The last line: clamped at the bottom; a line the text lacks:
            // back to the top.
            v.goLine(400)
            tryCompare(src, "contentY", src.contentHeight - src.height)
            v.goLine(9999)
            tryCompare(src, "contentY", 0)
        }

        // In source mode the path names the section of the line at the top
        // of the text, following the scroll.
        function test_crumbFollowsSource() {
            const rec = outlined()
            rec.source = numbered(120, "\r\n")
            const v = show(rec)
            AppState.docMode = "source"
            const src = slot(v, "sourceSlot").item
            tryCompare(v, "crumb", ["1."])
            src.contentY = src.edit.y + src.lineRect(7, 0).y - 2
            tryCompare(v, "crumb", ["1.", "1.1."])
            src.contentY = src.edit.y + src.lineRect(20, 0).y - 2
            tryCompare(v, "crumb", ["2."])
            src.contentY = 0
            tryCompare(v, "crumb", ["1."])
        }

        function test_foldTo() {
            const v = show(outlined())
            v.foldTo(0)
            compare(v.folded, { "1.": true, "1.1.": true })
            for (let i = 1; i < 6; ++i) {
                verify(!blockItem(v, i).visible, "block " + i)
                compare(blockItem(v, i).height, 0)
            }
            verify(blockItem(v, 0).visible)
            verify(blockItem(v, 6).visible)
            const head = blockOf(v, 0)
            const pill = findChild(head, "foldPill")
            verify(pill.visible)
            compare(pill.children[0].text, "+5")
            compare(findChild(head, "foldArrow").name, "chevron_right")
            verify(findChild(head, "foldArrow").visible)
            verify(!findChild(blockOf(v, 6), "foldPill").visible)

            const tip = findChild(head, "headTip")
            verify(!tip.item)
            mouseMove(findChild(head, "headArea"), 20, 10)
            tryVerify(() => tip.item !== null)
            compare(tip.item.delay, 900)
            compare(tip.item.text, "Разгъни раздела (5 скрити елемента)")
            tryVerify(() => tip.item.opened)

            // A tap opens the chapter again; "2." has nothing to fold.
            mouseClick(findChild(head, "headArea"), 20, 10)
            compare(v.folded, { "1.1.": true })
            mouseClick(findChild(blockOf(v, 6), "headArea"), 20, 10)
            compare(v.folded, { "1.1.": true })
            v.unfoldAll()
            compare(v.folded, {})
        }

        function test_goSectionOpensFoldedChapter() {
            const v = show(outlined(), 1026)
            v.foldTo(0)
            AppState.docMode = "source"
            AppState.outline = true
            v.goSection("1.1.")
            compare(v.folded, { "1.1.": true })
            compare(AppState.docMode, "view")
            compare(AppState.outline, false)
            verify(blockItem(v, 4).visible)
            // An unknown id does nothing.
            v.goSection("9.")
            compare(v.pendingSec, "1.1.")
            const f = flick(v)
            const want = v.clampY(f, topOf(v, blockOf(v, 4)) - 8)
            verify(want > 0)
            tryCompare(f, "contentY", want)
            tryCompare(v, "crumb", ["1.", "1.1."])
        }

        function test_docScrollRequested() {
            const v = show(outlined(), 1026)
            AppState.docScrollRequested("2.")
            tryCompare(flick(v), "contentY", v.clampY(flick(v), topOf(v, blockOf(v, 6)) - 8))
        }

        function test_newDocumentResetsFolds() {
            const v = show(outlined())
            Tp.put("o1", "tp/glava-02", outlined())
            v.foldTo(0)
            v.docId = "tp/glava-02"
            compare(v.folded, {})
            tryCompare(v, "tocOpen", { "1.": true, "2.": true })
            compare(flick(v).contentY, 0)
        }

        function test_sheet_data() {
            return [
                { tag: "600 px area", width: 626, sheet: 564, cw: 452, x: 18 },
                { tag: "1000 px area", width: 1026, sheet: 760, cw: 648, x: 120 },
            ]
        }
        function test_sheet(data) {
            const v = show(chapter([p(1)]), data.width)
            const page = findChild(v, "page")
            compare(flick(v).width, data.width - 26)
            compare(page.width, data.sheet)
            compare(page.cw, data.cw)
            compare(page.x, data.x)
            compare(blockItem(v, 0).width, data.cw)
        }

        function test_levelLinesAndErrorRow() {
            const v = show(chapter([p(3, ["1.", "1.1.", "1.1.1."], { err: "Незатворено каре." }), p(5)]))
            const item = blockItem(v, 0)
            const lines = kids(item).filter(c => c.width === 1 && Qt.colorEqual(c.color, "#E3E8F0"))
            compare(lines.map(c => c.x).sort(), [-40, -45, -50].sort())
            const err = findChild(item, "errRow")
            verify(err.visible)
            compare(findChild(err, "errText").text, "Незатворено каре.")
            verify(!findChild(blockItem(v, 1), "errRow").visible)
        }

        function test_pictures_data() {
            return [
                { tag: "landscape", file: "wide.png", height: 486 },
                { tag: "portrait capped", file: "tall.png", height: 550.8 },
            ]
        }
        function test_pictures(data) {
            const v = show(chapter([{ k: "img", line: 1, url: fixtures + data.file, path: data.file, caption: "" }]))
            const area = findChild(blockOf(v, 0), "imgArea")
            compare(area.width, 648)
            tryVerify(() => Math.abs(area.height - data.height) < 1e-6, 5000)
            compare(findChild(blockOf(v, 0), "caption").text, "(без надпис)")
        }

        function test_missingPicture() {
            const v = show(chapter([{ k: "img", line: 1, missing: true, url: "", path: "snimki/skele.png",
                                     caption: "Фиг. 1", flags: ["caption"], tip: "Сложете надпис" }]))
            const img = blockOf(v, 0)
            fuzzyCompare(findChild(img, "imgArea").height, 272.16, 1e-9)
            verify(findChild(img, "placeholder").visible)
            verify(!findChild(img, "img").visible)
            compare(findChild(img, "missingText").text, "Снимката не е намерена")
            compare(findChild(img, "missingPath").text, "snimki/skele.png")
            verify(Qt.colorEqual(findChild(img, "caption").color, "#B45309"))
        }

        function test_remotePictureIsNotLoaded() {
            const v = show(chapter([{ k: "img", line: 1, url: "http://127.0.0.1:9/x.png", path: "x.png" },
                                    { k: "p", line: 2, text: "а <img src=\"http://127.0.0.1:9/y.png\"> б <img src='" + fixtures + "small.png'>" }]))
            compare(String(findChild(blockOf(v, 0), "img").source), "")
            compare(findChild(blockOf(v, 1), "pText").text, "а  б <img src='" + fixtures + "small.png'>")
        }

        function test_listIndent() {
            const v = show(chapter([{ k: "list", line: 1, items: [
                { level: 0, label: "12.", text: "Дванадесети" },
                { level: 2, label: "•", text: "Точка" }] }]))
            const list = blockOf(v, 0)
            const marks = []
            const texts = []
            for (const item of kids(list).filter(c => c.height > 0 && c.children.length === 2)) {
                marks.push(item.children[0])
                texts.push(item.children[1])
            }
            compare(marks[0].text, "12.")
            verify(marks[0].implicitWidth + 8 > 16)
            fuzzyCompare(texts[0].x - (marks[0].x + marks[0].implicitWidth), 8, 1e-9)
            compare(marks[0].font.weight, 600)
            compare(marks[1].x, 50)
            compare(marks[1].font.weight, 400)
            verify(marks[1].implicitWidth < 8)
            compare(texts[1].x, 66)
        }

        function test_paragraphLabelAndFlags() {
            const v = show(chapter([p(1, [], { text: "нито един инцидент", label: "Очакван ефект" }),
                                    p(2, [], { text: "<b><font color=\"#B45309\">⟦ПРОВЕРИ⟧</font></b>", flags: ["check"], tip: "Проверете" })]))
            compare(findChild(blockOf(v, 0), "pText").text, "<b>Очакван ефект:</b> нито един инцидент")
            verify(!findChild(blockOf(v, 0), "flagBox").visible)
            const flagged = blockOf(v, 1)
            verify(findChild(flagged, "flagBox").visible)
            compare(findChild(flagged, "pText").x, 12)
            // The markers' help shows on hover, as plain text.
            mouseMove(findChild(flagged, "pText"), 20, 4)
            mouseMove(findChild(flagged, "pText"), 30, 5)
            const tip = findChild(flagged, "pTip")
            tryVerify(() => tip.item !== null)
            compare(tip.item.delay, 300)
            compare(tip.item.text, "Проверете")
            compare(tip.item.contentItem.textFormat, Text.PlainText)
            compare(flagged.implicitHeight, findChild(flagged, "pText").height + 14 + 10)
        }

        function test_tableWidths_data() {
            return [
                { tag: "fits after squeezing", cols: 5, chars: 10, width: 420, wide: false, minScale: 0.92907, gridW: 418 },
                { tag: "too wide", cols: 8, chars: 16, width: 700, wide: true, minScale: 1, gridW: 8 * 133.1712, bar: 0.6558 },
                { tag: "fits", cols: 2, chars: 3, width: 420, wide: false, minScale: 1, gridW: 418 },
                { tag: "many short columns", cols: 12, chars: 5, width: 300, wide: true, minScale: 1, gridW: 1200 },
            ]
        }
        function test_tableWidths(data) {
            const v = show(chapter([]))
            const row = Array(data.cols).fill("клетка")
            const host = createTemporaryObject(tableHost, root, {
                width: data.width, view: v,
                b: { k: "table", cols: data.cols, minChars: Array(data.cols).fill(data.chars),
                     widths: Array(data.cols).fill(1 / data.cols), header: row, rows: [{ cells: row, bold: false }] } })
            const t = host.item
            compare(t.wide, data.wide)
            fuzzyCompare(t.minScale, data.minScale, 1e-5)
            fuzzyCompare(t.gridW, data.gridW, 1e-6)
            const bar = findChild(t, "tableBar")
            compare(bar.visible, data.wide)
            if (data.bar !== undefined)
                fuzzyCompare(bar.size, data.bar, 1e-4)
            // No cell falls below its share of the squeezed minimum.
            const grid = findChild(t, "tableGrid")
            tryVerify(() => kids(grid).filter(c => c.width > 0).length === 2 * data.cols)
            const min = (data.chars * 13.5 * 0.86 * 0.62 + 18) * t.minScale
            for (const cell of kids(grid).filter(c => c.width > 0))
                verify(cell.width >= min - 1e-6, cell.width + " < " + min)
        }

        function test_tableWithoutColumnsAndMissing() {
            const v = show(chapter([{ k: "table", line: 1, cols: 0 },
                                    { k: "table", line: 2, generated: true, missing: true, target: "g1.json" }]))
            verify(!findChild(blockOf(v, 0), "tablePart").visible)
            verify(!findChild(blockOf(v, 0), "tableMissing").visible)
            const missing = blockOf(v, 1)
            verify(!findChild(missing, "tablePart").visible)
            verify(findChild(missing, "tableMissing").visible)
            compare(findChild(missing, "tableMissingText").text, "Таблица „g1.json“ — генерира се от графика")
        }

        function test_wideTableWheel() {
            const row = Array(8).fill("дълга-дума-от-шестнадесет")
            const table = { k: "table", line: 2, cols: 8, minChars: Array(8).fill(16), widths: Array(8).fill(1 / 8),
                            header: row, rows: [{ cells: row, bold: false }] }
            const v = show(chapter([p(1), table, p(3), p(4)]), 626)
            const t = blockOf(v, 1)
            verify(t.wide)
            const port = findChild(t, "tablePort")
            const f = flick(v)
            f.contentY = v.clampY(f, topOf(v, port) - 100)
            const before = f.contentY
            verify(before > 0)
            waitForRendering(v)
            mouseWheel(port, 40, 10, 0, -120)
            tryVerify(() => f.contentY > before, 5000, "" + before + " " + f.contentY + " " + f.contentHeight)
            compare(findChild(t, "tableBar").position, 0)
            mouseWheel(port, 40, 10, -120, 0)
            fuzzyCompare(findChild(t, "tableBar").position, 0.05, 1e-9)
        }

        function test_faultyBlock() {
            const v = show(chapter([{ k: "zzz", line: 1, text: "a &lt;b&gt; &amp; c" }]))
            verify(v.comp("zzz") === v.comp("bad"))
            verify(v.comp(undefined) === v.comp("bad"))
            verify(v.comp("zzz") !== v.comp("p"))
            const text = findChild(blockOf(v, 0), "badText")
            const plain = createTemporaryObject(plainText, root, { text: "a <b> & c", mono: true, size: text.size })
            compare(text.implicitWidth, plain.implicitWidth)
        }

        function test_ruleAtEveryZoom_data() { return [{ tag: "85", z: 85 }, { tag: "130", z: 130 }] }
        function test_ruleAtEveryZoom(data) {
            AppState.docZ = data.z
            const v = show(chapter([{ k: "rule", line: 1 }]))
            compare(blockOf(v, 0).height, 26)
        }

        function test_nestedInclusion() {
            const inner = { k: "incl", line: 1, target: "b.md", children: [{ k: "p", line: 1, text: "вътре" }] }
            const v = show(chapter([{ k: "incl", line: 1, target: "a.md", children: [inner] },
                                    { k: "incl", line: 2, target: "c.md", missing: true, children: [inner] }]))
            const outer = blockOf(v, 0)
            const loaders = []
            const walk = item => {
                for (const c of kids(item)) {
                    if (c.sourceComponent !== undefined && c.k !== undefined)
                        loaders.push(c)
                    walk(c)
                }
            }
            walk(outer)
            compare(loaders.length, 2)
            compare(loaders[1].k, 1)
            compare(findChild(loaders[1].item, "pText").size, 13.5)
            const missing = blockOf(v, 1)
            verify(findChild(missing, "inclMissing").visible)
            compare(findChild(missing, "inclMissingText").text, "„c.md“ — генерира се от графика")
            verify(!findChild(missing, "pText"))
        }

        function test_sampleWritingPreview() {
            Tp.sampleText = "# Обхват\n"
            Tp.sampleRecord = { blocks: [h(1, "1.", 1)], outline: [] }
            const v = createTemporaryObject(viewComponent, root, { width: 1026, height: 600 })
            verify(v.sample)
            compare(blockItem(v, 0).b.id, "1.")
            // The sample's cover stands above its blocks; no requirements.
            verify(findChild(v, "cover").visible)
            compare(findChild(v, "coverTitle").text, "ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ")
            fuzzyCompare(findChild(v, "coverTitle").size, 1.55 * 13.5, 1e-9)
            compare(findChild(v, "coverForm").font.capitalization, Font.AllUppercase)
            verify(!findChild(v, "requirements").active)
            verify(!findChild(v, "map").active)
            const text = findChild(v, "writingText")
            compare(text.text, "ZM Office пише раздел 3.3…")
            AppState.running = false
            compare(text.text, "Пауза — раздел 3.3")
            verify(findChild(v, "pendingRep").count > 0)
        }
    }
}
