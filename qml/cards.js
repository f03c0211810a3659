.pragma library

// Pure helpers of the transcript's cards: the tool result actions, the row
// kinds of result cards, the question form's answer, the plan's count and
// the file chips' icons. Kept apart from the QML so tests can reach them.

function str(v) { return v === undefined || v === null ? "" : String(v) }
function list(v) { return Array.isArray(v) ? v : [] }

// action: [label, icon, style, call]. The call gets the application state,
// the chat's order id and the entry's argument.
const kSave = "Запази в Excel…"
const kZamrik = "Запази в Zamrik…"
const kWord = "Запази в Word…"
const kPdf = "Запази в PDF…"
const kQty = "Отвори количествата"
const kEstimate = "Отвори сметката"
const actions = {
    "save-docx": [kWord, "description", "primary", (s, o) => s.saveDocx(o)],
    "open-tp": ["Отвори ТП", "article", "secondary", s => s.openOrderDoc("tp")],
    "open-ksa": ["Отвори анализите", "receipt_long", "secondary", s => s.openOrderDoc("ksa")],
    "save-xlsx": [kSave, "table_view", "primary", (s, o) => s.saveAnalyses(o, "xlsx")],
    "save-zm7": [kZamrik, "download", "primary", (s, o) => s.saveAnalyses(o, "zm7")],
    "open-lkg": ["Отвори графика", "view_timeline", "secondary", s => s.openOrderDoc("lkg")],
    "save-msp": ["Запази за MS Project…", "download", "primary", (s, o) => s.saveSchedule(o, "msp")],
    "save-lkg-xlsx": [kSave, "table_view", "primary", (s, o) => s.saveSchedule(o, "xlsx")],
    "save-lkg-zm": [kZamrik, "download", "primary", (s, o) => s.saveSchedule(o, "zm")],
    "open-ksc": ["Отвори КСС", "request_quote", "secondary", s => s.openOrderDoc("ksc")],
    "save-ksc-xlsx": ["Попълни образеца…", "table_view", "primary", (s, o) => s.saveKsc(o, "xlsx")],
    "save-ksc-zm7": [kZamrik, "download", "primary", (s, o) => s.saveKsc(o, "zm7")],
    "save-ing-xlsx": [kSave, "table_view", "primary", (s, o) => s.saveKsc(o, "xlsx")],
    "open-srv": ["Отвори таблицата", "compare_arrows", "secondary", s => s.openOrderDoc("srv")],
    "save-srv-xlsx": [kSave, "table_view", "primary", (s, o) => s.saveComparison(o)],
    "open-lkd": ["Отвори диаграмите", "stacked_bar_chart", "secondary", s => s.openOrderDoc("lkd")],
    "open-ptg": ["Отвори проверката", "checklist", "secondary", s => s.openOrderDoc("ptg")],
    "save-ptg-xlsx": [kSave, "table_view", "primary", (s, o) => s.saveSequence(o)],
    "open-kol": [kQty, "straighten", "secondary", s => s.openOrderDoc("kol")],
    "save-zmq": [kZamrik, "download", "primary", (s, o) => s.saveQuantities(o, "kol")],
    "open-kola": [kQty, "architecture", "secondary", s => s.openOrderDoc("kola")],
    "save-zmq-arh": [kZamrik, "download", "primary", (s, o) => s.saveQuantities(o, "kola")],
    "open-ks-kol": [kEstimate, "receipt_long", "secondary", s => s.openEstimate("kol")],
    "open-ks-arh": [kEstimate, "receipt_long", "secondary", s => s.openEstimate("kola")],
    "save-ks-kol": [kSave, "table_view", "primary", (s, o) => s.saveEstimate(o, "kol")],
    "save-ks-arh": [kSave, "table_view", "primary", (s, o) => s.saveEstimate(o, "kola")],
    "open-kold": [kQty, "carpenter", "secondary", s => s.openOrderDoc("kold")],
    "open-kolm": [kQty, "construction", "secondary", s => s.openOrderDoc("kolm")],
    "save-zmq-metal": [kZamrik, "download", "primary", (s, o) => s.saveQuantities(o, "kolm")],
    "open-ks-metal": [kEstimate, "receipt_long", "secondary", s => s.openEstimate("kolm")],
    "save-ks-metal": [kSave, "table_view", "primary", (s, o) => s.saveEstimate(o, "kolm")],
    "save-zmq-wood": [kZamrik, "download", "primary", (s, o) => s.saveQuantities(o, "kold")],
    "open-ks-wood": [kEstimate, "receipt_long", "secondary", s => s.openEstimate("kold")],
    "save-ks-wood": [kSave, "table_view", "primary", (s, o) => s.saveEstimate(o, "kold")],
    "open-akt": ["Отвори актовете", "gavel", "secondary", s => s.openOrderDoc("aktove")],
    "save-akt-docx": [kWord, "description", "primary", (s, o) => s.saveActs(o, "")],
    "open-tp-analiz": ["Отвори анализа", "fact_check", "secondary", s => s.openOrderDoc("tp/analiz")],
    "save-tp-analiz-docx": [kWord, "description", "primary", (s, o) => s.saveTpAnalysis(o)],
    "save-akt-act": [kZamrik, "download", "primary", (s, o) => s.saveActs(o, "", "act")],
    "open-chertezh": ["Отвори чертежите", "architecture", "secondary", s => s.openOrderDoc("chertezhi")],
    "save-chertezh-detail": [kZamrik, "download", "primary", (s, o) => s.saveDrawing(o, "", "detail")],
    "save-chertezh-pdf": [kPdf, "picture_as_pdf", "secondary", (s, o) => s.saveDrawing(o, "", "pdf")],
    "open-fak": ["Отвори регистъра", "receipt", "secondary", s => s.openOrderDoc("fak")],
    "save-fak-xlsx": [kSave, "table_view", "primary", (s, o) => s.saveInvoices(o)],
    "open-raz": ["Отвори разпределението", "account_tree", "secondary", s => s.openOrderDoc("raz")],
    "save-raz-xlsx": [kSave, "table_view", "primary", (s, o) => s.saveDistribution(o)],
    "open-vik": [kQty, "plumbing", "secondary", s => s.openOrderDoc("vik")],
    "save-vik-xlsx": [kSave, "table_view", "primary", (s, o) => s.saveEstimate(o, "vik")],
    "save-vik-zmq": ["Zamrik…", "download", "primary", (s, o) => s.saveQuantities(o, "vik")],
    "open-zapitvane": ["Отвори запитването", "contact_mail", "secondary",
                       (s, o, a) => s.openOrderDoc("zapitvane/" + a)],
    "save-zapitvane-docx": [kWord, "description", "primary", (s, o, a) => s.saveInquiry(o, a, "docx")],
    "save-zapitvane-xlsx": ["Бланка за оферта в Excel…", "table_view", "primary",
                            (s, o, a) => s.saveInquiry(o, a, "xlsx")],
    "open-sglobka": ["Отвори сглобката", "view_quilt", "secondary",
                     (s, o, a) => s.openOrderDoc(a !== "" ? "sglobka/" + a : "sglobki")],
    "save-sglobka-pdf": [kPdf, "picture_as_pdf", "primary", (s, o, a) => s.saveMontage(o, a)],
    "open-skan": ["Отвори страниците", "picture_as_pdf", "secondary",
                  (s, o, a) => s.openOrderDoc(a !== "" ? "skanpdf/" + a : "skanove")],
    "save-skan-pdf": [kPdf, "picture_as_pdf", "primary", (s, o, a) => s.saveScanPdf(o, a)],
    "open-tab": ["Отвори таблицата", "table_view", "secondary",
                 (s, o, a) => s.openOrderDoc(a !== "" ? "tablica/" + a : "tablici")],
    "save-tab-xlsx": [kSave, "download", "primary", (s, o, a) => s.saveWorkbook(o, a)],
}

