import QtQuick
import ZMOffice

// The body of the right pane: exactly one view, chosen by AppState.openDoc
// for the current chat (the order hub for "", else the preview of that
// document) and, with the demonstration sessions on, by AppState.rv. A new
// choice of component replaces the view; the same component keeps it and
// only its bound inputs change.
Item {
    id: sw
    objectName: "docSwitch"

    readonly property var cur: AppState.cur
    readonly property string orderId: cur !== null && cur.orderId ? String(cur.orderId) : ""
    readonly property Component chosen: cur !== null ? forDoc(AppState.openDoc)
                                      : AppState.prototypeSessions ? forDemo(AppState.rv) : null
    readonly property Item view: loader.item

    // Every document id without a view of its own is a text document.
    function forDoc(id) {
        if (id === "")
            return orderView
        const byId = {
            "proverka": checkView, "params": paramsView, "ksa": analysesView,
            "ksc": kscView, "ing": kscView, "srv": compareView,
            "lkg": scheduleView, "lkd": diagramsView, "ptg": seqCheckView,
            "kol": kolView, "kola": kolaView, "kold": koldView, "kolm": kolmView,
            "vik": vikView, "aktove": aktView, "chertezhi": chertezhView,
            "sglobki": sglobkaView, "skanove": scanPdfView, "tablici": tablicaView,
            "fak": fakView, "raz": razView
        }
        return Object.prototype.hasOwnProperty.call(byId, id) ? byId[id] : docView
    }

    function forDemo(rv) {
        const byRv = {
            "kss": kssView, "gantt": ganttView, "doc": demoDocView, "drw": drawingView,
            "acts": actsView, "inv": invoicesView, "plan": planView
        }
        return Object.prototype.hasOwnProperty.call(byRv, rv) ? byRv[rv] : null
    }

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: sw.chosen
    }

    Component { id: orderView; OrderView {} }
    Component { id: checkView; CheckView {} }
    Component { id: paramsView; ParamsView {} }
    Component { id: analysesView; AnalysesView {} }
    Component { id: kscView; KscView {} }
    Component { id: compareView; CompareView {} }
    Component { id: scheduleView; ScheduleView {} }
    Component { id: diagramsView; DiagramsView {} }
    Component { id: seqCheckView; SeqCheckView {} }
    Component { id: kolView; KolView {} }
    Component { id: kolaView; KolView { part: "kola" } }
    Component { id: koldView; KolView { part: "kold" } }
    Component { id: kolmView; KolView { part: "kolm" } }
    Component { id: vikView; KolView { part: "vik" } }
    Component { id: aktView; AktView {} }
    Component { id: chertezhView; ChertezhView {} }
    Component { id: sglobkaView; SglobkaView {} }
    Component { id: scanPdfView; ScanPdfView {} }
    Component { id: tablicaView; TablicaView {} }
    Component { id: fakView; FakView {} }
    Component { id: razView; RazView {} }
    Component {
        id: docView
        DocView {
            orderId: sw.orderId
            docId: AppState.openDoc
        }
    }

    Component { id: kssView; KssView {} }
    Component { id: ganttView; GanttView {} }
    Component { id: demoDocView; DocView {} }
    Component { id: drawingView; DrawingView {} }
    Component { id: actsView; ActsView {} }
    Component { id: invoicesView; InvoicesView {} }
    Component { id: planView; PlanView {} }
}
