import QtQuick
import ZMOffice

// A framed box of the chapter: a measure ("мярка") on white with a brand
// bar, a plain box ("каре") on pale blue, any other kind framed in the
// danger colour so that the writer sees it. Its blocks are drawn by the
// view's block components at 0.94.
Item {
    id: box
    property var view: null
    readonly property var b: parent && parent.b ? parent.b : ({})
    readonly property string kind: b.kind === undefined || b.kind === null ? "" : String(b.kind)
    readonly property bool measure: kind === "мярка"
    readonly property bool known: measure || kind === "каре"
    readonly property string title: b.title === undefined || b.title === null ? "" : String(b.title)

    implicitHeight: card.height + 20

    Rectangle {
        id: card
        objectName: "boxCard"
        y: 6
        width: box.width
        height: inner.height + 26
        radius: 8
        color: box.measure ? "#FFFFFF" : "#F3F7FC"
        border.color: !box.known ? Theme.danger : box.measure ? "#C9D6EA" : "#D3DFEE"

        Rectangle {
            objectName: "accent"
            visible: box.measure
            x: 1
            y: 1
            width: 4
            height: card.height - 2
            radius: 2
            color: Theme.brand
        }

        Column {
            id: inner
            x: 18
            y: 13
            width: card.width - 34
            spacing: 4

            Row {
                width: inner.width
                spacing: 9
                bottomPadding: 4

                Rectangle {
                    id: kindChip
                    objectName: "kindChip"
                    y: 1
                    width: chipText.implicitWidth + 14
                    height: 20
                    radius: 5
                    color: box.known ? Theme.selBg : "#FBEDEC"

                    PText {
                        id: chipText
                        objectName: "chipText"
                        anchors.centerIn: parent
                        size: 10.5
                        weight: 700
                        font.capitalization: Font.AllUppercase
                        font.letterSpacing: 0.5
                        color: box.known ? Theme.brand : Theme.danger
                        text: box.measure ? "Мярка" : box.kind === "каре" ? "Каре" : box.kind
                    }
                }

                Px {
                    objectName: "boxTitle"
                    visible: box.title !== ""
                    width: inner.width - kindChip.width - 9
                    weight: 700
                    color: Theme.brandDark
                    wrapMode: Text.Wrap
                    lh: 1.3
                    textFormat: Text.StyledText
                    text: box.view ? box.view.rich(box.title) : ""
                }
            }

            Repeater {
                model: Array.isArray(box.b.children) ? box.b.children : []

                Loader {
                    required property var modelData
                    property var b: modelData
                    property real k: 0.94
                    width: inner.width
                    sourceComponent: box.view ? box.view.comp(modelData.k) : null
                }
            }
        }
    }
}
