import QtQuick

// Stands in for the orders model as the order hub reads it: each summary is
// answered from `data` (by the name of the call) for the orders of `known`,
// and the calls that change an order are recorded with their answers taken
// from `answers` (by call name; empty: success).
QtObject {
    property int revision: 0
    property var known: ["o1"]
    property var data: ({})
    property var answers: ({})
    property var calls: []

    function reset() { revision = 0; known = ["o1"]; data = {}; answers = {}; calls = [] }
    // Replaces one summary (of every known order, or of `orderId` alone) and
    // raises the revision, as a write to the order does.
    function put(name, value, orderId) {
        const copy = Object.assign({}, data)
        copy[orderId ? orderId + "/" + name : name] = value
        data = copy
        revision += 1
    }
    function answer(name, orderId, empty) {
        if (known.indexOf(orderId) < 0)
            return empty
        const own = data[orderId + "/" + name]
        return own !== undefined ? own : data[name] !== undefined ? data[name] : empty
    }
    function log(call) {
        calls = calls.concat([call])
        return answers[call[0]] !== undefined ? answers[call[0]] : ""
    }

    function info(o, r) { return answer("info", o, {}) }
    function analyses(o, r) { return answer("analyses", o, {}) }
    function pricedKss(o, r) { return answer("pricedKss", o, {}) }
    function comparison(o, r) { return answer("comparison", o, {}) }
    function invoices(o, r) { return answer("invoices", o, {}) }
    function distribution(o, r) { return answer("distribution", o, {}) }
    function workbooks(o, r) { return answer("workbooks", o, {}) }
    function montages(o, r) { return answer("montages", o, {}) }
    function scanPdfs(o, r) { return answer("scanPdfs", o, {}) }
    function schedule(o, r) { return answer("schedule", o, {}) }
    function sequenceCheck(o, r) { return answer("sequenceCheck", o, {}) }
    function checkResult(o, r) { return answer("checkResult", o, {}) }
    function lastOutput(o, r) { return answer("lastOutput", o, {}) }
    function quantitiesSummary(o, r) { return answer("quantitiesSummary", o, []) }
    function actsSummary(o, r) { return answer("actsSummary", o, {}) }
    function documentTitle(id) { return id === "tp/glava-01" ? "Глава 1" : id === "tp/glava-02" ? "Глава 2" : id }

    function setParam(o, label, value) { return log(["setParam", o, label, value]) }
    function undo(o, docId) { return log(["undo", o, docId]) }
    function acknowledgeStale(o, doc, dep) { return log(["acknowledgeStale", o, doc, dep]) }
    function runCheck(o) { log(["runCheck", o]); return { errors: 0, warnings: 0 } }
    function decomposeInput(o, inputId) { return log(["decomposeInput", o, inputId]) }
    function importSchedule(o, inputId) { return log(["importSchedule", o, inputId]) }
}
