import QtQuick
import ZMOffice
import "transcript.js" as T

// One text of a reply, under the head's name: selectable, Markdown when the
// item says so, and with "Копирай" under the last text of the reply, which
// copies the whole reply's text as formatted text.
Item {
    id: root
    property var b: ({})
    // The block's index in AppState.blocks; -1 outside a transcript.
    property int bi: -1
    property bool animate: false
    property real indent: 40

    readonly property bool md: b.md === true
    readonly property string text: b.text === undefined || b.text === null ? "" : String(b.text)
    // Only a text of the reply carries the button; other kinds drawn here do not.
    readonly property bool last: b.k === "text" && bi >= 0
                                 && T.replyEnds(AppState.blocks, bi, AppState.chatBusy)

    implicitHeight: body.height + (copy.visible ? copy.height + 6 : 0)

    SelectableText {
        id: body
        objectName: "replyBody"
        x: root.indent
        width: root.width - root.indent
        source: root.md ? T.safeMarkdown(root.text) : root.text
        markdown: root.md
        size: 13.5
        lh: root.md ? 0 : 1.6
        color: Theme.ink
        linkColor: Theme.brand
    }

    CopyButton {
        id: copy
        objectName: "replyCopy"
        x: root.indent - 4
        y: body.height + 6
        visible: root.last
        label: "Копирай"
        markdown: true
        copyText: root.last ? T.replyText(AppState.blocks, root.bi) : ""
    }

    RiseIn {
        target: body
        autoStart: root.animate
    }
}
