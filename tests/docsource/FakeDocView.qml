import QtQuick
import ZMOffice

// Stands for the document view around its toolbar, path bar, source view and
// panels: the view state as plain properties, the derived values as the view
// derives them, and the jumps recorded in `calls`.
Item {
    id: view
    property string orderId: "o1"
    property string docId: "tp/glava-01"
    property var docInfo: ({ docId: "tp/glava-01", title: "Глава 01", version: 3 })
    property bool sample: false
    property bool missing: false
    property bool listView: false
    property string source: ""
    property var outlineList: []
    property var issues: []
    property int errorCount: 0
    property int warnCount: 0
    property var crumb: []
    property var tocOpen: ({})
    property var folded: ({})
    property var mockSt: ({})
    property bool issuesOpen: false
    property int flashLine: 0
    property var calls: []

    readonly property bool narrow: width < 640
    readonly property bool sourceMode: AppState.docMode === "source"
    readonly property real fs: 13.5 * AppState.docZ / 100
    readonly property color amber: "#B45309"
    readonly property var zooms: [85, 100, 115, 130]
    readonly property var lineStarts: {
        const list = [0]
        for (let i = source.indexOf("\n"); i >= 0; i = source.indexOf("\n", i + 1))
            list.push(i + 1)
        return list
    }
    readonly property var issueLines: {
        const map = {}
        for (const i of issues) {
            if (map[i.line] !== "error")
                map[i.line] = i.sev
        }
        return map
    }
    readonly property var titles: {
        const map = {}
        for (const o of outlineList)
            map[o.id] = o
        return map
    }

    function log(call) { calls = calls.concat([call]) }
    function zoom(step) {
        const i = zooms.indexOf(AppState.docZ)
        AppState.docZ = zooms[Math.min(3, Math.max(0, i + step))]
    }
    function goSection(id) {
        log(["goSection", id])
        if (titles[id]) {
            AppState.docMode = "view"
            AppState.outline = false
        }
    }
    function goIssue(line) {
        log(["goIssue", line])
        issuesOpen = false
    }
    function foldTo(depth) { log(["foldTo", depth]) }
    function unfoldAll() { log(["unfoldAll"]) }
    function tocShown(anc, open) { return !anc || anc.every(id => open[id] === true) }
    function toggleToc(id) {
        const copy = Object.assign({}, tocOpen)
        if (copy[id])
            delete copy[id]
        else
            copy[id] = true
        tocOpen = copy
    }
    function tocAll(open) {
        const map = {}
        if (open) {
            for (const o of outlineList) {
                if (o.children > 0)
                    map[o.id] = true
            }
        }
        tocOpen = map
    }
}
