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

    function log(call) { calls = calls.concat([call]) }
    function reset() {
        nextOrder = "o1"; lastError = ""; createFails = false; createError = ""; attachResults = []
        drawingList = []; bookList = []; montageList = []; scanList = []; inquiryList = []; infos = {}
        calls = []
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
}
