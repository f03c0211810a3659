import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import ZMOffice

// The quantity take-off of one part of the current chat's order: the preview
// bar with the counts and the two saves, the drawing pages as a strip and a
// zoomable sheet with the markings over it, the dark data panel and the
// bottom bar. A selection on the sheet, in the table or in a row of the
// estimate or a rebar schedule is one selection shared by all of them. The
// view stores nothing: every list comes from Orders.quantities.
// (No ComponentBehavior pragma: the item table is a ListView with a header.)
Item {
    id: view
    objectName: "kolView"

    // The take-off shown: "kol", "kola", "kold", "kolm" or "vik".
    property string part: "kol"
    readonly property bool isArh: part === "kola"
    readonly property bool isWood: part === "kold"
    readonly property bool isSteel: part === "kolm"
    readonly property bool isVik: part === "vik"

    readonly property string orderId: AppState.cur !== null && AppState.cur !== undefined && AppState.cur.orderId
                                      ? String(AppState.cur.orderId) : ""
    readonly property var d: orderId !== "" ? mapOf(Orders.quantities(orderId, Orders.revision, part)) : ({})
    readonly property var pages: listOf(d.pages)
    readonly property var elements: listOf(d.elements)
    readonly property var rebars: listOf(d.rebars)
    readonly property var barList: listOf(d.barList)
    readonly property var est: mapOf(d.estimate)
    readonly property var estRows: flattenEstimate(est)
    readonly property var estCols: estColsOf(isVik, est.hasRef === true)
    readonly property int estW: estCols.reduce((s, c) => s + c.w, 0) + 20
    // The specifications' columns: steel, timber and rebar.
    readonly property var scols: specColsOf("steel")
    readonly property var tcols: specColsOf("timber")
    readonly property var rcols: specColsOf("rebar")
    readonly property int scolsW: scols.reduce((s, c) => s + c.w, 0) + 20
    readonly property int tcolsW: tcols.reduce((s, c) => s + c.w, 0) + 20
    readonly property int rcolsW: rcols.reduce((s, c) => s + c.w, 0) + 20
    // The markings grouped by the chosen property, with their sums.
    readonly property var report: reportOf(elements, groupKeys[groupBy] !== undefined ? groupKeys[groupBy] : groupKeys[0])
    // The transcribed tables as display lines, with the widest one's width as w.
    readonly property var sourceRows: sourceRowsOf(listOf(d.blocks))

    property int pageNo: 1
    readonly property var page: pages.length === 0 ? null
                                : pages[Math.max(1, Math.min(pageNo, pages.length)) - 1]
    readonly property var pageEls: page === null ? [] : elements.filter(e => e && e.page === page.n)
    readonly property var pageRebars: page === null ? [] : rebars.filter(r => r && r.page === page.n)

    // ---- How the markings are drawn ----------------------------------------
    // The markings of a page are drawn in a few shared paths, one per colour
    // and style, in page points: a page of thousands costs a handful of shapes.
    // The picked, highlighted and hovered ones are drawn again over them with
    // their stronger strokes; an overlay's fill is chosen so that over the base
    // fill the two make the marking's own opacity. An area with holes keeps a
    // path of its own, since a shared path would cut its holes out of the
    // areas that lie in them.
    readonly property var markStyles: ({
        base: { line: 2.6, area: 1.6, fill: 0.2, seriesFill: 0.08, members: 1.4, support: 3.5, square: 10, border: 1.5 },
        hover: { line: 2.6, area: 2.4, fill: 0.15, seriesFill: 0.0870, members: 1.4, support: 3.5, square: 10, border: 1.5 },
        sel: { line: 4, area: 3, fill: 0.275, seriesFill: 0.1522, members: 2.2, support: 5, square: 13, border: 2.5 }
    })
    function ringPoints(arr, close, positive) {
        const out = []
        let twice = 0
        for (let i = 0; i + 1 < arr.length; i += 2) {
            out.push(Qt.point(arr[i], arr[i + 1]))
            const j = (i + 2) % (arr.length - arr.length % 2)
            twice += arr[i] * arr[j + 1] - arr[j] * arr[i + 1]
        }
        if (positive !== undefined && (twice > 0) !== positive)
            out.reverse()
        if (close && out.length > 0)
            out.push(out[0])
        return out
    }
    function markGroups(els, styleName) {
        const st = markStyles[styleName]
        const groups = {}
        const single = []
        const add = (id, look, path) => {
            let g = groups[id]
            if (!g) {
                g = groups[id] = Object.assign({ paths: [], odd: false, flat: false, dash: false, fill: "transparent" }, look)
            }
            g.paths.push(path)
        }
        for (const e of els) {
            if (!e || e.shape === "count")
                continue
            const col = e.color ? String(e.color) : String(Theme.brand)
            const pts = listOf(e.pts)
            if (e.shape === "line") {
                const open = e.opening === true
                add((open ? "o" : "l") + col, { stroke: col, w: st.line, dash: open, order: 2 }, ringPoints(pts, false))
                continue
            }
            const series = e.shape === "series"
            const dash = e.opening === true || series
            const fill = Theme.alpha(col, series ? st.seriesFill : st.fill)
            const holes = listOf(e.holes)
            if (holes.length > 0) {
                single.push({ stroke: col, w: st.area, fill: fill, dash: dash, odd: true, flat: false, order: 1,
                              paths: [ringPoints(pts, true)].concat(holes.map(h => ringPoints(listOf(h), true))) })
            } else {
                add((dash ? "d" : "a") + (series ? "s" : "") + col, { stroke: col, w: st.area, fill: fill, dash: dash, order: 1 },
                    ringPoints(pts, true, true))
            }
            if (series) {
                const m = listOf(e.members)
                for (let i = 0; i + 3 < m.length; i += 4)
                    add("m" + col, { stroke: col, w: st.members, flat: true, order: 3 },
                        [Qt.point(m[i], m[i + 1]), Qt.point(m[i + 2], m[i + 3])])
                if (pts.length >= 4)
                    add("s" + col, { stroke: col, w: st.support, order: 4 }, ringPoints(pts.slice(0, 4), false))
            }
        }
        const out = single.concat(Object.keys(groups).map(k => groups[k]))
        out.sort((a, b) => a.order - b.order)
        return out
    }
    // A count's squares keep their size on the screen, so they are laid out
    // again when the strokes follow the zoom.
    function squareGroups(els, styleName, k) {
        const st = markStyles[styleName]
        const groups = {}
        const h = st.square / 2 / k
        for (const e of els) {
            if (!e || e.shape !== "count")
                continue
            const col = e.color ? String(e.color) : String(Theme.brand)
            let g = groups[col]
            if (!g)
                g = groups[col] = { stroke: styleName === "sel" ? "#FFFFFF" : col, w: st.border, fill: Theme.alpha(col, 0.55),
                                    odd: false, flat: false, dash: false, paths: [] }
            const pts = listOf(e.pts)
            for (let i = 0; i + 1 < pts.length; i += 2) {
                const x = pts[i], y = pts[i + 1]
                g.paths.push([Qt.point(x - h, y - h), Qt.point(x + h, y - h), Qt.point(x + h, y + h), Qt.point(x - h, y + h),
                              Qt.point(x - h, y - h)])
            }
        }
        return Object.keys(groups).map(c => groups[c])
    }
    readonly property var selEls: pageEls.filter(e => e && (String(e.key) === sel || hl[String(e.key)] === true))
    readonly property var hoverEls: hoverKey === "" || hoverKey === sel || hl[hoverKey] === true ? []
                                    : pageEls.filter(e => e && String(e.key) === hoverKey)
    readonly property var markDrawing: markGroups(pageEls, "base")
    readonly property var markSquares: squareGroups(pageEls, "base", strokeK)
    readonly property var markOver: markGroups(hoverEls, "hover").concat(markGroups(selEls, "sel"))
    readonly property var markOverSquares: squareGroups(selEls, "sel", strokeK)

    property string sel: ""
    readonly property var selEl: sel === "" ? null : firstWithKey(elements, sel)
    readonly property var selRebar: sel === "" ? null : firstWithKey(rebars, sel)

    property bool showPages: true
    property bool showData: true
    property bool dataTall: false
    property bool labels: true
    property string dataMode: "table"
    property int groupBy: 0
    readonly property bool byStage: isVik && d.staged === true
    readonly property var groupKeys: byStage ? ["subject", "kind", "level", "pageName", "stage"]
                                             : ["subject", "kind", "level", "pageName"]
    readonly property var groupNames: isVik ? (byStage ? ["Предмет", "Мрежа", "Трасе", "Чертеж", "Етап"]
                                                       : ["Предмет", "Мрежа", "Трасе", "Чертеж"])
                                    : part === "kol" ? ["Предмет", "Вид", "Ниво", "Чертеж"]
                                                     : ["Предмет", "Раздел", "Ниво", "Чертеж"]
    onGroupKeysChanged: if (groupBy >= groupKeys.length) groupBy = 0

    property real zoom: 1
    readonly property real k: page !== null && page.width > 0 && sheet.width > 0 ? sheet.width / page.width : 1
    // The scale the outlines are stroked for. The markings lie in page points
    // under one transform, so a zoom step only moves that transform; the
    // strokes follow once the zoom has rested, not at every step.
    property real strokeK: k
    property bool zooming: false
    onKChanged: {
        if (zooming) {
            strokeRest.restart()
        } else {
            strokeRest.stop()
            strokeK = k
        }
    }
    Timer {
        id: strokeRest
        interval: 120
        onTriggered: view.strokeK = view.k
    }
    // The area or series under the pointer, by the same test as a tap.
    property string hoverKey: ""
    // The part of the page shown in the drawing area, in page points.
    readonly property rect shownPage: k > 0 ? Qt.rect((flick.contentX - sheet.x) / k, (flick.contentY - sheet.y) / k,
                                                        flick.width / k, flick.height / k) : Qt.rect(0, 0, 0, 0)

    property var hl: ({})
    property int hlIndex: -1
    property int hlCount: 0
    property int specIndex: -1
    // What the highlighted row was when it was picked (its code and keys), so
    // that a re-read which puts another row at that position drops the
    // highlight instead of naming the other row.
    property string hlWhat: ""
    property string specWhat: ""
    readonly property var specRows: isWood ? listOf(d.timber) : isSteel ? listOf(d.steel) : []

    readonly property var notes: notesOf(d)

    readonly property var modes: isVik ? [["table", "Таблица"], ["report", "Справка"], ["total", "Общо"], ["source", "Преписано"], ["estimate", "Сметка"]]
                               : isSteel ? [["table", "Таблица"], ["report", "Справка"], ["total", "Общо"], ["steel", "Стомана"], ["estimate", "Сметка"]]
                               : isWood ? [["table", "Таблица"], ["report", "Справка"], ["total", "Общо"], ["timber", "Спецификация"], ["estimate", "Сметка"]]
                               : isArh ? [["table", "Таблица"], ["report", "Справка"], ["total", "Общо"], ["estimate", "Сметка"]]
                               : [["table", "Таблица"], ["report", "Справка"], ["total", "Общо"], ["rebar", "Армировка"], ["estimate", "Сметка"]]
    readonly property var cols: colsOf(part, byStage)
    readonly property int colsW: cols.reduce((s, c) => s + c.w, 0) + 20
    readonly property string swatchKey: part === "kol" ? "kind" : "group"

    readonly property string title: isVik ? "Количества — външни ВиК мрежи"
                                  : isSteel ? "Количества — метални конструкции"
                                  : isWood ? "Количества — дървени конструкции"
                                  : isArh ? "Количества — част Архитектура"
                                  : "Количества — част Конструктивна"
    readonly property string icon: isVik ? "plumbing" : isSteel ? "construction" : isWood ? "carpenter"
                                 : isArh ? "architecture" : "straighten"
    readonly property string subtitle: subtitleOf()
    readonly property string statusText: statusOf()
    readonly property string counterText: counterOf()
    readonly property bool counterAlert: dataMode === "estimate" && (num0(est.errors) !== 0 || num0(d.pending) !== 0)
    readonly property string emptyText: isVik ? (d.exists === true
                                                 ? "Нищо още не е върху ситуацията — асистентът калибрира ситуацията и посочва трасетата върху нея."
                                                 : "Още няма количества — помолете асистента да извади количествата за външните ВиК мрежи от чертежите.")
                                      : isSteel ? "Още няма маркировки — помолете асистента да извади металните конструкции от чертежите."
                                      : isWood ? "Още няма маркировки — помолете асистента да извади дървените конструкции от чертежите."
                                      : "Още няма очертани елементи — помолете асистента да извади количествата от чертежите."
    // Laid out with its data (screenshot runs wait for it).
    readonly property bool ready: area.width > 0

    // ---- Helpers -----------------------------------------------------------

    function listOf(v) { return Array.isArray(v) ? v : (v && typeof v === "object" && v.length !== undefined ? Array.from(v) : []) }
    function mapOf(v) { return v && typeof v === "object" ? v : ({}) }
    function str0(v) { return v === undefined || v === null || String(v) === "" ? "0" : String(v) }
    function num0(v) { const n = Number(v); return isFinite(n) ? n : 0 }
    function firstWithKey(list, key) {
        const hit = list.find(e => e && e.key === key)
        return hit !== undefined ? hit : null
    }

    function notesOf(m) {
        const out = []
        for (const t of listOf(m.errors)) out.push({ sev: "error", text: String(t) })
        for (const t of listOf(m.warnings)) out.push({ sev: "warn", text: String(t) })
        for (const t of listOf(m.scope)) out.push({ sev: "info", text: String(t) })
        return out
    }

    function subtitleOf() {
        const n = elements.length
        if (isVik) {
            let s = n + " маркировки · " + str0(d.pipes) + " m тръби · " + str0(d.excavation) + " m³ изкоп · "
                    + num0(d.billRows) + " реда в сметката · " + pages.length + " страници"
            if (num0(d.pending) !== 0) s += " · " + num0(d.pending) + " незавършени"
            if (num0(d.bigDiffs) !== 0) s += " · " + num0(d.bigDiffs) + " разлики с проектанта над 5 %"
            return s
        }
        if (isSteel)
            return n + " маркировки · " + str0(d.steelWeight) + " kg стомана · " + str0(d.steelSurface)
                    + " m² за боядисване · " + pages.length + " страници"
        if (isWood)
            return n + " маркировки · " + listOf(d.woodTotals).length + " вида · " + str0(d.timberVolume)
                    + " m³ дървен материал · " + pages.length + " страници"
        if (isArh)
            return n + " маркировки · " + listOf(d.arhTotals).length + " вида · " + pages.length + " страници"
        return n + " елемента · " + rebars.length + " надписа с армировка · " + pages.length + " страници"
    }

    function statusOf() {
        if (specIndex >= 0 && sel === "")
            return "Спецификация, ред " + (specIndex + 1) + " · " + hlCount + " маркировки"
        if (hlIndex >= 0 && sel === "") {
            const r = hlIndex < estRows.length ? estRows[hlIndex] : null
            if (!r)
                return ""
            return "Ред " + (r.code ? r.code + " · " : "") + "хванати " + hlCount + " маркировки"
        }
        if (selEl !== null)
            return selEl.status !== undefined ? String(selEl.status) : ""
        if (selRebar !== null) {
            const r = selRebar
            let s = "№ " + r.no
            if (r.element) s += " · " + r.element
            s += " · " + r.text + " · " + r.bars + " пръти · " + r.length + " m · " + r.weight + " kg"
            if (r.original) s += " · на чертежа: " + r.original
            return s
        }
        return ""
    }

    function counterOf() {
        switch (dataMode) {
        case "rebar": return barList.length + " позиции · " + rebars.length + " надписа"
        case "timber": return listOf(d.timber).length + " реда · " + str0(d.timberVolume) + " m³"
        case "steel": return listOf(d.steel).length + " реда · " + str0(d.steelWeight) + " kg"
        case "source": return "траншеите, таблиците на надлъжните профили и броеното — както са преписани от чертежите"
        case "estimate":
            if (est.exists !== true)
                return "няма сметка"
            let s = num0(est.rows) + " реда"
            if (num0(est.errors) !== 0) s += " · грешки " + num0(est.errors)
            if (num0(est.warnings) !== 0) s += " · внимание " + num0(est.warnings)
            if (num0(d.pending) !== 0) s += " · НЕПЪЛНА: " + num0(d.pending) + " неща още не са върху ситуацията"
            return s
        }
        return (elements.length + rebars.length) + " маркировки"
    }

    // The estimate's displayed lines: sections with their rows, sub-rows and
    // totals, then the checks.
    function flattenEstimate(e) {
        const out = []
        for (const s of listOf(e.sections)) {
            out.push({ t: "section", name: s.name })
            for (const r of listOf(s.rows)) {
                out.push(Object.assign({}, r, { t: "row" }))
                for (const c of listOf(r.children))
                    out.push(Object.assign({}, c, { t: "row" }))
            }
            for (const t of listOf(s.totals))
                out.push({ t: "total", unit: t.unit, quantity: t.quantity })
        }
        const checks = listOf(e.checks)
        if (checks.length > 0) {
            out.push({ t: "section", name: "Проверки" })
            for (const c of checks)
                out.push({ t: "check", error: c.error, message: c.message, code: c.code, markups: listOf(c.markups) })
        }
        return out
    }
    function rowIdentity(r, keys) {
        return r ? JSON.stringify([r.code !== undefined ? String(r.code) : "", listOf(keys)]) : ""
    }
    onEstRowsChanged: {
        if (hlIndex >= 0 && specIndex < 0) {
            const r = hlIndex < estRows.length ? estRows[hlIndex] : null
            if (rowIdentity(r, r ? r.markups : []) !== hlWhat)
                clearHl()
        }
    }
    onSpecRowsChanged: {
        if (specIndex >= 0) {
            const r = specIndex < specRows.length ? specRows[specIndex] : null
            if (rowIdentity(r, r ? r.keys : []) !== specWhat)
                clearHl()
        }
    }

    // A number with exactly dec decimals and a decimal comma; halves go up
    // and a value that comes to zero has no minus sign.
    function num(v, dec) {
        const p = Math.pow(10, dec)
        let r = Math.round(Number(v) * p) / p
        if (r === 0 || !isFinite(r))
            r = 0
        return r.toFixed(dec).replace(".", ",")
    }

    // ---- Selection and highlight -----------------------------------------------

    function clearHl() {
        hl = {}
        hlIndex = -1
        hlCount = 0
        specIndex = -1
        hlWhat = ""
        specWhat = ""
    }
    onDataModeChanged: if (["estimate", "timber", "steel", "source"].indexOf(dataMode) < 0) clearHl()

    property var _centerTarget: null
    function pick(e) {
        if (!e)
            return
        clearHl()
        sel = String(e.key)
        // A marking without a page (its sheet has none) is selected in place:
        // there is no sheet to turn to and its coordinates belong elsewhere.
        if (e.page > 0 && pageNo !== e.page) {
            pageNo = e.page
            zoom = 2.5
        }
        if (e.page > 0) {
            _centerTarget = e
            Qt.callLater(centerLater)
        }
    }
    function centerLater() {
        const e = _centerTarget
        _centerTarget = null
        centerOn(e)
    }
    function pickKey(key) {
        const e = firstWithKey(elements, key)
        if (e !== null)
            pick(e)
        else {
            const r = firstWithKey(rebars, key)
            if (r !== null)
                pick(r)
        }
    }
    function pickRow(r, index) {
        specIndex = -1
        const keys = r && r.markups ? listOf(r.markups) : []
        const map = {}
        let first = null, onPage = null
        for (const key of keys) {
            map[key] = true
            let m = firstWithKey(elements, key)
            if (m === null)
                m = firstWithKey(rebars, key)
            if (m === null)
                continue
            if (first === null)
                first = m
            if (onPage === null && page !== null && m.page === page.n)
                onPage = m
        }
        hl = map
        hlIndex = index
        hlCount = keys.length
        hlWhat = index >= 0 ? rowIdentity(r, keys) : ""
        specWhat = ""
        sel = ""
        if (onPage === null && first !== null && first.page > 0)
            pageNo = first.page
    }
    function pickSpec(r, index) {
        const keys = r && r.keys ? listOf(r.keys) : []
        pickRow({ markups: keys }, -1)
        specIndex = index
        specWhat = rowIdentity(r, keys)
    }
    function centerOn(e) {
        if (!e)
            return
        const b = e.bbox && e.bbox.length >= 4 ? e.bbox : [Number(e.x) || 0, Number(e.y) || 0, 0, 0]
        const cx = sheet.x + (b[0] + b[2] / 2) * k
        const cy = sheet.y + (b[1] + b[3] / 2) * k
        flick.contentX = clamp(cx - flick.width / 2, 0, flick.contentWidth - flick.width)
        flick.contentY = clamp(cy - flick.height / 2, 0, flick.contentHeight - flick.height)
    }
    function clamp(v, lo, hi) { return Math.max(lo, Math.min(v, Math.max(lo, hi))) }

    function applyFocus() {
        if (AppState.kolFocus !== part)
            return
        AppState.kolFocus = ""
        dataMode = "estimate"
        showData = true
        dataTall = true
    }
    Connections {
        target: AppState
        function onKolFocusChanged() { view.applyFocus() }
    }
    Component.onCompleted: applyFocus()

    // ---- Sheet geometry, zoom and hit test -----------------------------------------

    onPageNoChanged: {
        zoom = 1
        flick.contentX = 0
        flick.contentY = 0
    }
    function zoomAt(f, px, py) {
        const z = Math.max(1, Math.min(10, zoom * f))
        if (z === zoom)
            return
        const fx = sheet.width > 0 ? (flick.contentX + px - sheet.x) / sheet.width : 0
        const fy = sheet.height > 0 ? (flick.contentY + py - sheet.y) / sheet.height : 0
        zooming = true
        zoom = z
        zooming = false
        flick.contentX = clamp(sheet.x + fx * sheet.width - px, 0, flick.contentWidth - flick.width)
        flick.contentY = clamp(sheet.y + fy * sheet.height - py, 0, flick.contentHeight - flick.height)
    }
    function fit() {
        zoom = 1
        flick.contentX = 0
        flick.contentY = 0
    }
    function inRing(arr, x, y) {
        const n = Math.floor(listOf(arr).length / 2)
        let inside = false
        for (let i = 0, j = n - 1; i < n; j = i++) {
            const xi = arr[2 * i], yi = arr[2 * i + 1], xj = arr[2 * j], yj = arr[2 * j + 1]
            if ((yi > y) !== (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                inside = !inside
        }
        return inside
    }
    function segDist(px, py, ax, ay, bx, by) {
        const dx = bx - ax, dy = by - ay
        const len2 = dx * dx + dy * dy
        const t = len2 > 0 ? Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / len2)) : 0
        return Math.hypot(px - ax - t * dx, py - ay - t * dy)
    }
    function hitTest(x, y) {
        let best = ""
        let bestD = 7 / k
        for (const e of pageEls) {
            const p = listOf(e.pts)
            if (e.shape === "count") {
                for (let i = 0; i + 1 < p.length; i += 2) {
                    const dd = Math.hypot(p[i] - x, p[i + 1] - y)
                    if (dd <= bestD) { bestD = dd; best = String(e.key) }
                }
            } else if (e.shape === "line") {
                for (let i = 0; i + 3 < p.length; i += 2) {
                    const dd = segDist(x, y, p[i], p[i + 1], p[i + 2], p[i + 3])
                    if (dd <= bestD) { bestD = dd; best = String(e.key) }
                }
            }
        }
        return best !== "" ? best : areaAt(x, y)
    }
    // The smallest area or series whose outline holds the page point (holes
    // left out); the hover and the tap share it.
    function areaAt(x, y) {
        let best = ""
        let bestArea = Infinity
        for (const e of pageEls) {
            if (e.shape === "count" || e.shape === "line")
                continue
            const b = listOf(e.bbox)
            if (b.length >= 4 && (x < b[0] || y < b[1] || x > b[0] + b[2] || y > b[1] + b[3]))
                continue
            let inside = inRing(listOf(e.pts), x, y)
            for (const h of listOf(e.holes))
                if (inRing(listOf(h), x, y))
                    inside = !inside
            if (!inside)
                continue
            const a = b.length >= 4 ? b[2] * b[3] : 0
            if (a < bestArea) { bestArea = a; best = String(e.key) }
        }
        return best
    }

    // ---- Column sets of the item table -------------------------------------

    function col(k, t, w, r, b) { return { k: k, t: t, w: w, r: r === true, b: b === true } }
    function colsOf(p, staged) {
        const R = true, B = true
        if (p === "kola")
            return [col("page", "Стр.", 44, R), col("no", "№", 44, R), col("group", "Раздел", 170), col("subject", "Вид", 230),
                    col("level", "Ниво", 90), col("id", "Елемент", 150), col("method", "Начин", 64),
                    col("amount", "Количество", 96, R, B), col("unit", "Мярка", 52), col("height", "Височина", 72, R),
                    col("qty", "Изчисление", 280), col("note", "Бележки", 300)]
        if (p === "kold")
            return [col("page", "Стр.", 44, R), col("no", "№", 44, R), col("group", "Раздел", 170), col("subject", "Вид", 210),
                    col("level", "Ниво", 80), col("id", "Елемент", 130), col("method", "Начин", 84),
                    col("section", "Сечение, cm", 84), col("step", "Стъпка / бр.", 120), col("pieces", "Парчета", 64, R),
                    col("length", "Дължина, m", 84, R), col("amount", "Количество", 90, R, B), col("unit", "Мярка", 52),
                    col("qty", "Изчисление", 300), col("note", "Бележки", 300)]
        if (p === "kolm")
            return [col("page", "Стр.", 44, R), col("no", "№", 44, R), col("group", "Раздел", 170), col("subject", "Вид", 150),
                    col("level", "Ниво", 90), col("id", "Елемент", 120), col("method", "Начин", 84),
                    col("profile", "Профил", 130), col("grade", "Клас", 64), col("mark", "Марка", 70),
                    col("amount", "Количество", 84, R), col("unit", "Мярка", 48), col("weight", "Тегло, kg", 90, R, B),
                    col("surface", "Повърхн., m²", 90, R), col("qty", "Изчисление", 300), col("note", "Бележки", 300)]
        if (p === "vik") {
            const c = [col("page", "Стр.", 44, R), col("no", "№", 44, R), col("group", "Мрежа", 170), col("what", "Вид", 150),
                       col("level", "Трасе", 170), col("id", "Елемент", 170), col("subject", "Предмет", 240)]
            if (staged)
                c.push(col("stage", "Етап", 90))
            return c.concat([col("amount", "L / бр.", 76, R, B), col("unit", "Мярка", 62), col("plan", "По ситуация, m", 128, R),
                             col("depth", "Дълбочина, m", 112, R), col("cls", "До, m", 64, R), col("trench", "Траншея", 84),
                             col("width", "B, m", 56, R), col("exc", "Изкоп, m³", 86, R, B), col("bed", "Подложка, m³", 96, R),
                             col("sand", "Пясък, m³", 80, R), col("back", "Засипка, m³", 90, R), col("shor", "Укрепване, m²", 100, R),
                             col("note", "Бележки", 380)])
        }
        return [col("page", "Стр.", 44, R), col("id", "Елемент", 76), col("kind", "Вид", 132), col("level", "Ниво", 126),
                col("pageName", "Чертеж", 240), col("height", "Височина", 76, R), col("area", "Площ", 78, R),
                col("perimeter", "Периметър", 90, R), col("volume", "Обем", 78, R, B), col("frame", "Обрамчване", 100, R, B),
                col("note", "Бележки", 300)]
    }
    function estColsOf(vik, ref) {
        const R = true, B = true
        if (vik) {
            const c = [col("code", "Код", 60), col("name", "Наименование", 440), col("unit", "м-ка", 56),
                       col("quantity", "К-во", 100, R, B)]
            if (ref)
                c.push(col("theirs", "По проектанта", 110, R), col("pct", "Разлика", 80, R))
            return c.concat([col("count", "Хванати", 70, R), Object.assign(col("query", "Заявка", 560), { m: true }),
                             col("note", "Основание", 420)])
        }
        return [col("code", "Код", 70), col("name", "Наименование", 360), col("unit", "м-ка", 56),
                col("quantity", "К-во", 100, R, B), col("count", "Хванати", 70, R),
                Object.assign(col("query", "Заявка", 440), { m: true }), col("note", "Бележка", 300)]
    }

    function specColsOf(which) {
        const R = true, B = true
        if (which === "steel")
            return [col("number", "№", 40, R), col("mark", "Марка", 76), col("label", "Профил", 200), col("family", "Семейство", 220),
                    col("grade", "Клас", 64), col("count", "Брой", 56, R), col("pieceLength", "Парче, m", 70, R),
                    col("length", "Дължина, m", 84, R), col("area", "Площ, m²", 74, R), col("unitMass", "Маса на ед.", 128, R),
                    col("weight", "Тегло, kg", 90, R, B), col("surface", "Повърхн., m²", 90, R), col("pages", "Стр.", 50),
                    col("notes", "Бележки", 240)]
        if (which === "timber")
            return [col("number", "№", 40, R), col("kind", "Вид", 150), col("subject", "Предмет", 240), col("pages", "Стр.", 60),
                    col("section", "Сечение b×h, cm", 110), col("pieceLength", "Дължина на парче, m", 130, R),
                    col("count", "Брой", 60, R), col("totalLength", "Обща дължина, m", 120, R), col("area", "Площ, m²", 90, R),
                    col("volume", "Обем, m³", 90, R, B)]
        return [col("n", "Поз.", 44, R), col("drawing", "Чертеж", 190), col("element", "Елемент", 130), col("notation", "Запис", 128),
                col("sketch", "Схема", 162), col("shape", "Форма", 88), col("dims", "Размери, cm", 132), col("count", "Брой", 56, R),
                col("diameter", "Ø, mm", 56, R), col("L", "L, cm", 62, R), col("length", "Дължина, m", 88, R),
                col("kgm", "kg/m", 58, R), col("weight", "Тегло, kg", 84, R)]
    }

    // One record per distinct value of the grouping property, in the order
    // the values first occur, with the part's sums over the raw numbers.
    function reportOf(els, key) {
        const out = []
        const byName = {}
        for (const e of els) {
            if (!e)
                continue
            const raw = e[key]
            const g = raw === undefined || raw === null ? "" : String(raw)
            let r = byName[g]
            if (r === undefined) {
                r = byName[g] = { name: g, count: 0, color: e.color !== undefined && e.color !== null ? String(e.color) : "",
                                  area: 0, perimeter: 0, volume: 0, frame: 0, m2: 0, m: 0, pcs: 0,
                                  pieces: 0, length: 0, weight: 0, surface: 0, excavation: 0, backfill: 0, shoring: 0 }
                out.push(r)
            }
            r.count += 1
            const v = mapOf(e.v)
            if (isVik) {
                r.pcs += num0(v.count)
                r.length += num0(v.length)
                r.excavation += num0(v.excavation)
                r.backfill += num0(v.backfill)
                r.shoring += num0(v.shoring)
            } else if (isSteel) {
                r.weight += num0(v.weight)
                r.surface += num0(v.surface)
            } else if (isWood) {
                r.pieces += num0(v.pieces)
                r.length += num0(v.length)
                r.area += num0(v.area)
                r.volume += num0(v.volume)
            } else if (isArh) {
                if (v.unit === "m²")
                    r.m2 += num0(v.qty)
                else if (v.unit === "m")
                    r.m += num0(v.qty)
                else
                    r.pcs += num0(v.qty)
            } else {
                r.area += num0(v.area)
                r.perimeter += num0(v.perimeter)
                r.volume += num0(v.volume)
                r.frame += num0(v.frame)
            }
        }
        return out
    }
    // A sum in its shortest decimal form; the noise that adding fractions
    // leaves (0.1 + 0.2) is dropped at 12 significant digits.
    function plainNum(v) {
        const n = Number(Number(v).toPrecision(12))
        return isFinite(n) ? String(n === 0 ? 0 : n) : "0"
    }

    function sourceRowsOf(blocks) {
        const out = []
        let w = 400
        for (const b of blocks) {
            if (!b)
                continue
            const cols = listOf(b.cols)
            w = Math.max(w, cols.reduce((s, c) => s + num0(c ? c.w : 0), 0) + 20)
            out.push({ t: "title", title: b.title !== undefined ? String(b.title) : "", sub: b.sub !== undefined ? String(b.sub) : "" })
            out.push({ t: "head", cols: cols })
            for (const r of listOf(b.rows))
                out.push({ t: "row", cols: cols, cells: listOf(r ? r.cells : []),
                           key: r && r.key !== undefined && r.key !== null ? String(r.key) : "" })
            out.push({ t: "gap" })
        }
        out.w = w
        return out
    }

    function cell(e, key) {
        const v = e ? e[key] : undefined
        return v === undefined || v === null ? "" : String(v)
    }

    // ---- Markings ------------------------------------------------------------

    // A label box over the sheet: the text plus 10 by 4 pixels.
    component MarkLabel: Rectangle {
        id: lab
        property string text: ""
        property color edge: Theme.ink
        property bool strong: false
        width: labText.implicitWidth + 10
        height: labText.implicitHeight + 4
        radius: 3
        color: "#FFFFFF"
        border.color: edge
        border.width: strong ? 1.5 : 1
        PText {
            id: labText
            anchors.centerIn: parent
            text: lab.text
            size: 10.5
            weight: lab.strong ? 700 : 500
            color: Theme.ink
        }
    }

    // One marking of the take-off: an area with holes, a line, counted
    // points or a series of members, in page points (the layer under it
    // carries the zoom). Its outline is drawn in the page's shared paths; the
    // marking itself makes only what it shows right now: its label, its
    // vertex handles and its tooltip. Clicks and hovering go to the sheet's
    // own hit test.
    component Markup: Item {
        id: mk
        required property var modelData
        readonly property var el: modelData
        readonly property string key: el && el.key !== undefined ? String(el.key) : ""
        readonly property bool isPicked: view.sel !== "" && view.sel === key
        readonly property bool isSel: isPicked || view.hl[key] === true
        readonly property real kk: view.k
        readonly property bool isLine: el.shape === "line"
        readonly property bool isCount: el.shape === "count"
        readonly property bool isSeries: el.shape === "series"
        readonly property var pts: view.listOf(el.pts)
        readonly property var bbox: view.listOf(el.bbox).length >= 4 ? el.bbox : [0, 0, 0, 0]
        readonly property color col: el.color ? el.color : Theme.brand
        readonly property bool hovered: !isLine && !isCount && view.hoverKey !== "" && view.hoverKey === key
        readonly property real strokeW: isLine ? (isSel ? 4 : 2.6) : (isSel ? 3 : hovered ? 2.4 : 1.6)
        readonly property real fillOpacity: isLine ? 0 : isSeries ? (isSel ? 0.22 : hovered ? 0.16 : 0.08)
                                                                : (isSel ? 0.42 : hovered ? 0.32 : 0.2)
        readonly property bool dashed: el.opening === true || isSeries
        readonly property bool hasSupport: isSeries && pts.length >= 4
        // A count's squares: one per whole pair of numbers, this wide on the screen.
        readonly property int squares: isCount ? Math.floor(pts.length / 2) : 0
        readonly property real squareSize: isSel ? 13 : 10
        readonly property bool labelFits: (isLine || isCount) ? view.zoom >= 2 : bbox[2] * kk >= 22
        readonly property bool labelShown: view.labels && (labelFits || isPicked || hovered)
        readonly property bool handlesShown: isPicked && !isCount
        readonly property string labelText: el.label !== undefined ? String(el.label) : ""
        // A label is made only while it shows and its marking is in sight.
        readonly property bool labelMade: labelShown && labelText !== "" && (isPicked || hovered || inSight())
        anchors.fill: parent
        z: isSel ? 2 : hovered ? 1 : isLine ? 0.5 : 0

        function inSight() {
            const r = view.shownPage
            const b = isCount && pts.length >= 2 ? [pts[0], pts[1], 0, 0] : bbox
            const m = 60 / kk
            return b[0] + b[2] >= r.x - m && b[1] + b[3] >= r.y - m && b[0] <= r.x + r.width + m && b[1] <= r.y + r.height + m
        }
        function scaled(arr, close) { return pointsOf(arr, close, kk) }
        function segs(arr) { return segsOf(arr, kk) }
        function pointsOf(arr, close, f) {
            const out = []
            for (let i = 0; i + 1 < arr.length; i += 2)
                out.push(Qt.point(arr[i] * f, arr[i + 1] * f))
            if (close && out.length > 0)
                out.push(out[0])
            return out
        }
        function segsOf(arr, f) {
            const out = []
            for (let i = 0; i + 3 < arr.length; i += 4)
                out.push([Qt.point(arr[i] * f, arr[i + 1] * f), Qt.point(arr[i + 2] * f, arr[i + 3] * f)])
            return out
        }

        // The tooltip is made only while the pointer is over the marking:
        // a popup per marking would weigh on a page of thousands.
        Loader {
            active: mk.hovered && mk.el.tip !== undefined && String(mk.el.tip) !== ""
            sourceComponent: DocTip {
                visible: true
                delay: 300
                text: String(mk.el.tip)
            }
        }
        Loader {
            anchors.fill: parent
            active: mk.handlesShown
            sourceComponent: Item {
                Repeater {
                    model: Math.floor(mk.pts.length / 2)
                    Rectangle {
                        objectName: "vertexHandle"
                        required property int index
                        x: mk.pts[2 * index] - 4
                        y: mk.pts[2 * index + 1] - 4
                        width: 8
                        height: 8
                        // Drawn at its own size whatever the zoom.
                        scale: 1 / mk.kk
                        radius: 4
                        color: "#FFFFFF"
                        border.width: 2
                        border.color: Theme.danger
                    }
                }
            }
        }
        // Labels lie over the sheet unscaled, in its own pixels, so that the
        // scene graph draws them in a few batches.
        Loader {
            parent: labelLayer
            active: mk.labelMade
            z: mk.z
            sourceComponent: MarkLabel {
                objectName: "markLabel"
                text: mk.labelText
                edge: mk.col
                strong: mk.isSel
                x: (mk.isCount ? (mk.pts.length >= 2 ? mk.pts[0] : 0) : mk.bbox[0] + mk.bbox[2] / 2) * mk.kk - width / 2
                y: mk.isSeries ? (mk.bbox[1] + mk.bbox[3] / 2) * mk.kk - height / 2
                   : mk.isCount ? (mk.pts.length >= 2 ? mk.pts[1] : 0) * mk.kk - 8 - height
                   : mk.bbox[1] * mk.kk - 3 - height
            }
        }
    }

    // One shared path of markings: its outlines, strokes and fill.
    component MarkPaths: Shape {
        id: mp
        required property var modelData
        objectName: "markShape"
        anchors.fill: parent
        // Strokes are triangulated off the GUI thread.
        asynchronous: true
        ShapePath {
            strokeColor: mp.modelData.stroke
            strokeWidth: mp.modelData.w / view.strokeK
            fillColor: mp.modelData.fill
            fillRule: mp.modelData.odd ? ShapePath.OddEvenFill : ShapePath.WindingFill
            capStyle: mp.modelData.flat ? ShapePath.FlatCap : ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            strokeStyle: mp.modelData.dash ? ShapePath.DashLine : ShapePath.SolidLine
            dashPattern: [3, 2]
            PathMultiline { paths: mp.modelData.paths }
        }
    }

    // One rebar call-out of the structural part: a dot with its label.
    component RebarMark: Item {
        id: rm
        required property var modelData
        readonly property var r: modelData
        readonly property string key: r && r.key !== undefined ? String(r.key) : ""
        readonly property bool isSel: (view.sel !== "" && view.sel === key) || view.hl[key] === true
        readonly property color col: r.sketch === true ? "#1B5E20" : "#C92A2A"
        readonly property bool hovered: hit.containsMouse
        readonly property bool labelShown: (view.labels && view.zoom >= 2) || isSel || hovered
        readonly property string labelText: r.text + " = " + r.weight + " kg"
        readonly property string tip: {
            const lines = ["№ " + r.no + (r.element ? " · " + r.element : "")]
            if (r.original)
                lines.push("на чертежа: " + r.original)
            lines.push(r.bars + " пръти · " + r.length + " m · " + r.weight + " kg")
            if (r.sketch !== true)
                lines.push("без схема (спецификация)")
            return lines.join("\n")
        }
        x: (Number(r.x) || 0) * view.k
        y: (Number(r.y) || 0) * view.k
        z: isSel ? 4 : 3

        Rectangle {
            objectName: "rebarDot"
            readonly property real size: rm.isSel ? 13 : 10
            x: -size / 2
            y: -size / 2
            width: size
            height: size
            radius: size / 2
            color: Theme.alpha(rm.col, 0.6)
            border.width: rm.isSel ? 2.5 : 1.5
            border.color: rm.isSel ? "#FFFFFF" : rm.col
        }
        MarkLabel {
            objectName: "rebarLabel"
            visible: rm.labelShown
            text: rm.labelText
            edge: rm.col
            strong: rm.isSel
            x: 9
            y: -2 - height
        }
        MouseArea {
            id: hit
            objectName: "rebarArea"
            x: -9
            y: -9
            width: 18
            height: 18
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: view.sel = rm.key
        }
        Loader {
            active: rm.hovered
            sourceComponent: DocTip {
                visible: true
                delay: 300
                text: rm.tip
            }
        }
    }

    // Bottom bar pieces.
    component Toggle: HoverButton {
        id: tg
        property string label: ""
        property string glyph: ""
        property bool on: false
        height: 26
        width: tgRow.implicitWidth + 16
        radius: 6
        baseColor: on ? Theme.brand : "transparent"
        hoverColor: on ? Theme.brandDark : Qt.rgba(1, 1, 1, 0.08)
        Row {
            id: tgRow
            anchors.centerIn: parent
            spacing: 5
            Icon { anchors.verticalCenter: parent.verticalCenter; name: tg.glyph; size: 15; color: "#FFFFFF" }
            PText { anchors.verticalCenter: parent.verticalCenter; text: tg.label; size: 11.5; weight: 600; color: "#FFFFFF" }
        }
    }
    component BarButton: IconButton {
        width: 26
        height: 26
        radius: 6
        iconSize: 16
        iconColor: Theme.darkSub
        hoverIconColor: "#FFFFFF"
        hoverColor: Qt.rgba(1, 1, 1, 0.1)
    }

    // ---- Layout ----------------------------------------------------------------

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PreviewBar {
            id: bar
            objectName: "previewBar"
            Layout.fillWidth: true
            icon: view.icon
            title: view.title
            subtitle: view.subtitle
            notes: view.notes

            PButton {
                objectName: "estimateButton"
                visible: view.est.exists === true
                text: "КС в Excel…"
                icon: "table_view"
                onClicked: AppState.saveEstimate(view.orderId, view.part)
            }
            PButton {
                objectName: "saveButton"
                text: "Zamrik…"
                icon: "download"
                variant: "primary"
                enabled: view.elements.length + view.rebars.length > 0
                onClicked: AppState.saveQuantities(view.orderId, view.part)
            }
        }

        Card {
            id: card
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 10
            clip: true

            RowLayout {
                anchors.fill: parent
                spacing: 0

                RoundRect {
                    id: strip
                    objectName: "pagesStrip"
                    visible: view.showPages && view.pages.length > 0
                    Layout.fillHeight: true
                    Layout.preferredWidth: 188
                    color: Theme.sidebarBg
                    topLeftRadius: 9
                    bottomLeftRadius: 9
                    topRightRadius: 0
                    bottomRightRadius: 0

                    Rectangle {
                        anchors.right: parent.right
                        width: 1
                        height: parent.height
                        color: Theme.line
                    }
                    ColumnLayout {
                        anchors.fill: parent
                        anchors.rightMargin: 1
                        spacing: 0
                        RowLayout {
                            Layout.margins: 10
                            spacing: 6
                            PText {
                                text: "СТРАНИЦИ"
                                size: 11
                                weight: 700
                                color: Theme.ink2
                                font.letterSpacing: 0.5
                            }
                            PText {
                                text: String(view.pages.length)
                                size: 11.5
                                color: Theme.muted
                            }
                        }
                        ListView {
                            id: pageList
                            objectName: "pageList"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            leftMargin: 8
                            rightMargin: 8
                            bottomMargin: 8
                            clip: true
                            spacing: 8
                            boundsBehavior: Flickable.StopAtBounds
                            model: view.pages
                            ScrollBar.vertical: PScrollBar {}
                            delegate: HoverButton {
                                id: thumb
                                required property var modelData
                                readonly property var pg: modelData
                                readonly property bool current: view.page !== null && view.page.n === pg.n
                                objectName: "pageThumb" + pg.n
                                width: pageList.width - 16
                                height: thumbBox.height + caption.height + 22
                                radius: 9
                                baseColor: current ? Theme.selBg : "#FFFFFF"
                                hoverColor: current ? Theme.selBg : Theme.hoverBg
                                border.width: current ? 1.5 : 1
                                border.color: current ? Theme.brand : Theme.line
                                onClicked: view.pageNo = pg.n
                                Rectangle {
                                    id: thumbBox
                                    x: 7
                                    y: 7
                                    width: thumb.width - 14
                                    height: thumbPic.height
                                    color: "#FFFFFF"
                                    border.color: Theme.lineSoft
                                    Image {
                                        id: thumbPic
                                        width: parent.width
                                        height: thumb.pg.width > 0 ? width * thumb.pg.height / thumb.pg.width : width * 0.6
                                        fillMode: Image.PreserveAspectFit
                                        asynchronous: true
                                        smooth: true
                                        mipmap: true
                                        source: view.orderId !== ""
                                                ? Orders.quantitiesSheetImage(view.orderId, String(thumb.pg.sheet), true, Orders.revision) : ""
                                    }
                                }
                                PText {
                                    id: caption
                                    x: 9
                                    y: thumbBox.y + thumbBox.height + 6
                                    width: thumb.width - 18
                                    text: thumb.pg.n + ". " + thumb.pg.name + "\n" + thumb.pg.count + " маркировки"
                                    size: 11
                                    color: Theme.ink2
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 3
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }

                RoundRect {
                    id: area
                    objectName: "drawingArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: Theme.paperBg
                    topRightRadius: 9
                    bottomRightRadius: 9
                    topLeftRadius: strip.visible ? 0 : 9
                    bottomLeftRadius: strip.visible ? 0 : 9

                    Flickable {
                        id: flick
                        objectName: "flick"
                        anchors.fill: parent
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        readonly property real pad: 18
                        readonly property real fitW: view.page === null || !(view.page.width > 0) ? 0
                                                     : Math.max(10, Math.min(width - 2 * pad,
                                                                             (height - 2 * pad) * view.page.width / view.page.height))
                        contentWidth: Math.max(width, sheet.width + 2 * pad)
                        contentHeight: Math.max(height, sheet.height + 2 * pad)
                        ScrollBar.vertical: PScrollBar {}
                        ScrollBar.horizontal: PScrollBar {}

                        ShadowRect {
                            x: sheet.x
                            y: sheet.y
                            width: sheet.width
                            height: sheet.height
                            visible: view.page !== null
                            blur: 0.85
                            offsetY: 8
                            shadowOpacity: 0.12
                        }
                        Item {
                            id: sheet
                            objectName: "sheet"
                            visible: view.page !== null
                            width: flick.fitW * view.zoom
                            height: view.page !== null && view.page.width > 0 ? width * view.page.height / view.page.width : 0
                            x: Math.max(flick.pad, (flick.contentWidth - width) / 2)
                            y: Math.max(flick.pad, (flick.contentHeight - height) / 2)
                            Rectangle {
                                anchors.fill: parent
                                color: "#FFFFFF"
                            }
                            Image {
                                objectName: "sheetPicture"
                                anchors.fill: parent
                                asynchronous: true
                                smooth: true
                                mipmap: true
                                source: view.orderId !== "" && view.page !== null
                                        ? Orders.quantitiesSheetImage(view.orderId, String(view.page.sheet), false, Orders.revision) : ""
                            }
                            // The markings in page points under the zoom's one transform.
                            Item {
                                objectName: "markLayer"
                                width: view.page !== null ? view.page.width : 0
                                height: view.page !== null ? view.page.height : 0
                                scale: view.k
                                transformOrigin: Item.TopLeft
                                Repeater {
                                    objectName: "markShapes"
                                    model: view.markDrawing
                                    delegate: MarkPaths {}
                                }
                                Repeater {
                                    model: view.markSquares
                                    delegate: MarkPaths {}
                                }
                                Repeater {
                                    objectName: "markOverShapes"
                                    model: view.markOver
                                    delegate: MarkPaths {}
                                }
                                Repeater {
                                    model: view.markOverSquares
                                    delegate: MarkPaths {}
                                }
                                Repeater {
                                    objectName: "markups"
                                    model: view.pageEls
                                    delegate: Markup {}
                                }
                            }
                            Item {
                                id: labelLayer
                                anchors.fill: parent
                            }
                            HoverHandler {
                                objectName: "markHover"
                                cursorShape: view.hoverKey !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
                                onPointChanged: view.hoverKey = hovered && view.k > 0
                                                ? view.areaAt(point.position.x / view.k, point.position.y / view.k) : ""
                                onHoveredChanged: if (!hovered) view.hoverKey = ""
                            }
                            Repeater {
                                objectName: "rebarMarks"
                                model: view.pageRebars
                                delegate: RebarMark {}
                            }
                        }

                        // A plain mouse wheel zooms about the pointer and does not scroll.
                        WheelHandler {
                            objectName: "wheelZoom"
                            target: null
                            acceptedDevices: PointerDevice.Mouse
                            acceptedModifiers: Qt.NoModifier
                            onWheel: event => {
                                view.zoomAt(event.angleDelta.y > 0 ? 1.2 : 1 / 1.2,
                                            point.position.x - flick.contentX, point.position.y - flick.contentY)
                                event.accepted = true
                            }
                        }
                        WheelHandler {
                            target: null
                            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                            acceptedModifiers: Qt.platform.os === "osx" ? Qt.MetaModifier : Qt.ControlModifier
                            onWheel: event => flick.fineZoom(event, point)
                        }
                        WheelHandler {
                            target: null
                            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
                            acceptedModifiers: Qt.platform.os === "osx" ? Qt.ControlModifier : Qt.MetaModifier
                            onWheel: event => flick.fineZoom(event, point)
                        }
                        function fineZoom(event, point) {
                            const dy = event.angleDelta.y !== 0 ? event.angleDelta.y : event.pixelDelta.y
                            view.zoomAt(dy > 0 ? 1.15 : 1 / 1.15, point.position.x - flick.contentX,
                                        point.position.y - flick.contentY)
                            event.accepted = true
                        }
                        // Qt 6.4: scale is the pinch's scale since it began.
                        PinchHandler {
                            property real last: 1
                            target: null
                            onActiveChanged: last = 1
                            onScaleChanged: {
                                if (!active || !(scale > 0))
                                    return
                                view.zoomAt(scale / last, centroid.position.x - flick.contentX,
                                            centroid.position.y - flick.contentY)
                                last = scale
                            }
                        }
                        TapHandler {
                            objectName: "sheetTap"
                            onTapped: (eventPoint) => {
                                const p = sheet.mapFromItem(flick.contentItem, eventPoint.position.x, eventPoint.position.y)
                                view.sel = view.k > 0 && view.page !== null ? view.hitTest(p.x / view.k, p.y / view.k) : ""
                            }
                        }
                    }

                    PText {
                        objectName: "emptyText"
                        anchors.centerIn: parent
                        visible: view.page === null
                        text: view.emptyText
                        size: 12
                        color: Theme.faint
                    }
                }
            }
        }

        DarkPanel {
            id: panel
            objectName: "dataPanel"
            visible: view.showData
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(view.dataTall ? 420 : 260, view.height * (view.dataTall ? 0.6 : 0.42))

            headerData: RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 8
                Rectangle {
                    objectName: "modeSwitch"
                    color: Theme.dark3
                    radius: 8
                    implicitHeight: 28
                    implicitWidth: modeRow.implicitWidth + 6
                    Row {
                        id: modeRow
                        anchors.centerIn: parent
                        spacing: 2
                        Repeater {
                            model: view.modes
                            HoverButton {
                                required property var modelData
                                readonly property bool active: view.dataMode === modelData[0]
                                objectName: "mode_" + modelData[0]
                                width: modeLabel.implicitWidth + 22
                                height: 24
                                radius: 6
                                baseColor: active ? Theme.darkCard : "transparent"
                                hoverColor: active ? Theme.darkCard : Qt.rgba(1, 1, 1, 0.06)
                                onClicked: view.dataMode = modelData[0]
                                PText {
                                    id: modeLabel
                                    anchors.centerIn: parent
                                    text: parent.modelData[1]
                                    size: 12
                                    weight: parent.active ? 600 : 400
                                    color: parent.active ? "#FFFFFF" : Theme.darkSub
                                }
                            }
                        }
                    }
                }
                PText {
                    objectName: "counter"
                    text: view.counterText
                    size: 11.5
                    color: view.counterAlert ? "#FF8A80" : Theme.darkMuted
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                }
                PText {
                    visible: view.dataMode === "report"
                    text: "Групирай по"
                    size: 11.5
                    color: Theme.darkMuted
                }
                Rectangle {
                    objectName: "groupBox"
                    visible: view.dataMode === "report"
                    color: Theme.dark3
                    radius: 6
                    implicitHeight: 26
                    implicitWidth: groupRow.implicitWidth + 16
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.12)
                    Row {
                        id: groupRow
                        anchors.centerIn: parent
                        spacing: 4
                        PText {
                            objectName: "groupName"
                            anchors.verticalCenter: parent.verticalCenter
                            text: view.groupNames[view.groupBy] || ""
                            size: 12
                            color: Theme.darkText
                        }
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "expand_more"
                            size: 16
                            color: Theme.darkMuted
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: mouse => groupMenu.popup(parent, mouse.x, mouse.y)
                    }
                    Menu {
                        id: groupMenu
                        objectName: "groupMenu"
                        Instantiator {
                            model: view.groupNames
                            delegate: MenuItem {
                                required property int index
                                required property var modelData
                                text: modelData
                                onTriggered: view.groupBy = index
                            }
                            onObjectAdded: (i, o) => groupMenu.insertItem(i, o)
                            onObjectRemoved: (i, o) => groupMenu.removeItem(o)
                        }
                    }
                }
                IconButton {
                    objectName: "tallToggle"
                    width: 26
                    height: 26
                    radius: 6
                    icon: view.dataTall ? "expand_more" : "expand_less"
                    iconSize: 17
                    iconColor: Theme.darkMuted
                    hoverIconColor: "#FFFFFF"
                    hoverColor: Qt.rgba(1, 1, 1, 0.1)
                    tip: "Височина"
                    onClicked: view.dataTall = !view.dataTall
                }
            }

            Loader {
                id: body
                objectName: "panelBody"
                anchors.fill: parent
                sourceComponent: view.bodyOf(view.dataMode)
            }
        }

        Rectangle {
            objectName: "bottomBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            color: Theme.dark3

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 6
                Toggle {
                    objectName: "pagesToggle"
                    label: "Страници"
                    glyph: "layers"
                    on: view.showPages
                    onClicked: view.showPages = !view.showPages
                }
                Toggle {
                    objectName: "dataToggle"
                    label: "Данни"
                    glyph: "table_view"
                    on: view.showData
                    onClicked: view.showData = !view.showData
                }
                PText {
                    objectName: "statusLine"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.leftMargin: 6
                    mono: true
                    size: 11
                    color: Theme.darkSub
                    elide: Text.ElideRight
                    text: view.statusText
                }
                PText {
                    objectName: "pageLabel"
                    text: view.page !== null ? "Стр. " + view.page.n + " от " + view.pages.length : ""
                    size: 11.5
                    color: Theme.darkSub
                }
                PText {
                    objectName: "zoomLabel"
                    Layout.leftMargin: 6
                    text: Math.round(view.zoom * 100) + "%"
                    size: 11.5
                    color: Theme.darkSub
                }
                BarButton {
                    objectName: "labelsButton"
                    icon: "label"
                    iconColor: view.labels ? "#FFFFFF" : Theme.darkMuted
                    tip: view.labels ? "Скрий етикетите" : "Покажи етикетите"
                    onClicked: view.labels = !view.labels
                }
                BarButton {
                    objectName: "zoomOutButton"
                    icon: "remove"
                    tip: "Намали"
                    onClicked: view.zoomAt(1 / 1.5, flick.width / 2, flick.height / 2)
                }
                BarButton {
                    objectName: "zoomInButton"
                    icon: "add"
                    tip: "Увеличи"
                    onClicked: view.zoomAt(1.5, flick.width / 2, flick.height / 2)
                }
                BarButton {
                    objectName: "fitButton"
                    icon: "fit_screen"
                    tip: "Цял чертеж"
                    onClicked: view.fit()
                }
            }
        }
    }

    // ---- The tabs of the data panel --------------------------------------------------

    function bodyOf(mode) {
        switch (mode) {
        case "table": return tableComp
        case "report": return reportComp
        case "rebar": return rebarComp
        case "timber": return timberComp
        case "steel": return steelComp
        case "estimate": return estimateComp
        case "source": return sourceComp
        }
        return isVik ? vikTotalComp : isSteel ? steelTotalComp : isWood ? woodTotalComp : isArh ? arhTotalComp : totalComp
    }
    Component { id: estimateComp; KolEstimate { host: view } }
    Component { id: reportComp; KolSums { host: view; kind: "report" } }
    Component { id: totalComp; KolSums { host: view; kind: "kol" } }
    Component { id: arhTotalComp; KolSums { host: view; kind: "kola" } }
    Component { id: woodTotalComp; KolSums { host: view; kind: "kold" } }
    Component { id: steelTotalComp; KolSums { host: view; kind: "kolm" } }
    Component { id: vikTotalComp; KolSums { host: view; kind: "vik" } }
    Component { id: sourceComp; KolSources { host: view } }
    Component { id: steelComp; KolSteel { host: view } }
    Component { id: timberComp; KolTimber { host: view } }
    Component { id: rebarComp; KolRebar { host: view } }

    // ---- The item table ------------------------------------------------------------

    Component {
        id: tableComp
        ListView {
            id: table
            objectName: "itemTable"
            clip: true
            model: view.elements
            contentWidth: view.colsW
            flickableDirection: Flickable.AutoFlickIfNeeded
            boundsBehavior: Flickable.StopAtBounds
            headerPositioning: ListView.OverlayHeader
            ScrollBar.vertical: PScrollBar { dark: true }
            ScrollBar.horizontal: PScrollBar { dark: true }

            Connections {
                target: view
                function onSelChanged() {
                    const at = view.elements.findIndex(e => e && e.key === view.sel)
                    if (view.sel !== "" && at >= 0)
                        table.positionViewAtIndex(at, ListView.Contain)
                }
            }

            header: Rectangle {
                z: 2
                width: view.colsW
                height: 30
                color: Theme.dark3
                Row {
                    x: 10
                    Repeater {
                        model: view.cols
                        TableHeader {
                            required property var modelData
                            dark: true
                            width: modelData.w
                            height: 30
                            text: modelData.t
                            horizontalAlignment: modelData.r ? Text.AlignRight : Text.AlignLeft
                            rightPadding: 8
                            leftPadding: modelData.r ? 0 : 4
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            delegate: Rectangle {
                id: row
                required property var modelData
                required property int index
                readonly property bool selected: view.sel !== "" && modelData.key === view.sel
                objectName: "tableRow" + index
                width: view.colsW
                height: 28
                color: selected ? Theme.alpha(Theme.brand, 0.55)
                     : rowHover.hovered ? Qt.rgba(1, 1, 1, 0.05)
                     : index % 2 === 0 ? Qt.rgba(1, 1, 1, 0.025) : "transparent"
                HoverHandler { id: rowHover }
                TapHandler { onTapped: view.pick(row.modelData) }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.05)
                }
                Row {
                    x: 10
                    Repeater {
                        model: view.cols
                        Item {
                            required property var modelData
                            readonly property bool swatch: modelData.k === view.swatchKey
                            width: modelData.w
                            height: 28
                            Rectangle {
                                visible: parent.swatch
                                x: 4
                                anchors.verticalCenter: parent.verticalCenter
                                width: 10
                                height: 10
                                radius: 2
                                color: row.modelData.color ? row.modelData.color : "transparent"
                            }
                            PText {
                                anchors.fill: parent
                                leftPadding: parent.swatch ? 20 : (parent.modelData.r ? 0 : 4)
                                rightPadding: 8
                                verticalAlignment: Text.AlignVCenter
                                horizontalAlignment: parent.modelData.r ? Text.AlignRight : Text.AlignLeft
                                size: 11.5
                                weight: parent.modelData.b ? 600 : 400
                                color: parent.modelData.b ? "#FFFFFF" : Theme.darkSub
                                elide: Text.ElideRight
                                text: view.cell(row.modelData, parent.modelData.k)
                            }
                        }
                    }
                }
            }
        }
    }
}
