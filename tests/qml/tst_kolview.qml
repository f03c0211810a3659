import QtQuick
import QtTest
import ZMOffice

// The quantity viewer over the fake orders model fed with the five canned
// take-offs: the frame's texts per part, the zoom about a point, the hit
// test, the shared selection and highlight, the markings by their derived
// state and the data panel with the item table.
Item {
    id: tc
    width: 1300
    height: 900

    Component {
        id: viewComponent
        KolView {}
    }

    SignalSpy { id: saveSpy; target: AppState; signalName: "saveQuantitiesRequested" }

    TestCase {
        name: "KolView"
        when: windowShown

        property var view: null
        property var canned: null

        function initTestCase() { canned = Orders.cannedQuantities() }

        function init() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "Количества", orderName: "Жилище", group: "Днес", status: "idle", orderId: "o1" },
                              { id: "n2", title: "Без поръчка", orderName: "", group: "Днес", status: "idle" }]
            AppState.selectSession("n1")
            AppState.closeAllDocs()
            AppState.kolFocus = ""
            saveSpy.clear()
            Orders.quantitiesMaps = canned
            Orders.sheetImage = Orders.cannedPage
        }
        function cleanup() { AppState.kolFocus = "" }

        function open(part, size) {
            const props = Object.assign({ part: part }, size || { width: 1200, height: 800 })
            view = createTemporaryObject(viewComponent, tc, props)
            verify(view)
            tryVerify(() => view.ready && findChild(view, "flick").width > 0)
            // The pointer off the sheet, so that no marking starts hovered.
            mouseMove(view, 2, 2)
            waitForRendering(view)
            return view
        }
        function child(name) { return findChild(view, name) }
        function flick() { return child("flick") }
        function sheetItem() { return child("sheet") }
        function markupOf(key) {
            const rep = child("markups")
            for (let i = 0; i < rep.count; ++i)
                if (rep.itemAt(i).key === key)
                    return rep.itemAt(i)
            return null
        }
        function rebarOf(key) {
            const rep = child("rebarMarks")
            for (let i = 0; i < rep.count; ++i)
                if (rep.itemAt(i).key === key)
                    return rep.itemAt(i)
            return null
        }
        function childrenNamed(item, name) {
            const out = []
            const walk = it => {
                for (let i = 0; i < it.children.length; ++i) {
                    const c = it.children[i]
                    if (c.objectName === name && c.visible)
                        out.push(c)
                    walk(c)
                }
            }
            walk(item)
            return out
        }
        // A sheet point in page points, tapped through the drawing area.
        function tapAt(x, y) {
            const p = sheetItem().mapToItem(flick(), x * view.k, y * view.k)
            mouseClick(flick(), p.x, p.y)
        }
        function bump(part, more) {
            const m = Object.assign({}, Orders.quantitiesMaps)
            m[part] = Object.assign({}, m[part], more)
            Orders.quantitiesMaps = m
            Orders.revision += 1
        }

        // ---- Frame ---------------------------------------------------------

        function test_frame_data() {
            return [{ tag: "kol", part: "kol", icon: "straighten", title: "Количества — част Конструктивна",
                      sub: "5 елемента · 2 надписа с армировка · 2 страници" },
                    { tag: "kola", part: "kola", icon: "architecture", title: "Количества — част Архитектура",
                      sub: "7 маркировки · 3 вида · 2 страници" },
                    { tag: "kold", part: "kold", icon: "carpenter", title: "Количества — дървени конструкции",
                      sub: "3 маркировки · 2 вида · 1,25 m³ дървен материал · 1 страници" },
                    { tag: "kolm", part: "kolm", icon: "construction", title: "Количества — метални конструкции",
                      sub: "2 маркировки · 120,5 kg стомана · 3,2 m² за боядисване · 1 страници" },
                    { tag: "vik", part: "vik", icon: "plumbing", title: "Количества — външни ВиК мрежи",
                      sub: "12 маркировки · 340,5 m тръби · 512,30 m³ изкоп · 18 реда в сметката · 4 страници · 2 незавършени · 1 разлики с проектанта над 5 %" }]
        }
        function test_frame(data) {
            open(data.part)
            const bar = child("previewBar")
            compare(bar.icon, data.icon)
            compare(bar.title, data.title)
            compare(bar.subtitle, data.sub)
            verify(child("saveButton").enabled)
        }

        function test_withoutOrder() {
            AppState.selectSession("n2")
            open("kol")
            compare(child("previewBar").subtitle, "0 елемента · 0 надписа с армировка · 0 страници")
            verify(!child("saveButton").enabled)
            verify(!child("estimateButton").visible)
            compare(child("emptyText").text, "Още няма очертани елементи — помолете асистента да извади количествата от чертежите.")
            verify(child("emptyText").visible)
            verify(!child("pagesStrip").visible)
            mouseClick(child("saveButton"))
            compare(saveSpy.count, 0)
        }

        function test_vikWithoutPages() {
            bump("vik", { pages: [], elements: [] })
            open("vik")
            compare(child("emptyText").text,
                    "Нищо още не е върху ситуацията — асистентът калибрира ситуацията и посочва трасетата върху нея.")
        }

        function test_estimateButtonAfterReread() {
            open("kol")
            verify(!child("estimateButton").visible)
            bump("kol", { estimate: { exists: true, rows: 1, sections: [] } })
            verify(child("estimateButton").visible)
        }

        function test_notesOrder() {
            open("vik")
            compare(view.notes.map(n => n.sev + ":" + n.text),
                    ["error:гр в", "error:незавършено 1", "error:незавършено 2", "warn:вн в", "info:обхват в"])
        }

        function test_num_data() {
            return [{ tag: "12.5", v: 12.5, dec: 2, t: "12,50" }, { tag: "-0.004", v: -0.004, dec: 2, t: "0,00" },
                    { tag: "2.5", v: 2.5, dec: 0, t: "3" }, { tag: "-2.5", v: -2.5, dec: 0, t: "-2" },
                    { tag: "1234.567", v: 1234.567, dec: 1, t: "1234,6" }]
        }
        function test_num(data) {
            open("kol")
            compare(view.num(data.v, data.dec), data.t)
        }

        // ---- Zoom ------------------------------------------------------------

        function test_wheelZoomAboutPointer() {
            open("kola")
            const f = flick()
            mouseWheel(f, f.width / 2, f.height / 2, 0, 120)
            compare(child("zoomLabel").text, "120%")
            for (let i = 0; i < 12; ++i)
                mouseWheel(f, f.width / 2, f.height / 2, 0, 120)
            compare(child("zoomLabel").text, "1000%")
            compare(view.zoom, 10)
            // With the sheet larger than the area, the point under the pointer stays.
            view.fit()
            view.zoomAt(3, f.width / 2, f.height / 2)
            const px = f.width / 2 + 60, py = f.height / 2 - 40
            const before = sheetItem().mapFromItem(f, px, py)
            const fx = before.x / sheetItem().width, fy = before.y / sheetItem().height
            mouseWheel(f, px, py, 0, 120)
            fuzzyCompare(view.zoom, 3.6, 1e-9)
            const after = sheetItem().mapFromItem(f, px, py)
            fuzzyCompare(after.x / sheetItem().width, fx, 0.002)
            fuzzyCompare(after.y / sheetItem().height, fy, 0.002)
        }

        function test_zoomBounds() {
            open("kola")
            const f = flick()
            view.zoomAt(1 / 1.2, 10, 10)
            compare(view.zoom, 1)
            compare(f.contentX, 0)
            compare(f.contentY, 0)
            mouseClick(child("zoomInButton"))
            compare(child("zoomLabel").text, "150%")
            mouseClick(child("zoomOutButton"))
            compare(child("zoomLabel").text, "100%")
            view.zoomAt(4, f.width / 2 + 20, f.height / 2)
            verify(f.contentX > 0)
            mouseClick(child("fitButton"))
            compare(view.zoom, 1)
            compare(f.contentX, 0)
            compare(f.contentY, 0)
        }

        function test_thumbnails() {
            open("kola")
            const f = flick()
            view.zoomAt(3, 300, 200)
            const cx = f.contentX, z = view.zoom
            mouseClick(child("pageThumb1"))
            compare(view.zoom, z)
            compare(f.contentX, cx)
            mouseClick(child("pageThumb2"))
            compare(view.page.n, 2)
            compare(view.zoom, 1)
            compare(f.contentX, 0)
            compare(f.contentY, 0)
        }

        function test_areaCorners() {
            open("kola")
            const a = child("drawingArea")
            compare(a.topLeftRadius, 0)
            mouseClick(child("pagesToggle"))
            verify(!child("pagesStrip").visible)
            compare(a.topLeftRadius, 9)
            compare(a.bottomLeftRadius, 9)
        }

        // ---- Hit test --------------------------------------------------------

        function test_inRing_data() {
            const ring = [0, 0, 10, 0, 10, 10, 0, 10]
            return [{ tag: "inside", arr: ring, x: 5, y: 5, r: true },
                    { tag: "outside", arr: ring, x: 15, y: 5, r: false },
                    { tag: "triangle out", arr: [0, 0, 10, 0, 0, 10], x: 8, y: 8, r: false },
                    { tag: "triangle in", arr: [0, 0, 10, 0, 0, 10], x: 2, y: 2, r: true },
                    { tag: "odd number ignored", arr: ring.concat([99]), x: 5, y: 5, r: true },
                    { tag: "empty", arr: [], x: 0, y: 0, r: false }]
        }
        function test_inRing(data) {
            open("kola")
            compare(view.inRing(data.arr, data.x, data.y), data.r)
        }
        function test_segDist_data() {
            return [{ tag: "above middle", p: [5, 3], a: [0, 0], b: [10, 0], d: 3 },
                    { tag: "past the end", p: [13, 4], a: [0, 0], b: [10, 0], d: 5 },
                    { tag: "before the start", p: [-3, 4], a: [0, 0], b: [10, 0], d: 5 },
                    { tag: "coinciding ends", p: [3, 4], a: [0, 0], b: [0, 0], d: 5 }]
        }
        function test_segDist(data) {
            open("kola")
            fuzzyCompare(view.segDist(data.p[0], data.p[1], data.a[0], data.a[1], data.b[0], data.b[1]), data.d, 1e-9)
        }
        function test_hitTest_data() {
            return [{ tag: "count inside two areas", x: 31, y: 231, key: "A|5" },
                    { tag: "smaller of two areas", x: 50, y: 220, key: "A|3" },
                    { tag: "area in the hole", x: 100, y: 100, key: "A|2" },
                    { tag: "hole of the big area", x: 60, y: 60, key: "" },
                    { tag: "big area", x: 30, y: 30, key: "A|1" },
                    { tag: "near the line", x: 100, y: 181, key: "A|4" },
                    { tag: "paper", x: 195, y: 5, key: "" }]
        }
        function test_hitTest(data) {
            open("kola")
            compare(view.hitTest(data.x, data.y), data.key)
        }
        function test_tapSelects() {
            open("kola")
            // Within 7 screen pixels of the count's point, though inside two areas.
            const off = 5 / view.k
            tapAt(30 + off, 230)
            compare(view.sel, "A|5")
            tapAt(100, 100)
            compare(view.sel, "A|2")
            tapAt(195, 5)
            compare(view.sel, "")
        }

        // ---- Selection and highlight --------------------------------------

        function test_pickOnShownPage() {
            open("kola")
            view.zoomAt(3, 100, 100)
            const z = view.zoom
            view.pick(canned.kola.elements[1])
            compare(view.sel, "A|2")
            compare(view.zoom, z)
            tryVerify(() => {
                const c = sheetItem().mapToItem(flick(), 100 * view.k, 100 * view.k)
                return Math.abs(c.x - flick().width / 2) < 2 && Math.abs(c.y - flick().height / 2) < 2
            })
        }
        function test_pickOnOtherPage() {
            open("kola", { width: 700, height: 900 })
            view.pick(canned.kola.elements[6])
            compare(view.page.n, 2)
            compare(view.zoom, 2.5)
            tryVerify(() => {
                const c = sheetItem().mapToItem(flick(), 100 * view.k, 140 * view.k)
                return Math.abs(c.x - flick().width / 2) < 2 && Math.abs(c.y - flick().height / 2) < 2
            })
        }
        function test_pickWithoutPage() {
            open("kola")
            view.pick(Object.assign({}, canned.kola.elements[6], { page: 0 }))
            compare(view.sel, "A|7")
            compare(view.page.n, 1)
            compare(view.zoom, 1)
        }

        function test_pickRow() {
            open("kola")
            const rows = view.estRows
            // "2.2": its one key lies on page 2.
            view.zoomAt(2, 100, 100)
            view.pickRow(rows[2], 2)
            compare(view.page.n, 2)
            compare(view.zoom, 1)
            compare(view.hlCount, 1)
            verify(view.hl["A|6"])
            // Keys that do not exist: page and zoom stay.
            view.zoomAt(2, 100, 100)
            view.pickRow(rows[3], 3)
            compare(view.page.n, 2)
            compare(view.zoom, 2)
            compare(view.hlCount, 2)
            compare(child("statusLine").text, "Ред хванати 2 маркировки")
            // "2.1" has a key on the shown page: nothing turns.
            view.pickRow(rows[1], 1)
            compare(view.page.n, 2)
            compare(child("statusLine").text, "Ред 2.1 · хванати 3 маркировки")
            view.fit()
            tapAt(50, 50)
            compare(view.sel, "A|6")
            compare(child("statusLine").text, "статус A|6")
            verify(view.hl["A|7"])
            tapAt(195, 5)
            compare(child("statusLine").text, "Ред 2.1 · хванати 3 маркировки")
        }

        function test_modeSwitchAndHighlight() {
            open("kold")
            view.dataMode = "estimate"
            view.pickRow({ code: "1", markups: ["W|1"] }, 0)
            view.dataMode = "timber"
            compare(view.hlCount, 1)
            view.dataMode = "table"
            compare(view.hlCount, 0)
            compare(view.hlIndex, -1)
        }

        function test_rereadPutsAnotherRow() {
            open("kola")
            view.pickRow(view.estRows[1], 1)
            compare(child("statusLine").text, "Ред 2.1 · хванати 3 маркировки")
            // Same rows again: the highlight stays.
            bump("kola", {})
            compare(view.hlIndex, 1)
            const est = JSON.parse(JSON.stringify(canned.kola.estimate))
            est.sections[0].rows.shift()
            bump("kola", { estimate: est })
            compare(view.hlIndex, -1)
            compare(child("statusLine").text, "")
        }

        function test_focus_data() {
            return [{ tag: "own part", part: "kol", focus: "kol", taken: true },
                    { tag: "vik", part: "vik", focus: "vik", taken: true },
                    { tag: "other part", part: "kol", focus: "kola", taken: false }]
        }
        function test_focus(data) {
            AppState.kolFocus = data.focus
            open(data.part)
            compare(AppState.kolFocus, data.taken ? "" : data.focus)
            compare(view.dataMode, data.taken ? "estimate" : "table")
            compare(view.dataTall, data.taken)
        }
        function test_focusWhileOpen() {
            open("kola")
            AppState.kolFocus = "kola"
            compare(AppState.kolFocus, "")
            compare(view.dataMode, "estimate")
            verify(view.dataTall)
        }

        // ---- Markings ----------------------------------------------------------

        function test_markingStyles() {
            open("kola")
            const ar = markupOf("A|1"), ln = markupOf("A|4"), ct = markupOf("A|5"), op = markupOf("A|3")
            compare(ln.strokeW, 2.6)
            compare(ar.strokeW, 1.6)
            fuzzyCompare(ar.fillOpacity, 0.2, 1e-9)
            verify(op.dashed)
            verify(!ar.dashed)
            compare(ln.fillOpacity, 0)
            view.sel = "A|4"
            compare(ln.strokeW, 4)
            verify(ln.handlesShown)
            compare(childrenNamed(ln, "vertexHandle").length, 2)
            // A picked line shows its label below zoom 2.
            verify(ln.labelShown)
            view.hl = { "A|1": true }
            compare(ar.strokeW, 3)
            fuzzyCompare(ar.fillOpacity, 0.42, 1e-9)
            verify(!ar.handlesShown)
            // A count: one square per whole pair, 13 px when selected, no handles.
            compare(ct.squares, 2)
            compare(ct.squareSize, 10)
            view.sel = "A|5"
            compare(ct.squareSize, 13)
            compare(childrenNamed(ct, "vertexHandle").length, 0)
            compare(ct.z, 2)
        }

        function test_seriesAndLabels() {
            open("kold")
            const s = markupOf("W|1"), thin = markupOf("W|2"), ln = markupOf("W|3")
            verify(s.dashed)
            fuzzyCompare(s.fillOpacity, 0.08, 1e-9)
            verify(s.hasSupport)
            verify(!thin.hasSupport)
            compare(s.segs(canned.kold.elements[0].members).length, 3)
            compare(s.scaled([1, 2, 3, 4, 5], true).length, 3)
            // An area's label from a 22 px wide box; a line's from zoom 2.
            verify(s.labelShown)
            verify(!ln.labelShown)
            view.zoomAt(2, 100, 100)
            verify(ln.labelShown)
            view.sel = "W|1"
            view.labels = false
            verify(!s.labelShown)
            verify(!ln.labelShown)
        }

        function test_rebarMarks() {
            open("kol")
            const r = rebarOf("R|1")
            compare(String(r.col).toLowerCase(), "#1b5e20")
            verify(!r.labelShown)
            view.pickRow({ code: "x", markups: ["K|1"] }, -1)
            view.labels = false
            const area = findChild(r, "rebarArea")
            mouseClick(area)
            compare(view.sel, "R|1")
            verify(view.hl["K|1"])
            verify(r.labelShown)
            compare(findChild(r, "rebarLabel").text, "5N12/20 = 11,1 kg")
            compare(child("statusLine").text, "№ 1 · П1 · 5N12/20 · 5 пръти · 12,5 m · 11,1 kg · на чертежа: 5ф12")
            view.pageNo = 2
            const r2 = rebarOf("R|2")
            compare(String(r2.col).toLowerCase(), "#c92a2a")
            verify(r2.tip.endsWith("без схема (спецификация)"))
            compare(r2.tip, "№ 2\n3 пръти · 3 m · 1,2 kg\nбез схема (спецификация)")
        }

        // Hovering follows the tap's test: the area under the pointer, not in
        // its hole, where the smaller area lying in the hole is hovered instead.
        function test_hover() {
            open("kola")
            const ar = markupOf("A|1"), inner = markupOf("A|2")
            mouseMove(sheetItem(), 30 * view.k, 30 * view.k)
            tryVerify(() => ar.hovered)
            compare(ar.strokeW, 2.4)
            fuzzyCompare(ar.fillOpacity, 0.32, 1e-9)
            mouseMove(sheetItem(), 60 * view.k, 60 * view.k)
            tryVerify(() => !ar.hovered)
            compare(view.hoverKey, "")
            mouseMove(sheetItem(), 100 * view.k, 100 * view.k)
            tryVerify(() => inner.hovered)
            verify(!ar.hovered)
        }

        // The markings over the page picture, by their pixels: an area's tint,
        // its hole left clear, a dashed opening, a line and a count's square.
        function test_pixels() {
            open("kola")
            tryCompare(child("sheetPicture"), "status", Image.Ready)
            // The outlines are triangulated off the GUI thread: wait for them.
            const shapes = child("markShapes")
            tryVerify(() => shapes.count > 0 && [...Array(shapes.count).keys()].every(i => shapes.itemAt(i).status === 1)) // Shape.Ready
            waitForRendering(view)
            const img = grabImage(view)
            const at = (x, y) => {
                const p = sheetItem().mapToItem(view, x * view.k, y * view.k)
                const c = img.pixel(Math.round(p.x), Math.round(p.y))
                return [c.r * 255, c.g * 255, c.b * 255]
            }
            const tinted = c => c[1] - c[0] > 8
            const paper = c => c[0] > 240 && c[1] > 240
            verify(tinted(at(30, 30)), "area tint " + at(30, 30))
            verify(paper(at(60, 60)), "the hole " + at(60, 60))
            verify(tinted(at(100, 100)), "area in the hole " + at(100, 100))
            verify(tinted(at(100, 180)), "line " + at(100, 180))
            verify(tinted(at(30, 230)), "count " + at(30, 230))
            verify(paper(at(195, 5)), "paper " + at(195, 5))

            // Picked, the area is drawn again over the shared paths: its tint
            // deepens by the overlay, its hole stays clear.
            const before = at(30, 30)
            view.sel = "A|1"
            const over = child("markOverShapes")
            tryVerify(() => over.count > 0 && over.itemAt(0).status === 1)
            waitForRendering(view)
            const picked = grabImage(view)
            const pickedAt = (x, y) => {
                const p = sheetItem().mapToItem(view, x * view.k, y * view.k)
                const c = picked.pixel(Math.round(p.x), Math.round(p.y))
                return [c.r * 255, c.g * 255, c.b * 255]
            }
            verify(pickedAt(30, 30)[0] < before[0] - 10, "picked tint " + pickedAt(30, 30) + " against " + before)
            verify(paper(pickedAt(60, 60)), "the picked area's hole " + pickedAt(60, 60))
        }

        // ---- Data panel ----------------------------------------------------

        function test_modes_data() {
            return [{ tag: "kol", part: "kol", modes: "Таблица,Справка,Общо,Армировка,Сметка", w: 1360 },
                    { tag: "kola", part: "kola", modes: "Таблица,Справка,Общо,Сметка", w: 1612 },
                    { tag: "kold", part: "kold", modes: "Таблица,Справка,Общо,Спецификация,Сметка", w: 1876 },
                    { tag: "kolm", part: "kolm", modes: "Таблица,Справка,Общо,Стомана,Сметка", w: 1898 },
                    { tag: "vik", part: "vik", modes: "Таблица,Справка,Общо,Преписано,Сметка", w: 2422 }]
        }
        function test_modes(data) {
            open(data.part)
            compare(view.modes.map(m => m[1]).join(","), data.modes)
            compare(view.colsW, data.w)
        }
        function test_vikStagedColumns() {
            bump("vik", { staged: true })
            open("vik")
            compare(view.colsW, 2512)
            compare(view.cols[7].t, "Етап")
        }

        function test_counter() {
            open("kol")
            compare(child("counter").text, "7 маркировки")
            open("vik")
            view.dataMode = "estimate"
            compare(child("counter").text, "няма сметка")
            compare(String(child("counter").color).toLowerCase(), "#ff8a80")
        }

        function test_panelHeight() {
            open("kola", { width: 1200, height: 500 })
            const p = child("dataPanel")
            compare(p.height, 210)
            mouseClick(child("tallToggle"))
            tryCompare(p, "height", 300)
            open("kola", { width: 1200, height: 1000 })
            compare(child("dataPanel").height, 260)
            view.dataTall = true
            tryCompare(child("dataPanel"), "height", 420)
        }

        function test_tableRows() {
            open("kola")
            const table = child("itemTable")
            verify(table)
            tryVerify(() => table.itemAtIndex(5) !== null)
            mouseClick(table.itemAtIndex(5), 30, 14)
            compare(view.sel, "A|6")
            compare(view.page.n, 2)
            compare(view.zoom, 2.5)
            verify(table.itemAtIndex(5).selected)
            // A rebar selection scrolls nothing and colours no row.
            open("kol", { width: 1200, height: 600 })
            const t2 = child("itemTable")
            t2.contentY = t2.contentY + 20
            const y0 = t2.contentY
            view.sel = "R|1"
            compare(t2.contentY, y0)
        }

        function test_tableFollowsSheet() {
            const many = []
            for (let i = 0; i < 40; ++i)
                many.push({ key: "M|" + i, page: 1, shape: "area", pts: [0, 0, 10, 0, 10, 10], bbox: [0, 0, 10, 10], id: "E" + i })
            bump("kol", { elements: many })
            open("kol")
            const t = child("itemTable")
            const y0 = t.contentY
            view.sel = "M|1"
            compare(t.contentY, y0)
            view.sel = "M|39"
            verify(t.contentY > y0)
            const item = t.itemAtIndex(39)
            verify(item.y + item.height <= t.contentY + t.height + 0.5)
        }

        function test_groupMenuOnlyInReport() {
            open("kol")
            verify(!child("groupBox").visible)
            view.dataMode = "report"
            verify(child("groupBox").visible)
            compare(child("groupName").text, "Предмет")
            view.groupBy = 2
            compare(child("groupName").text, "Ниво")
        }

        function test_stageGroupFallsBack() {
            bump("vik", { staged: true })
            open("vik")
            view.groupBy = 4
            bump("vik", { staged: false })
            compare(view.groupBy, 0)
        }
    }
}
