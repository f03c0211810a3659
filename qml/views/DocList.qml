import QtQuick
import ZMOffice

// A list of the chapter: each item's label (bullet, number or letter) in
// the brand colour, indented by its level, and its text beside it.
Column {
    id: l
    property var view: null
    readonly property var b: parent && parent.b ? parent.b : ({})
    readonly property real k: parent && parent.k ? parent.k : 1

    spacing: 4
    bottomPadding: 10 * k * (view ? view.fs : 13.5) / 13.5

    Repeater {
        model: Array.isArray(l.b.items) ? l.b.items : []

        Item {
            required property var modelData
            readonly property string label: modelData.label === undefined ? "" : String(modelData.label)
            width: l.width
            height: liText.height

            Px {
                id: liMark
                objectName: "liMark"
                x: 6 + 22 * (modelData.level || 0)
                em: l.k
                color: Theme.brand
                weight: label === "•" ? 400 : 600
                text: label
            }

            Px {
                id: liText
                objectName: "liText"
                x: liMark.x + Math.max(16, liMark.implicitWidth + 8)
                width: parent.width - x
                em: l.k
                lh: 1.45
                wrapMode: Text.Wrap
                textFormat: Text.StyledText
                text: l.view ? l.view.rich(modelData.text) : ""
            }
        }
    }
}
