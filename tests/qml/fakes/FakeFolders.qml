import QtQuick

// Stands in for the attached-folders model.
QtObject {
    property int revision: 0
    property string attachError: ""
    property var calls: []

    function reset() { attachError = ""; calls = [] }
    function attachUrl(orderId, url) {
        calls = calls.concat([["attachUrl", orderId, String(url)]])
        return attachError
    }
    function list(orderId, rev) { return [] }
    function setShared(id, shared, orderId) {
        calls = calls.concat([["setShared", id, shared, orderId]])
    }
    function remove(id) { calls = calls.concat([["remove", id]]) }
}
