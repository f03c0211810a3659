import QtQuick
import ZMOffice

// A paragraph of the chapter, justified, with its bold label when it has
// one. A paragraph holding markers lies on a pale amber box with a bar at
// its left and shows the markers' help on hover.
Item {
    id: p
    property var view: null
    readonly property var b: parent && parent.b ? parent.b : ({})
    readonly property real k: parent && parent.k ? parent.k : 1
    readonly property bool flagged: b.flags !== undefined && b.flags !== null
    readonly property real gap: 10 * k * (view ? view.fs : 13.5) / 13.5
    readonly property string label: b.label === undefined || b.label === null ? "" : String(b.label)

    implicitHeight: pText.height + (flagged ? 14 : 0) + gap

    // The tinted box, its hover and its tooltip exist only for a paragraph
    // with markers.
    Loader {
        objectName: "flagBox"
        active: p.flagged
        visible: active
        width: p.width
        height: pText.height + 14
        sourceComponent: Rectangle {
            radius: 5
            color: "#FFF6E5"

            Rectangle {
                width: 3
                height: parent.height
                radius: 1.5
                color: "#F0A830"
            }

            Loader {
                objectName: "pTip"
                active: hover.hovered
                sourceComponent: DocTip {
                    delay: 300
                    visible: true
                    text: p.b.tip === undefined || p.b.tip === null ? "" : String(p.b.tip)
                }
            }
        }
    }

    HoverHandler { id: hover; enabled: p.flagged }

    Px {
        id: pText
        objectName: "pText"
        x: p.flagged ? 12 : 0
        y: p.flagged ? 7 : 0
        width: p.width - (p.flagged ? 22 : 0)
        em: p.k
        lh: 1.6
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignJustify
        textFormat: Text.StyledText
        text: p.view ? p.view.rich(p.label !== "" ? "<b>" + p.label + ":</b> " + p.b.text : p.b.text) : ""
    }
}
