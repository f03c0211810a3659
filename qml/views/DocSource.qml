pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZMOffice

// The source mode of the document view: the document's own text, read-only
// and coloured by the markup highlighter, with a gutter of line numbers whose
// marks open the notes panel, and a pale band over a line jumped to.
//
// The gutter holds items only for the lines in view (plus a few), so a text
// of any length costs a handful of items; each number is placed at the top
// of the first screen row of its line and follows every new layout.
Flickable {
    id: root
    // The document view: source, lineStarts, issueLines, flashLine, fs,
    // sourceMode, missing and issuesOpen (set by a click on a marked number).
    property Item view: null
    // The text element, for the view's jumps and path.
    readonly property alias edit: srcEdit
    readonly property alias gutter: gutter

    // Every change of the scroll position; the view updates its path after
    // a pause.
    signal scrolled()

    readonly property string source: view && view.source ? view.source : ""
    // "\r\n" line ends are shown as "\n" (a lone "\r" as a blank), so that
    // the numbered lines are the "\n"-separated lines the notes count.
    readonly property string shown: source.indexOf("\r") < 0
                                    ? source : source.replace(/\r\n/g, "\n").replace(/\r/g, " ")
    readonly property var starts: shown === source && view && view.lineStarts && view.lineStarts.length > 0
                                  ? view.lineStarts : startsOf(shown)
    readonly property int lineCount: starts.length
    readonly property real fs: view ? view.fs : 13.5
    readonly property bool active: view !== null && view.sourceMode
    readonly property var issueMap: view && view.issueLines ? view.issueLines : ({})
    readonly property real gutterWidth: Math.max(44, String(lineCount).length * 0.62 * fs + 26)

    // The first line whose number may be in view: the line at the top edge.
    readonly property int firstLine: {
        void srcEdit.contentHeight
        void srcEdit.width
        return lineOf(srcEdit.positionAt(0, Math.max(0, contentY - srcEdit.y)))
    }
    // Lines that can stand in the view at once: each takes at least a row.
    readonly property int rowCapacity: Math.ceil(height / Math.max(4, rowMetrics.height - 1)) + 3

    // A view that jumps to lines through srcFlick and srcEdit gets them here.
    function attach() {
        if (view && "srcFlick" in view && "srcEdit" in view) {
            view.srcFlick = root
            view.srcEdit = srcEdit
        }
    }
    onViewChanged: attach()
    Component.onCompleted: attach()

    function startsOf(text) {
        const list = [0]
        for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1))
            list.push(i + 1)
        return list
    }
    // The 0-based line that holds character position pos.
    function lineOf(pos) {
        let lo = 0
        let hi = starts.length - 1
        while (lo < hi) {
            const mid = (lo + hi + 1) >> 1
            if (starts[mid] <= pos)
                lo = mid
            else
                hi = mid - 1
        }
        return lo
    }
    // The y of the text row that holds position pos. h and w are the text's
    // content height and width, passed so that a binding follows each new
    // layout.
    function lineY(pos, h, w) {
        return srcEdit.positionToRectangle(pos).y
    }
    // The band of line `line` (from 1), every wrapped row included; off
    // screen for a line the text does not have.
    function lineRect(line, h) {
        if (line < 1 || line > starts.length)
            return { y: -100, h: 0 }
        const start = starts[line - 1]
        const end = line < starts.length ? starts[line] - 1 : shown.length
        const a = srcEdit.positionToRectangle(start)
        const b = srcEdit.positionToRectangle(Math.max(start, end))
        return { y: a.y, h: b.y + b.height - a.y }
    }
    // The line (from 1) at the top of the view, 4 px below its edge.
    function topLine() {
        return lineOf(srcEdit.positionAt(0, Math.max(0, contentY - srcEdit.y + 4))) + 1
    }
    // Puts line `line` a third of the height below the top edge, within
    // the scroll range; a line the text lacks scrolls to the top.
    function bringLineIntoView(line) {
        const r = lineRect(line, srcEdit.contentHeight)
        const y = srcEdit.y + r.y - height / 3
        contentY = Math.max(0, Math.min(contentHeight - height, y))
    }

    visible: view !== null && !view.missing && view.sourceMode
    clip: true
    contentWidth: width
    contentHeight: srcEdit.height + 32
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    ScrollBar.vertical: PScrollBar {}
    onContentYChanged: scrolled()

    FontMetrics {
        id: rowMetrics
        font: srcEdit.font
    }

    Rectangle {
        width: root.width
        height: Math.max(root.height, root.contentHeight)
        color: "#FFFFFF"
    }
    Rectangle {
        width: root.gutterWidth
        height: Math.max(root.height, root.contentHeight)
        color: "#F7F9FC"
    }
    Rectangle {
        x: root.gutterWidth
        width: 1
        height: Math.max(root.height, root.contentHeight)
        color: Theme.lineSoft
    }

    Rectangle {
        id: band
        objectName: "flashBand"
        readonly property var r: root.lineRect(root.view ? root.view.flashLine : 0, srcEdit.contentHeight)
        y: srcEdit.y + r.y - 1
        width: root.width
        height: r.h + 2
        color: "#FDE7C2"
        opacity: root.view && root.view.flashLine > 0 && root.active ? 0.8 : 0
        Behavior on opacity { NumberAnimation { duration: 350 } }
    }

    Item {
        id: gutter
        objectName: "gutter"
        y: srcEdit.y
        width: root.gutterWidth
        height: srcEdit.height

        Repeater {
            model: root.active ? root.rowCapacity : 0

            delegate: Item {
                id: row
                required property int index
                readonly property int i: root.firstLine + index
                readonly property int line: i + 1
                readonly property bool exists: i < root.lineCount
                readonly property string sev: exists ? String(root.issueMap[line] || "") : ""

                objectName: "gutterRow"
                visible: exists
                y: exists ? root.lineY(root.starts[i], srcEdit.contentHeight, srcEdit.width) : 0
                width: gutter.width
                height: num.height

                Rectangle {
                    objectName: "dot"
                    x: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    visible: row.sev !== ""
                    color: row.sev === "error" ? Theme.danger : "#D08A0B"
                }
                PText {
                    id: num
                    objectName: "num"
                    anchors.right: parent.right
                    anchors.rightMargin: 9
                    text: String(row.line)
                    mono: true
                    size: 0.78 * root.fs
                    color: row.sev === "error" ? Theme.danger : row.sev !== "" ? "#B45309" : Theme.faint
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: row.sev !== ""
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.view.issuesOpen = true
                }
            }
        }
    }

    TextEdit {
        id: srcEdit
        objectName: "srcEdit"
        x: root.gutterWidth + 12
        y: 16
        width: root.width - x - 18
        text: root.shown
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        selectByKeyboard: true
        wrapMode: TextEdit.Wrap
        font.family: Theme.mono
        font.pointSize: 0.82 * root.fs * Ui.ptPerPx
        color: Theme.ink
        selectionColor: "#CFE0F7"
        selectedTextColor: Theme.ink
    }

    TpHighlighter {
        document: srcEdit.textDocument
    }
}
