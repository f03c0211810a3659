.pragma library

// Pure functions of the invoice register, workbook and cost distribution
// views: the texts they join from the orders model's finished number texts,
// the rows they list and the cell lookups of a workbook grid. Nothing here
// computes an amount, keeps state or calls the models.

function listOf(v) { return Array.isArray(v) ? v : (v && typeof v.length === "number" ? Array.from(v) : []) }
function mapOf(v) { return v && typeof v === "object" && !Array.isArray(v) ? v : ({}) }
function str(v) { return v === undefined || v === null ? "" : String(v) }
function num(v) { const n = Number(v); return isFinite(n) ? n : 0 }

// ---- Invoice register ------------------------------------------------------

// "N документа · N реда · N доставчика": the same words for every number.
function fakSubtitle(t) {
    const m = mapOf(t)
    return num(m.count) + " документа · " + num(m.lines) + " реда · "
        + listOf(m.suppliers).length + " доставчика"
}

// The check tab's label: the count of issues and pending files, the pages
// that are not invoices left out.
function fakCheckLabel(t) {
    const m = mapOf(t)
    const n = listOf(m.errors).length + listOf(m.warnings).length + listOf(m.pending).length
    return n > 0 ? "Проверка (" + n + ")" : "Проверка"
}

// "№ 123 от 05.03.2025", with the kind before it unless it is an invoice
// and the document's own total and currency after it unless it is in euro.
function invoiceTitle(inv) {
    const d = mapOf(inv)
    const kind = str(d.kind)
    const currency = str(d.currency)
    return (kind !== "фактура" ? kind + " " : "") + "№ " + str(d.number) + " от " + str(d.date)
        + (currency !== "EUR" ? " · " + str(d.total) + " " + currency : "")
}

// Supplier, EIK, number of lines, file and pages.
function invoiceDetail(inv) {
    const d = mapOf(inv)
    const n = listOf(d.lines).length
    const eik = str(d.eik)
    const pages = str(d.pages)
    return str(d.supplier) + (eik !== "" ? " · " + eik : "")
        + " · " + n + (n === 1 ? " ред · " : " реда · ") + str(d.file)
        + (pages !== "" ? " стр. " + pages : "")
}

// "2 м3 × 50 −10 %": quantity and unit, price, discount, each when given.
function lineQty(line) {
    const l = mapOf(line)
    const qty = str(l.qty), price = str(l.price), discount = str(l.discount)
    return (qty !== "" ? qty + " " + str(l.unit) : "")
        + (price !== "" ? " × " + price : "")
        + (discount !== "" ? " \u2212" + discount + " %" : "")
}

// The expanded document's own amounts in its own currency, and its note.
function invoiceSummary(inv) {
    const d = mapOf(inv)
    const note = str(d.note)
    return "Основа " + str(d.base) + " · ДДС " + str(d.vat) + " · общо " + str(d.total) + " " + str(d.currency)
        + (note !== "" ? " · " + note : "")
}

// "f4.pdf стр. 1-2 — договор".
function skipText(skip) {
    const s = mapOf(skip)
    const pages = str(s.pages)
    return str(s.file) + (pages !== "" ? " стр. " + pages : "") + " — " + str(s.reason)
}

// "BG175074752 · 2 документа", the EIK only when there is one.
function supplierDetail(sup) {
    const s = mapOf(sup)
    const eik = str(s.eik)
    return (eik !== "" ? eik + " · " : "") + num(s.count) + " документа"
}

// ---- Workbooks ---------------------------------------------------------------

// The book whose name is `current`, else the first; null without books.
function bookOf(books, current) {
    const list = listOf(books)
    if (list.length === 0)
        return null
    const found = list.find(b => mapOf(b).name === current)
    return found !== undefined ? found : list[0]
}

function bookSubtitle(book) {
    if (book === null || book === undefined)
        return ""
    const b = mapOf(book)
    const base = str(b.base)
    if (base !== "")
        return "върху копие на „" + base + "“ — оформлението му се вижда в Excel · "
            + num(b.cells) + " променени клетки"
    return "нова книга на Excel · " + num(b.formulas) + " формули"
}

// The book's check notes: its errors, then its warnings.
function bookNotes(book) {
    if (book === null || book === undefined)
        return []
    const b = mapOf(book)
    return listOf(b.errors).map(e => ({ sev: "error", text: str(e) }))
        .concat(listOf(b.warnings).map(w => ({ sev: "warn", text: str(w) })))
}

function sheetTabs(book) {
    if (book === null || book === undefined)
        return []
    return listOf(mapOf(book).sheets).map((s, i) => ({
        id: String(i), label: str(mapOf(s).name) + (mapOf(s).changed === true ? " •" : "") }))
}

// Row number and column index of a selection "7,1"; null when it names none.
function parseSel(sel) {
    const parts = str(sel).split(",")
    if (parts.length !== 2 || !/^\s*\d+\s*$/.test(parts[0]) || !/^\s*\d+\s*$/.test(parts[1]))
        return null
    return { n: parseInt(parts[0], 10), i: parseInt(parts[1], 10) }
}

