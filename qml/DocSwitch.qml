import QtQuick
import ZMOffice

// The body of the right pane: exactly one view, chosen by AppState.openDoc
// for the current chat (the order hub for "", else the preview of that
// document) and, with the demonstration sessions on, by AppState.rv.
Item {
    id: sw
    objectName: "docSwitch"

    readonly property var cur: AppState.cur
    readonly property string orderId: cur !== null && cur.orderId ? String(cur.orderId) : ""
    // The chosen view as a key: "hub" is the order hub, "doc" the text view
    // bound to the open document; any other key is a view's file with its
    // one fixed input after "|". Each view is compiled when it is first
    // shown, so the first frame waits for none of them.
    readonly property string key: cur !== null ? forDoc(AppState.openDoc)
                                 : AppState.prototypeSessions ? forDemo(AppState.rv) : ""
    readonly property Item view: loader.item

    // Every document id without a view of its own is a text document.
    function forDoc(id) {
        if (id === "")
            return "hub"
        const byId = {
            "proverka": "CheckView.qml", "params": "ParamsView.qml", "ksa": "AnalysesView.qml",
            "ksc": "KscView.qml", "ing": "KscView.qml", "srv": "CompareView.qml",
            "lkg": "ScheduleView.qml", "lkd": "DiagramsView.qml", "ptg": "SeqCheckView.qml",
            "kol": "KolView.qml", "kola": "KolView.qml|kola", "kold": "KolView.qml|kold",
            "kolm": "KolView.qml|kolm", "vik": "KolView.qml|vik", "aktove": "AktView.qml",
            "chertezhi": "ChertezhView.qml", "sglobki": "SglobkaView.qml",
            "skanove": "ScanPdfView.qml", "tablici": "TablicaView.qml",
            "fak": "FakView.qml", "raz": "RazView.qml"
        }
        return Object.prototype.hasOwnProperty.call(byId, id) ? byId[id] : "doc"
    }

    function forDemo(rv) {
        const byRv = {
            "kss": "KssView.qml", "gantt": "GanttView.qml", "doc": "DocView.qml",
            "drw": "DrawingView.qml", "acts": "ActsView.qml", "inv": "InvoicesView.qml",
            "plan": "PlanView.qml"
        }
        return Object.prototype.hasOwnProperty.call(byRv, rv) ? byRv[rv] : ""
    }

    // A new key replaces the view; the same key keeps it and only its bound
    // inputs change.
    function show() {
        loader.source = ""
        if (key === "hub") {
            loader.setSource("OrderView.qml")
        } else if (key === "doc") {
            loader.setSource("DocView.qml", { orderId: orderId, docId: AppState.openDoc })
            if (loader.item) {
                loader.item.orderId = Qt.binding(() => sw.orderId)
                loader.item.docId = Qt.binding(() => AppState.openDoc)
            }
        } else if (key !== "") {
            const bar = key.indexOf("|")
            if (bar < 0)
                loader.setSource(key)
            else
                loader.setSource(key.slice(0, bar), { part: key.slice(bar + 1) })
        }
    }

    onKeyChanged: show()
    Component.onCompleted: show()

    Loader {
        id: loader
        anchors.fill: parent
    }
}
