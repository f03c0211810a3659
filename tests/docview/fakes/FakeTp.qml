import QtQuick

// Stands in for the proposal bridge: tests put document records under
// "orderId|docId" and the sample's text and parsed chapter; lineStarts
// counts lines as the bridge does.
QtObject {
    property var docs: ({})
    property string sampleText: ""
    property var sampleRecord: ({})

    function reset() {
        docs = {}
        sampleText = ""
        sampleRecord = {}
    }
    function put(orderId, docId, record) {
        const copy = Object.assign({}, docs)
        copy[orderId + "|" + docId] = record
        docs = copy
    }
    function document(orderId, docId, revision) {
        return docs[orderId + "|" + docId] || {}
    }
    function sampleChapter() { return sampleText }
    function chapter(text, orderId, start) { return sampleRecord }
    function lineStarts(text) {
        const starts = [0]
        for (let i = 0; i < text.length; ++i) {
            if (text[i] === "\n")
                starts.push(i + 1)
        }
        return starts
    }
}
