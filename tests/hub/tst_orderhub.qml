import QtQuick
import QtQuick.Layouts
import QtTest
import ZMOffice

// The order hub's model, warning groups and task model over a fake orders
// model; its tab bar, section switch, section scroll and file drop in a real
// engine, with the real AppState over the fake chat engine.
Item {
    id: root
    width: 1400
    height: 700

    FakeHubApi { id: fakeApi }

    Component { id: hubComponent; OrderView { api: fakeApi; height: 600 } }
    Component { id: tabComponent; OrderView.SecTab {} }
    Component {
        id: scrollComponent
        OrderView.SecScroll {
            width: 400
            height: 300
            Rectangle { Layout.fillWidth: true; implicitHeight: 2000 }
        }
    }
    Component {
        id: dragComponent
        Rectangle {
            width: 20
            height: 20
            Drag.hotSpot.x: 10
            Drag.hotSpot.y: 10
            Drag.mimeData: ({ "text/plain": "просто текст" })
        }
    }

    TestCase {
        name: "OrderHub"
        when: windowShown

        function chat(id, orderId) {
            const c = { id: id, title: "Чат " + id, group: "Днес", status: "idle" }
            if (orderId !== undefined)
                c.orderId = orderId
            return c
        }

        function useChats(chats, sid) {
            Chats.sessions = chats
            AppState.picker = false
            AppState.sid = sid
        }

        function setBlocks(sid, blocks) {
            const t = Object.assign({}, Chats.transcripts)
            t[sid] = blocks
            Chats.transcripts = t
            Chats.messagesRevision += 1
        }

        function init() {
            fakeApi.reset()
            Chats.reset()
            Orders.reset()
            Folders.reset()
            AppState.picker = true
            AppState.sid = ""
            AppState.hubTabBySid = {}
            AppState.hubSeen = {}
            AppState.orderScroll = {}
            AppState.toast = ""
        }

        function hub(width, extra) {
            const h = createTemporaryObject(hubComponent, root, Object.assign({ width: width || 900 }, extra || {}))
            verify(h)
            return h
        }

        function tabOf(h, id) { return findChild(h, "tab-" + id) }
        function sec(h, id) { return h.sections.find(s => s.id === id) }

        // ---- Formatting -------------------------------------------------------

        function test_format_data() {
            return [
                { tag: "0 B", call: v => v.sizeText(0), want: "1 KB" },
                { tag: "1536 B", call: v => v.sizeText(1536), want: "2 KB" },
                { tag: "1048575 B", call: v => v.sizeText(1048575), want: "1024 KB" },
                { tag: "1048576 B", call: v => v.sizeText(1048576), want: "1.0 MB" },
                { tag: "num 1", call: v => v.num(1, "ред", "реда"), want: "1 ред" },
                { tag: "num 0", call: v => v.num(0, "ред", "реда"), want: "0 реда" },
                { tag: "num 21", call: v => v.num(21, "ред", "реда"), want: "21 реда" },
                { tag: "pdf", call: v => v.fileIcon("pdf"), want: "picture_as_pdf" },
                { tag: "PDF exact", call: v => v.fileIcon("PDF"), want: "description" },
                { tag: "tsv", call: v => v.fileIcon("tsv"), want: "table_view" },
                { tag: "no date", call: v => v.fmtTime("x"), want: "" },
                { tag: "empty date", call: v => v.fmtTime(""), want: "" },
                { tag: "local date", call: v => v.fmtTime("2026-03-05T08:07:00"), want: "05.03.2026 08:07" },
            ]
        }

        function test_format(data) {
            compare(data.call(hub()), data.want)
        }

        function test_stat() {
            const h = hub()
            compare(h.stat("Срок", 120), { l: "Срок", v: "120", w: false })
            compare(h.stat("Ставка", 2.5, true), { l: "Ставка", v: "2.5", w: true })
            compare(h.stat("Без ДДС", "1 234,50", 1).w, false)
        }

        // ---- Results count and default section ---------------------------

        function test_resultsCount_data() {
            return [
                { tag: "only a schedule", put: { schedule: { exists: true } }, want: 2, tp: false },
                { tag: "schedule and its sequence check",
                  put: { schedule: { exists: true }, sequenceCheck: { exists: true } }, want: 3, tp: false },
                { tag: "sequence check alone", put: { sequenceCheck: { exists: true } }, want: 0, tp: false },
                { tag: "books, montage, quantity parts",
                  put: { workbooks: { exists: true, books: [{ docId: "tablica/a" }, { docId: "tablica/b" }] },
                         montages: { exists: true, list: [{ id: "sglobka/m" }] },
                         quantitiesSummary: [{ part: "kol" }, { part: "kola" }, { part: "vik" }] },
                  want: 6, tp: false },
                { tag: "one chapter, no check",
                  put: { info: { documents: [{ id: "tp/glava-01" }] } }, want: 1, tp: true },
                { tag: "a check without a chapter", put: { checkResult: { time: "2026-01-01T10:00:00" } },
                  want: 1, tp: true },
                { tag: "unwritten documents", put: { analyses: { exists: false }, actsSummary: { exists: false } },
                  want: 0, tp: false },
            ]
        }

        function test_resultsCount(data) {
            useChats([chat("n1", "o1")], "n1")
            for (const k in data.put)
                fakeApi.put(k, data.put[k])
            const h = hub()
            compare(h.resultsCount, data.want)
            compare(h.hasTp, data.tp)
            compare(sec(h, "gotovi").count, data.want)
        }

        function test_firstShow_data() {
            return [
                { tag: "idle with analyses", busy: false, put: true, want: "gotovi" },
                { tag: "working", busy: true, put: true, want: "zadachi" },
                { tag: "nothing", busy: false, put: false, want: "kontekst" },
            ]
        }

        function test_firstShow(data) {
            useChats([chat("n1", "o1")], "n1")
            Chats.busy = data.busy
            if (data.put)
                fakeApi.put("analyses", { exists: true })
            const h = hub()
            compare(h.section, data.want)
            compare(AppState.hubTab, data.want)
            compare(AppState.hubSeen["n1"], data.put ? 1 : 0)
            verify(!sec(h, "gotovi").dot)
            verify(!findChild(tabOf(h, "gotovi"), "newDot").visible)
            compare(findChild(tabOf(h, "zadachi"), "tabSpinner").visible, data.busy)
        }

        function test_newResultDot() {
            useChats([chat("n1", "o1")], "n1")
            const h = hub()
            compare(h.section, "kontekst")
            fakeApi.put("analyses", { exists: true })
            compare(sec(h, "gotovi").count, 1)
            verify(sec(h, "gotovi").dot)
            const tab = tabOf(h, "gotovi")
            verify(findChild(tab, "newDot").visible)
            mouseClick(tab)
            compare(h.section, "gotovi")
            verify(!sec(h, "gotovi").dot)
            tryVerify(() => AppState.hubSeen["n1"] === 1)
            // Leaving "Готови" shows no dot until a further result comes.
            mouseClick(tabOf(h, "obekt"))
            verify(!sec(h, "gotovi").dot)
            fakeApi.put("schedule", { exists: true })
            verify(sec(h, "gotovi").dot)
        }

        function test_resultsSeenWhileShown() {
            useChats([chat("n1", "o1")], "n1")
            fakeApi.put("schedule", { exists: true })
            const h = hub()
            compare(h.section, "gotovi")
            fakeApi.put("schedule", {})
            tryVerify(() => AppState.hubSeen["n1"] === 0)
            fakeApi.put("analyses", { exists: true })
            tryVerify(() => AppState.hubSeen["n1"] === 1)
            verify(!sec(h, "gotovi").dot)
        }

        // A chat on "Готови" and one elsewhere: the switch must not take the
        // second chat's new results as seen.
        function test_switchKeepsDot() {
            fakeApi.known = ["o1", "o2"]
            useChats([chat("n1", "o1"), chat("n2", "o2")], "n1")
            const h = hub()
            AppState.setHubTab("gotovi")
            AppState.sid = "n2"
            AppState.setHubTab("obekt")
            AppState.hubSeen = Object.assign({}, AppState.hubSeen, { "n2": 0 })
            AppState.sid = "n1"
            wait(0)
            // The second chat's order gets a result while the first is shown.
            fakeApi.put("analyses", { exists: true }, "o2")
            compare(h.resultsCount, 0)
            AppState.sid = "n2"
            compare(h.resultsCount, 1)
            compare(h.section, "obekt")
            wait(0)
            compare(AppState.hubSeen["n2"], 0)
            verify(sec(h, "gotovi").dot)
        }

        function test_chatWithoutOrder() {
            useChats([chat("n1")], "n1")
            fakeApi.put("analyses", { exists: true })
            fakeApi.put("info", { inputs: [{ id: "a", status: "error", name: "a.pdf" }] })
            const h = hub()
            compare(h.orderId, "")
            compare(h.section, "kontekst")
            for (const id of ["kontekst", "pred", "gotovi"]) {
                compare(sec(h, id).count, 0, id)
                verify(!findChild(tabOf(h, id), "tabPill").visible, id)
            }
            compare(AppState.hubSeen["n1"], 0)
        }

        function test_unknownOrder() {
            useChats([chat("n1", "o9")], "n1")
            fakeApi.put("analyses", { exists: true })
            const h = hub()
            verify(!h.hasResults)
            compare(h.resultsCount, 0)
        }

        // ---- Task model ------------------------------------------------------------

        function plan(titles, st) { return { k: "plan", steps: titles.map(t => ({ t: t, st: st || "pending" })) } }

        function test_plans_data() {
            return [
                { tag: "continued", blocks: [plan(["A", "B"]), plan(["A", "B", "C"])], plans: 1, cur: ["A", "B", "C"] },
                { tag: "shared only with an older plan",
                  blocks: [plan(["A", "B"]), plan(["C", "D"]), plan(["A", "E"])], plans: 3, cur: ["A", "E"] },
                { tag: "without steps", blocks: [plan([]), plan([])], plans: 2, cur: [] },
                { tag: "done, then a new message",
                  blocks: [plan(["A"], "done"), { k: "user" }], plans: 1, cur: null },
                { tag: "unfinished, then a new message",
                  blocks: [plan(["A"], "run"), { k: "user" }], plans: 1, cur: ["A"] },
                { tag: "done after the last message",
                  blocks: [{ k: "user" }, plan(["A"], "done")], plans: 1, cur: ["A"] },
            ]
        }

        function test_plans(data) {
            useChats([chat("n1", "o1")], "n1")
            setBlocks("n1", data.blocks)
            const h = hub()
            compare(h.planHistory.length, data.plans)
            if (data.cur === null) {
                compare(h.curPlan, null)
                compare(h.planSteps, [])
                compare(h.earlierPlans.length, data.plans)
            } else {
                compare(h.planSteps.map(s => s.t), data.cur)
                compare(h.earlierPlans.length, data.plans - 1)
            }
        }

        function test_trail() {
            useChats([chat("n1", "o1")], "n1")
            const blocks = [{ k: "tool", title: "старо" }, { k: "user" }]
            for (let i = 1; i <= 6; ++i)
                blocks.push({ k: "tool", title: "стъпка " + i, st: i === 6 ? "run" : undefined })
            setBlocks("n1", blocks)
            const h = hub()
            compare(h.liveTrail, [{ t: "стъпка 3", st: "done" }, { t: "стъпка 4", st: "done" },
                                  { t: "стъпка 5", st: "done" }, { t: "стъпка 6", st: "run" }])
            // The current plan's latest snapshot moves the start.
            setBlocks("n1", blocks.concat([plan(["A"], "run"), { k: "tool", title: "след плана", st: "error" }]))
            compare(h.liveTrail, [{ t: "след плана", st: "error" }])
        }

        function test_userTasks() {
            useChats([chat("n1", "o1")], "n1")
            Chats.currentStatus = "awaiting"
            setBlocks("n1", [{ k: "ask", question: "Старо?", answer: "" }, { k: "ask", question: "Кой етаж?", answer: "" }])
            fakeApi.put("info", { documents: [
                { id: "tp/karta", viewer: "tp-map", approved: false, approvedVersion: 3, version: 4 },
                { id: "tp/glava-01", viewer: "tp" }] })
            fakeApi.put("checkResult", { time: "2026-01-01T10:00:00", stale: true, issues: [] })
            fakeApi.put("schedule", { exists: true })
            const h = hub()
            compare(h.userTasks.map(t => t.kind), ["ask", "open", "check", "note"])
            compare(h.userTasks.map(t => t.title), ["Отговорете на въпроса на модела в чата",
                "Одобрете отново картата на ТП", "Проверете отново техническото предложение",
                "Поискайте проверка на последователността"])
            compare(h.userTasks[0].text, "Кой етаж?")
            compare(h.userTasks[1].doc, "tp/karta")
            compare(h.userTasks[1].action, "Отвори картата")
            compare(h.userTasks[1].text, "Картата е променена след одобрението ви.")
            compare(sec(h, "zadachi").count, 4)
            // An answered last question, or a paused chat, waits for nothing.
            setBlocks("n1", [{ k: "ask", question: "Старо?", answer: "" }, { k: "ask", question: "Кой етаж?", answer: "3" }])
            compare(h.pendingAsk, null)
            Chats.currentStatus = "paused"
            setBlocks("n1", [{ k: "ask", question: "Кой етаж?" }])
            compare(h.pendingAsk, null)
            // A never approved map; a check task needs a chapter.
            fakeApi.put("info", { documents: [{ id: "tp/karta", viewer: "tp-map", approved: false, approvedVersion: 0 }] })
            compare(h.userTasks.map(t => t.title), ["Одобрете картата на ТП",
                "Поискайте проверка на последователността"])
        }

        function test_remain() {
            fakeApi.known = ["o1", "o2"]
            useChats([chat("n1", "o1"), chat("n2", "o2")], "n1")
            fakeApi.put("lastOutput", { remain: ["Подпис", "Печат", "Подпис"] })
            AppState.remainDone = { "o2|Печат": true }
            const h = hub()
            compare(h.remain.length, 3)
            compare(h.remainOpen, 3)
            AppState.remainDone = { "o1|Подпис": true }
            compare(h.remainOpen, 1)
            compare(sec(h, "zadachi").count, 1)
            AppState.sid = "n2"
            compare(h.remainOpen, 3)
            AppState.remainDone = {}
        }

        // ---- Warning groups ---------------------------------------------------------

        function test_noWarnings() {
            useChats([chat("n1", "o1")], "n1")
            fakeApi.put("info", { staleItems: [] })
            fakeApi.put("analyses", { exists: true })
            fakeApi.put("schedule", { exists: true, errors: [], warnings: [] })
            const h = hub()
            compare(h.noteGroups, [])
            compare(h.warnTotal, 0)
            verify(!h.warnErrors)
            fakeApi.put("info", { staleItems: [{ doc: "a" }, { doc: "b" }] })
            compare(h.warnTotal, 2)
            verify(!h.warnErrors)
            compare(sec(h, "pred").tone, "warn")
        }

        function test_groups_data() {
            return [
                { tag: "analyses missing a position", put: { analyses: { exists: true, missing: [3], residuals: ["7"] } },
                  ids: ["ksa"], texts: ["Позиция 3 от КСС е без анализ.", "Анализ 7: цената не съвпада с целевата."],
                  total: 2, errors: false },
                { tag: "engineering estimate", put: { pricedKss: { exists: true, engineering: {}, errors: ["Грешка"] } },
                  ids: ["ksc"], texts: ["Грешка"], title: "Инженерингова сметка", total: 1, errors: true },
                { tag: "one unmapped line", put: { distribution: { exists: true, unmappedCount: 1 } },
                  ids: ["raz"], texts: ["Без място в КСС: 1 ред от фактурите."], total: 1, errors: false },
                { tag: "two unmapped lines", put: { distribution: { exists: true, unmappedCount: 2 } },
                  ids: ["raz"], texts: ["Без място в КСС: 2 реда от фактурите."], total: 1, errors: false },
                { tag: "closed sequence findings",
                  put: { schedule: { exists: true }, sequenceCheck: { exists: true, findings: [
                      { sev: "error", text: "Ред", status: "" }, { sev: "warn", text: "Затворена", status: "ok" },
                      { sev: "info", text: "Друга", status: "" }] } },
                  ids: ["ptg"], texts: ["Ред", "Друга"], total: 2, errors: true },
                { tag: "stale check without issues",
                  put: { info: { documents: [{ id: "tp/glava-01", issues: [{ sev: "error", message: "скрита" }] }] },
                         checkResult: { time: "2026-01-01T10:00:00", stale: true, issues: [] } },
                  ids: ["tp"], texts: [], total: 1, errors: false,
                  hint: "Главите или входовете са променени след проверката — проверете отново." },
                { tag: "fresh check without issues",
                  put: { info: { documents: [{ id: "tp/glava-01" }] }, checkResult: { time: "2026-01-01T10:00:00" } },
                  ids: [], texts: [], total: 0, errors: false },
                { tag: "failed inputs",
                  put: { info: { inputs: [{ name: "a.pdf", status: "error" }, { name: "b.pdf", status: "error", error: "повреден" },
                                          { name: "c.pdf", status: "ok" }] } },
                  ids: ["inputs"], texts: ["a.pdf: текстът не може да се извлече.",
                                           "b.pdf: текстът не може да се извлече — повреден."], total: 2, errors: true },
                { tag: "chapter controls without a check",
                  put: { info: { documents: [
                      { id: "tp/glava-01", title: "Глава 1", subtitle: "Увод", control: "обем 79 %", percent: 79, ready: false },
                      { id: "tp/glava-02", title: "Глава 2", control: "обем 80 %", percent: 80, ready: false },
                      { id: "tp/glava-03", title: "Глава 3", control: "без основа", percent: -1, ready: false }] } },
                  ids: ["doc-tp/glava-01"], texts: ["Контрол: обем 79 %"], title: "Глава 1 — Увод", total: 1, errors: false },
            ]
        }

        function test_groups(data) {
            useChats([chat("n1", "o1")], "n1")
            for (const k in data.put)
                fakeApi.put(k, data.put[k])
            const h = hub()
            compare(h.noteGroups.map(g => g.id), data.ids)
            const texts = []
            for (const g of h.noteGroups)
                for (const s of g.sections)
                    for (const n of s.items)
                        texts.push(n.text)
            compare(texts, data.texts)
            compare(h.warnTotal, data.total)
            compare(h.warnErrors, data.errors)
            if (data.title)
                compare(h.noteGroups[0].title, data.title)
            if (data.hint)
                compare(h.noteGroups[0].hint, data.hint)
            if (data.ids.length > 0)
                compare(sec(h, "pred").tone, data.errors ? "error" : "warn")
        }

        function test_checkGroupOrder() {
            useChats([chat("n1", "o1")], "n1")
            fakeApi.put("info", { documents: [{ id: "tp/glava-01" }] })
            fakeApi.put("checkResult", { time: "2026-01-01T10:00:00", issues: [
                { doc: "tp/glava-02", sev: "warning", message: "б", line: 4 },
                { doc: "", sev: "error", message: "цяло" },
                { doc: "tp/glava-01", sev: "error", message: "а", line: 2 },
                { doc: "tp/glava-02", sev: "error", message: "в" }] })
            const h = hub()
            const g = h.noteGroups[0]
            compare(g.id, "tp")
            verify(g.fix)
            compare(g.sections.map(s => s.title), ["Цялото ТП", "Глава 1", "Глава 2"])
            compare(g.sections.map(s => s.doc), ["proverka", "tp/glava-01", "tp/glava-02"])
            compare(g.sections[0].items[0], { sev: "error", text: "цяло", doc: "proverka", line: 0 })
            compare(g.sections[2].items.map(n => [n.text, n.line]), [["б", 4], ["в", 0]])
            compare([g.errs, g.warns], [3, 1])
        }

        function test_baseGroup() {
            useChats([chat("n1", "o1")], "n1")
            fakeApi.put("info", { osnova: {
                checks: 500,
                chapters: [{ id: "tp/osnova-00", number: 0, checks: 2 }, { id: "tp/osnova-01", number: 1, title: "Обхват", checks: 1 },
                           { id: "tp/osnova-02", number: 2, title: "Празна", checks: 5 }],
                checkList: [{ doc: "tp/osnova-00", line: 3, text: "" }, { doc: "tp/osnova-01", line: 9, text: "Площ 200 м²" },
                            { doc: "tp/osnova-00", line: 5, text: "Срок" }] } })
            const h = hub()
            const g = h.noteGroups[0]
            compare(g.id, "osnova")
            compare(g.sections.map(s => s.title), ["Начало на документа", "1. Обхват"])
            compare(g.sections[0].items.map(n => n.text), ["⟦ПРОВЕРИ⟧", "Срок"])
            compare([g.errs, g.warns], [0, 500])
            compare(h.warnTotal, 500)
        }

        // ---- Tab bar, tabs and section scroll -----------------------------------------

        function test_geometry_data() {
            return [
                { tag: "900", width: 900, contentW: 876, contentX: 12, flickX: 6, flickW: 888, pad: 10 },
                { tag: "1400", width: 1400, contentW: 880, contentX: 260, flickX: 254, flickW: 1140, pad: 10 },
                { tag: "530", width: 530, contentW: 506, contentX: 12, flickX: 6, flickW: 518, pad: 10 },
                { tag: "529", width: 529, contentW: 505, contentX: 12, flickX: 6, flickW: 517, pad: 6 },
            ]
        }

        function test_geometry(data) {
            useChats([chat("n1", "o1")], "n1")
            const h = hub(data.width)
            const bar = findChild(h, "tabsBar")
            compare(bar.contentW, data.contentW)
            compare(bar.contentX, data.contentX)
            const flick = findChild(h, "tabsFlick")
            compare(flick.x, data.flickX)
            compare(flick.width, data.flickW)
            compare(findChild(h, "tabsLine").x, data.contentX)
            compare(tabOf(h, "obekt").pad, data.pad)
            compare(findChild(h, "orderFlick").key, h.section)
        }

        function test_revealActiveTab() {
            useChats([chat("n1", "o1")], "n1")
            // A large count widens the warnings tab; its rows are never shown here.
            fakeApi.put("info", { staleItems: Array.from({ length: 12345 }, (_, i) => ({ doc: "d" + i })) })
            const h = hub(300)
            AppState.setHubTab("obekt")
            const flick = findChild(h, "tabsFlick")
            verify(flick.contentWidth > flick.width)
            verify(flick.interactive)
            AppState.setHubTab("gotovi")
            const last = tabOf(h, "gotovi")
            tryCompare(flick, "contentX", last.x + last.width - flick.width)
            AppState.setHubTab("obekt")
            tryCompare(flick, "contentX", 0)
        }

        function test_pill() {
            const tab = createTemporaryObject(tabComponent, root, { title: "Готови", count: 5 })
            const pill = findChild(tab, "tabPill")
            const number = findChild(tab, "pillNumber")
            verify(pill.visible)
            compare(pill.width, Math.max(17, number.implicitWidth + 10))
            compare(pill.color, Theme.tabsBg)
            tab.count = 123
            tryCompare(pill, "width", number.implicitWidth + 10)
            tab.tone = "warn"
            verify(findChild(tab, "toneIcon").visible)
            tryCompare(pill, "width", number.implicitWidth + 24)
            compare(pill.color, Theme.selBg)
            tab.tone = "error"
            compare(pill.color, Theme.brand)
            compare(number.color, "#ffffff")
            tab.dot = true
            verify(findChild(tab, "newDot").visible)
            tab.busy = true
            verify(findChild(tab, "tabSpinner").visible)
            verify(!pill.visible)
            verify(!findChild(tab, "newDot").visible)
            tab.busy = false
            verify(pill.visible)
            tab.count = 0
            verify(!findChild(tab, "newDot").visible)
            // The underline reaches 2 px beyond the content whatever the pad.
            tab.active = true
            tab.pad = 6
            const line = findChild(tab, "underline")
            compare(line.x, 4)
            compare(line.width, tab.width - 8)
        }

        function test_scrollPerChat() {
            AppState.sid = "nA"
            const a = createTemporaryObject(scrollComponent, root, { key: "obekt" })
            tryCompare(a, "scrollKey", "nA/obekt")
            compare(a.contentHeight, 2020)
            a.contentY = 300
            compare(AppState.orderScroll["nA/obekt"], 300)
            AppState.sid = "nB"
            tryCompare(a, "scrollKey", "nB/obekt")
            compare(a.contentY, 0)
            verify(AppState.orderScroll["nA/obekt"] === 300)
            AppState.sid = "nA"
            tryCompare(a, "scrollKey", "nA/obekt")
            compare(a.contentY, 300)
            // A new frame for the same chat and section starts where it was.
            a.destroy()
            const b = createTemporaryObject(scrollComponent, root, { key: "obekt" })
            tryCompare(b, "scrollKey", "nA/obekt")
            compare(b.contentY, 300)
        }

        function test_scrollClamped() {
            AppState.sid = "nA"
            AppState.orderScroll = { "nA/pred": 5000 }
            const s = createTemporaryObject(scrollComponent, root, { key: "pred" })
            tryCompare(s, "scrollKey", "nA/pred")
            compare(s.contentY, 2020 - 300)
            compare(s.width, 400)
            const column = s.contentItem.children[0]
            compare(column.width, 376)
            compare(column.x, 12)
        }

        // ---- File drop --------------------------------------------------------------------

        function test_dropUrls() {
            useChats([chat("n1", "o1")], "n1")
            Orders.attachResults = [{ name: "a.pdf", ok: true, error: "" }, { name: "b.docx", ok: true, error: "" },
                                    { name: "Папка", ok: true, error: "", folder: true }]
            const h = hub()
            AppState.setHubTab("obekt")
            const urls = ["file:///tmp/a.pdf", "file:///tmp/b.docx", "file:///tmp/Папка"]
            findChild(h, "paneDrop").take(true, urls)
            compare(Orders.calls, [["attach", "o1"].concat(urls)])
            compare(Chats.calls, [["noteFiles", "n1", "a.pdf", "b.docx"]])
            compare(AppState.toast, "Папката е закачена към обекта")
            compare(h.section, "obekt")
        }

        function test_dragPlainText() {
            useChats([chat("n1", "o1")], "n1")
            const h = hub()
            const overlay = findChild(h, "dropOverlay")
            verify(!overlay.visible)
            const drag = createTemporaryObject(dragComponent, root, { x: 100, y: 100 })
            drag.Drag.active = true
            tryVerify(() => overlay.visible)
            compare(findChild(overlay, "dropText").text, "Пуснете файловете — прикачват се към обекта")
            drag.Drag.drop()
            verify(!overlay.visible)
            compare(Orders.calls, [])
        }
    }
}
