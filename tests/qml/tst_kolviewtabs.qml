import QtQuick
import QtTest
import ZMOffice

// The tabs of the quantity viewer's data panel over the canned take-offs:
// the column sets, the derived lists (estimate lines, report groups, the
// transcribed blocks as lines) and a few probes of what each tab draws and
// what a click on its rows does.
Item {
    id: tc
    width: 1300
    height: 1000

    Component {
        id: viewComponent
        KolView {}
    }

    TestCase {
        name: "KolViewTabs"
        when: windowShown

        property var view: null
        property var canned: null

        function initTestCase() { canned = Orders.cannedQuantities() }

        function init() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "Количества", orderName: "Жилище", group: "Днес", status: "idle", orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.closeAllDocs()
            AppState.kolFocus = ""
            Orders.quantitiesMaps = canned
            Orders.sheetImage = Orders.cannedPage
        }

        function open(part, mode, size) {
            const props = Object.assign({ part: part }, size || { width: 1200, height: 1000 })
            view = createTemporaryObject(viewComponent, tc, props)
            verify(view)
            tryVerify(() => view.ready && findChild(view, "flick").width > 0)
            mouseMove(view, 2, 2)
            if (mode) {
                view.dataTall = true
                view.dataMode = mode
                tryCompare(findChild(view, "dataPanel"), "height", 420)
            }
            return view
        }
        function child(name) { return findChild(view, name) }
        function bump(part, more) {
            const m = Object.assign({}, Orders.quantitiesMaps)
            m[part] = Object.assign({}, m[part], more)
            Orders.quantitiesMaps = m
            Orders.revision += 1
        }
        function colorOf(c) { return String(c).toLowerCase() }
        function sameColor(a, b) { return Qt.colorEqual(a, b) }
        // The item of a list line, brought into view first.
        function lineOf(list, i) {
            list.positionViewAtIndex(i, ListView.Contain)
            tryVerify(() => list.itemAtIndex(i) !== null)
            return list.itemAtIndex(i)
        }
        function textsOf(item, name) {
            const out = []
            const walk = it => {
                for (let i = 0; i < it.children.length; ++i) {
                    const c = it.children[i]
                    if (c.objectName === name && c.visible)
                        out.push(c.text)
                    walk(c)
                }
            }
            walk(item)
            return out
        }
        function clickAt(item) { mouseClick(item, Math.min(30, item.width / 2), item.height / 2) }
        // Scrolls a flickable tab so that one of its items is in sight.
        function reveal(flick, item) {
            const y = item.mapToItem(flick.contentItem, 0, 0).y
            flick.contentY = Math.max(0, Math.min(y - 30, flick.contentHeight - flick.height))
            return item
        }

        // ---- Column sets --------------------------------------------------

        // Each column as title:width, with r (right), b (bold), m (monospaced).
        function colText(cols) {
            return cols.map(c => c.t + ":" + c.w + (c.r ? "r" : "") + (c.b ? "b" : "") + (c.m ? "m" : "")).join(",")
        }
        function test_columns_data() {
            return [{ tag: "estimate", part: "kol", set: "estCols", w: 1416,
                      cols: "Код:70,Наименование:360,м-ка:56,К-во:100rb,Хванати:70r,Заявка:440m,Бележка:300" },
                    { tag: "estimate vik", part: "vik", set: "estCols", w: 1726,
                      cols: "Код:60,Наименование:440,м-ка:56,К-во:100rb,Хванати:70r,Заявка:560m,Основание:420" },
                    { tag: "estimate vik with the designer's bill", part: "vik", set: "estCols", w: 1916, ref: true,
                      cols: "Код:60,Наименование:440,м-ка:56,К-во:100rb,По проектанта:110r,Разлика:80r,Хванати:70r,Заявка:560m,Основание:420" },
                    { tag: "steel", part: "kolm", set: "scols", w: 1502,
                      cols: "№:40r,Марка:76,Профил:200,Семейство:220,Клас:64,Брой:56r,Парче, m:70r,Дължина, m:84r,Площ, m²:74r,"
                            + "Маса на ед.:128r,Тегло, kg:90rb,Повърхн., m²:90r,Стр.:50,Бележки:240" },
                    { tag: "timber", part: "kold", set: "tcols", w: 1110,
                      cols: "№:40r,Вид:150,Предмет:240,Стр.:60,Сечение b×h, cm:110,Дължина на парче, m:130r,Брой:60r,"
                            + "Обща дължина, m:120r,Площ, m²:90r,Обем, m³:90rb" },
                    { tag: "rebar", part: "kol", set: "rcols", w: 1298,
                      cols: "Поз.:44r,Чертеж:190,Елемент:130,Запис:128,Схема:162,Форма:88,Размери, cm:132,Брой:56r,Ø, mm:56r,"
                            + "L, cm:62r,Дължина, m:88r,kg/m:58r,Тегло, kg:84r" }]
        }
        function test_columns(data) {
            if (data.ref)
                bump("vik", { estimate: canned.vikEstimate })
            open(data.part)
            compare(colText(view[data.set]), data.cols)
            compare(view[{ estCols: "estW", scols: "scolsW", tcols: "tcolsW", rcols: "rcolsW" }[data.set]], data.w)
        }

        // ---- Estimate -------------------------------------------------------

        // Each line as kind:code (sections and totals by name and unit).
        function test_estRows_data() {
            return [{ tag: "with checks", more: {},
                      rows: "section:Раздел,row:2.1,row:2.2,row:,row:2.3,row:2.4,row:2.5,row:2.6,row:2.6,row:2.6,total:m2,total:m,"
                            + "section:Проверки,check:2.3,check:" },
                    { tag: "without checks", more: { checks: [] },
                      rows: "section:Раздел,row:2.1,row:2.2,row:,row:2.3,row:2.4,row:2.5,row:2.6,row:2.6,row:2.6,total:m2,total:m" }]
        }
        function test_estRows(data) {
            bump("kola", { estimate: Object.assign({}, canned.kola.estimate, data.more) })
            open("kola")
            compare(view.estRows.map(r => r.t + ":" + (r.t === "section" ? r.name : r.t === "total" ? r.unit : r.code)).join(","),
                    data.rows)
            compare(view.estRows.filter(r => r.child === true).map(r => r.name).join(","), "Етаж 1,Етаж 2")
            // A check without markings gets an empty list.
            if (data.more.checks === undefined)
                compare(view.estRows[13].markups.length, 0)
        }

        function test_noEstimate_data() {
            return [{ tag: "none", part: "kol", est: { exists: false } },
                    { tag: "no sections", part: "kola", est: { exists: true, rows: 0, sections: [] } }]
        }
        function test_noEstimate(data) {
            bump(data.part, { estimate: data.est })
            open(data.part, "estimate")
            const msg = child("noEstimate")
            verify(msg.visible)
            compare(msg.text, "Сметката още не е съставена — помолете асистента да състави количествената сметка от намерените количества.")
            verify(!child("estimateList").visible)
        }

        // One cell of an estimate line: its text, colour, weight and indent.
        function test_estimateCells_data() {
            const white = "#ffffff", sub = colorOf(Theme.darkSub), red = "#ff8a80"
            return [{ tag: "computed count", i: 1, k: "count", text: "3" },
                    { tag: "query grey and mono", i: 1, k: "query", text: "СУМА площ ОТ стени", color: sub, mono: true },
                    { tag: "error quantity", i: 4, k: "quantity", text: "грешка", color: red },
                    { tag: "error note", i: 4, k: "note", text: "Непознато поле „пло“", color: red },
                    { tag: "error without count", i: 4, k: "count", text: "" },
                    { tag: "manual quantity", i: 5, k: "quantity", text: "12,00", color: white, weight: 600 },
                    { tag: "manual without count", i: 5, k: "count", text: "" },
                    { tag: "by the bill", i: 6, k: "quantity", text: "по ВП" },
                    { tag: "note as written", i: 7, k: "note", text: "<b>чл. 5</b>" },
                    { tag: "sub-row name", i: 8, k: "name", text: "Етаж 1", color: sub, pad: 18 },
                    { tag: "sub-row quantity", i: 8, k: "quantity", text: "1,60", color: sub },
                    { tag: "sub-row query", i: 8, k: "query", text: "" },
                    { tag: "sub-row count", i: 8, k: "count", text: "" },
                    { tag: "row name", i: 7, k: "name", text: "Настилка", color: white, pad: 4 },
                    { tag: "total code", i: 10, k: "code", text: "Общо", color: sub, weight: 600 },
                    { tag: "total unit", i: 10, k: "unit", text: "m2", color: sub },
                    { tag: "total quantity", i: 10, k: "quantity", text: "7,85", color: white, weight: 700 },
                    { tag: "total name", i: 10, k: "name", text: "" }]
        }
        function test_estimateCells(data) {
            open("kola", "estimate")
            const line = lineOf(child("estimateList"), data.i)
            const cell = findChild(findChild(line, "cell_" + data.k), "cellText")
            compare(cell.text, data.text)
            compare(cell.textFormat, Text.PlainText)
            if (data.color)
                compare(colorOf(cell.color), data.color)
            if (data.weight)
                compare(cell.font.weight, data.weight)
            if (data.pad)
                compare(cell.leftPadding, data.pad)
            if (data.mono !== undefined)
                compare(cell.font.family, Theme.mono)
        }

        function test_estimateLines() {
            open("kola", "estimate")
            const list = child("estimateList")
            compare(list.contentWidth, 1416)
            const section = lineOf(list, 0)
            compare(section.height, 30)
            verify(sameColor(section.color, Qt.rgba(1, 1, 1, 0.07)))
            compare(findChild(section, "lineText").text, "Раздел")
            compare(findChild(section, "lineText").font.weight, 700)
            const check = lineOf(list, 13)
            compare(check.height, 28)
            compare(findChild(check, "checkIcon").name, "error")
            compare(colorOf(findChild(check, "checkIcon").color), "#ff8a80")
            compare(findChild(lineOf(list, 14), "checkIcon").name, "warning")
            compare(findChild(lineOf(list, 14), "lineText").text, "Маркировки извън сметката")
        }

        function test_vikDifferences_data() {
            return [{ tag: "+5 %", i: 1, pct: "+5 %", big: true }, { tag: "-5 %", i: 2, pct: "-5 %", big: true },
                    { tag: "+4,9 %", i: 3, pct: "+4,9 %", big: false }]
        }
        function test_vikDifferences(data) {
            bump("vik", { estimate: canned.vikEstimate })
            open("vik", "estimate")
            const line = lineOf(child("estimateList"), data.i)
            const pct = findChild(findChild(line, "cell_pct"), "cellText")
            compare(pct.text, data.pct)
            compare(colorOf(pct.color), data.big ? "#ffb74d" : "#ffffff")
            compare(findChild(findChild(line, "cell_theirs"), "cellText").text, "100")
        }

        function test_estimateTips() {
            open("kola", "estimate")
            const list = child("estimateList")
            const tab = child("estimateTab")
            const tip = child("estimateTip")
            const line = lineOf(list, 7)
            const q = findChild(line, "cell_quantity")
            mouseMove(q, q.width / 2, q.height / 2)
            tryVerify(() => tip.visible && tip.opened)
            compare(tip.text, "преди закръгляне: 4,8512")
            for (const k of ["code", "unit", "count"]) {
                const c = findChild(line, "cell_" + k)
                mouseMove(c, c.width / 2, c.height / 2)
                tryVerify(() => tab.tipOwner === null, 5000, k)
            }
            const note = findChild(line, "cell_note")
            mouseMove(note, 20, note.height / 2)
            tryVerify(() => tip.visible && tip.text === "<b>чл. 5</b>")
            compare(tip.contentItem.textFormat, Text.PlainText)
        }

        function test_estimateClicks() {
            open("kola", "estimate")
            const list = child("estimateList")
            compare(view.page.n, 1)
            // A check whose markings lie on the other page turns to it.
            clickAt(lineOf(list, 14))
            compare(view.hlIndex, 14)
            compare(view.page.n, 2)
            compare(view.hlCount, 2)
            compare(child("statusLine").text, "Ред хванати 2 маркировки")
            verify(sameColor(lineOf(list, 14).color, Theme.alpha(Theme.brand, 0.55)))
            // A check without markings, a section and a row without markings do nothing.
            for (const i of [13, 0, 6]) {
                clickAt(lineOf(list, i))
                compare(view.hlIndex, 14)
            }
            // A sub-row highlights only its own markings (on the first page).
            clickAt(lineOf(list, 8))
            compare(view.hlIndex, 8)
            compare(Object.keys(view.hl).join(","), "A|2")
            compare(view.page.n, 1)
        }

        // ---- Report -----------------------------------------------------------

        function test_report_data() {
            return [{ tag: "structural by subject", part: "kol", by: 0,
                      groups: "Плочи · +3,00:2:#2B8A3E,Греди · +3,00:1:#2B8A3E,Колони · +0,00:2:#2B8A3E" },
                    { tag: "architecture by level", part: "kola", by: 2, groups: "Етаж 1:5:#2B8A3E,Етаж 2:2:#2B8A3E" },
                    { tag: "steel by section", part: "kolm", by: 1, groups: "Колони:1:#2B8A3E,Греди:1:#2B8A3E" }]
        }
        function test_report(data) {
            open(data.part)
            view.groupBy = data.by
            compare(view.report.map(g => g.name + ":" + g.count + ":" + g.color).join(","), data.groups)
        }

        // A report line as drawn: its cells, and where its name starts.
        function test_reportLines_data() {
            return [{ tag: "structural, area 0", part: "kol", by: 0, row: 1, name: "Греди · +3,00", x: 20,
                      heads: "Група,Брой,Площ, m²,Периметър, m,Обем, m³,Обрамч., m²", cells: "1,0,000,0,000,0,540,2,700" },
                    { tag: "structural, two colours", part: "kol", by: 0, row: 0, name: "Плочи · +3,00", x: 20,
                      cells: "2,21,600,26,000,4,320,21,600", swatch: "#2b8a3e" },
                    { tag: "architecture, openings only", part: "kola", by: 0, row: 2, name: "Отвори", x: 20,
                      heads: "Група,Брой,m²,m,бр.", cells: "1,-3,250,," },
                    { tag: "architecture, by level", part: "kola", by: 2, row: 0, name: "Етаж 1", x: 4, cells: "5,10,850,8,00,2" },
                    { tag: "architecture, sum exactly 0", part: "kola", by: 2, row: 1, name: "Етаж 2", x: 4, cells: "2,,," },
                    { tag: "vik, no earthworks", part: "vik", by: 0, row: 0, name: "Ревизионна шахта", x: 20,
                      heads: "Група,Маркировки,Бройки,Дължина, m,Изкоп, m³,Засипка, m³,Укрепване, m²", cells: "6,6,,,," },
                    { tag: "vik, pipes", part: "vik", by: 0, row: 1, name: "Тръба PE DN110", x: 20, cells: "6,,61,50,87,00,67,50,120,00" },
                    { tag: "steel", part: "kolm", by: 3, row: 0, name: "Лист 1", x: 4,
                      heads: "Група,Брой,Тегло, kg,Повърхност, m²", cells: "2,120,50,2,70" },
                    { tag: "timber", part: "kold", by: 0, row: 1, name: "Обшивка", x: 20,
                      heads: "Група,Брой,Парчета,Дължина, m,Площ, m²,Обем, m³", cells: "1,,,12,400,0,298" }]
        }
        function test_reportLines(data) {
            open(data.part, "report")
            view.groupBy = data.by
            const line = child("reportTab").lines.length > data.row ? findChild(child("reportTab"), "sumLine" + data.row) : null
            verify(line)
            if (data.heads)
                compare([child("sumHead").first].concat(child("sumHead").heads).join(","), data.heads)
            compare(textsOf(line, "sumCell").join(","), data.cells)
            const name = findChild(line, "sumName")
            compare(name.text, data.name)
            compare(name.mapToItem(line, 0, 0).x + name.leftPadding, data.x)
            if (data.swatch)
                compare(colorOf(findChild(line, "swatch").color), data.swatch)
        }

        function test_reportFallsBackFromStages() {
            bump("vik", { staged: true })
            open("vik", "report")
            view.groupBy = 4
            compare(view.report.map(g => g.name).join(","), "Етап 2,Етап 1")
            bump("vik", { staged: false })
            compare(view.groupBy, 0)
            compare(view.report.map(g => g.name).join(","), "Ревизионна шахта,Тръба PE DN110")
            compare(findChild(child("reportTab"), "sumLine0").children.length > 0, true)
            compare(findChild(findChild(child("reportTab"), "sumLine1"), "sumName").text, "Тръба PE DN110")
        }

        // ---- Totals -------------------------------------------------------------

        function test_totals_data() {
            return [{ tag: "structural", part: "kol", first: "Ниво · вид", names: "+0,00 · Колони,+3,00 · Плочи,+3,00 · Греди",
                      cells: "1,0,32,0,96,9,6", all: "5,21,92,5,82,33,9" },
                    { tag: "vik", part: "vik", first: "Мрежа · тръба или съоръжение", names: "Канал · PE DN110,Канал · Ревизионна шахта",
                      cells: "4,41,58,00,45,00,80,00", all: "12,340,5,512,30,," },
                    { tag: "architecture", part: "kola", first: "Раздел · вид", names: "Стени · Зидария,Подове · Настилка,Дограма · Врати",
                      cells: "m²,12,5,3,25,9,25", all: null,
                      details: "обем 3,125 m³ · по нива: Етаж 1 9,25|по нива: Етаж 1 2 · Етаж 2 0" },
                    { tag: "timber", part: "kold", first: "Вид (раздел)", names: "Ребра 5/15,Обшивка", cells: "5,24,5,,0,184",
                      all: ",,,1,25", details: "Ребра · по нива: Покрив 0,184 m³ · Таван 0 m³" },
                    { tag: "steel", part: "kolm", first: "Вид (раздел)", names: "Колони,Греди", cells: "100,25,2,7",
                      all: "120,5,3,2", details: "Колони · HEA 200|" }]
        }
        function test_totals(data) {
            open(data.part, "total")
            const tab = child("totalTab")
            compare(child("sumHead").first, data.first)
            const lines = [...Array(tab.lines.length).keys()].map(i => findChild(tab, "sumLine" + i))
            compare(lines.map(l => findChild(l, "sumName").text).join(","), data.names)
            compare(textsOf(lines[0], "sumCell").join(","), data.cells)
            if (data.details !== undefined)
                compare(lines.map(l => textsOf(l, "detail")).filter(t => t.length > 0).map(t => t[0]).join("|"), data.details)
            const all = child("allRow")
            compare(all.visible, data.all !== null)
            if (data.all !== null) {
                compare(findChild(all, "sumName").text, "Всичко")
                compare(textsOf(all, "sumCell").join(","), data.all)
            }
            verify(!child("sumEmpty").visible)
        }

        function test_totalsEmpty_data() {
            return [{ tag: "architecture", part: "kola", more: { arhTotals: [] }, all: null,
                      empty: "Още няма маркировки на архитектурата." },
                    { tag: "timber", part: "kold", more: { woodTotals: [], timberVolume: undefined }, all: ",,,0",
                      empty: "Още няма маркировки на дървените конструкции." },
                    { tag: "steel", part: "kolm", more: { steelTotals: [], steelWeight: undefined, steelSurface: undefined },
                      all: "0,0", empty: "Още няма маркировки на металните конструкции." },
                    { tag: "structural", part: "kol", more: { totals: [], elements: [], area: undefined, volume: undefined, frame: undefined },
                      all: "0,0,0,0", empty: "" }]
        }
        function test_totalsEmpty(data) {
            bump(data.part, data.more)
            open(data.part, "total")
            const all = child("allRow"), empty = child("sumEmpty")
            compare(all.visible, data.all !== null)
            if (data.all !== null) {
                verify(child("sumSeparator").visible)
                compare(textsOf(all, "sumCell").join(","), data.all)
            }
            compare(empty.visible, data.empty !== "")
            if (data.empty !== "") {
                compare(empty.text, data.empty)
                if (data.all !== null)
                    verify(empty.y > all.y)
            }
        }

        // ---- Transcribed sources ----------------------------------------------

        function block(widths, keys) {
            return { title: "Б" + widths.join("+"), sub: "", cols: widths.map((w, i) => ({ t: "К" + i, w: w })),
                     rows: (keys || [""]).map(k => ({ cells: widths.map((w, i) => "к" + i), key: k })) }
        }
        function test_sourceRows_data() {
            return [{ tag: "canned", blocks: null, w: 1944, n: 36 },
                    { tag: "700 and 1200", blocks: [block([300, 400]), block([600, 600])], w: 1220, n: 8,
                      kinds: "title,head,row,gap,title,head,row,gap" },
                    { tag: "narrow", blocks: [block([100, 100], ["а", "б"])], w: 400, n: 5, kinds: "title,head,row,row,gap" },
                    { tag: "none", blocks: [], w: 400, n: 0, kinds: "" }]
        }
        function test_sourceRows(data) {
            if (data.blocks !== null)
                bump("vik", { blocks: data.blocks })
            open("vik")
            const rows = view.sourceRows
            compare(rows.w, data.w)
            compare(rows.length, data.n)
            if (data.kinds !== undefined)
                compare(rows.map(r => r.t).join(","), data.kinds)
            if (data.blocks === null) {
                compare(rows.filter(r => r.t === "title").length, 8)
                compare(rows.filter(r => r.t === "row" && r.key === "Ш|РШ1").length, 2)
                compare(rows[2].key, "")
            }
        }

        function test_sourceWidths() {
            bump("vik", { blocks: [block([300, 400]), block([600, 600])] })
            open("vik", "source", { width: 1100, height: 1000 })
            const list = child("sourceList")
            compare(list.contentWidth, 1220)
            compare(lineOf(list, 2).width, 1220)
            compare(textsOf(lineOf(list, 2), "sourceCell").length, 2)
            // Wider than every block: the lines stretch to the list, nothing scrolls sideways.
            open("vik", "source", { width: 1300, height: 1000 })
            const wide = child("sourceList")
            compare(lineOf(wide, 6).width, wide.width)
            verify(wide.contentWidth <= wide.width)
            wide.flick(-2000, 0)
            compare(wide.contentX, 0)
        }

        function sourceLine(key, nth) {
            const at = view.sourceRows.map((r, i) => r.key === key ? i : -1).filter(i => i >= 0)[nth || 0]
            return lineOf(child("sourceList"), at)
        }
        function test_sourceClicks() {
            // The section lies far enough in for the sheet to centre it unclamped.
            bump("vik", { elements: canned.vik.elements.map(e => e.key === "Б|1" ? Object.assign({}, e, { bbox: [90, 160, 20, 20] }) : e) })
            open("vik", "source")
            // Not a marking: plain, and a click does nothing.
            const plain = sourceLine("Ш|РШ9")
            compare(findChild(plain, "lineArea").cursorShape, Qt.ArrowCursor)
            clickAt(plain)
            compare(view.sel, "")
            // A marking on another page: selected, turned at 250 % and centred.
            view.zoomAt(2, 100, 100)
            const sec = sourceLine("Б|1")
            compare(findChild(sec, "lineArea").cursorShape, Qt.PointingHandCursor)
            clickAt(sec)
            compare(view.sel, "Б|1")
            compare(view.page.n, 2)
            compare(view.zoom, 2.5)
            const flick = child("flick"), sheet = child("sheet")
            tryVerify(() => {
                const c = sheet.mapToItem(flick, 100 * view.k, 170 * view.k)
                return Math.abs(c.x - flick.width / 2) < 2 && Math.abs(c.y - flick.height / 2) < 2
            })
            verify(sameColor(sourceLine("Б|1").color, Theme.alpha(Theme.brand, 0.55)))
            // Both rows of one key are blue while it is selected.
            clickAt(sourceLine("Ш|РШ1"))
            compare(view.sel, "Ш|РШ1")
            compare(view.page.n, 1)
            for (const nth of [0, 1])
                verify(sameColor(sourceLine("Ш|РШ1", nth).color, Theme.alpha(Theme.brand, 0.55)), "row " + nth)
            verify(!sameColor(sourceLine("Б|1").color, Theme.alpha(Theme.brand, 0.55)))
        }

        function test_sourceTips() {
            open("vik", "source")
            const line = sourceLine("Б|1")
            let shortCell = null, longCell = null
            const walk = it => {
                for (let i = 0; i < it.children.length; ++i) {
                    const c = it.children[i]
                    if (c.objectName === "sourceCell" && c.text === "PE DN32 PN10, синя") shortCell = c
                    if (c.objectName === "sourceCell" && c.text === "Тръба PE DN110 PN10") longCell = c
                    walk(c)
                }
            }
            walk(line)
            verify(shortCell !== null && longCell !== null)
            verify(!shortCell.lengthy)
            verify(longCell.lengthy)
            const tip = child("sourceTip")
            const list = child("sourceList")
            const at = c => c.mapToItem(line, c.width / 2, c.height / 2)
            mouseMove(line, at(shortCell).x, at(shortCell).y)
            compare(list.tipOwner, null)
            // The long cell is the last column: scrolled into sight first.
            list.contentX = list.contentWidth - list.width
            mouseMove(line, at(longCell).x, at(longCell).y)
            tryVerify(() => tip.visible && tip.opened)
            compare(tip.text, "Тръба PE DN110 PN10")
            compare(findChild(lineOf(child("sourceList"), 0), "blockTitle").text, "Страници на чертежите — описът")
        }

        // ---- Steel and timber specifications -----------------------------------

        function test_steel() {
            open("kolm", "steel")
            const tab = child("steelTab")
            compare(textsOf(tab, "sectionTitle").join("|"),
                    "1. По марка|2. По профил|3. По семейство|4. По клас|5. Листова стомана|6. Болтове и анкери|7. Общо|8. Неразпознати")
            verify(!child("steelEmpty").visible)
            // A sum row without keys takes no click.
            const closing = reveal(tab, findChild(findChild(tab, "steelEntry9"), "steelRow"))
            compare(findChild(closing, "specCell_label").text, "Общо стомана")
            compare(findChild(closing, "specCell_label").font.weight, 600)
            compare(closing.cursor, Qt.ArrowCursor)
            clickAt(closing)
            compare(view.specIndex, -1)
            // A sum row with keys is picked, and shows it.
            const sum = reveal(tab, findChild(findChild(tab, "steelEntry1"), "steelRow"))
            verify(sameColor(sum.color, Qt.rgba(1, 1, 1, 0.06)))
            compare(sum.cursor, Qt.PointingHandCursor)
            clickAt(sum)
            compare(view.specIndex, 1)
            verify(sameColor(sum.color, Theme.alpha(Theme.brand, 0.55)))
            compare(child("statusLine").text, "Спецификация, ред 2 · 1 маркировки")
            compare(findChild(findChild(tab, "steelEntry7"), "specCell_notes").text, "<i>по детайл</i>")
        }

        function test_steelSections_data() {
            return [{ tag: "met again", secs: ["1. По марка", "2. По профил", "1. По марка"], titles: "1. По марка|2. По профил|1. По марка" },
                    { tag: "empty", secs: [], titles: "" }]
        }
        function test_steelSections(data) {
            bump("kolm", { steel: data.secs.map((s, i) => ({ number: i + 1, section: s, label: "HEA 100", keys: [] })) })
            open("kolm", "steel")
            compare(textsOf(child("steelTab"), "sectionTitle").join("|"), data.titles)
            compare(child("steelEmpty").visible, data.secs.length === 0)
            compare(child("steelEmpty").text, "Още няма стомана.")
        }

        function test_timber() {
            open("kold", "timber")
            const tab = child("timberTab")
            verify(child("totalsTitle").visible)
            compare(child("timberVolume").text, "1,25 m³")
            // A row without keys is picked all the same.
            view.sel = "W|2"
            clickAt(findChild(tab, "timberRow1"))
            compare(view.specIndex, 1)
            compare(view.sel, "")
            compare(Object.keys(view.hl).length, 0)
            compare(child("statusLine").text, "Спецификация, ред 2 · 0 маркировки")
            verify(sameColor(findChild(tab, "timberRow1").color, Theme.alpha(Theme.brand, 0.55)))
        }

        function test_timberTotals_data() {
            return [{ tag: "no totals", more: { timberTotals: [] }, title: false, closing: "1,25 m³", empty: false },
                    { tag: "no volume", more: { timberVolume: undefined }, title: true, closing: "0 m³", empty: false },
                    { tag: "no rows", more: { timber: [], timberTotals: [] }, title: false, closing: null, empty: true }]
        }
        function test_timberTotals(data) {
            bump("kold", data.more)
            open("kold", "timber")
            compare(child("totalsTitle").visible, data.title)
            compare(child("timberClosing").visible, data.closing !== null)
            if (data.closing !== null)
                compare(child("timberVolume").text, data.closing)
            compare(child("timberEmpty").visible, data.empty)
            compare(child("timberEmpty").text, "Още няма дървен материал.")
        }

        // ---- Bar schedule -----------------------------------------------------

        function test_rebar() {
            open("kol", "rebar")
            compare(textsOf(child("rebarStrip"), "chipText").join("|"), "Ø N10 · 108 m · 66,6 kg|Ø N12 · 12,5 m · 11,1 kg")
            compare(child("rebarTotal").text, "Общо: 77,7 kg")
            verify(child("rebarTotal").visible)
            verify(!child("rebarEmpty").visible)
            const list = child("rebarList")
            compare(list.contentWidth, 1298)
            // A row selects its call-out: the three rows of the call-out turn blue.
            clickAt(lineOf(list, 1))
            compare(view.sel, "R|1")
            for (const i of [0, 1, 2])
                verify(lineOf(list, i).picked, "row " + i)
            verify(!lineOf(list, 3).picked)
            verify(sameColor(lineOf(list, 2).color, Theme.alpha(Theme.brand, 0.55)))
            // A position without a shape.
            const bare = lineOf(list, 3)
            const shape = findChild(findChild(bare, "rebarCell_shape"), "cellText")
            compare(shape.text, "без схема")
            compare(colorOf(shape.color), "#e8a09c")
            compare(findChild(findChild(bare, "rebarCell_dims"), "cellText").text, "")
            compare(findChild(bare, "barSketch"), null)
            compare(findChild(findChild(bare, "rebarCell_drawing"), "cellText").text, "Л2")
            // Sketches: painted from four numbers up, nothing from fewer.
            tryVerify(() => findChild(lineOf(list, 0), "barSketch").drew)
            const stub = findChild(lineOf(list, 2), "barSketch")
            verify(stub !== null)
            tryVerify(() => stub.available)
            verify(!stub.drew)
            compare(findChild(findChild(lineOf(list, 0), "rebarCell_notation"), "cellText").font.weight, 600)
        }

        function test_rebarEmpty() {
            bump("kol", { rebars: [], barList: [], rebarTotals: [] })
            open("kol", "rebar")
            verify(child("rebarEmpty").visible)
            compare(child("rebarEmpty").text, "Още няма извадена армировка.")
            verify(!child("rebarTotal").visible)
            compare(child("rebarList").count, 0)
        }

        // The picture: the sketch's stroke in its colour, once the panel has
        // risen in and the sketch has painted.
        function test_sketchPixels() {
            open("kol", "rebar")
            const panel = child("dataPanel")
            tryCompare(panel, "opacity", 1)
            const list = child("rebarList")
            const sketch = findChild(lineOf(list, 0), "barSketch")
            tryVerify(() => sketch.drew)
            waitForRendering(view)
            const img = grabImage(view)
            // The first position is a straight bar along y = 26 of its box.
            let hits = 0
            for (let x = 30; x <= 120; x += 10) {
                const p = sketch.mapToItem(view, x, 26)
                const c = img.pixel(Math.round(p.x), Math.round(p.y))
                if (Math.abs(c.r * 255 - 0xA9) <= 6 && Math.abs(c.g * 255 - 0xC4) <= 6 && Math.abs(c.b * 255 - 0xEA) <= 6)
                    ++hits
            }
            verify(hits >= 8, "pixels of #A9C4EA on the sketch: " + hits)
        }
    }
}
