import QtQuick

// Stands in for the orders model of the document views: tests set the
// answers (check results, parameters, approval and save answers) and read
// the calls.
QtObject {
    property string lastError: ""
    property int revision: 0
    property var calls: []
    // Order id → what checkResult() and info() answer.
    property var checks: ({})
    property var infos: ({})
    // What runCheck() answers (an empty map: no such order).
    property var runAnswer: ({ errors: 0, warnings: 0 })
    // What approve(), exportCheck() and setParam() answer; "" is success.
    property string approveAnswer: ""
    property string exportAnswer: ""
    property var setParamAnswers: ({})
    property var titles: ({ "tp/glava-02": "Глава 02", "tp/glava-10": "Глава 10" })

    function log(call) { calls = calls.concat([call]) }
    function reset() {
        lastError = ""; calls = []; checks = {}; infos = {}
        runAnswer = { errors: 0, warnings: 0 }
        approveAnswer = ""; exportAnswer = ""; setParamAnswers = {}
    }
    function bump() { revision = revision + 1 }

    function documentTitle(docId) { return titles[docId] || docId }
    function info(orderId, rev) { return infos[orderId] || {} }
    function checkResult(orderId, rev) { return checks[orderId] || {} }
    function runCheck(orderId) { log(["runCheck", orderId]); return runAnswer }
    function exportCheck(orderId, url) { log(["exportCheck", orderId, String(url)]); return exportAnswer }
    function suggestedCheckName(orderId) { return "Проверка на ТП – Обект.xlsx" }
    function approve(orderId, docId, version) {
        log(["approve", orderId, docId, version])
        return approveAnswer
    }
    function setParam(orderId, label, value) {
        log(["setParam", orderId, label, value])
        return setParamAnswers[label] || ""
    }
    function suggestedDocxName(orderId) { return "ТП.docx" }
}
