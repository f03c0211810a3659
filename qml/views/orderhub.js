.pragma library

// The order hub's pure functions: the formatting shared by its sections, the
// results count, the warning groups and the task model. OrderView binds its
// properties to these; nothing here keeps state or calls the models.

function listOf(v) { return Array.isArray(v) ? v : (v && typeof v.length === "number" ? Array.from(v) : []) }
function mapOf(v) { return v && typeof v === "object" && !Array.isArray(v) ? v : ({}) }
function str(v) { return v === undefined || v === null ? "" : String(v) }

// ---- Formatting --------------------------------------------------------------

// "dd.MM.yyyy HH:mm" in local time; a text that is no date gives "".
function fmtTime(iso) {
    if (typeof iso !== "string" || iso === "")
        return ""
    const d = new Date(iso)
    return isNaN(d.getTime()) ? "" : Qt.formatDateTime(d, "dd.MM.yyyy HH:mm")
}

function fileIcon(fmt) {
    if (fmt === "pdf")
        return "picture_as_pdf"
    if (["xlsx", "xls", "xlsm", "csv", "tsv"].indexOf(fmt) >= 0)
        return "table_view"
    return "description"
}

function sizeText(bytes) {
    const b = Number(bytes) || 0
    if (b >= 1048576)
        return (b / 1048576).toFixed(1) + " MB"
    return Math.max(1, Math.floor(b / 1024 + 0.5)) + " KB"
}

// "1 ден", "2 дни", "-1 ден": the noun agrees with the number before it.
function num(n, one, many) { return n + " " + (Math.abs(Number(n)) === 1 ? one : many) }

function stat(l, v, w) {
    return { l: l, v: typeof v === "string" ? v : String(v), w: w === true }
}

// ---- Presence and counts -----------------------------------------------------

function hasChapters(docs) {
    return listOf(docs).some(d => str(d && d.id).startsWith("tp/glava-"))
}

// The finished results, term by term; `s` holds the hub's sources.
function resultsCount(s) {
    const one = m => mapOf(m).exists === true ? 1 : 0
    const lkg = one(s.lkg)
    return one(s.ksa) + one(s.ksc) + one(s.srv) + one(s.fak) + one(s.raz)
        + listOf(s.tabBooks).length + listOf(s.sglobki).length + listOf(s.skanove).length
        + 2 * lkg + (lkg && one(s.seq) ? 1 : 0) + (s.hasTp ? 1 : 0)
        + listOf(s.kolParts).length + one(s.akt)
}

// ---- Warning groups ----------------------------------------------------------

function note(sev, text, doc, line) {
    return { sev: sev, text: String(text), doc: doc === undefined ? "" : doc, line: line ? line : 0 }
}

function notesOf(errors, warnings, doc) {
    return listOf(errors).map(t => note("error", t, doc, 0))
        .concat(listOf(warnings).map(t => note("warn", t, doc, 0)))
}

function noteGroup(id, title, sections, hint, fix, counts) {
    let errs = 0
    let warns = 0
    for (const sec of sections)
        for (const n of sec.items) {
            if (n.sev === "error")
                errs += 1
            else
                warns += 1
        }
    if (counts) {
        errs = counts.errs
        warns = counts.warns
    }
    return { id: id, title: title, sections: sections, errs: errs, warns: warns,
             hint: hint ? hint : "", fix: fix === true }
}

function ksaNotes(ksa) {
    const m = mapOf(ksa)
    return listOf(m.missing).map(p => "Позиция " + p + " от КСС е без анализ.")
        .concat(listOf(m.residuals).map(r => "Анализ " + r + ": цената не съвпада с целевата."))
}

function razNotes(raz) {
    const n = Number(mapOf(raz).unmappedCount) || 0
    return n > 0 ? ["Без място в КСС: " + num(n, "ред", "реда") + " от фактурите."] : []
}

function sevOf(v) { return v === "error" ? "error" : "warn" }

