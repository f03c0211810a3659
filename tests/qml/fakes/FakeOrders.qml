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
    }
    function createOrder(name) {
        log(["createOrder", name])
        lastError = createFails ? createError : ""
        return createFails ? "" : nextOrder
    }
    function fileFilters() { return ["Документи (*.pdf *.docx)", "Всички файлове (*)"] }
    function documentTitle(docId) { return docId === "lkg" ? "Линеен график" : docId }
    function attach(orderId, urls) { log(["attach", orderId].concat(urls)); return attachResults }
    function drawings(orderId, rev) { return { drawings: drawingList } }
    function workbooks(orderId, rev) { return { books: bookList } }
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
}
