import QtQuick
import ZMOffice

// The title line of a dark table of the quantity view: one table-header
// label per column descriptor ({k, t, w, r}), as wide as its column and
// aligned as it.
Row {
    id: head
    property var cols: []
    property real cellHeight: 30

    Repeater {
        model: head.cols
        TableHeader {
            required property var modelData
            dark: true
            width: modelData.w
            height: head.cellHeight
            text: modelData.t
            horizontalAlignment: modelData.r ? Text.AlignRight : Text.AlignLeft
            rightPadding: 8
            leftPadding: modelData.r ? 0 : 4
            elide: Text.ElideRight
        }
    }
}
