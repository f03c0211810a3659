import QtQuick

// Stands in for the orders model: tests set the answers and read the calls.
QtObject {
    property string nextOrder: "o1"
    property string lastError: ""
    property bool createFails: false
    property string createError: ""
    property int revision: 0
    property var attachResults: []
    property var drawingList: []
    property var bookList: []
    property var montageList: []
    property var scanList: []
    property var inquiryList: []
    // Order id → the map info() answers.
    property var infos: ({})
    property var calls: []
    // The map schedule() and pricedKss() answer for every order.
    property var scheduleMap: ({})
    property var pricedMap: ({})
    // The name every suggested*Name call answers; empty: "<call>.ext".
    property string suggestion: ""
    // What the save calls answer: the queued answers first, then saveAnswer.
    property var answers: []
    property var saveAnswer: ({ ok: true, path: "/data/file" })

    function log(call) { calls = calls.concat([call]) }
    function reset() {
        nextOrder = "o1"; lastError = ""; createFails = false; createError = ""; attachResults = []
        drawingList = []; bookList = []; montageList = []; scanList = []; inquiryList = []; infos = {}
        calls = []
        scheduleMap = {}; pricedMap = {}; suggestion = ""; answers = []
        saveAnswer = { ok: true, path: "/data/file" }
        sequenceMap = {}
        analysesMap = {}; analysesTreeMap = {}; analysisItems = {}; comparisonMap = {}
        priceAnswer = ""; distributeAnswer = ""
        quantitiesMaps = {}; sheetImage = ""
        invoicesMap = {}; distributionMap = {}; sheetMaps = {}; sheetCalls.n = 0
        drawingTotals = {}
        actsMap = {}; montageSheetMaps = {}; montageSheetCalls.n = 0; scanPageMaps = {}
    }
    function createOrder(name) {
        log(["createOrder", name])
        lastError = createFails ? createError : ""
        return createFails ? "" : nextOrder
    }
    function fileFilters() { return ["Документи (*.pdf *.docx)", "Всички файлове (*)"] }
    function documentTitle(docId) { return docId === "lkg" ? "Линеен график" : docId }
    function attach(orderId, urls) { log(["attach", orderId].concat(urls)); return attachResults }
    property var drawingTotals: ({})
    function drawings(orderId, rev) { return Object.assign({ drawings: drawingList }, drawingTotals) }
    function workbooks(orderId, rev) { return { books: bookList } }
    // The cost views' maps: the register, the distribution and the grids,
    // keyed by workbook name and sheet index as "name/0".
    property var invoicesMap: ({})
    property var distributionMap: ({})
    property var sheetMaps: ({})
    // Counts the grid calls without a notifying property, so that the
    // view's binding does not depend on its own count.
    readonly property var sheetCalls: ({ n: 0 })
    function invoices(orderId, rev) { return invoicesMap }
    function distribution(orderId, rev) { return distributionMap }
    function workbookSheet(orderId, name, sheet, rev) {
        sheetCalls.n += 1
        return sheetMaps[name + "/" + sheet] || {}
    }
    function montages(orderId, rev) { return { list: montageList } }
    function scanPdfs(orderId, rev) { return { list: scanList } }
    function inquiries(orderId, rev) { return inquiryList }
    function info(orderId, rev) { return infos[orderId] || {} }
    function runCheck(orderId) { log(["runCheck", orderId]); return { errors: 0, warnings: 0 } }
    function schedule(orderId, rev) { return scheduleMap }
    function pricedKss(orderId, rev) { return pricedMap }

    function suggest(call) {
        log(call)
        return suggestion || call[0] + ".ext"
    }
    function suggestedDocxName(o) { return suggest(["suggestedDocxName", o]) }
    function suggestedTpAnalysisName(o) { return suggest(["suggestedTpAnalysisName", o]) }
    function suggestedAnalysesName(o, f) { return suggest(["suggestedAnalysesName", o, f]) }
    function suggestedScheduleName(o, f) { return suggest(["suggestedScheduleName", o, f]) }
    function suggestedKscName(o, f) { return suggest(["suggestedKscName", o, f]) }
    function suggestedComparisonName(o) { return suggest(["suggestedComparisonName", o]) }
    function suggestedSequenceName(o) { return suggest(["suggestedSequenceName", o]) }
    function suggestedInvoicesName(o) { return suggest(["suggestedInvoicesName", o]) }
    function suggestedDistributionName(o) { return suggest(["suggestedDistributionName", o]) }
    function suggestedWorkbookName(o, n) { return suggest(["suggestedWorkbookName", o, n]) }
    function suggestedMontageName(o, n) { return suggest(["suggestedMontageName", o, n]) }
    function suggestedScanPdfName(o, n) { return suggest(["suggestedScanPdfName", o, n]) }
    function suggestedInquiryName(o, n, f) { return suggest(["suggestedInquiryName", o, n, f]) }
    function suggestedQuantitiesName(o, p, f) {
        return suggest(f === undefined ? ["suggestedQuantitiesName", o, p] : ["suggestedQuantitiesName", o, p, f])
    }
    function suggestedActsName(o, d, e) { return suggest(["suggestedActsName", o, d, e]) }
    function suggestedDrawingName(o, n, f) { return suggest(["suggestedDrawingName", o, n, f]) }

    // A save call: its name and arguments logged (URLs as text).
    function save(call) {
        log(call.map(a => typeof a === "object" ? String(a) : a))
        return answers.length > 0 ? answers.shift() : saveAnswer
    }
    function saveDocx(o, u, force) { return save(["saveDocx", o, u, force]) }
    function saveTpAnalysis(o, u) { return save(["saveTpAnalysis", o, u]) }
    function saveAnalyses(o, u, f) { return save(["saveAnalyses", o, u, f]) }
    function saveSchedule(o, u, f) { return save(["saveSchedule", o, u, f]) }
    function saveKsc(o, u, f) { return save(["saveKsc", o, u, f]) }
    function saveComparison(o, u) { return save(["saveComparison", o, u]) }
    function saveSequenceCheck(o, u) { return save(["saveSequenceCheck", o, u]) }
    function saveInvoices(o, u) { return save(["saveInvoices", o, u]) }
    function saveDistribution(o, u) { return save(["saveDistribution", o, u]) }
    function saveWorkbook(o, u, n) { return save(["saveWorkbook", o, u, n]) }
    function saveMontage(o, u, n) { return save(["saveMontage", o, u, n]) }
    function saveScanPdf(o, u, n) { return save(["saveScanPdf", o, u, n]) }
    function saveInquiry(o, u, n, f) { return save(["saveInquiry", o, u, n, f]) }
    function saveQuantities(o, u, p) { return save(["saveQuantities", o, u, p]) }
    function saveEstimate(o, u, p) { return save(["saveEstimate", o, u, p]) }
    function saveActs(o, u, d) { return save(["saveActs", o, u, d]) }
    function saveActsFile(o, u) { return save(["saveActsFile", o, u]) }
    function saveDrawing(o, u, n, f) { return save(["saveDrawing", o, u, n, f]) }

    // A schedule of eleven rows for the schedule view: branches at levels 1
    // and 2, tasks with links of all four kinds, a milestone, a staff task
    // running through the whole term, an activity outside the term and a
    // 20-day workforce.
    function scheduleRow(n, level, kind, name, start, end, more) {
        return Object.assign({ n: n, level: level, kind: kind, name: name, unit: "", qty: "", hora: 0,
                               labor: 0, days: start > 0 ? end - start + 1 : 0, start: start, end: end,
                               links: "", linkList: [], meh: "", spec: "", nvr: "", crit: false,
                               frame: false, itr: false, span: false, kss: "", analysis: false }, more || {})
    }
    readonly property var scheduleSample: ({
        exists: true, version: 3, deadline: 20, finish: 20, start: "14.04.2025", mode: 6,
        frame: "с възлагателно писмо", fromAnalyses: true, zmExt: "zm7",
        stats: { rMax: 6, rAvg: "4,1", rAvgValue: 4.1, k1: "0,68", k2: "0,45" },
        errors: ["№ 5 „Насип“: връзка към себе си"], warnings: ["Срокът е достигнат"],
        daily: [4, 4, 4, 6, 6, 6, 0, 3, 3, 3, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4],
        rows: [
            scheduleRow(1, 1, "branch", "Подготовка", 1, 10),
            scheduleRow(2, 2, "task", "Ограда", 1, 3, { hora: 4, labor: 4, crit: true, unit: "м", nvr: "0,5",
                                                        analysis: true, meh: "Багер", spec: "Геодезист" }),
            scheduleRow(3, 2, "task", "Изкоп", 4, 6, { hora: 6, labor: 6, crit: true, links: "2",
                                                       linkList: [{ pred: 2, type: "FS", lag: 0 }] }),
            scheduleRow(4, 2, "branch", "Земни работи", 8, 10),
            scheduleRow(5, 3, "task", "Насип", 8, 10, { hora: 3, labor: 3, links: "3SS+4",
                                                        linkList: [{ pred: 3, type: "SS", lag: 4 }] }),
            scheduleRow(6, 2, "milestone", "Приемане", 9, 9, { crit: true, links: "5FF",
                                                              linkList: [{ pred: 5, type: "FF", lag: 0 }] }),
            scheduleRow(7, 1, "branch", "Груб строеж", 11, 20),
            scheduleRow(8, 2, "task", "Кофраж", 11, 16, { hora: 5, labor: 5, crit: true, links: "6",
                                                         linkList: [{ pred: 6, type: "FS", lag: 0 }] }),
            scheduleRow(9, 2, "task", "Технически ръководител", 1, 20, { hora: 1, itr: true, span: true, crit: true }),
            scheduleRow(10, 2, "info", "Гаранционно поддържане", 0, 0),
            scheduleRow(11, 2, "task", "Бетон", 17, 20, { hora: 4, labor: 4, links: "8SF",
                                                         linkList: [{ pred: 8, type: "SF", lag: 0 }] })
        ]
    })

    // ---- The schedule's diagrams and its sequence check -------------------
    // The maps diagrams() and sequenceCheck() answer for every order; tests
    // start from the canned ones below. acceptFinding() logs its call and
    // answers acceptAnswer; an empty answer marks the finding in
    // sequenceMap as the orders model would and raises the revision.
    property var diagramsMap: ({})
    property var sequenceMap: ({})
    property string acceptAnswer: ""

    function diagrams(orderId, rev) { return diagramsMap }
    function sequenceCheck(orderId, rev) { return sequenceMap }
    function acceptFinding(o, no, reason, version) {
        log(["acceptFinding", o, no, reason, version])
        if (acceptAnswer !== "")
            return acceptAnswer
        const why = String(reason).trim().replace(/\s+/g, " ")
        const m = Object.assign({}, sequenceMap)
        m.findings = m.findings.map(f => f.no !== no ? f
            : Object.assign({}, f, { status: why === "" ? "" : "не е проблем (потребител): " + why }))
        m.version = m.version + 1
        sequenceMap = m
        revision += 1
        return ""
    }
    // 120 days from 02.06.2025 by the analyses: 3 trades, 2 machine groups
    // with hire periods, 2 materials, 3 payment months and 2 groups.
    function cannedDiagrams() {
        const days = n => { const a = []; for (let i = 0; i < 120; ++i) a.push(n(i + 1)); return a }
        return {
            exists: true, version: 1, days: 120, fromAnalyses: true, startDate: "02.06.2025", notes: [],
            labour: {
                specs: [
                    { name: "Бетонджия", peak: 4, daily: days(d => d <= 30 ? 4 : 0) },
                    { name: "Кофражист", peak: 3, daily: days(d => d <= 40 ? 3 : 0) },
                    { name: "Зидар", peak: 2, daily: days(d => d > 40 && d <= 90 ? 2 : 0) }
                ],
                rMax: 9, rAvg: 6.25, k1: "0,69", k2: "0,5"
            },
            machines: [
                { group: "Багери", names: "Багер JCB; Багер CAT", peak: 3, machineDays: 41, msm: "12,5",
                  daily: days(d => d >= 2 && d <= 4 ? 3 : d === 9 ? 1 : 0), periods: [[2, 4], [9, 9]] },
                { group: "Кран", names: "Кран", peak: 1, machineDays: 20, msm: "",
                  daily: days(d => d <= 20 ? 1 : 0), periods: [[1, 20]] }
            ],
            materials: [
                { name: "Бетон C25/30", unit: "м3", qty: "—", supplier: "Бетонов възел", lead: 7,
                  delivery: "в деня на влагането", deliveries: [12, 20], use: [[12, 13], [20, 20]], kss: "2.1, 2.4" },
                { name: "Тухли", unit: "", qty: "1200", supplier: "Склад", lead: 3,
                  delivery: "еднократно", deliveries: [40], use: [[41, 90]], kss: "" }
            ],
            pay: {
                source: "остойностената КСС", monthDays: 50, total: "1 000,00", vat: "20", withVat: "1 200,00",
                months: [
                    { value: 400, text: "400,00", cum: 400, cumText: "400,00", pct: "40" },
                    { value: 500, text: "500,00", cum: 900, cumText: "900,00", pct: "90" },
                    { value: 100, text: "100,00", cum: 1000, cumText: "1 000,00", pct: "100" }
                ],
                rows: [
                    { group: "Груб строеж", months: ["400,00", "300,00", "0,00"], total: "700,00" },
                    { group: "Довършителни", months: ["0,00", "200,00", "100,00"], total: "300,00" }
                ]
            }
        }
    }
    // A check of the own schedule: 5 findings, one of them the model's and
    // one closed.
    function cannedSequence() {
        return {
            exists: true, version: 3, source: "графикът на програмата", deadline: 180,
            checked: "12.05.2025 09:40", activities: 31, errors: 2, warnings: 2, closed: 1,
            findings: [
                { no: 1, sev: "error", code: "link", n: 7, n2: 9, text: "Връзката е обърната.", status: "", model: false },
                { no: 2, sev: "warn", code: "resource", n: 7, n2: 0, text: "Няма ресурс.", status: "", model: false },
                { no: 3, sev: "warn", code: "model", n: 0, n2: 0, text: "Бетонът зимно време.", status: "", model: true },
                { no: 4, sev: "error", code: "deadline", n: 0, n2: 0, text: "Краят е след срока.", status: "", model: false },
                { no: 5, sev: "warn", code: "pause", n: 12, n2: 0, text: "Пауза 6 дни.",
                  status: "не е проблем (потребител): съхне", model: false }
            ]
        }
    }

    // ---- The estimates: analyses, priced bill and comparison --------------
    // The maps analyses(), analysesTree() and comparison() answer for every
    // order; analysisItem() answers analysisItems[number], else for a
    // position of the tree a pending map, else an empty map. setKssPrice()
    // and distributeKss() log their call and answer priceAnswer or
    // distributeAnswer; an empty answer changes pricedMap as the orders
    // model would and raises the revision.
    property var analysesMap: ({})
    property var analysesTreeMap: ({})
    property var analysisItems: ({})
    property var comparisonMap: ({})
    property string priceAnswer: ""
    property string distributeAnswer: ""

    function analyses(orderId, rev) { return analysesMap }
    function analysesTree(orderId, rev) { return analysesTreeMap }
    function analysisItem(orderId, id, rev) {
        if (analysisItems[id] !== undefined)
            return analysisItems[id]
        const node = (analysesTreeMap.nodes || []).find(n => n.kind === "item" && n.num === id)
        return node ? { id: id, desc: node.desc, unit: node.unit, status: "pending" } : {}
    }
    function comparison(orderId, rev) { return comparisonMap }
    function setKssPrice(o, id, price) {
        log(["setKssPrice", o, id, price])
        if (priceAnswer !== "")
            return priceAnswer
        const m = Object.assign({}, pricedMap)
        m.nodes = m.nodes.map(n => n.kind !== "item" || n.num !== id ? n
            : Object.assign({}, n, price > 0 ? { source: "ръчно", price: String(price.toFixed(2)).replace(".", ",") }
                                             : { source: "", price: "—", total: "—" }))
        m.version = m.version + 1
        pricedMap = m
        revision += 1
        return ""
    }
    function distributeKss(o, amount) {
        log(["distributeKss", o, amount])
        if (distributeAnswer !== "")
            return distributeAnswer
        pricedMap = Object.assign({}, pricedMap, { target: String(amount.toFixed(2)).replace(".", ","),
                                                   version: pricedMap.version + 1 })
        revision += 1
        return ""
    }
    // A canned map kept as JSON in tests/qml/estimates: "ksa" (a 300-node
    // tree with three group levels and its analyses summary), "ksc" (a plain
    // and an engineering priced bill) or "srv" (three compared sources).
    function cannedEstimate(name) {
        const xhr = new XMLHttpRequest()
        xhr.open("GET", Qt.resolvedUrl("../estimates/" + name + ".json"), false)
        xhr.send()
        return JSON.parse(xhr.responseText)
    }

    // Quantity take-offs: part → the map quantities() answers; every sheet
    // picture is the one address in sheetImage.
    property var quantitiesMaps: ({})
    property string sheetImage: ""
    function quantities(orderId, rev, part) { return quantitiesMaps[part === undefined ? "kol" : part] || {} }
    function quantitiesSheetImage(orderId, sheetId, thumb, rev) { return sheetImage }
    // The five canned take-offs of tests/qml/quantities/maps.json and the
    // address of their 200 × 280 page picture.
    function cannedQuantities() {
        const xhr = new XMLHttpRequest()
        xhr.open("GET", Qt.resolvedUrl("../quantities/maps.json"), false)
        xhr.send()
        return JSON.parse(xhr.responseText)
    }
    readonly property string cannedPage: Qt.resolvedUrl("../quantities/page.png")

    // The sheet-preview views: the acts map acts() answers for every order,
    // the sheets of a montage by its name (calls counted without a notifying
    // property) and a scan bundle's pages by "name/index".
    property var actsMap: ({})
    property var montageSheetMaps: ({})
    readonly property var montageSheetCalls: ({ n: 0 })
    property var scanPageMaps: ({})
    function acts(orderId, rev) { return actsMap }
    function montageSheets(orderId, name, rev) {
        montageSheetCalls.n += 1
        return montageSheetMaps[name] || []
    }
    function scanPdfPage(orderId, name, page, rev) { return scanPageMaps[name + "/" + page] || {} }
}
