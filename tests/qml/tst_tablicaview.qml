import QtQuick
import QtTest
import ZMOffice

// The workbook view over the fake orders model: the frame of no, one and
// several workbooks, the focus request, the sheet kept within a changed
// book, and the grid's cells: alignment, colours, fills, the picked cell,
// spans and what takes clicks, the cell bar and the note line.
Item {
    id: tc
    width: 1300
    height: 900

    Component {
        id: viewComponent
        TablicaView {}
    }

    SignalSpy { id: saveSpy; target: AppState; signalName: "saveWorkbookRequested" }

    TestCase {
        name: "TablicaView"
        when: windowShown

        property var view: null
        readonly property string nbsp: "\u00A0"

        function book(name, more) {
            return Object.assign({ name: name, docId: "tablica/" + name, title: "Количества", base: "",
                                   sheets: [{ name: "Лист1", changed: false }, { name: "Сметка", changed: false }],
                                   cells: 12, formulas: 5, errors: [], warnings: [] }, more || {})
        }
        function copyBook() {
            return book("b2", { title: "Смета с промени", base: "smeta.xlsx", cells: 3, formulas: 1,
                                sheets: [{ name: "Лист1", changed: true }, { name: "Лист2", changed: false }] })
        }
        function cols() {
            return ["A", "B", "C", "D", "E", "F"].map((l, i) => ({ l: l, w: [60, 80, 44, 100, 90, 70][i] }))
        }
        function cell(a, t, more) {
            return Object.assign({ a: a, t: t, f: "", k: "t", b: false, i: false, bg: "", fg: "", al: "", ch: false },
                                 more || {})
        }
        function covered(a, bg) { return { a: a, t: "", f: "", k: "t", al: "", bg: bg || "", cv: true } }
        // A new workbook's sheet: the AI notice over three columns, every
        // kind of value, a fill alone, a merge and an empty position.
        function newGrid(note) {
            return {
                cols: cols(), note: note || "",
                rows: [
                    { n: 1, c: [cell("A1", "Съдържанието е създадено с ИИ", { b: true, fg: "C00000", sp: 3 }),
                                covered("B1"), covered("C1"), null, null, null] },
                    { n: 4, c: [cell("A4", "Бетон"), cell("B4", "12,5", { k: "n" }), cell("C4", "ц", { al: "ц" }),
                                cell("D4", "д", { al: "д" }),
                                cell("E4", "1" + nbsp + "250,00", { k: "n", f: "ROUND(C4*D4,2)", i: true }),
                                cell("F4", "#DIV/0!", { k: "e", f: "1/0" })] },
                    { n: 5, c: [cell("A5", "?", { k: "u", f: "SUMPRODUCT(A1:A3)" }),
                                { a: "B5", t: "", f: "", k: "t", bg: "FFF2CC", al: "" },
                                cell("C5", "12", { k: "n", al: "л", fg: "0070C0" }),
                                cell("D5", "Обединено", { sp: 2, bg: "DDEBF7" }), covered("E5", "DDEBF7"), null] }
                ]
            }
        }

        function init() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "Таблици", orderName: "Жилище", group: "Днес", status: "idle", orderId: "o1" },
                              { id: "n2", title: "Без поръчка", orderName: "", group: "Днес", status: "idle" }]
            AppState.selectSession("n1")
            AppState.tablicaFocus = ""
            saveSpy.clear()
        }
        function make(books, sheets) {
            Orders.bookList = books
            Orders.sheetMaps = sheets || {}
            view = createTemporaryObject(viewComponent, tc, { width: 1200, height: 800 })
            verify(view)
            waitForRendering(view)
            return view
        }
        function child(name, root) { return findChild(root || view, name) }
        function sameColour(a, b) { compare(String(a).toLowerCase(), String(b).toLowerCase()) }
        function bar() { return [child("cellAddress").text, child("cellContent").text] }
        // The cell items of grid row r (its index in the list), in column order.
        function cellsOf(r) {
            const row = child("gridRows").itemAtIndex(r)
            verify(row)
            const out = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.objectName === "gridCell")
                        out.push(c)
                    else
                        walk(c)
                }
            }
            walk(row)
            return out
        }
        function cellAt(r, i) { return cellsOf(r)[i] }

        function test_empty_data() {
            return [{ tag: "no order", session: "n2" }, { tag: "no workbooks", session: "n1" }]
        }
        function test_empty(data) {
            AppState.selectSession(data.session)
            make([], { "b1/0": newGrid() })
            compare(child("title").text, "Таблици")
            compare(child("subtitle").text, "")
            verify(!child("notesCounter").visible)
            verify(!child("bookList").visible)
            verify(!child("saveButton").enabled)
            verify(!child("saveButton").interactive)
            verify(!child("sheetTabs").visible)
            compare(bar(), ["—", "Изберете клетка, за да видите формулата ѝ"])
            sameColour(child("cellContent").color, Theme.faint)
            verify(child("noBook").visible)
            compare(child("noBook").text, "Още няма таблица.")
            verify(!child("gridNote").visible)
            mouseClick(child("saveButton"))
            compare(saveSpy.count, 0)
        }

        function test_frame_data() {
            return [{ tag: "new", books: [book("b1")], title: "Количества",
                      subtitle: "нова книга на Excel · 5 формули", tabs: ["Лист1", "Сметка"] },
                    { tag: "copy", books: [copyBook()], title: "Смета с промени",
                      subtitle: "върху копие на „smeta.xlsx“ — оформлението му се вижда в Excel · 3 променени клетки",
                      tabs: ["Лист1 •", "Лист2"] },
                    { tag: "missing counts", books: [{ name: "b4", title: "Празна", sheets: [] }], title: "Празна",
                      subtitle: "нова книга на Excel · 0 формули", tabs: [] }]
        }
        function test_frame(data) {
            make(data.books)
            compare(child("title").text, data.title)
            compare(child("subtitle").text, data.subtitle)
            compare(child("sheetTabs").model.map(t => t.label), data.tabs)
            compare(child("sheetTabs").visible, data.tabs.length > 0)
            verify(!child("bookList").visible)
            verify(child("saveButton").enabled)
            mouseClick(child("saveButton"))
            compare(saveSpy.count, 1)
            compare([saveSpy.signalArguments[0][0], saveSpy.signalArguments[0][1]], ["o1", data.books[0].name])
        }

        function test_twoBooks() {
            make([book("b1"), copyBook()])
            const box = child("bookList")
            verify(box.visible)
            compare(box.width, 220)
            compare(box.model.map(e => e.name), ["Количества", "Смета с промени"])
            compare(box.currentIndex, 0)
            view.sheet = 1
            view.sel = "4,1"
            box.activated(1)
            compare([view.current, view.sheet, view.sel], ["b2", 0, ""])
            compare(box.currentIndex, 1)
            compare(child("title").text, "Смета с промени")
            // A pick by the user, then a focus request: the box follows.
            box.currentIndex = 0
            box.activated(0)
            compare(view.current, "b1")
            AppState.tablicaFocus = "tablica/b2"
            compare(box.currentIndex, 1)
        }

        function test_errors() {
            make([book("b1", { errors: ["Лист1!A2: непозната функция", "Лист1!B2: кръгова връзка"],
                               warnings: ["Лист2 е празен"] })])
            verify(!child("saveButton").enabled)
            compare(view.notes, [{ sev: "error", text: "Лист1!A2: непозната функция" },
                                 { sev: "error", text: "Лист1!B2: кръгова връзка" },
                                 { sev: "warn", text: "Лист2 е празен" }])
            verify(child("notesCounter").visible)
        }

        function test_focus() {
            AppState.tablicaFocus = "tablica/b2"
            make([book("b1"), copyBook()])
            compare(view.current, "b2")
            compare(AppState.tablicaFocus, "")
            view.sheet = 1
            view.sel = "4,1"
            AppState.tablicaFocus = "tablica/b1"
            compare([view.current, view.sheet, view.sel, AppState.tablicaFocus], ["b1", 0, "", ""])
            AppState.tablicaFocus = "tablica/gone"
            compare(view.current, "gone")
            compare(view.book.name, "b1")
            compare(child("title").text, "Количества")
        }

        function test_sheetRemoved() {
            make([book("b1"), copyBook()])
            view.sheet = 1
            Orders.bookList = [book("b1", { sheets: [{ name: "Лист1", changed: false }] }), copyBook()]
            Orders.revision += 1
            compare(view.sheet, 0)
            // A sheet that is still there stays.
            view.current = "b2"
            view.sheet = 1
            Orders.revision += 1
            compare(view.sheet, 1)
        }

        function test_gridCells_data() {
            const ink = String(Theme.ink)
            return [
                { tag: "number right", r: 1, i: 1, align: Text.AlignRight, color: ink },
                { tag: "text left", r: 1, i: 0, align: Text.AlignLeft, color: ink },
                { tag: "ц centre", r: 1, i: 2, align: Text.AlignHCenter, color: ink },
                { tag: "д right", r: 1, i: 3, align: Text.AlignRight, color: ink },
                { tag: "л number left", r: 2, i: 2, align: Text.AlignLeft, color: "#0070c0" },
                { tag: "error value", r: 1, i: 5, align: Text.AlignLeft, color: String(Theme.brandDark) },
                { tag: "not computed", r: 2, i: 0, align: Text.AlignLeft, color: String(Theme.faint) },
                { tag: "notice", r: 0, i: 0, align: Text.AlignLeft, color: "#c00000", bold: true }
            ]
        }
        function test_gridCells(data) {
            make([book("b1")], { "b1/0": newGrid() })
            const text = child("cellText", cellAt(data.r, data.i))
            compare(text.horizontalAlignment, data.align)
            sameColour(text.color, data.color)
            compare(text.font.bold, data.bold === true)
        }

        function test_gridLayout() {
            make([book("b1")], { "b1/0": newGrid() })
            compare(view.gridWidth, 46 + 444)
            compare(child("gridRows").count, 3)
            // The notice runs over three columns, above its neighbours.
            const notice = cellAt(0, 0)
            compare(child("cellText", notice).width, 60 + 80 + 44 - 12)
            compare(notice.z, 1)
            compare(cellAt(0, 1).z, 0)
            verify(!child("cellText", cellAt(0, 1)).visible)
            verify(!child("cellLine", cellAt(0, 1)).visible)
            verify(child("cellLine", cellAt(0, 3)).visible)
            // A merge continues its fill over the covered position.
            sameColour(cellAt(2, 3).color, "#DDEBF7")
            sameColour(cellAt(2, 4).color, "#DDEBF7")
            sameColour(cellAt(2, 1).color, "#FFF2CC")
            compare(child("cellText", cellAt(1, 4)).font.italic, true)
            compare(child("cellText", cellAt(1, 4)).text, "1" + nbsp + "250,00")
        }

        function test_copyFill() {
            make([copyBook()], { "b2/0": { cols: cols().slice(0, 2), note: "",
                                           rows: [{ n: 2, c: [cell("A2", "x", { ch: true }), cell("B2", "y")] }] } })
            sameColour(cellAt(0, 0).color, "#EEF4FC")
            compare(String(cellAt(0, 1).color), "#00000000")
            compare(view.gridWidth, 46 + 140)
        }

        function test_picking() {
            make([book("b1")], { "b1/0": newGrid() })
            const calls = Orders.sheetCalls.n
            mouseClick(cellAt(1, 4))
            compare(view.sel, "4,4")
            compare(bar(), ["E4", "=ROUND(C4*D4,2)   →   1" + nbsp + "250,00"])
            verify(child("cellContent").mono)
            const fill = cellAt(1, 4)
            sameColour(fill.color, Theme.selBg)
            compare(fill.border.width, 1.5)
            sameColour(fill.border.color, Theme.brand)
            mouseClick(cellAt(2, 0))
            compare(bar(), ["A5", "=SUMPRODUCT(A1:A3)   →   ?"])
            compare(cellAt(1, 4).border.width, 0)
            mouseClick(cellAt(2, 1))
            compare(bar(), ["B5", ""])
            mouseClick(cellAt(1, 0))
            compare(bar(), ["A4", "Бетон"])
            verify(!child("cellContent").mono)
            mouseClick(cellAt(1, 0))
            compare(view.sel, "")
            compare(bar()[0], "—")
            // Covered and empty positions take no clicks.
            mouseClick(cellAt(0, 1))
            mouseClick(cellAt(0, 4))
            compare(view.sel, "")
            compare(Orders.sheetCalls.n, calls)
        }

        function test_revisionKeepsPick() {
            make([book("b1")], { "b1/0": newGrid() })
            mouseClick(cellAt(1, 1))
            const changed = newGrid()
            changed.rows[1].c[1] = cell("B4", "13", { k: "n", f: "B3+1" })
            Orders.sheetMaps = { "b1/0": changed }
            Orders.revision += 1
            compare(view.sel, "4,1")
            compare(bar(), ["B4", "=B3+1   →   13"])
            waitForRendering(view)
            sameColour(cellAt(1, 1).color, Theme.selBg)
            // The position gone: placeholders, the pick kept.
            changed.rows[1].c[1] = null
            Orders.sheetMaps = { "b1/0": changed }
            Orders.revision += 1
            compare(view.sel, "4,1")
            compare(bar(), ["—", "Изберете клетка, за да видите формулата ѝ"])
        }

        function test_sheetChoice() {
            make([book("b1")], { "b1/0": newGrid(), "b1/1": { cols: cols(), rows: [], note: "" } })
            view.sel = "4,1"
            const tabs = child("sheetTabs")
            tabs.selected("1")
            compare(view.sheet, 1)
            compare(view.sel, "")
            compare(child("gridRows").count, 0)
            compare(tabs.current, "1")
        }

        function test_note_data() {
            return [{ tag: "none", note: "", shown: false },
                    { tag: "cut", note: "Показани са първите 4000 реда и 80 колони от 5000 × 90 — във файла е всичко.",
                      shown: true }]
        }
        function test_note(data) {
            make([book("b1")], { "b1/0": newGrid(data.note) })
            compare(child("gridNote").visible, data.shown)
            compare(child("gridNote").text, data.note)
        }

        function test_selCell_data() {
            return [{ tag: "row and column", sel: "5,3", a: "D5" },
                    { tag: "no such row", sel: "2,0", a: null },
                    { tag: "null entry", sel: "1,3", a: null },
                    { tag: "beyond the columns", sel: "4,9", a: null },
                    { tag: "not a pair", sel: "4", a: null },
                    { tag: "not numbers", sel: "a,b", a: null }]
        }
        function test_selCell(data) {
            make([book("b1")], { "b1/0": newGrid() })
            view.sel = data.sel
            compare(view.selCell === null ? null : view.selCell.a, data.a)
        }
    }
}
