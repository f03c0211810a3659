import QtQuick
import ZMOffice
import "cards.js" as C

// A remark of the system about the course of the work: one grey italic
// line (or more, wrapped) beside an info icon.
Item {
    id: root
    property var b: ({})
    property real indent: 40

    implicitHeight: Math.max(note.height, 16)

    Icon {
        x: root.indent
        y: 1
        name: "info"
        size: 15
        color: Theme.faint
    }
    PText {
        id: note
        objectName: "noteText"
        x: root.indent + 21
        width: root.width - x
        text: C.str(root.b.text)
        size: 12
        color: Theme.muted
        font.italic: true
        wrapMode: Text.Wrap
    }
}
