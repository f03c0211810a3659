import QtQuick
import ZMOffice

// The positions of the bill of quantities that a section covers, one line
// each under the header "Отнася се за позиции".
Item {
    id: pos
    property var view: null
    readonly property var b: parent && parent.b ? parent.b : ({})
    readonly property real fs: view ? view.fs : 13.5

    implicitHeight: posBox.height + 14

    Rectangle {
        id: posBox
        objectName: "posBox"
        y: 2
        width: pos.width
        height: posCol.height + 18
        radius: 6
        color: "#F7F9FC"
        border.color: Theme.lineSoft

        Column {
            id: posCol
            x: 12
            y: 9
            width: posBox.width - 24
            spacing: 4

            PText {
                objectName: "posHeader"
                size: pos.fs * 0.7
                weight: 700
                color: Theme.muted
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 0.6
                text: "Отнася се за позиции"
            }

            Repeater {
                model: Array.isArray(pos.b.items) ? pos.b.items : []

                Item {
                    required property var modelData
                    width: posCol.width
                    height: posText.height

                    Icon {
                        objectName: "posIcon"
                        y: 2
                        name: "receipt_long"
                        size: pos.fs * 1.05
                        color: Theme.brand
                    }
                    Px {
                        id: posText
                        objectName: "posText"
                        x: pos.fs * 1.05 + 8
                        width: parent.width - x
                        em: 0.92
                        lh: 1.4
                        wrapMode: Text.Wrap
                        textFormat: Text.StyledText
                        text: pos.view ? pos.view.rich(modelData) : ""
                    }
                }
            }
        }
    }
}