// The entry of the grid that the selection names, or null.
function cellAt(grid, sel) {
    const at = parseSel(sel)
    if (at === null)
        return null
    const row = listOf(mapOf(grid).rows).find(r => num(mapOf(r).n) === at.n)
    if (row === undefined)
        return null
    const c = listOf(mapOf(row).c)[at.i]
    return c === undefined || c === null ? null : c
}

// The cell bar's content: the formula with its value, or the value.
function cellBarText(cell) {
    if (cell === null || cell === undefined)
        return "Изберете клетка, за да видите формулата ѝ"
    const c = mapOf(cell)
    const f = str(c.f)
    return f !== "" ? "=" + f + "   →   " + str(c.t) : str(c.t)
}

function gridWidth(cols, wNum) {
    let w = wNum
    for (const c of listOf(cols))
        w += num(mapOf(c).w)
    return w
}

// The width over which a cell's text is drawn: its own column and the
// columns its span covers, as far as the grid gives them.
function spanWidth(cols, i, span) {
    const list = listOf(cols)
    let w = 0
    for (let k = i; k < i + Math.max(1, span) && k < list.length; ++k)
        w += num(mapOf(list[k]).w)
    return w
}

// The index of the column under x (from the first column's left edge),
// -1 beyond the last.
function columnAt(cols, x) {
    let left = 0
    const list = listOf(cols)
    for (let i = 0; i < list.length; ++i) {
        left += num(mapOf(list[i]).w)
        if (x < left)
            return x >= 0 ? i : -1
    }
    return -1
}

// "right", "center" or "left": the style's alignment, else numbers right.
function cellAlign(cell) {
    const c = mapOf(cell)
    const al = str(c.al)
    if (al === "ц")
        return "center"
    if (al === "д" || (al === "" && c.k === "n"))
        return "right"
    return "left"
}

// ---- Cost distribution -------------------------------------------------------

function razSubtitle(d) {
    const m = mapOf(d)
    return listOf(m.materials).length + " материала · КСС: " + (str(m.kssFile) || "няма")
}

function razCheckLabel(d) {
    const m = mapOf(d)
    const n = listOf(m.errors).length + listOf(m.warnings).length
    return n > 0 ? "Проверка (" + n + ")" : "Проверка"
}

// A money text read as a number: blanks dropped, the first comma a point.
function moneyValue(text) {
    const t = str(text).replace(/\s/g, "").replace(",", ".")
    const n = parseFloat(t)
    return isFinite(n) ? n : 0
}

function isGroup(row) { return str(mapOf(row).id) === "" }

// The works rows: group rows with the positions under the filter, a group
// kept only when a position row follows it.
function worksRows(positions, onlyCost) {
    const kept = listOf(positions).filter(r => isGroup(r) || !onlyCost || mapOf(r).hasCost === true)
    return kept.filter((r, i) => !isGroup(r) || (i + 1 < kept.length && !isGroup(kept[i + 1])))
}

// "10 м3 · по КСС 1 800,00 € · 2,5 €/м3 · 1,4 % от стойността".
function positionDetail(p, cur) {
    const m = mapOf(p)
    const qty = str(m.qty), unit = str(m.unit)
    const kss = str(m.kssValue), per = str(m.perUnit), pct = str(m.pct)
    return (qty !== "" ? qty + " " + unit : unit)
        + (kss !== "" ? " · по КСС " + kss + " " + cur : "")
        + (per !== "" ? " · " + per + " " + cur + "/" + unit : "")
        + (pct !== "" ? " · " + pct + " % от стойността" : "")
}

// "Бетон · норма 0,1 · дял 25 %".
function partDescription(part) {
    const m = mapOf(part)
    const norm = str(m.norm)
    return str(m.name) + (norm !== "" ? " · норма " + norm : " · ключ " + str(m.key))
        + " · дял " + str(m.share) + " %"
}

function signed(dev, sign) {
    const t = str(dev)
    return t !== "" && sign > 0 ? "+" + t : t
}

// "2 м3 · норма · 1 позиция · Ф1".
function materialDetail(mat) {
    const m = mapOf(mat)
    const uses = num(m.uses)
    const places = m.allocated === true ? uses + (uses === 1 ? " позиция" : " позиции") : "без позиции"
    const invoices = str(m.invoices)
    return str(m.qty) + " " + str(m.unit) + " · " + str(m.key) + " · " + places
        + (invoices !== "" ? " · " + invoices : "")
}

// "заложено 4 м3 / 120,00 € — икономия".
function materialPlanned(mat, cur) {
    const m = mapOf(mat)
    return "заложено " + str(m.plannedQty) + " " + str(m.unit) + " / " + str(m.plannedValue) + " " + cur
        + " — " + str(m.verdict)
}

function materialDev(mat) {
    const m = mapOf(mat)
    return m.verdict === "преразход" ? "+" + str(m.dev) : str(m.dev)
}

// " × 3" after the quantity, each part when given.
function linkQty(link) {
    const l = mapOf(link)
    const qty = str(l.qty), coef = str(l.coef)
    return (qty !== "" ? qty + " " + str(l.unit) : "") + (coef !== "" ? " × " + coef : "")
}