// The proposal's group from its last check: one sub-section per document,
// the whole proposal first, the others by their ids.
function tpGroup(chk, documentTitle) {
    const buckets = {}
    const keys = []
    for (const issue of listOf(chk.issues)) {
        const key = str(issue.doc)
        if (!(key in buckets)) {
            buckets[key] = []
            keys.push(key)
        }
        buckets[key].push(note(sevOf(issue.sev), str(issue.message), key === "" ? "proverka" : key,
                               Number(issue.line) || 0))
    }
    keys.sort((a, b) => a === "" ? -1 : b === "" ? 1 : a.localeCompare(b))
    const sections = keys.map(k => ({
        title: k === "" ? "Цялото ТП" : documentTitle(k), doc: k === "" ? "proverka" : k,
        icon: k === "" ? "description" : "article", items: buckets[k] }))
    if (sections.length === 0 && chk.stale !== true)
        return null
    const group = noteGroup("tp", "Техническо предложение", sections,
                            chk.stale === true ? "Главите или входовете са променени след проверката — проверете отново." : "",
                            true)
    // An imported proposal is corrected in its own document, not by the model.
    group.fixAll = fixableCheck(chk)
    return group
}

// Whether the model may correct what the check found: not in an imported
// proposal.
function fixableCheck(chk) {
    return str(mapOf(chk).imported) === ""
}

function docNotes(d) {
    const id = str(d.id)
    const notes = listOf(d.issues).map(i => note(sevOf(i.sev), str(i.message), id, Number(i.line) || 0))
    const percent = Number(d.percent)
    if (str(d.control) !== "" && d.ready !== true && percent >= 0 && percent < 80)
        notes.push(note("warn", "Контрол: " + d.control, id, 0))
    return notes
}

function osnovaGroup(osn, chapters) {
    const checks = Number(osn.checks) || 0
    if (checks <= 0)
        return null
    const list = listOf(osn.checkList)
    const sections = []
    for (const ch of listOf(chapters)) {
        if (!((Number(ch.checks) || 0) > 0))
            continue
        const items = list.filter(e => e.doc === ch.id)
            .map(e => note("warn", str(e.text) !== "" ? e.text : "⟦ПРОВЕРИ⟧", e.doc, Number(e.line) || 0))
        if (items.length > 0)
            sections.push({ title: Number(ch.number) === 0 ? "Начало на документа" : ch.number + ". " + str(ch.title),
                            doc: ch.id, icon: "inventory_2", items: items })
    }
    if (sections.length === 0)
        return null
    return noteGroup("osnova", "Основа — ⟦ПРОВЕРИ⟧", sections,
                     "Факти от стария обект — сверете ги с документите на тази поръчка и ги пренапишете в главите.",
                     false, { errs: 0, warns: checks })
}

