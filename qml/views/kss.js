.pragma library

// Pure functions of the estimate views: the visible rows of a folding bill
// tree, the texts of the analyses and priced bill views and the money reader
// of their fields. The views bind their properties to these; nothing here
// keeps state or calls the models.

function listOf(v) { return Array.isArray(v) ? v : (v && typeof v.length === "number" ? Array.from(v) : []) }
function mapOf(v) { return v && typeof v === "object" && !Array.isArray(v) ? v : ({}) }
function str(v) { return v === undefined || v === null ? "" : String(v) }
function num(v) { const n = Number(v); return isFinite(n) ? n : 0 }

// The rows shown for the nodes (parent first) and the folded ids: one pass
// with a set of hidden ids, so a fold hides its branch at every depth while
// the folds inside it stay as they were. A branch's row is a fresh map:
// `open` first, then the node's own keys; a position's row is its node.
function visibleRows(nodes, closed) {
    const out = []
    const hidden = new Set()
    const folded = mapOf(closed)
    for (const n of listOf(nodes)) {
        const node = mapOf(n)
        const parent = str(node.parent)
        if (parent !== "" && (hidden.has(parent) || folded[parent] === true)) {
            hidden.add(str(node.id))
            continue
        }
        // A position has no fold: its node is its row, so that a fold or new
        // data copy only the branches.
        out.push(str(node.kind) === "item" ? node : Object.assign({ open: folded[str(node.id)] !== true }, node))
    }
    return out
}

// The fold state with the flag of one id flipped, as a new map.
function flipped(closed, id) {
    const copy = Object.assign({}, mapOf(closed))
    copy[id] = !(copy[id] === true)
    return copy
}

// The check notes: errors, then `pre` + each of `middle` as warnings, then
// the warnings.
function notesOf(errors, middle, pre, warnings) {
    const out = []
    for (const e of listOf(errors))
        out.push({ sev: "error", text: str(e) })
    for (const r of listOf(middle))
        out.push({ sev: "warn", text: pre + str(r) })
    for (const w of listOf(warnings))
        out.push({ sev: "warn", text: str(w) })
    return out
}

// The analyses view's subtitle.
function analysesSubtitle(a) {
    const m = mapOf(a)
    const positions = num(m.kssPositions)
    return num(m.count) + " анализа"
        + (positions !== 0 ? " от " + positions + " позиции" : "")
        + " · ставка " + (str(m.rate) || "—") + " €/ч.ч. · " + str(m.params)
}

// The priced bill view's subtitle.
function kscSubtitle(k, ing) {
    if (ing !== null) {
        const term = str(mapOf(ing).term)
        return "по документите на възложителя" + (term !== "" ? " · срок: " + term : "")
    }
    const file = str(mapOf(k).file)
    const ind = str(mapOf(k).indicators)
    return (file !== "" ? "образец: " + file : "без образец на възложителя") + (ind !== "" ? " · " + ind : "")
}

// The coverage rows under a filter.
function specRowsOf(points, filter) {
    const all = listOf(points)
    if (filter === "all")
        return all
    if (filter === "work")
        return all.filter(p => p.state !== "none" && p.state !== "open")
    return all.filter(p => p.state === "gap" || p.state === "open")
}

function specState(p) {
    const m = mapOf(p)
    switch (m.state) {
    case "covered": return "работа → " + str(m.items)
    case "explained": return "работа, без позиция: " + str(m.note)
    case "gap": return "работа, без позиция и без причина"
    case "open": return "неразгледана"
    default: return "без работа" + (str(m.note) !== "" ? ": " + str(m.note) : "")
    }
}

// The colour of a coverage state; `muted` is the theme's muted colour.
function specColor(state, muted) {
    if (state === "covered")
        return "#1E6B3A"
    if (state === "gap" || state === "open")
        return "#B45309"
    return muted
}

// Background and text colour of each price source; any other source takes
// "#EEF0F3" with the theme's muted colour.
const srcColors = {
    "анализ": { bg: "#E6EDF6", fg: "#1F4E8C" },
    "сметка": { bg: "#DCE9FA", fg: "#174A8B" },
    "оценка": { bg: "#FFF4DE", fg: "#8A5A00" },
    "ръчно": { bg: "#E8F5EC", fg: "#1E6B3A" },
    "разпределение": { bg: "#F1EAFB", fg: "#5B3A8C" }
}

