import QtQuick
import ZMOffice

// The cells of one row of a dark material-list table: the row's field per
// column descriptor ({k, w, r, b}), as written; bold columns, or every
// column of a strong row, in white.
Row {
    id: cells
    property var cols: []
    property var row: ({})
    property bool strong: false
    property real cellHeight: 26

    Repeater {
        model: cells.cols
        PText {
            required property var modelData
            readonly property var v: cells.row ? cells.row[modelData.k] : undefined
            readonly property bool bright: cells.strong || modelData.b === true
            objectName: "specCell_" + modelData.k
            width: modelData.w
            height: cells.cellHeight
            leftPadding: modelData.r ? 0 : 4
            rightPadding: 8
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: modelData.r ? Text.AlignRight : Text.AlignLeft
            elide: Text.ElideRight
            text: v === undefined || v === null ? "" : String(v)
            size: 11.5
            weight: bright ? 600 : 400
            color: bright ? "#FFFFFF" : Theme.darkSub
        }
    }
}
