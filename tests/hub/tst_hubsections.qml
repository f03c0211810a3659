import QtQuick
import QtTest
import ZMOffice

// The hub's sections over a fake orders model: what each shows of the order
// and what its actions call, with the real AppState over the fake chat engine.
Item {
    id: root
    width: 1000
    height: 900

    FakeHubApi { id: fakeApi }
    Component { id: hubComponent; OrderView { api: fakeApi; height: 880 } }

    TestCase {
        name: "HubSections"
        when: windowShown

        function init() {
            fakeApi.reset()
            Chats.reset()
            Orders.reset()
            Folders.reset()
            Chats.sessions = [{ id: "n1", title: "Чат", group: "Днес", status: "idle", orderId: "o1" }]
            AppState.picker = false
            AppState.sid = "n1"
            AppState.hubTabBySid = {}
            AppState.hubSeen = {}
            AppState.orderScroll = {}
            AppState.foldedGroups = { "osnova": true, "tablici": true, "planove": true }
            AppState.openDoc = ""
            AppState.toast = ""
        }

        function hub(tab, width) {
            const h = createTemporaryObject(hubComponent, root, { width: width || 900 })
            verify(h)
            AppState.setHubTab(tab)
            const flick = findChild(h, "orderFlick")
            compare(flick.key, tab)
            waitForItemPolished(flick.contentItem.children[0])
            return h
        }

        function all(item, name) {
            const found = []
            const walk = it => {
                for (let i = 0; i < it.children.length; ++i) {
                    const c = it.children[i]
                    if (c.objectName === name)
                        found.push(c)
                    walk(c)
                }
            }
            walk(item)
            return found
        }

        // ---- Обект -----------------------------------------------------------

        function test_kpis_data() {
            return [
                { tag: "priced bill and analyses",
                  put: { pricedKss: { exists: true, total: "1 000,00", withVat: "1 200,00" }, analyses: { exists: true, total: "9,00", count: 12 } },
                  want: [["Стойност без ДДС", "1 000,00 €"], ["Стойност с ДДС", "1 200,00 €"], ["Анализи", "12"]] },
                { tag: "analyses alone", put: { analyses: { exists: true } },
                  want: [["Стойност без ДДС", "0,00 €"], ["Анализи", "0"]] },
                { tag: "deadline parameter without a schedule",
                  put: { info: { params: [{ label: "Срок за изпълнение, дни", value: "120" }] } }, want: [["Срок", "120 дни"]] },
                { tag: "schedule without stats", put: { schedule: { exists: true, deadline: 90, start: "01.04.2026" } },
                  want: [["Срок", "90 дни"], ["Начало", "01.04.2026"]] },
                { tag: "schedule with stats", put: { schedule: { exists: true, deadline: 90, start: "01.04.2026", stats: { rMax: 14 } } },
                  want: [["Срок", "90 дни"], ["Начало", "01.04.2026"], ["Работници, макс.", "14"]] },
                { tag: "nothing", put: { info: { params: [{ label: "Срок за изпълнение, дни", value: "" }] } }, want: [] },
            ]
        }

        function test_kpis(data) {
            for (const k in data.put)
                fakeApi.put(k, data.put[k])
            const h = hub("obekt")
            const tiles = all(h, "kpiTile")
            compare(tiles.map(t => [findChild(t, "kpiLabel").text, findChild(t, "kpiValue").text]), data.want)
            compare(findChild(h, "kpiGrid").visible, data.want.length > 0)
        }

        function test_gridColumns_data() {
            return [{ tag: "700", width: 724, columns: 3 }, { tag: "701", width: 725, columns: 6 }]
        }

        function test_gridColumns(data) {
            fakeApi.put("analyses", { exists: true })
            const grid = findChild(hub("obekt", data.width), "kpiGrid")
            compare(grid.width, data.width - 24)
            compare(grid.columns, data.columns)
        }

        function test_saveParam() {
            fakeApi.put("info", { params: [{ label: "Обект", value: "Детска градина", hint: "" }], paramsVersion: 3 })
            const h = hub("obekt")
            const row = findChild(h, "param-Обект")
            mouseClick(row, 60, 10)
            const field = findChild(row, "prEdit")
            tryVerify(() => field.activeFocus)
            field.text = "Училище"
            keyClick(Qt.Key_Return)
            compare(fakeApi.calls, [["setParam", "o1", "Обект", "Училище"]])
            compare(AppState.toast, "Записано: Обект")
            // A refused write shows the model's own sentence.
            fakeApi.answers = { setParam: "„Обект“ трябва да е попълнен" }
            mouseClick(row, 60, 10)
            tryVerify(() => field.activeFocus)
            field.text = "Друго"
            keyClick(Qt.Key_Return)
            compare(AppState.toast, "„Обект“ трябва да е попълнен")
        }

        function test_documents() {
            fakeApi.put("info", { created: "2026-03-01T09:00:00", updated: "2026-03-05T08:07:00", documents: [
                { id: "tp/karta", title: "Карта на ТП", viewer: "tp-map", version: 2, by: "моделът",
                  updated: "2026-03-05T08:07:00", approved: false, approvedVersion: 0 },
                { id: "bel", title: "Бележка", viewer: "", version: 1 }] })
            const h = hub("obekt")
            const map = findChild(h, "doc-tp/karta")
            compare(findChild(map, "mapBadge").text, "Чака одобрение")
            compare(map.meta, "версия 2 · моделът · 05.03.2026 08:07")
            verify(map.undoable)
            verify(!findChild(h, "doc-bel").undoable)
            verify(!findChild(h, "doc-bel").openable)
            compare(findChild(h, "createdNote").text,
                    "Обектът е създаден на 01.03.2026 09:00 · последна промяна 05.03.2026 08:07")
            map.undoRequested()
            compare(fakeApi.calls, [["undo", "o1", "tp/karta"]])
            compare(AppState.toast, "Последната промяна в „Карта на ТП“ е отменена")
            fakeApi.put("info", { documents: [{ id: "tp/karta", title: "Карта на ТП", viewer: "tp-map", version: 3,
                                                approved: false, approvedVersion: 2 }] })
            compare(findChild(findChild(h, "doc-tp/karta"), "mapBadge").text, "Променена след одобрението — чака ново")
            const again = findChild(h, "doc-tp/karta")
            tryVerify(() => again.width > 0 && again.height > 0)
            waitForItemPolished(findChild(h, "orderFlick").contentItem.children[0])
            mouseClick(again, 100, 12)
            compare(AppState.openDoc, "tp/karta")
        }

        function test_foldDocuments() {
            fakeApi.put("info", { documents: [{ id: "a", title: "А", viewer: "x", version: 1 }] })
            const h = hub("obekt")
            const row = findChild(h, "doc-a")
            verify(row.parent.parent.visible)
            AppState.toggleFold("docs")
            verify(!row.parent.parent.visible)
        }
    
        // ---- Готови ----------------------------------------------------------

        function test_noResults() {
            const h = hub("gotovi")
            verify(findChild(h, "gotoviEmpty").visible)
            compare(findChild(findChild(h, "gotoviEmpty"), "ehTitle").text, "Още няма готови документи")
            verify(!findChild(h, "resultsPanel").visible)
        }

        function test_builders_data() {
            return [
                { tag: "analyses without a rate", call: v => v.ksaStats({ count: 4 }),
                  want: [["Анализи", "4", false], ["Без ДДС", "0,00 €", false], ["Часова ставка", "няма", true]] },
                { tag: "analyses with a rate and gaps",
                  call: v => v.ksaStats({ count: 4, kssPositions: 6, total: "10,00", rate: "12,50", missing: [1, 2], residuals: ["x"] }),
                  want: [["Анализи", "4 от 6 позиции", false], ["Без ДДС", "10,00 €", false], ["Ставка", "12,50 €/ч.ч.", false],
                         ["Без анализ", "2", true], ["Не съвпадат с целта", "1", true]] },
                { tag: "engineering estimate", call: v => v.kscStats({ total: "1,00", withVat: "1,20", engineering: { share: "98,5" }, file: "КСС.xlsx" }),
                  want: [["Без ДДС", "1,00 €", false], ["С ДДС", "1,20 €", false], ["От прогнозната", "98,5 %", false], ["Образец", "КСС.xlsx", false]] },
                { tag: "one pending invoice file", call: v => v.fakStats({ count: 2, total: "5,00", pending: ["a.pdf"] }),
                  want: [["Документи", "2", false], ["Общо", "5,00 €", false], ["Без фактура", "1 файл", true]] },
                { tag: "distribution in lev", call: v => v.razStats({ invoiced: "9,00", currency: "лв", allocated: "8,00", unmappedCount: 2 }),
                  want: [["Фактурирано", "9,00 лв", false], ["По СМР", "8,00", false], ["Без място", "2 реда", true]] },
                { tag: "schedule", call: v => v.lkgStats({ deadline: 90, start: "01.04.2026", frame: "с акт 2", fromAnalyses: true, stats: { rMax: 14, k1: "1,2", k2: "0,8" } }),
                  want: [["Срок", "90 дни", false], ["Начало", "01.04.2026 · с акт 2", false], ["Нвр", "от анализите", false],
                         ["R макс", "14", false], ["К1", "1,2", false], ["К2", "0,8", false]] },
                { tag: "rebar labels without items", call: v => v.kolStats({ sheets: 3, items: 0, rebars: 5, estimate: true, estimateRows: 1 }),
                  want: [["Листове", "3", false], ["Надписи с армировка", "5", false], ["Количествена сметка", "1 ред", false]] },
                { tag: "networks bring their own pairs", call: v => v.kolStats({ stats: [["Тръби", "120 m"]], sheets: 4 }),
                  want: [["Тръби", "120 m", false]] },
                { tag: "proposal schedule", call: v => v.grStats({ start: "2026-04-01", deadline: 120, milestones: 0, groups: 3 }),
                  want: [["Ден 1", "01.04.2026", false], ["Срок по поръчката", "120 дни", false], ["Групи", "3", false]] },
            ]
        }

        function test_builders(data) {
            const h = createTemporaryObject(hubComponent, root, { width: 900 })
            compare(data.call(h).map(s => [s.l, s.v, s.w]), data.want)
        }

        function test_scheduleRows() {
            fakeApi.put("schedule", { exists: true, deadline: 90 })
            const h = hub("gotovi")
            verify(!findChild(h, "gotoviEmpty").visible)
            const seq = findChild(h, "res-ptg")
            verify(seq.visible)
            compare(seq.hint, "Още не е правена — поискайте я в чата.")
            verify(!seq.openable)
            compare(seq.errs, -1)
            verify(findChild(h, "res-lkd").visible)
            fakeApi.put("sequenceCheck", { exists: true, errors: 1, warnings: 0, checked: "05.03.2026 08:07", closed: 2 })
            verify(seq.openable)
            compare(seq.stats.map(s => [s.l, s.v]), [["Проверено", "05.03.2026 08:07"], ["„Не е проблем“", "2"]])
        }

        function test_proposalRow() {
            fakeApi.put("info", { documents: [{ id: "tp/glava-01", viewer: "tp" }] })
            const h = hub("gotovi")
            const row = findChild(h, "tpRow")
            verify(row.visible)
            verify(row.openable)
            compare(row.hint, "Проверката сверява цялото ТП по СТОП-листа преди сглобяване и предаване.")
            verify(!findChild(row, "resultChip").visible)
            verify(!findChild(row, "fixChip").visible)
            fakeApi.put("checkResult", { time: "2026-03-05T08:07:00", errors: 2, warnings: 1 })
            compare(row.hint, "ТП не се предава, докато има грешки.")
            verify(!row.hintWarn)
            compare([row.errs, row.warns], [2, 1])
            verify(findChild(row, "fixChip").visible)
            // An imported proposal is corrected in its own document.
            fakeApi.put("checkResult", { time: "2026-03-05T08:07:00", errors: 2, warnings: 1, imported: "tp.docx" })
            verify(!findChild(row, "fixChip").visible)
            fakeApi.put("checkResult", { time: "2026-03-05T08:07:00", errors: 0, warnings: 0 })
            compare(row.hint, "ТП може да се сглоби.")
            verify(!findChild(row, "fixChip").visible)
            verify(findChild(row, "resultChip").visible)
            fakeApi.put("checkResult", { time: "2026-03-05T08:07:00", errors: 2, stale: true })
            compare(row.hint, "Главите или входовете са променени след проверката — проверете отново.")
            verify(row.hintWarn)
            // "Провери" runs the check inside the click and shows its result.
            waitForRendering(h)
            const chip = findChild(row, "checkChip")
            mouseClick(chip)
            compare(fakeApi.calls, [["runCheck", "o1"]])
            compare(AppState.openDoc, "proverka")
        }

        function test_remainLink() {
            fakeApi.put("checkResult", { time: "2026-03-05T08:07:00" })
            fakeApi.put("lastOutput", { time: "2026-03-06T10:00:00", remain: ["Подпис", "Печат"] })
            const h = hub("gotovi")
            const row = findChild(h, "tpRow")
            verify(!row.openable)
            compare(row.stats.map(s => s.l), ["Проверено", "В Word"])
            const link = findChild(row, "remainLink")
            compare(link.text, "Остава от ваша страна след записа: 2 задачи ›")
            waitForItemPolished(findChild(h, "orderFlick").contentItem.children[0])
            mouseClick(link)
            compare(AppState.hubTab, "zadachi")
            compare(AppState.openDoc, "")
        }
    
        // ---- Контекст ---------------------------------------------------------

        function input(id, extra) {
            return Object.assign({ id: id, name: id, format: "pdf", size: 2048, status: "ok", chars: 10 }, extra)
        }

        function test_inputRows_data() {
            return [
                { tag: "extracting", input: { status: "extracting" }, status: "текстът се извлича…",
                  spinner: true, badge: "", chips: [] },
                { tag: "failed without text", input: { status: "error" }, status: "текстът не може да се извлече: ",
                  spinner: false, badge: "errorBadge", chips: [] },
                { tag: "three sheets", input: { format: "xlsx", sheets: ["A", "B", "C"] }, status: "3 листа · A, B, C",
                  spinner: false, badge: "readBadge", chips: ["scheduleChip"] },
                { tag: "one sheet", input: { format: "csv", sheets: ["Лист1"] }, status: "1 лист · Лист1",
                  spinner: false, badge: "readBadge", chips: ["scheduleChip"] },
                { tag: "word", input: { format: "docx", size: 1536, pages: 3, chars: 900, note: "с таблици" },
                  status: "2 KB · 3 стр. · 900 знака · с таблици", spinner: false, badge: "readBadge", chips: ["baseChip"] },
                { tag: "pdf", input: {}, status: "2 KB · 10 знака", spinner: false, badge: "readBadge", chips: [] },
                { tag: "project template", input: { format: "mpt" }, status: "2 KB · 10 знака", spinner: false,
                  badge: "readBadge", chips: ["scheduleChip"] },
            ]
        }

        function test_inputRows(data) {
            fakeApi.put("info", { inputs: [input("a", data.input)] })
            const h = hub("kontekst")
            const row = findChild(h, "input-a")
            compare(findChild(row, "inputStatus").text, data.status)
            compare(findChild(row, "inputStatus").color, data.input.status === "error" ? Theme.brandDark : Theme.faint)
            compare(findChild(row, "inputSpinner").visible, data.spinner)
            for (const b of ["readBadge", "errorBadge"])
                compare(findChild(row, b).visible, b === data.badge, b)
            for (const c of ["scheduleChip", "baseChip"])
                compare(findChild(row, c).visible, data.chips.indexOf(c) >= 0, c)
            verify(findChild(h, "dropZone").compact)
        }

        function test_inputActions() {
            fakeApi.put("info", { inputs: [input("g", { format: "xml" }), input("w", { format: "docx" })] })
            const h = hub("kontekst")
            findChild(findChild(h, "input-g"), "scheduleChip").clicked()
            compare(AppState.toast, "Графикът е внесен")
            fakeApi.answers = { decomposeInput: "Основата се разлага от .docx (Word)." }
            findChild(findChild(h, "input-w"), "baseChip").clicked()
            compare(AppState.toast, "Основата се разлага от .docx (Word).")
            compare(fakeApi.calls, [["importSchedule", "o1", "g"], ["decomposeInput", "o1", "w"]])
        }

        function test_emptyContext() {
            const h = hub("kontekst")
            const zone = findChild(h, "dropZone")
            verify(!zone.compact)
            verify(findChild(zone, "attachButton").visible)
            verify(!findChild(h, "osnLabel").visible)
            verify(!findChild(h, "grPanel").visible)
        }

        function test_scheduleGroup() {
            fakeApi.put("info", { grafik: { docId: "tp/grafik", title: "", days: 1, activities: 12, version: 2,
                issues: [{ sev: "error", message: "Първа" }, { sev: "warning", message: "Втора" }, { sev: "warning", message: "Трета" }],
                errors: 1, warnings: 2, tablici: [{ ime: "Етапи", file: "etapi.md", redove: 4, kss: true }], positions: 7 } })
            const h = hub("kontekst")
            const row = findChild(h, "grRow")
            compare(row.title, "(без заглавие)")
            compare(row.warnText, "2 забележки")
            const shown = () => all(row, "grIssue").map(m => m.text)
            compare(shown(), ["Първа", "Втора"])
            const more = findChild(row, "grMore")
            compare(more.text, "Покажи още 1")
            more.clicked()
            compare(shown(), ["Първа", "Втора", "Трета"])
            compare(more.text, "Покажи по-малко")
            // The generated tables start folded.
            verify(findChild(h, "tablesRow").visible)
            compare(all(h, "tableLine").length, 0)
            verify(!findChild(h, "tablesNote").visible)
            AppState.toggleFold("tablici")
            compare(all(h, "tableLine").length, 1)
            verify(findChild(h, "tablesNote").visible)
            fakeApi.put("info", { grafik: { docId: "tp/grafik", title: "График", errors: 0, warnings: 0, issues: [] } })
            const clean = findChild(h, "grRow")
            verify(findChild(clean, "okBadge").visible)
            compare(findChild(clean, "okBadge").text, "Графикът е чист")
            verify(!findChild(clean, "grMore").visible)
        }

        // ---- Предупреждения ---------------------------------------------------

        function test_noWarnings() {
            const h = hub("pred")
            const hint = findChild(h, "predEmpty")
            verify(hint.visible)
            compare(findChild(hint, "ehTitle").text, "Няма предупреждения")
            compare(findChild(hint, "ehText").text, "Проверките на документите на обекта не показват грешки и бележки.")
            verify(!findChild(h, "stalePanel").visible)
        }

        function test_acknowledge() {
            fakeApi.put("info", { staleItems: [{ doc: "params", dep: "tp/karta", text: "„Параметри“ е изготвен по „Карта“ версия 1" }] })
            const h = hub("pred")
            verify(!findChild(h, "predEmpty").visible)
            const row = findChild(h, "stale-0")
            findChild(row, "ackChip").clicked()
            compare(fakeApi.calls, [["acknowledgeStale", "o1", "params", "tp/karta"]])
            compare(AppState.toast, "Потвърдено — „Параметри“ остава без обновяване")
            compare(AppState.openDoc, "")
            fakeApi.answers = { acknowledgeStale: "Няма такава зависимост." }
            waitForItemPolished(findChild(h, "orderFlick").contentItem.children[0])
            mouseClick(findChild(row, "ackChip"))
            compare(AppState.toast, "Няма такава зависимост.")
            compare(AppState.openDoc, "")
            mouseClick(row, 40, 12)
            compare(AppState.openDoc, "params")
        }

        function test_staleCheckGroup() {
            fakeApi.put("info", { documents: [{ id: "tp/glava-01" }] })
            fakeApi.put("checkResult", { time: "2026-03-05T08:07:00", stale: true, issues: [] })
            const h = hub("pred")
            const group = findChild(h, "group-tp")
            compare(findChild(group, "groupHint").text, "Главите или входовете са променени след проверката — проверете отново.")
            verify(!findChild(group, "fixChip").visible)
            verify(findChild(group, "recheckChip").visible)
            verify(findChild(group, "checkResultChip").visible)
            verify(!findChild(group, "groupErrors").visible)
            verify(!findChild(group, "groupWarns").visible)
            compare(all(group, "note").length, 0)
            findChild(group, "recheckChip").clicked()
            compare(fakeApi.calls, [["runCheck", "o1"]])
            compare(AppState.openDoc, "proverka")
        }

        function test_groupNotes() {
            fakeApi.put("info", { documents: [{ id: "tp/glava-01" }] })
            fakeApi.put("checkResult", { time: "2026-03-05T08:07:00", errors: 1, warnings: 1, issues: [
                { doc: "tp/glava-01", sev: "error", message: "Липсва срок", line: 12 },
                { doc: "", sev: "warning", message: "Общо" }] })
            const h = hub("pred")
            const group = findChild(h, "group-tp")
            compare(findChild(group, "groupErrors").text, "1 грешка")
            compare(findChild(group, "groupWarns").text, "1 за внимание")
            verify(findChild(group, "fixChip").visible)
            compare(all(group, "note").map(n => [n.text, n.line]), [["Общо", 0], ["Липсва срок", 12]])
            AppState.toggleFold("notes-tp")
            verify(!findChild(group, "groupPanel").visible)
            verify(findChild(group, "groupErrors").visible)
            // An imported proposal is corrected in its own document.
            AppState.toggleFold("notes-tp")
            fakeApi.put("checkResult", { time: "2026-03-05T08:07:00", errors: 1, warnings: 1, imported: "tp.docx",
                                         issues: [{ doc: "", sev: "error", message: "Липсва срок" }] })
            verify(!findChild(findChild(h, "group-tp"), "fixChip").visible)
            verify(findChild(findChild(h, "group-tp"), "recheckChip").visible)
        }

        // ---- Задачи ------------------------------------------------------------

        function test_tasks() {
            Chats.currentStatus = "awaiting"
            Chats.transcripts = { "n1": [{ k: "ask", question: "Кой етаж?", answer: "" }] }
            Chats.messagesRevision += 1
            fakeApi.put("info", { documents: [{ id: "tp/karta", viewer: "tp-map", approved: false },
                                              { id: "tp/glava-01", viewer: "tp" }] })
            fakeApi.put("checkResult", { time: "2026-03-05T08:07:00", stale: true })
            const h = hub("zadachi")
            const rows = all(h, "taskRow")
            compare(rows.map(r => findChild(r, "taskTitle").text), ["Отговорете на въпроса на модела в чата",
                "Одобрете картата на ТП", "Проверете отново техническото предложение"])
            const chips = rows.map(r => findChild(r, "taskChip"))
            compare(chips.map(c => c.visible), [false, true, true])
            compare([chips[1].text, chips[1].icon], ["Отвори картата", "visibility"])
            compare([chips[2].text, chips[2].icon], ["Провери", "fact_check"])
            chips[2].clicked()
            compare(fakeApi.calls, [["runCheck", "o1"]])
            compare(AppState.openDoc, "proverka")
            AppState.openDoc = ""
            chips[1].clicked()
            compare(AppState.openDoc, "tp/karta")
        }

        function test_earlierPlans() {
            const plan = (titles, states) => ({ k: "plan", steps: titles.map((t, i) => ({ t: t, st: states[i] })) })
            Chats.transcripts = { "n1": [plan(["A", "B", "C", "D", "E"], ["done", "done", "run", "pending", "pending"]),
                                         plan(["F"], ["done"]), { k: "user" }] }
            Chats.messagesRevision += 1
            const h = hub("zadachi")
            verify(findChild(h, "tasksEmpty").visible)
            verify(!findChild(h, "earlierPanel").visible)
            AppState.toggleFold("planove")
            // Newest first.
            compare(all(h, "oldPlanHead").map(t => t.text), ["1 от 1 стъпка · изпълнен", "2 от 5 стъпки · спрян"])
        }

        function test_remain() {
            const items = ["Едно", "Две", "Три", "Четири", "Пет", "Шест", "Седем"]
            fakeApi.put("lastOutput", { remain: items })
            AppState.remainDone = {}
            const h = hub("zadachi")
            compare(all(h, "remRow").length, 6)
            const more = findChild(h, "remainMore")
            compare(more.text, "Покажи още 1")
            compare(findChild(h, "remainLabel").note, "7 от 7 остават")
            compare(h.sections.find(s => s.id === "zadachi").count, 7)
            const first = all(h, "remRow")[0]
            waitForItemPolished(findChild(h, "orderFlick").contentItem.children[0])
            mouseClick(first, 100, 10)
            verify(findChild(first, "remText").font.strikeout)
            compare(findChild(first, "remSquare").st, "done")
            compare(findChild(h, "remainLabel").note, "6 от 7 остават")
            compare(h.sections.find(s => s.id === "zadachi").count, 6)
            more.clicked()
            compare(all(h, "remRow").length, 7)
            compare(more.text, "Покажи по-малко")
            AppState.toggleRemain("o1|Едно")
            compare(findChild(h, "remainLabel").note, "7 от 7 остават")
        }
    }
}
