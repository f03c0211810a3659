import QtQuick

// Stands in for the attached-folders model.
QtObject {
    property int revision: 0
    property string attachError: ""
    property var calls: []
    // The rows list() answers, by order id ("" for the shared ones).
    property var rows: ({})

    function reset() { attachError = ""; calls = []; rows = {} }
    function attachUrl(orderId, url) {
        calls = calls.concat([["attachUrl", orderId, String(url)]])
        return attachError
    }
    function list(orderId, rev) { return rows[orderId] || [] }
    function setShared(id, shared, orderId) {
        calls = calls.concat([["setShared", id, shared, orderId]])
    }
    function remove(id) { calls = calls.concat([["remove", id]]) }
}
