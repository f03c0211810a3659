import QtQuick
import QtTest
import ZMOffice

// The invoice register view over the fake orders model: the empty display,
// the documents' titles, detail lines, colours and expansion, the suppliers,
// the check tab and its count, and the tab and open document set from
// outside across a refresh.
Item {
    id: tc
    width: 1300
    height: 900

    Component {
        id: viewComponent
        FakView {}
    }

    SignalSpy { id: saveSpy; target: AppState; signalName: "saveInvoicesRequested" }

    TestCase {
        name: "FakView"
        when: windowShown

        property var view: null

        function line(no, name, unit, qty, price, discount, value) {
            return { no: no, name: name, unit: unit, qty: qty, price: price, discount: discount, value: value, vat: "20" }
        }
        function doc(id, more) {
            return Object.assign({
                id: id, kind: "фактура", number: "123", date: "05.03.2025", supplier: "Доставчик ЕООД",
                eik: "BG175074752", currency: "EUR", base: "100,00", vat: "20,00", total: "120,00",
                totalEur: "120,00", file: "f1.pdf", pages: "1", note: "", credit: false, warn: "",
                lines: [line(1, "Бетон C25/30", "м3", "2", "50", "", "100,00")]
            }, more || {})
        }
        function register(docs, more) {
            return Object.assign({
                exists: true, version: 3, count: docs.length, lines: 1, base: "100,00", vat: "20,00",
                total: "120,00", errors: [], warnings: [], pending: [], invoices: docs,
                suppliers: [{ name: "Доставчик ЕООД", eik: "BG175074752", count: docs.length, base: "100,00",
                              total: "120,00" }],
                skips: []
            }, more || {})
        }
        // Four documents: in euro with three lines, in lev, a credit note,
        // and one without a date whose amounts do not agree.
        function fourDocs() {
            return register([
                doc("Ф1", { lines: [line(1, "Бетон C25/30", "м3", "2", "50", "10", "90,00"),
                                    line(2, "Доставка", "", "", "50", "", "50,00"),
                                    line(3, "Помпа", "бр", "", "", "", "10,00")] }),
                doc("Ф2", { number: "77", date: "06.03.2025", currency: "BGN", base: "195,00", vat: "39,00",
                            total: "234,00", totalEur: "119,64", note: "в брой" }),
                doc("Ф3", { kind: "кредитно известие", number: "118", date: "02.03.2025", credit: true,
                            total: "24,00", totalEur: "-24,00" }),
                doc("Ф4", { number: "9", date: "", warn: "Редовете дават 90,00, а основата е 100,00; "
                            + "ДДС 20,00 не отговаря на ставката; общата сума не е сбор от основата и ДДС" })
            ])
        }

        function init() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "Фактури", orderName: "Жилище", group: "Днес", status: "idle", orderId: "o1" },
                              { id: "n2", title: "Без поръчка", orderName: "", group: "Днес", status: "idle" }]
            AppState.selectSession("n1")
            saveSpy.clear()
        }
        function make(map) {
            Orders.invoicesMap = map
            view = createTemporaryObject(viewComponent, tc, { width: 1200, height: 800 })
            verify(view)
            waitForRendering(view)
            return view
        }
        function child(name, root) { return findChild(root || view, name) }
        function sameColour(a, b) { compare(String(a).toLowerCase(), String(b).toLowerCase()) }
        // The segment of a switch with that label.
        function segment(tabs, label) {
            const found = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.objectName === "tab" && c.modelData.label === label)
                        found.push(c)
                    walk(c)
                }
            }
            walk(child(tabs))
            compare(found.length, 1)
            return found[0]
        }
        function rowAt(i) { return child("invoiceList").itemAtIndex(i) }
        function textIn(row, name) { return findChild(row, name).text }
        function tabLabels() {
            const labels = []
            const tabs = child("fakTabs")
            for (let i = 0; i < 3; ++i)
                labels.push(tabs.model[i].label)
            return labels
        }
        function tiles() {
            const out = []
            const strip = child("sumStrip")
            for (let i = 0; i < strip.children.length; ++i) {
                const tile = strip.children[i]
                if (tile.objectName === "sumTile" || tile.objectName === "pendingTile")
                    if (tile.visible)
                        out.push(findChild(tile, "tileLabel").text + "=" + findChild(tile, "tileValue").text)
            }
            return out
        }
        // The shown lines of the check tab, in order, with their colours.
        function checkLines() {
            const out = []
            const col = child("checkColumn")
            for (let i = 0; i < col.children.length; ++i) {
                const item = col.children[i]
                if (item.visible && item.text !== undefined)
                    out.push({ text: item.text, color: String(item.color) })
            }
            return out
        }

        function test_empty_data() {
            return [{ tag: "no order", session: "n2", map: { exists: true, count: 5 } },
                    { tag: "unknown order", session: "n1", map: {} },
                    { tag: "no register", session: "n1", map: { exists: false } }]
        }
        function test_empty(data) {
            AppState.selectSession(data.session)
            make(data.map)
            compare(view.orderId, data.session === "n1" ? "o1" : "")
            compare(child("subtitle").text, "0 документа · 0 реда · 0 доставчика")
            compare(tiles(), ["Основа, €=0,00", "ДДС, €=0,00", "Общо, €=0,00"])
            compare(tabLabels(), ["Фактури", "Доставчици", "Проверка"])
            verify(child("invoicesEmpty").visible)
            compare(child("invoicesEmpty").text, "Още няма набрани фактури.")
            view.tab = "chk"
            compare(checkLines(), [{ text: "Няма грешки, предупреждения и файлове без фактура.", color: String(Theme.ok) }])
            const excel = child("excelButton")
            verify(!excel.enabled)
            mouseClick(excel)
            compare(saveSpy.count, 0)
        }

        function test_saveAndOneLine() {
            make(register([doc("Ф1")]))
            compare(child("subtitle").text, "1 документа · 1 реда · 1 доставчика")
            compare(textIn(rowAt(0), "invoiceDetail"), "Доставчик ЕООД · BG175074752 · 1 ред · f1.pdf стр. 1")
            verify(!child("invoicesEmpty").visible)
            mouseClick(child("excelButton"))
            compare(saveSpy.count, 1)
            compare(saveSpy.signalArguments[0][0], "o1")
        }

        function test_rows_data() {
            return [{ tag: "euro", at: 0, title: "№ 123 от 05.03.2025", total: "120,00", red: false,
                      detail: "Доставчик ЕООД · BG175074752 · 3 реда · f1.pdf стр. 1" },
                    { tag: "lev", at: 1, title: "№ 77 от 06.03.2025 · 234,00 BGN", total: "119,64", red: false },
                    { tag: "credit note", at: 2, title: "кредитно известие № 118 от 02.03.2025", total: "-24,00", red: true },
                    { tag: "no date", at: 3, title: "№ 9 от ", total: "120,00", red: false }]
        }
        function test_rows(data) {
            make(fourDocs())
            const row = rowAt(data.at)
            compare(textIn(row, "invoiceTitle"), data.title)
            compare(textIn(row, "invoiceTotal"), data.total)
            sameColour(child("invoiceTotal", row).color, data.red ? Theme.danger : Theme.ink)
            if (data.detail)
                compare(textIn(row, "invoiceDetail"), data.detail)
        }

        function test_warnRow() {
            make(fourDocs())
            const row = rowAt(3)
            const warn = child("invoiceWarn", row)
            verify(warn.visible)
            sameColour(warn.color, Theme.warn)
            compare(warn.maximumLineCount, 2)
            verify(!child("invoiceWarn", rowAt(0)).visible)
            sameColour(row.color, "#FFFBF2")
            sameColour(rowAt(0).color, "#FFFFFF")
            view.openId = "Ф4"
            sameColour(row.color, Theme.selBg)
        }

        function test_expansion() {
            make(fourDocs())
            mouseClick(child("invoiceHead", rowAt(1)))
            compare(view.openId, "Ф2")
            compare(textIn(rowAt(1), "invoiceSummary"), "Основа 195,00 · ДДС 39,00 · общо 234,00 BGN · в брой")
            const head = child("invoiceHead", rowAt(1)).height
            verify(rowAt(1).height > head + 10)
            mouseClick(child("invoiceHead", rowAt(0)))
            compare(view.openId, "Ф1")
            verify(!child("lineColumn", rowAt(1)).visible)
            compare(rowAt(1).height, child("invoiceHead", rowAt(1)).height)
            mouseClick(child("invoiceHead", rowAt(0)))
            compare(view.openId, "")
        }

        function test_lineCells() {
            make(fourDocs())
            view.openId = "Ф1"
            waitForRendering(view)
            const col = child("lineColumn", rowAt(0))
            const qty = []
            for (let i = 0; i < col.children.length; ++i) {
                const r = col.children[i]
                if (r.objectName === "lineRow")
                    qty.push(findChild(r, "lineQty").text + "|" + findChild(r, "lineValue").text)
            }
            compare(qty, ["2 м3 × 50 \u221210 %|90,00", " × 50|50,00", "|10,00"])
        }

        function test_check() {
            make(register([doc("Ф1")], {
                errors: ["Ф1: няма номер", "Ф1: няма дата"], warnings: ["Ф1: сборът не съвпада"],
                pending: ["f2.pdf", "f3.pdf — стр. 2–3 от 4", "f5.pdf (всичките 3 стр.)"],
                skips: [{ file: "f4.pdf", pages: "1-2", reason: "договор" }, { file: "f6.pdf", pages: "", reason: "оферта" }]
            }))
            compare(tabLabels()[2], "Проверка (6)")
            compare(tiles()[3], "Без фактура=3 файла")
            sameColour(findChild(child("pendingTile"), "tileValue").color, Theme.brandDark)
            sameColour(child("pendingTile").color, Theme.selBg)
            view.tab = "chk"
            const w = String(Theme.warn), e = String(Theme.danger), m = String(Theme.muted), ink = String(Theme.ink)
            compare(checkLines(), [
                { text: "Без фактура: f2.pdf", color: w },
                { text: "Без фактура: f3.pdf — стр. 2–3 от 4", color: w },
                { text: "Без фактура: f5.pdf (всичките 3 стр.)", color: w },
                { text: "Ф1: няма номер", color: e }, { text: "Ф1: няма дата", color: e },
                { text: "Ф1: сборът не съвпада", color: w },
                { text: "Не са фактури", color: ink },
                { text: "f4.pdf стр. 1-2 — договор", color: m },
                { text: "f6.pdf — оферта", color: m }])
        }

        function test_skipsAlone() {
            make(register([doc("Ф1")], { skips: [{ file: "f4.pdf", pages: "1-2", reason: "договор" }] }))
            compare(tabLabels()[2], "Проверка")
            compare(tiles().length, 3)
            view.tab = "chk"
            compare(checkLines().map(l => l.text),
                    ["Няма грешки, предупреждения и файлове без фактура.", "Не са фактури", "f4.pdf стр. 1-2 — договор"])
        }

        function test_suppliers() {
            make(register([doc("Ф1")], { suppliers: [
                { name: "Доставчик ЕООД", eik: "BG175074752", count: 2, base: "200,00", total: "240,00" },
                { name: "Магазин", eik: "", count: 1, base: "10,00", total: "12,00" }] }))
            mouseClick(segment("fakTabs", "Доставчици"))
            compare(view.tab, "sup")
            verify(child("supplierList").visible)
            verify(!child("invoiceList").visible)
            const list = child("supplierList")
            compare(list.count, 2)
            const first = list.itemAtIndex(0), second = list.itemAtIndex(1)
            compare([textIn(first, "supplierName"), textIn(first, "supplierDetail"), textIn(first, "supplierTotal")],
                    ["Доставчик ЕООД", "BG175074752 · 2 документа", "240,00 €"])
            compare(textIn(second, "supplierDetail"), "1 документа")
        }

        function test_outsideAcrossRevisions() {
            make(fourDocs())
            view.tab = "chk"
            view.openId = "Ф2"
            verify(child("checkArea").visible)
            Orders.revision += 1
            compare(view.tab, "chk")
            compare(view.openId, "Ф2")
            view.tab = "inv"
            waitForRendering(view)
            verify(child("lineColumn", rowAt(1)).visible)
            // Ф2 dropped: nothing expanded; back again: expanded.
            const without = fourDocs()
            without.invoices = without.invoices.filter(d => d.id !== "Ф2")
            Orders.invoicesMap = without
            Orders.revision += 1
            waitForRendering(view)
            for (let i = 0; i < 3; ++i)
                verify(!child("lineColumn", rowAt(i)).visible)
            Orders.invoicesMap = fourDocs()
            Orders.revision += 1
            waitForRendering(view)
            verify(child("lineColumn", rowAt(1)).visible)
            compare(view.openId, "Ф2")
        }
    }
}