// An action entry as a button: the action is the text before the first
// colon, the argument everything after it; unknown actions show the whole
// entry and open the technical proposal.
function action(entry) {
    const e = str(entry)
    const at = e.indexOf(":")
    const name = at >= 0 ? e.slice(0, at) : e
    const arg = at >= 0 ? e.slice(at + 1) : ""
    const row = Object.prototype.hasOwnProperty.call(actions, name) ? actions[name] : null
    if (!row)
        return { label: e, icon: "bolt", variant: "secondary", arg: arg, call: s => s.openOrderDoc("tp") }
    return { label: row[0], icon: row[1], variant: row[2], arg: arg, call: row[3] }
}

function runAction(entry, state, order) {
    const a = action(entry)
    a.call(state, str(order), a.arg)
}

// Row kinds of a result card: [icon, icon colour role, weight, muted text].
// Colour roles name Theme properties or literal colours.
const rowKinds = {
    "ok": ["check_circle", "ok", 500, false],
    "warn": ["warning", "#D08A0B", 400, false],
    "off": ["do_not_disturb_on", "faint", 400, true],
    "run": ["progress_activity", "brand", 400, false],
    "wait": ["schedule", "faint", 400, true],
    "paused": ["pause_circle", "#D08A0B", 400, false],
    "error": ["error", "danger", 400, false],
}

function rowKind(kind) {
    const k = str(kind)
    const r = Object.prototype.hasOwnProperty.call(rowKinds, k) ? rowKinds[k]
                                                                : ["do_not_disturb_on", "faint", 400, false]
    return { icon: r[0], color: r[1], weight: r[2], muted: r[3] }
}

// Row texts arrive escaped for styled text; they are shown as plain text, so
// the entities that producers write are turned back into their characters.
function unescape(text) {
    return str(text).replace(/&(lt|gt|quot|#39|amp);/g, (m, e) =>
        e === "lt" ? "<" : e === "gt" ? ">" : e === "quot" ? "\"" : e === "#39" ? "'" : "&")
}

function tileWidth(width, n) { return n > 0 ? (width - 10 * (n - 1)) / n : width }

// The answer of a question's form: "label: value" for every field whose
// trimmed value is not empty, joined by "; ".
function formAnswer(fields, values) {
    const parts = []
    const f = list(fields)
    for (let n = 0; n < f.length; ++n) {
        const v = str(values[n]).trim()
        if (v !== "")
            parts.push(str(f[n] && f[n].label) + ": " + v)
    }
    return parts.join("; ")
}

function planCount(steps) {
    const s = list(steps)
    return "· " + s.filter(x => x && x.st === "done").length + " от " + s.length
}

// Whether the plan item at index i is the newest plan of the items.
function newestPlan(items, i) {
    const l = list(items)
    for (let n = l.length - 1; n >= 0; --n) {
        if (l[n] && l[n].k === "plan")
            return n === i
    }
    return false
}

function fileIcon(name) {
    const n = str(name).toLowerCase()
    if (n.endsWith(".pdf"))
        return "picture_as_pdf"
    if ([".xlsx", ".xls", ".xlsm", ".csv"].some(e => n.endsWith(e)))
        return "table_view"
    return "description"
}
