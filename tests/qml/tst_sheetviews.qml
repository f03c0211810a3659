import QtQuick
import QtTest
import ZMOffice

// The montage view and the scan bundle view over the fake orders model:
// the bar, the strip and the sheet area by the answer, the selection by
// focus and by changing lists, and the zoom of the shared sheet area.
Item {
    id: tc
    width: 1300
    height: 900

    Component {
        id: montageComponent
        SglobkaView {}
    }
    Component {
        id: scanComponent
        ScanPdfView {}
    }

    SignalSpy { id: montageSpy; target: AppState; signalName: "saveMontageRequested" }
    SignalSpy { id: scanSpy; target: AppState; signalName: "saveScanPdfRequested" }

    TestCase {
        id: common
        name: "SheetViews"
        when: windowShown

        property var view: null

        function reset() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "Сглобки", orderName: "Жилище", group: "Днес", status: "idle", orderId: "o1" },
                              { id: "n2", title: "Без поръчка", orderName: "", group: "Днес", status: "idle" },
                              { id: "n3", title: "Друга", orderName: "Офис", group: "Днес", status: "idle", orderId: "o2" }]
            AppState.selectSession("n1")
            AppState.closeAllDocs()
            AppState.sglobkaFocus = ""
            AppState.skanFocus = ""
            montageSpy.clear()
            scanSpy.clear()
        }
        function init() { reset() }
        function cleanup() {
            AppState.sglobkaFocus = ""
            AppState.skanFocus = ""
        }

        // ---- Fixtures ------------------------------------------------------

        function montage(name, sheets, clips, marks, more) {
            const list = []
            for (let i = 0; i < sheets; ++i)
                list.push({ title: "Лист " + name + " " + (i + 1), clips: 1 })
            return Object.assign({ id: "sglobka/" + name, name: name, title: "Сглобка " + name, question: "", answer: "",
                                   format: "A4 легнал", ratio: 841.89 / 595.28, sheets: list, clips: clips, marks: marks,
                                   version: 1, errors: [], warnings: [], issues: [], st: "ok" }, more || {})
        }
        function montageSheets(m) {
            return m.sheets.map(s => ({ title: s.title, image: Orders.cannedPage }))
        }
        function feedMontages(list) {
            Orders.montageList = list
            const maps = {}
            for (const m of list)
                maps[m.name] = montageSheets(m)
            Orders.montageSheetMaps = maps
        }
        function bundle(name, pages, more) {
            const list = []
            for (let i = 0; i < pages; ++i)
                list.push({ file: "IMG_000" + (i + 1) + ".jpg", turn: 0 })
            return Object.assign({ id: "skanpdf/" + name, name: name, title: "Опис " + name, format: "A4", pages: list,
                                   size: "2.4 MB", version: 1, errors: [], warnings: [], issues: [], st: "ok" }, more || {})
        }
        function feedScans(list) {
            Orders.scanList = list
            const maps = {}
            for (const b of list)
                b.pages.forEach((p, i) => maps[b.name + "/" + i] = { image: Orders.cannedPage, ratio: 0.707, file: p.file })
            Orders.scanPageMaps = maps
        }

        // ---- Helpers -------------------------------------------------------

        // Made by the test case that asks, which destroys it after its test.
        function open(which, testCase) {
            view = testCase.createTemporaryObject(which === "scan" ? scanComponent : montageComponent, tc,
                                                  { width: 1200, height: 800 })
            verify(view)
            waitForRendering(view)
            return view
        }
        function child(name, root) { return findChild(root || view, name) }
        function bar() { return child("previewBar") }
        function area() { return child("sheetArea") }
        function cardAt(i) {
            const list = child("cards")
            list.positionViewAtIndex(i, ListView.Contain)
            return list.itemAtIndex(i)
        }
        function zoomText() { return child("zoomLabel").text }
        function bump() { Orders.revision += 1 }
    }

    TestCase {
        name: "SglobkaView"
        when: windowShown
        property var view: null
        function init() { common.reset() }
        function cleanup() { common.cleanup() }
        function open() { view = common.open("montage", this); return view }
        function child(name, root) { return common.child(name, root || view) }

        function test_withoutOrder() {
            AppState.selectSession("n2")
            common.feedMontages([common.montage("a", 2, 5, 1)])
            open()
            compare(child("previewBar").title, "Сглобки от чертежи")
            compare(child("previewBar").subtitle, "")
            verify(!child("pdfButton").visible)
            verify(!child("strip").visible)
            verify(!child("sheetTabs").visible)
            compare(child("emptyText").text, "Още няма сглобки от чертежи.")
            verify(child("emptyText").visible)
            verify(!child("zoomBox").visible)
        }

        function test_counts_data() {
            return [{ tag: "two sheets", sheets: 2, clips: 5, marks: 1, sub: "2 листа A4 легнал · 5 изрезки · 1 маркировка",
                      tabs: ["Лист 1", "Лист 2"], info: "2 листа · 5 изрезки" },
                    { tag: "one of each", sheets: 1, clips: 1, marks: 1, sub: "1 лист A4 легнал · 1 изрезка · 1 маркировка",
                      tabs: [], info: "1 лист · 1 изрезки" },
                    { tag: "no marks", sheets: 3, clips: 0, marks: 0, sub: "3 листа A4 легнал · 0 изрезки · 0 маркировки",
                      tabs: ["Лист 1", "Лист 2", "Лист 3"], info: "3 листа · 0 изрезки" }]
        }
        function test_counts(data) {
            const m = common.montage("b", data.sheets, data.clips, data.marks)
            common.feedMontages([common.montage("a", 1, 2, 0), m])
            open()
            compare(view.sel, "sglobka/b")
            compare(child("previewBar").title, "Сглобка b")
            compare(child("previewBar").subtitle, data.sub)
            const tabs = child("sheetTabs")
            compare(tabs.visible, data.tabs.length > 0)
            if (data.tabs.length > 0)
                compare(tabs.model.map(t => t.label), data.tabs)
            compare(common.cardAt(1).info.text, data.info)
            compare(child("caption").text, "Лист 1 от " + data.sheets + " · Лист b 1")
            verify(child("pdfButton").enabled)
            mouseClick(child("pdfButton"))
            compare(Array.from(montageSpy.signalArguments[0]), ["o1", "b"])
        }

        function test_sheetTabs() {
            common.feedMontages([common.montage("a", 3, 5, 1)])
            open()
            compare(child("sheetTabs").current, "0")
            child("sheetTabs").selected("2")
            compare(view.sheet, 2)
            compare(child("caption").text, "Лист 3 от 3 · Лист a 3")
            // Fewer sheets than the index: the last one shown, the index kept.
            common.feedMontages([common.montage("a", 2, 5, 1)])
            common.bump()
            compare(view.sheet, 2)
            compare(child("sheetTabs").current, "1")
            compare(child("caption").text, "Лист 2 от 2 · Лист a 2")
        }

        function test_errorMontage() {
            common.feedMontages([common.montage("a", 2, 5, 1, { st: "error", issues: [{ sev: "error", text: "Няма чертеж" }] })])
            const asked = Orders.montageSheetCalls.n
            open()
            compare(Orders.montageSheetCalls.n, asked)
            verify(child("pdfButton").visible)
            verify(!child("pdfButton").enabled)
            compare(child("previewBar").notes.length, 1)
            compare(child("emptyText").text, "Сглобката не може да се сглоби — виж бележките горе.")
        }

        function test_noSheets() {
            Orders.montageList = [common.montage("a", 2, 5, 1)]
            open()
            verify(child("pdfButton").enabled)
            verify(!child("sheetTabs").visible)
            verify(!child("captionBox").visible)
            verify(!child("zoomBox").visible)
            compare(child("emptyText").text, "Листът не може да се покаже — чертежите на сглобката трябва да са сред прикачените файлове.")
        }

        function test_strip_data() {
            return [{ tag: "one", n: 1, strip: false, radius: 9, sel: "sglobka/m1" },
                    { tag: "three", n: 3, strip: true, radius: 0, sel: "sglobka/m3" }]
        }
        function test_strip(data) {
            const list = []
            for (let i = 1; i <= data.n; ++i)
                list.push(common.montage("m" + i, 1, 1, 0))
            common.feedMontages(list)
            open()
            compare(child("strip").visible, data.strip)
            compare(child("sheetArea").topLeftRadius, data.radius)
            compare(child("sheetArea").bottomLeftRadius, 9)
            compare(view.sel, data.sel)
        }

        function test_unknownFocus() {
            common.feedMontages([common.montage("m1", 1, 1, 0), common.montage("m2", 1, 1, 0), common.montage("m3", 1, 1, 0)])
            AppState.sglobkaFocus = "sglobka/nothing"
            open()
            compare(AppState.sglobkaFocus, "")
            for (let i = 0; i < 3; ++i)
                verify(!common.cardAt(i).selected)
            compare(child("previewBar").title, "Сглобки от чертежи")
            compare(child("previewBar").subtitle, "3 сглобки")
            verify(!child("pdfButton").visible)
            compare(child("emptyText").text, "Листът не може да се покаже — чертежите на сглобката трябва да са сред прикачените файлове.")
            common.feedMontages([common.montage("m1", 1, 1, 0), common.montage("m2", 1, 1, 0)])
            common.bump()
            compare(view.sel, "sglobka/m2")
        }

        function test_selectionResets() {
            common.feedMontages([common.montage("m1", 2, 1, 0), common.montage("m2", 3, 1, 0)])
            open()
            child("sheetTabs").selected("1")
            mouseClick(child("zoomIn"))
            compare(view.sheet, 1)
            compare(view.zoom, 1.4)
            // A new sheet: zoom back to 1.
            child("sheetTabs").selected("2")
            compare(view.zoom, 1)
            mouseClick(child("zoomIn"))
            // A focus on the montage shown keeps its sheet and zoom.
            AppState.sglobkaFocus = "sglobka/m2"
            compare(view.sheet, 2)
            compare(view.zoom, 1.4)
            // Another montage: first sheet, zoom 1.
            mouseClick(common.cardAt(0))
            compare(view.sel, "sglobka/m1")
            compare(view.sheet, 0)
            compare(view.zoom, 1)
            // A new answer keeps them.
            mouseClick(child("zoomIn"))
            common.bump()
            compare(view.zoom, 1.4)
        }

        function test_chatSwitch() {
            common.feedMontages([common.montage("m1", 1, 1, 0), common.montage("m2", 1, 1, 0)])
            AppState.sglobkaFocus = "sglobka/gone"
            open()
            compare(view.sel, "sglobka/gone")
            AppState.selectSession("n3")
            compare(view.orderId, "o2")
            compare(view.sel, "sglobka/m2")
        }
    }

    TestCase {
        name: "ScanPdfView"
        when: windowShown
        property var view: null
        function init() { common.reset() }
        function cleanup() { common.cleanup() }
        function open() { view = common.open("scan", this); return view }
        function child(name, root) { return common.child(name, root || view) }

        function test_withoutOrder() {
            AppState.selectSession("n2")
            common.feedScans([common.bundle("a", 2)])
            open()
            compare(child("previewBar").title, "Сканове в PDF")
            compare(child("previewBar").subtitle, "")
            compare(child("previewBar").notes.length, 0)
            verify(!child("pdfButton").visible)
            verify(!child("strip").visible)
            verify(!child("pageBox").visible)
            verify(!child("zoomBox").visible)
            compare(child("emptyText").text, "Още няма сканове, събрани в PDF.")
        }

        function test_onePage() {
            common.feedScans([common.bundle("a", 1)])
            open()
            verify(!child("strip").visible)
            compare(child("sheetArea").topLeftRadius, 9)
            compare(child("pageTitle").text, "Стр. 1 от 1 · IMG_0001.jpg")
            verify(!child("prevPage").enabled)
            verify(!child("nextPage").enabled)
            compare(child("previewBar").subtitle, "1 страница · лист A4 · снимките са 2.4 MB")
            mouseClick(child("pdfButton"))
            compare(Array.from(scanSpy.signalArguments[0]), ["o1", "a"])
        }

        function test_pages() {
            common.feedScans([common.bundle("a", 1), common.bundle("b", 3)])
            open()
            compare(view.sel, "skanpdf/b")
            compare(child("previewBar").title, "Опис b")
            compare(child("previewBar").subtitle, "3 страници · лист A4 · снимките са 2.4 MB")
            compare(common.cardAt(0).info.text, "1 страница · 2.4 MB")
            compare(common.cardAt(1).info.text, "3 страници · 2.4 MB")
            compare(child("sheetArea").topLeftRadius, 0)
            mouseClick(child("nextPage"))
            mouseClick(child("zoomIn"))
            mouseClick(child("nextPage"))
            compare(view.zoom, 1)
            compare(child("pageTitle").text, "Стр. 3 от 3 · IMG_0003.jpg")
            verify(!child("nextPage").enabled)
            verify(child("prevPage").enabled)
            // The bundle loses a page: its last page shown and named.
            common.feedScans([common.bundle("a", 1), common.bundle("b", 2)])
            common.bump()
            compare(view.sheet, 2)
            compare(child("pageTitle").text, "Стр. 2 от 2 · IMG_0002.jpg")
            verify(!child("nextPage").enabled)
            mouseClick(child("prevPage"))
            compare(view.sheet, 1)
        }

        function test_errorBundle() {
            common.feedScans([common.bundle("a", 3, { st: "error", issues: [{ sev: "error", text: "Липсва заглавие." }] })])
            open()
            verify(child("pdfButton").visible)
            verify(!child("pdfButton").enabled)
            compare(child("emptyText").text, "PDF файлът не може да се сглоби — виж бележките горе.")
            compare(child("previewBar").subtitle, "3 страници · лист A4 · снимките са 2.4 MB")
            verify(!child("pageBox").visible)
        }

        function test_missingPicture() {
            Orders.scanList = [common.bundle("a", 2)]
            open()
            compare(child("emptyText").text, "Страницата не може да се покаже — снимката трябва да е в закачената папка.")
            verify(!child("pageBox").visible)
            verify(child("pdfButton").enabled)
        }

        function test_unknownFocus() {
            common.feedScans([common.bundle("a", 1)])
            AppState.skanFocus = "skanpdf/nothing"
            open()
            compare(AppState.skanFocus, "")
            compare(child("previewBar").title, "Сканове в PDF")
            compare(child("previewBar").subtitle, "1 описа")
            verify(!child("pdfButton").visible)
            compare(child("emptyText").text, "Страницата не може да се покаже — снимката трябва да е в закачената папка.")
        }

        function test_chatSwitch() {
            common.feedScans([common.bundle("a", 1), common.bundle("b", 1)])
            AppState.skanFocus = "skanpdf/gone"
            open()
            compare(view.sel, "skanpdf/gone")
            AppState.selectSession("n3")
            compare(view.orderId, "o2")
            compare(view.sel, "skanpdf/b")
        }
    }

    // The zoom of the shared sheet area in both views.
    TestCase {
        name: "SheetZoom"
        when: windowShown
        property var view: null
        function init() { common.reset() }
        function cleanup() { common.cleanup() }
        function open(which) {
            if (which === "scan")
                common.feedScans([common.bundle("a", 2)])
            else
                common.feedMontages([common.montage("a", 2, 1, 1)])
            view = common.open(which, this)
            return view
        }
        function child(name) { return common.child(name, view) }
        function flick() { return child("flick") }
        function wheelAt(dx, dy, mods) { mouseWheel(flick(), flick().width / 2, flick().height / 2, dx, dy, Qt.NoButton, mods) }

        function test_buttons_data() { return [{ tag: "montage", view: "montage" }, { tag: "scan", view: "scan" }] }
        function test_buttons(data) {
            open(data.view)
            compare(child("zoomLabel").text, "100 %")
            verify(!child("zoomOut").enabled)
            verify(!child("zoomFit").enabled)
            const shown = []
            for (let i = 0; i < 7; ++i) {
                mouseClick(child("zoomIn"))
                shown.push(child("zoomLabel").text)
            }
            compare(shown, ["140 %", "196 %", "274 %", "384 %", "538 %", "753 %", "800 %"])
            verify(!child("zoomIn").enabled)
            let n = 0
            while (child("zoomOut").enabled && n++ < 20)
                mouseClick(child("zoomOut"))
            compare(view.zoom, 1)
            compare(child("zoomLabel").text, "100 %")
            verify(!child("zoomFit").enabled)
            mouseClick(child("zoomIn"))
            mouseClick(child("zoomFit"))
            compare(view.zoom, 1)
        }

        function test_wheel_data() { return [{ tag: "montage", view: "montage" }, { tag: "scan", view: "scan" }] }
        function test_wheel(data) {
            open(data.view)
            const shown = []
            for (let i = 0; i < 12; ++i) {
                wheelAt(0, 120, Qt.ControlModifier)
                shown.push(child("zoomLabel").text)
            }
            compare(shown, ["120 %", "144 %", "173 %", "207 %", "249 %", "299 %", "358 %", "430 %", "516 %",
                            "619 %", "743 %", "800 %"])
            // One step per event, whatever its size; no vertical delta zooms out.
            wheelAt(0, 960, Qt.ControlModifier)
            compare(child("zoomLabel").text, "800 %")
            wheelAt(120, 0, Qt.ControlModifier)
            compare(child("zoomLabel").text, "667 %")
            // Without Control the wheel scrolls.
            const y = flick().contentY
            wheelAt(0, -120, Qt.NoModifier)
            tryVerify(() => flick().contentY > y)
            compare(child("zoomLabel").text, "667 %")
        }

        function test_geometry() {
            open("scan")
            const f = flick()
            const sheet = child("sheetRect")
            // Fitted: the largest page with 16 of margin, centred.
            const fitW = Math.max(100, Math.min(f.width - 32, (f.height - 32) * 0.707))
            fuzzyCompare(sheet.width, fitW, 0.01)
            fuzzyCompare(sheet.height, fitW / 0.707, 0.01)
            fuzzyCompare(sheet.x, (f.width - sheet.width) / 2, 0.01)
            compare(f.contentWidth, f.width)
            mouseClick(child("zoomIn"))
            mouseClick(child("zoomIn"))
            fuzzyCompare(sheet.width, fitW * 1.96, 0.01)
            fuzzyCompare(f.contentHeight, sheet.height + 32, 0.01)
            compare(sheet.y, 16)
        }
    }
}