// Every group of notes, in the fixed order of the checks; `s` holds the
// hub's sources and `documentTitle` names one document.
function noteGroups(s, documentTitle) {
    const groups = []
    const plain = (id, title, notes) => {
        if (notes.length > 0)
            groups.push(noteGroup(id, title, [{ title: "", doc: "", icon: "", items: notes }]))
    }
    const ksa = mapOf(s.ksa), ksc = mapOf(s.ksc), srv = mapOf(s.srv), fak = mapOf(s.fak), raz = mapOf(s.raz)
    const lkg = mapOf(s.lkg), seq = mapOf(s.seq), chk = mapOf(s.chk), akt = mapOf(s.akt), gr = mapOf(s.gr)
    if (ksa.exists === true)
        plain("ksa", "КСС с анализи", notesOf(ksa.errors, listOf(ksa.warnings).concat(ksaNotes(ksa)), "ksa"))
    if (ksc.exists === true)
        plain("ksc", ksc.engineering ? "Инженерингова сметка" : "Остойностена КСС",
              notesOf(ksc.errors, ksc.warnings, "ksc"))
    if (srv.exists === true)
        plain("srv", "Сравнителна таблица", notesOf(srv.errors, [], "srv"))
    if (fak.exists === true)
        plain("fak", "Регистър на фактурите", notesOf(fak.errors, listOf(fak.warnings).concat(listOf(fak.pending)), "fak"))
    if (raz.exists === true)
        plain("raz", "Разпределение на разходите", notesOf(raz.errors, listOf(raz.warnings).concat(razNotes(raz)), "raz"))
    for (const b of listOf(s.tabBooks))
        plain(str(b.docId), "Таблица „" + str(b.title) + "“", notesOf(b.errors, b.warnings, str(b.docId)))
    if (lkg.exists === true)
        plain("lkg", "Линеен календарен график", notesOf(lkg.errors, lkg.warnings, "lkg"))
    if (lkg.exists === true && seq.exists === true)
        plain("ptg", "Проверка на последователността",
              listOf(seq.findings).filter(f => str(f.status) === "")
                  .map(f => note(sevOf(f.sev), str(f.text), "ptg", 0)))
    if (s.hasTp && str(chk.time) !== "") {
        const tp = tpGroup(chk, documentTitle)
        if (tp)
            groups.push(tp)
    }
    for (const p of listOf(s.kolParts))
        plain("kol-" + str(p.part), str(p.title), notesOf(p.errors, p.warnings, str(p.part)))
    for (const m of listOf(s.sglobki))
        plain("sgl-" + str(m.name), "Сглобка „" + str(m.title) + "“", notesOf(m.errors, m.warnings, str(m.id)))
    for (const k of listOf(s.skanove))
        plain("skan-" + str(k.name), "Сканове в PDF „" + str(k.title) + "“", notesOf(k.errors, k.warnings, str(k.id)))
    if (akt.exists === true)
        plain("akt", "Актове по Наредба № 3", notesOf(akt.errors, akt.warnings, "aktove"))
    if (str(gr.docId) !== "")
        plain("grafik", "График към ТП",
              listOf(gr.issues).map(i => note(sevOf(i.sev), str(i.message), str(gr.docId), 0)))
    if (str(chk.time) === "")
        for (const d of listOf(s.docs))
            plain("doc-" + str(d.id), str(d.title) + (str(d.subtitle) !== "" ? " — " + d.subtitle : ""), docNotes(d))
    const osn = osnovaGroup(mapOf(s.osn), s.osnChapters)
    if (osn)
        groups.push(osn)
    plain("inputs", "Входящи документи",
          listOf(s.inputs).filter(i => i.status === "error").map(i => note("error",
              str(i.name) + ": текстът не може да се извлече" + (str(i.error) !== "" ? " — " + i.error : "") + ".", "", 0)))
    return groups
}

function warnTotal(groups, staleItems) {
    return listOf(groups).reduce((n, g) => n + Math.max(1, g.errs + g.warns), listOf(staleItems).length)
}

function warnErrors(groups) { return listOf(groups).some(g => g.errs > 0) }

// ---- Task model --------------------------------------------------------------

// Plan snapshots grouped into plans: a snapshot that shares a step title
// with the last plan continues it, any other starts a new plan.
function planHistory(blocks) {
    const plans = []
    const list = listOf(blocks)
    for (let i = 0; i < list.length; ++i) {
        const b = list[i]
        if (!b || b.k !== "plan")
            continue
        const steps = listOf(b.steps)
        const last = plans.length > 0 ? plans[plans.length - 1] : null
        const continues = last !== null && steps.some(s => last.steps.some(t => t.t === s.t))
        if (continues) {
            last.steps = steps
            last.idx = i
        } else {
            plans.push({ steps: steps, idx: i })
        }
    }
    return plans
}

function lastIdxOf(blocks, kind) {
    const list = listOf(blocks)
    for (let i = list.length - 1; i >= 0; --i)
        if (list[i] && list[i].k === kind)
            return i
    return -1
}

