import QtQuick
import QtQuick.Controls
import ZMOffice

// The viewer of an order's text documents: the technical proposal as a whole,
// its chapters, requirements and map, and every other order document without
// a view of its own; without an order it shows the sample chapter. It keeps
// no document data of its own: everything is read from Tp in bindings that
// take Orders.revision. The zoom, the mode, the outline switch and the line
// to open at live in AppState and are shared by every document view.
//
// The toolbar, the path bar, the missing-document notice, the source view
// and the two drop-down panels come from their own files and are loaded into
// slots (toolbarComponent … notesComponent, set here by default). Each loaded
// item gets this view as its `view` when it has such a property. The source
// view sets srcFlick (itself) and srcEdit (its read-only TextEdit); the jumps
// to a line and the path in source mode go through its own lineRect, lineY,
// topLine and bringLineIntoView, which alone cope with "\r\n" texts.
//
// What those parts read and call here: zoom(step), folded, toggleFold,
// foldTo(depth), unfoldAll(), goSection(id), goIssue(line), goLine(line),
// issueLines, issues, errorCount, warnCount, issuesOpen, outlineList, titles,
// tocOpen, resetToc(), tocShown, toggleToc, tocAll, crumb, flashLine,
// lineStarts, lineRect, lineY, sample, missing, listView, sourceMode, narrow,
// docId, orderId, docInfo, mockSt, source, fs and amber.
Item {
    id: dv
    objectName: "docView"

    property string orderId: ""
    property string docId: ""

    property Component toolbarComponent: Component { DocToolbar {} }
    property Component pathBarComponent: Component { DocPathBar {} }
    property Component noticeComponent: Component { DocMissing {} }
    property Component sourceComponent: Component { DocSource { onScrolled: crumbTimer.restart() } }
    property Component outlineComponent: Component { DocOutline {} }
    property Component notesComponent: Component { DocNotes {} }
    property Item srcFlick: null
    property Item srcEdit: null

    // ---- Data from the bridge ---------------------------------------------

    readonly property bool sample: orderId === ""
    readonly property var docInfo: sample ? ({}) : recordOf(Tp.document(orderId, docId, Orders.revision))
    readonly property bool missing: !sample && !docInfo.docId
    readonly property bool reqView: !sample && docInfo.viewer === "tp-req"
    readonly property bool mapView: !sample && docInfo.viewer === "tp-map"
    readonly property bool listView: reqView || mapView
    readonly property string source: sample ? textOf(Tp.sampleChapter()) : textOf(docInfo.source)
    readonly property var parsed: sample ? recordOf(Tp.chapter(source, "", 1)) : recordOf(docInfo.parsed)
    readonly property var blocks: listOf(parsed.blocks)
    readonly property var outlineList: listOf(parsed.outline)
    readonly property var issues: listOf(parsed.issues)
    readonly property int errorCount: parsed.errors || 0
    readonly property int warnCount: parsed.warnings || 0
    readonly property var lineStarts: listOf(Tp.lineStarts(source))
    readonly property var issueLines: severities(issues)
    readonly property var titles: titlesOf(outlineList)
    readonly property var mockSt: statesOf(AppState.db && AppState.db.doc ? AppState.db.doc.sections : [])
    readonly property real fs: 13.5 * AppState.docZ / 100
    readonly property var zooms: [85, 100, 115, 130]
    readonly property bool sourceMode: AppState.docMode === "source"
    readonly property bool narrow: width < 640
    readonly property color amber: "#B45309"

    // ---- View state -------------------------------------------------------

    // Fold and tree maps are replaced on every change, never changed in place.
    property var folded: ({})
    property var tocOpen: ({})
    // Heading items by section id; written in place by the headings, read
    // only when a jump scrolls.
    property var secItems: ({})
    property var crumb: []
    property string pendingSec: ""
    property int pendingIndex: -1
    property int pendingLine: 0
    property int flashLine: 0
    // The block item that the last jump to an issue landed on.
    property Item flashItem: null
    property bool issuesOpen: false

    // The marks of the requirements list and the map, loaded by them: the
    // first two read their entry as parent.r, the chip its source as
    // parent.src.
    readonly property Component reqKeysComp: Component { DocReqKeys { view: dv } }
    readonly property Component verbatimComp: Component { DocVerbatim { view: dv } }
    readonly property Component sourceChipComp: Component { DocSourceChip {} }

    // The state dot of a sample section: "done" shows as ready, "run"
    // pulses while the sessions run, "pending" is a hollow ring.
    component SecDot: PulseDot {
        property string st: "done"
        state_: st === "done" ? "ready" : st
    }

    // ---- Helpers ----------------------------------------------------------

    function recordOf(v) { return v !== null && typeof v === "object" && !Array.isArray(v) ? v : {} }
    function listOf(v) { return Array.isArray(v) ? v : v && typeof v.length === "number" ? Array.from(v) : [] }
    function textOf(v) { return v === undefined || v === null ? "" : String(v) }

    // Styled text of the document as the bridge made it; an image in it is
    // kept only when it comes from the resources or a local file.
    function rich(t) {
        return textOf(t).replace(/<img\b[^>]*>/gi,
                                 tag => /\bsrc\s*=\s*["']?(qrc:|file:)/i.test(tag) ? tag : "")
    }

    function severities(list) {
        const map = {}
        for (const issue of list) {
            if (map[issue.line] !== "error")
                map[issue.line] = issue.sev
        }
        return map
    }

    function titlesOf(list) {
        const map = {}
        for (const entry of list)
            map[entry.id] = entry
        return map
    }

    function statesOf(list) {
        const map = {}
        for (const section of listOf(list))
            map[section.id] = section.st
        return map
    }

    // ---- Zoom and folding -------------------------------------------------

    function zoom(step) {
        const i = zooms.indexOf(AppState.docZ)
        AppState.docZ = zooms[Math.min(3, Math.max(0, i + step))]
    }

    function clampY(f, y) { return Math.max(0, Math.min(f.contentHeight - f.height, y)) }

    function isHidden(secs, f) {
        for (const id of listOf(secs)) {
            if (f[id])
                return true
        }
        return false
    }

    function toggleFold(id) {
        const copy = Object.assign({}, folded)
        if (copy[id])
            delete copy[id]
        else
            copy[id] = true
        folded = copy
    }

    function foldTo(depth) {
        const map = {}
        for (const o of outlineList) {
            if ((o.depth || 0) >= depth && (o.hidden || 0) > 0)
                map[o.id] = true
        }
        folded = map
    }

    function unfoldAll() { folded = {} }

    function unfoldPath(secs) {
        const list = listOf(secs)
        if (list.length === 0)
            return
        const copy = Object.assign({}, folded)
        for (const id of list)
            delete copy[id]
        folded = copy
    }

    // ---- Tree of contents -------------------------------------------------

    function resetToc() {
        const map = {}
        for (const o of outlineList) {
            if ((o.depth || 0) === 0)
                map[o.id] = true
        }
        tocOpen = map
    }

    function tocShown(anc, open) {
        for (const id of listOf(anc)) {
            if (!open[id])
                return false
        }
        return true
    }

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
                if ((o.children || 0) > 0)
                    map[o.id] = true
            }
        }
        tocOpen = map
    }

    // ---- Jumps ------------------------------------------------------------

    // The top of an item in the page's scrolling content.
    function contentTop(item) { return item.mapToItem(flick.contentItem, 0, 0).y }

    function goSection(id) {
        const o = titles[id]
        if (!o)
            return
        unfoldPath(o.anc)
        AppState.docMode = "view"
        AppState.outline = false
        pendingSec = id
        scrollTimer.restart()
    }

    function scrollToSec(id) {
        const it = secItems[id]
        if (!it)
            return
        flick.contentY = clampY(flick, contentTop(it) - 8)
    }

    function goIssue(line) {
        issuesOpen = false
        if (sourceMode || listView) {
            goLine(line)
            return
        }
        let target = 0
        for (let i = 0; i < blocks.length; ++i) {
            if ((blocks[i].line || 0) > line)
                break
            target = i
        }
        const b = blocks[target]
        if (!b)
            return
        unfoldPath(b.secs)
        flashItem = blockRep.itemAt(target)
        flashLine = b.line || 0
        flashTimer.restart()
        pendingIndex = target
        blockTimer.restart()
    }

    function goLine(line) {
        AppState.docMode = "source"
        pendingLine = line
        flashLine = line
        flashTimer.restart()
        lineTimer.restart()
    }

    // The band of a source line and the y of a text position, from the
    // source view; off screen while it is not loaded.
    function lineRect(line, h) { return srcFlick ? srcFlick.lineRect(line, h) : { y: -100, h: 0 } }
    function lineY(pos, h, w) { return srcFlick ? srcFlick.lineY(pos, h, w) : 0 }

    function pathOf(id) {
        const o = titles[id]
        return o ? listOf(o.anc).concat([id]) : []
    }

    function updateCrumb() {
        if (listView) {
            crumb = []
            return
        }
        let id = ""
        if (sourceMode) {
            if (srcFlick) {
                const line = srcFlick.topLine()
                for (const o of outlineList) {
                    if ((o.line || 0) > line)
                        break
                    id = o.id
                }
            }
        } else {
            const top = flick.contentY + 16
            for (let i = 0; i < blockRep.count; ++i) {
                const it = blockRep.itemAt(i)
                if (!it || it.hidden)
                    continue
                if (contentTop(it) + it.height > top) {
                    const secs = listOf(it.b.secs)
                    id = it.b.k === "h" ? textOf(it.b.id) : secs.length > 0 ? secs[secs.length - 1] : ""
                    break
                }
            }
        }
        crumb = id !== "" ? pathOf(id) : []
    }

    function comp(k) {
        switch (k) {
        case "h": return hComp
        case "p": return pComp
        case "list": return listComp
        case "img": return imgComp
        case "box": return boxComp
        case "pos": return posComp
        case "table": return tableComp
        case "incl": return inclComp
        case "rule": return ruleComp
        default: return badComp
        }
    }

    // A pending line is this view's when it was asked for this document (or
    // for no document in particular); one asked for a document that another
    // view shows is left alone.
    function takeLine() {
        const forDoc = AppState.docLineDoc
        if (forDoc !== "" && forDoc !== docId)
            return
        const line = AppState.docLine
        AppState.docLine = 0
        AppState.docLineDoc = ""
        if (line > 0 && !sample)
            goIssue(line)
    }

    // ---- Timers and connections -------------------------------------------

    Timer { id: scrollTimer; interval: 60; onTriggered: dv.scrollToSec(dv.pendingSec) }
    Timer {
        id: blockTimer
        interval: 60
        onTriggered: {
            const it = blockRep.itemAt(dv.pendingIndex)
            if (it)
                flick.contentY = dv.clampY(flick, dv.contentTop(it) - flick.height / 4)
        }
    }
    Timer {
        id: lineTimer
        interval: 60
        onTriggered: if (dv.srcFlick) dv.srcFlick.bringLineIntoView(dv.pendingLine)
    }
    Timer { id: flashTimer; interval: 1800; onTriggered: dv.flashLine = 0 }
    Timer { id: openLineTimer; interval: 300; onTriggered: dv.takeLine() }
    Timer { id: crumbTimer; interval: 80; onTriggered: dv.updateCrumb() }

    Connections {
        target: AppState
        function onDocScrollRequested(id) { dv.goSection(id) }
        function onDocModeChanged() { crumbTimer.restart() }
        function onDocLineChanged() {
            if (AppState.docLine > 0)
                openLineTimer.restart()
        }
    }

    // The outline of the new document is read once the bindings have
    // followed the new id.
    onDocIdChanged: {
        folded = {}
        Qt.callLater(resetToc)
        flick.contentY = 0
        if (srcFlick)
            srcFlick.contentY = 0
    }

    Component.onCompleted: {
        resetToc()
        if (AppState.docLine > 0)
            openLineTimer.restart()
    }

    // ---- The card ---------------------------------------------------------

    Card {
        id: card
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: dv.sample ? 0 : 10

        Column {
            id: cardColumn
            anchors.fill: parent

            Loader {
                id: toolbarSlot
                objectName: "toolbarSlot"
                width: parent.width
                height: item && item.visible ? 40 : 0
                sourceComponent: dv.toolbarComponent
                onLoaded: if ("view" in item) item.view = dv
            }

            Loader {
                id: pathBarSlot
                objectName: "pathBarSlot"
                width: parent.width
                height: item && item.visible ? 30 : 0
                sourceComponent: dv.pathBarComponent
                onLoaded: if ("view" in item) item.view = dv
            }

            Item {
                id: body
                width: parent.width
                height: cardColumn.height - toolbarSlot.height - pathBarSlot.height

                Loader {
                    objectName: "noticeSlot"
                    anchors.fill: parent
                    active: dv.missing
                    sourceComponent: dv.noticeComponent
                    onLoaded: if ("view" in item) item.view = dv
                }

                Flickable {
                    id: flick
                    objectName: "flick"
                    anchors.fill: parent
                    visible: !dv.missing && !dv.sourceMode
                    clip: true
                    contentWidth: width
                    contentHeight: page.height + 22 + 40
                    boundsBehavior: Flickable.StopAtBounds
                    flickableDirection: Flickable.VerticalFlick
                    ScrollBar.vertical: PScrollBar {}
                    onContentYChanged: crumbTimer.restart()
                    onContentHeightChanged: crumbTimer.restart()

                    Rectangle {
                        objectName: "paper"
                        width: flick.width
                        height: Math.max(flick.height, flick.contentHeight)
                        color: Theme.paperBg
                    }

                    // The sheet's white with its shadow, drawn only around the
                    // part in view: a shadow as tall as a long document would
                    // not fit in one texture. The margin keeps the cut edges
                    // and their shadow outside the visible area.
                    ShadowRect {
                        objectName: "sheet"
                        readonly property real sheetTop: Math.max(page.y, flick.contentY - 64)
                        readonly property real sheetBottom: Math.min(page.y + page.height,
                                                                flick.contentY + flick.height + 64)
                        x: page.x
                        y: sheetTop
                        width: page.width
                        height: Math.max(0, sheetBottom - sheetTop)
                        color: "#FFFFFF"
                        blur: 0.9
                        offsetY: 10
                        shadowOpacity: 0.10
                    }

                    // The highlight of the block jumped to: one rectangle that
                    // follows that block and fades out with flashLine.
                    Rectangle {
                        objectName: "flash"
                        readonly property Item target: dv.flashItem
                        visible: target !== null
                        x: page.x + page.leftPadding - 8
                        y: target ? page.y + target.y - 2 : 0
                        width: page.cw + 16
                        height: target ? target.height + 4 : 0
                        radius: 6
                        color: "#FDE7C2"
                        opacity: target && dv.flashLine > 0 && dv.flashLine === target.b.line ? 0.7 : 0
                        Behavior on opacity { NumberAnimation { duration: 350 } }
                    }

                    Column {
                        id: page
                        objectName: "page"
                        readonly property real cw: width - 112
                        y: 22
                        width: Math.min(760, flick.width - 36)
                        x: (flick.width - width) / 2
                        topPadding: 48
                        bottomPadding: 64
                        leftPadding: 56
                        rightPadding: 56

                        Loader {
                            objectName: "cover"
                            width: page.cw
                            active: dv.sample
                            visible: active
                            sourceComponent: DocCover { view: dv }
                        }

                        Loader {
                            objectName: "requirements"
                            width: page.cw
                            active: dv.reqView
                            visible: active
                            sourceComponent: DocRequirements { view: dv }
                        }

                        Loader {
                            objectName: "map"
                            width: page.cw
                            active: dv.mapView
                            visible: active
                            sourceComponent: DocMap { view: dv }
                        }

                        Repeater {
                            id: blockRep
                            objectName: "blockRep"
                            model: dv.listView ? [] : dv.blocks
                            delegate: blockDelegate
                        }

                        Loader {
                            objectName: "writingPreview"
                            width: page.cw
                            active: dv.sample
                            sourceComponent: writingComp
                        }

                        Repeater {
                            objectName: "pendingRep"
                            model: dv.sample && AppState.db && AppState.db.doc ? dv.listOf(AppState.db.doc.pending) : []
                            delegate: Row {
                                required property var modelData
                                topPadding: 20
                                spacing: 10
                                Px { em: 1.22; weight: 700; color: Theme.ring; text: dv.textOf(modelData.num) }
                                Px { em: 1.22; weight: 700; color: Theme.ring; text: dv.textOf(modelData.title) }
                            }
                        }
                    }
                }

                Loader {
                    objectName: "sourceSlot"
                    anchors.fill: parent
                    visible: !dv.missing && dv.sourceMode
                    sourceComponent: dv.sourceComponent
                    onLoaded: if ("view" in item) item.view = dv
                }
            }
        }

        // The drop-down panels lie over the column, inside the card.
        Loader {
            objectName: "outlineSlot"
            anchors.fill: parent
            z: 5
            sourceComponent: dv.outlineComponent
            onLoaded: if ("view" in item) item.view = dv
        }
        Loader {
            objectName: "notesSlot"
            anchors.fill: parent
            z: 6
            sourceComponent: dv.notesComponent
            onLoaded: if ("view" in item) item.view = dv
        }
    }

    // ---- One block of the chapter -------------------------------------------

    Component {
        id: blockDelegate

        Item {
            id: bi
            required property var modelData
            required property int index
            readonly property var b: dv.recordOf(modelData)
            readonly property bool hidden: dv.isHidden(b.secs, dv.folded)
            readonly property int depth: dv.listOf(b.secs).length

            width: page.cw
            height: hidden ? 0 : blockLoader.height + errRow.height
            visible: !hidden

            Repeater {
                model: bi.depth
                Rectangle {
                    required property int index
                    x: -50 + 5 * index
                    width: 1
                    height: bi.height
                    color: "#E3E8F0"
                }
            }

            Loader {
                id: blockLoader
                objectName: "blockLoader"
                property var b: bi.b
                property real k: 1
                width: bi.width
                sourceComponent: dv.comp(bi.b.k)
            }

            Loader {
                id: errRow
                objectName: "errRow"
                y: blockLoader.height
                active: dv.textOf(bi.b.err) !== ""
                visible: active
                sourceComponent: Row {
                    spacing: 6
                    bottomPadding: 10
                    Icon { name: "error"; size: 15; fill: 1; color: Theme.danger }
                    PText {
                        objectName: "errText"
                        text: dv.textOf(bi.b.err)
                        size: 11.5
                        color: Theme.danger
                        width: page.cw - 24
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    // ---- Block components ---------------------------------------------------

    Component { id: hComp; DocHeading { view: dv } }
    Component { id: pComp; DocParagraph { view: dv } }
    Component { id: listComp; DocList { view: dv } }
    Component { id: imgComp; DocImage { view: dv } }
    Component { id: tableComp; DocTable { view: dv } }
    Component { id: inclComp; DocInclusion { view: dv } }
    Component { id: boxComp; DocBox { view: dv } }
    Component { id: posComp; DocPositions { view: dv } }
    Component { id: ruleComp; DocRule {} }
    Component { id: badComp; DocBad { view: dv } }

    // The sample's section being written, below its last block.
    Component {
        id: writingComp

        Column {
            topPadding: 14
            bottomPadding: 4
            spacing: 8
            Repeater {
                model: [1, 0.94, 0.62]
                Rectangle {
                    required property real modelData
                    width: page.cw * modelData
                    height: 10
                    radius: 4
                    color: "#EDF1F6"
                }
            }
            Row {
                topPadding: 4
                spacing: 8
                StateIcon {
                    anchors.verticalCenter: writingText.verticalCenter
                    kind: "run"
                    size: 15
                    color: Theme.brand
                    pauseColor: Theme.muted
                }
                PText {
                    id: writingText
                    objectName: "writingText"
                    size: 12
                    color: Theme.brand
                    text: AppState.running ? "ZM Office пише раздел 3.3…" : "Пауза — раздел 3.3"
                }
            }
        }
    }
}