// The amount in a typed money text: a decimal comma with spaces or full
// stops between the thousands, or a plain decimal point; NaN when the text
// starts with no number.
function parseMoney(t) {
    let s = str(t).replace(/[\s\u00A0\u202F\uFEFF\u2028\u2029€]/g, "")
    if (s.indexOf(",") >= 0)
        s = s.replace(/\./g, "").replace(",", ".")
    else if (/^[0-9]{1,3}(\.[0-9]{3})+$/.test(s))
        s = s.replace(/\./g, "")
    const m = /^[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?/.exec(s)
    return m ? Number(m[0]) : NaN
}

// Whether a typed text reads as an amount above zero.
function positive(t) {
    const v = parseMoney(t)
    return isFinite(v) && v > 0
}

// The basis line of the selected position's panel.
function basisLine(node, engineering) {
    const n = mapOf(node)
    const basis = str(n.basis)
    const estimate = str(n.estimate)
    const source = str(n.source)
    let out = basis !== "" ? (engineering ? "Цената включва: " : "Основание: ") + basis : ""
    if (estimate !== "" && source !== "оценка" && source !== "сметка")
        out += (out !== "" ? " · " : "") + (basis.startsWith("По сметки:") ? "по сметките " : "оценка ")
            + estimate + " €"
    return out
}

// The origin line of an engineering position.
function originLine(node) {
    const n = mapOf(node)
    const parts = []
    if (str(n.qtyBasis) !== "")
        parts.push("Количество: " + str(n.qtyBasis))
    if (str(n.part) !== "")
        parts.push("Проектна част: " + str(n.part))
    if (str(n.note) !== "")
        parts.push((n.nature === "тълкуване" ? "Тълкуване: " : "Бележка: ") + str(n.note))
    return parts.join(" · ")
}

// The comparison view's signed per cent: "+" before a text that reads above
// zero, then " %".
function pctNumber(t) {
    const m = /^[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)/.exec(str(t).replace(",", "."))
    return m ? Number(m[0]) : NaN
}
function signedPct(t) { return (pctNumber(t) > 0 ? "+" : "") + str(t) + " %" }

// The comparison view's subtitle.
function compareSubtitle(t, rowCount) {
    const m = mapOf(t)
    const prognozna = str(m.prognozna)
    return listOf(m.sources).length + " източника · " + rowCount + " позиции · по "
        + (str(m.matchedBy) || "номер") + " · праг ±" + (str(m.threshold) || "15") + " %"
        + (prognozna !== "" ? " · прогнозна " + prognozna + " €" : "")
}

// The rows of the demonstration bill of quantities: the object, its first
// section with the positions while it is open, then the further sections.
// The root is open unless `open` holds false for it; the first section only
// while it holds true. No record gives no rows.
function demoRows(kss, open) {
    if (kss === null || typeof kss !== "object")
        return []
    const o = mapOf(open)
    const rootOpen = o["root"] !== false
    const rows = [{ id: "root", kind: "root", num: "", desc: str(kss.rootDesc), total: str(kss.readySumTxt),
                    toggle: true, open: rootOpen }]
    if (!rootOpen)
        return rows
    const firstOpen = o["I"] === true
    rows.push({ id: "I", kind: "section", num: "I.", desc: "ЕСМ1 — Топлоизолиране на външни стени",
                total: str(kss.readySumTxt), toggle: true, open: firstOpen })
    if (firstOpen) {
        for (const v of listOf(kss.items)) {
            const it = mapOf(v)
            const q = Number(it.qty)
            const ready = it.status === "ready"
            rows.push({ id: str(it.id), kind: "item", num: str(it.id), desc: str(it.desc), unit: str(it.unit),
                        qty: it.qty !== undefined && it.qty !== null && isFinite(q) && q !== 0 ? String(q) : "",
                        price: ready ? str(it.priceTxt) : "—", total: ready ? str(it.totalTxt) : "—",
                        toggle: false, open: false, status: str(it.status) })
        }
    }
    for (const v of listOf(kss.sections)) {
        const s = mapOf(v)
        rows.push({ id: str(s.id), kind: "rest", num: str(s.num), desc: str(s.desc), total: "—",
                    toggle: false, open: false })
    }
    return rows
}

// The first item whose id is `id`, or null.
function itemById(items, id) {
    for (const v of listOf(items)) {
        if (v && typeof v === "object" && str(v.id) === id)
            return v
    }
    return null
}