function planStale(plans, lastUserIdx) {
    if (plans.length === 0)
        return false
    const p = plans[plans.length - 1]
    return p.idx < lastUserIdx && p.steps.length > 0 && p.steps.every(s => s.st === "done")
}

function liveTrail(blocks, lastUserIdx, curPlan) {
    let start = lastUserIdx
    if (curPlan && curPlan.idx > start)
        start = curPlan.idx
    const list = listOf(blocks)
    const trail = []
    for (let i = start + 1; i < list.length; ++i) {
        const b = list[i]
        if (b && b.k === "tool")
            trail.push({ t: str(b.title), st: b.st ? String(b.st) : "done" })
    }
    return trail.slice(-4)
}

function pendingAsk(blocks, status) {
    if (status !== "awaiting")
        return null
    const i = lastIdxOf(blocks, "ask")
    if (i < 0)
        return null
    const ask = listOf(blocks)[i]
    return str(ask.answer) === "" ? ask : null
}

function userTasks(s) {
    const tasks = []
    if (s.pendingAsk)
        tasks.push({ kind: "ask", icon: "help", doc: "", action: "",
                     title: "Отговорете на въпроса на модела в чата", text: str(s.pendingAsk.question) })
    for (const d of listOf(s.docs)) {
        if (d.viewer !== "tp-map" || d.approved === true)
            continue
        const again = (Number(d.approvedVersion) || 0) > 0
        tasks.push({ kind: "open", icon: "account_tree", doc: str(d.id), action: "Отвори картата",
                     title: again ? "Одобрете отново картата на ТП" : "Одобрете картата на ТП",
                     text: again ? "Картата е променена след одобрението ви." : "Главите се пишат по одобрената карта." })
    }
    const chk = mapOf(s.chk)
    if (s.hasTp && s.hasChapters && str(chk.time) !== "" && chk.stale === true)
        tasks.push({ kind: "check", icon: "fact_check", doc: "", action: "Провери",
                     title: "Проверете отново техническото предложение",
                     text: "Главите или входовете са променени след последната проверка." })
    if (mapOf(s.lkg).exists === true && mapOf(s.seq).exists !== true)
        tasks.push({ kind: "note", icon: "checklist", doc: "", action: "",
                     title: "Поискайте проверка на последователността",
                     text: "Технологичната последователност на графика още не е проверена — поискайте я в чата." })
    return tasks
}

function remainKey(orderId, text) { return orderId + "|" + text }

function remainOpen(remain, orderId, done) {
    const marks = mapOf(done)
    return listOf(remain).filter(t => marks[remainKey(orderId, t)] !== true).length
}

// ---- Indicator builders ----------------------------------------------------

function count(list) { return listOf(list).length }

function ksaStats(a) {
    const out = []
    const c = a.count || 0
    out.push(stat("Анализи", a.kssPositions ? c + " от " + num(a.kssPositions, "позиция", "позиции") : c))
    out.push(stat("Без ДДС", (a.total || "0,00") + " €"))
    if (str(a.rate) !== "")
        out.push(stat("Ставка", a.rate + " €/ч.ч."))
    else
        out.push(stat("Часова ставка", "няма", true))
    if (count(a.missing) > 0)
        out.push(stat("Без анализ", count(a.missing), true))
    if (count(a.residuals) > 0)
        out.push(stat("Не съвпадат с целта", count(a.residuals), true))
    return out
}

function kscStats(k) {
    const out = [stat("Без ДДС", (k.total || "0,00") + " €"), stat("С ДДС", (k.withVat || "0,00") + " €")]
    if (str(k.target) !== "")
        out.push(stat("Крайна сума", k.target + " €"))
    if (k.engineering && str(k.engineering.share) !== "")
        out.push(stat("От прогнозната", k.engineering.share + " %"))
    if (str(k.file) !== "")
        out.push(stat("Образец", k.file))
    return out
}

function fakStats(t) {
    const out = [stat("Документи", t.count || 0), stat("Общо", (t.total || "0,00") + " €")]
    if (count(t.pending) > 0)
        out.push(stat("Без фактура", num(count(t.pending), "файл", "файла"), true))
    return out
}

function razStats(d) {
    const out = [stat("Фактурирано", (d.invoiced || "0,00") + " " + (d.currency || "€")),
                 stat("По СМР", d.allocated || "0,00")]
    if ((Number(d.unmappedCount) || 0) > 0)
        out.push(stat("Без място", num(d.unmappedCount, "ред", "реда"), true))
    return out
}

function lkgStats(g) {
    const out = [stat("Срок", num(g.deadline || 0, "ден", "дни")),
                 stat("Начало", str(g.start) + (str(g.frame) !== "" ? " · " + g.frame : "")),
                 stat("Нвр", g.fromAnalyses === true ? "от анализите" : "по норми")]
    if (g.stats)
        out.push(stat("R макс", g.stats.rMax), stat("К1", g.stats.k1), stat("К2", g.stats.k2))
    return out
}

function kolStats(m) {
    if (m.stats)
        return listOf(m.stats).map(p => stat(p[0], p[1]))
    const out = [stat("Листове", m.sheets || 0)]
    const rebars = Number(m.rebars) || 0
    if ((Number(m.items) || 0) > 0 || !(rebars > 0))
        out.push(stat(str(m.itemsLabel) || "Елементи", m.items || 0))
    if (rebars > 0)
        out.push(stat("Надписи с армировка", rebars))
    out.push(stat("Количествена сметка", m.estimate === true ? num(m.estimateRows || 0, "ред", "реда") : "няма"))
    return out
}

// An ISO date as "dd.MM.yyyy", the same calendar day in every time zone.
function isoDay(iso) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(str(iso))
    if (!m)
        return ""
    const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]))
    return d.getMonth() === Number(m[2]) - 1 && d.getDate() === Number(m[3]) ? m[3] + "." + m[2] + "." + m[1] : ""
}

function grStats(g) {
    const out = [stat("Ден 1", isoDay(g.start))]
    if ((Number(g.deadline) || 0) > 0)
        out.push(stat("Срок по поръчката", num(g.deadline, "ден", "дни")))
    if ((Number(g.milestones) || 0) > 0)
        out.push(stat("Контролни точки", g.milestones))
    out.push(stat("Групи", g.groups || 0))
    return out
}

function tpHint(chk) {
    if (str(chk.time) === "")
        return "Проверката сверява цялото ТП по СТОП-листа преди сглобяване и предаване."
    if (chk.stale === true)
        return "Главите или входовете са променени след проверката — проверете отново."
    return (chk.errors || 0) === 0 ? "ТП може да се сглоби." : "ТП не се предава, докато има грешки."
}

// ---- Context section -------------------------------------------------------

// The suffixes the schedule reader takes (tp::isScheduleFile): an input of
// these can be imported as the proposal's schedule.
const scheduleFormats = ["xml", "mpp", "mpt", "zmgantt", "zm7", "zm7autosave", "zm5", "zm4", "xlsx", "xls", "csv"]
function isScheduleFormat(fmt) { return scheduleFormats.indexOf(fmt) >= 0 }
function isBaseFormat(fmt) { return fmt === "docx" || fmt === "docm" }

function inputStatus(i, sizeText) {
    if (i.status === "extracting")
        return "текстът се извлича…"
    if (i.status === "error")
        return "текстът не може да се извлече: " + str(i.error)
    const sheets = listOf(i.sheets)
    if (sheets.length > 0)
        return (sheets.length === 1 ? "1 лист" : sheets.length + " листа") + " · " + sheets.join(", ")
    let text = sizeText(i.size)
    if (i.pages)
        text += " · " + i.pages + " стр."
    text += " · " + num(i.chars || 0, "знак", "знака")
    if (str(i.note) !== "")
        text += " · " + i.note
    return text
}
