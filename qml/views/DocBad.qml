import QtQuick
import ZMOffice

// A block that the chapter markup does not allow, shown as its source text
// in a pale red box. The bridge has escaped the text, so markup characters
// in it show as written.
Item {
    id: bad
    property var view: null
    readonly property var b: parent && parent.b ? parent.b : ({})

    implicitHeight: box.height + 10

    Rectangle {
        id: box
        width: parent.width
        height: badText.height + 14
        radius: 5
        color: "#FBEDEC"
        border.color: "#F0C9C6"

        PText {
            id: badText
            objectName: "badText"
            x: 10
            y: 7
            width: box.width - 20
            mono: true
            size: (bad.view ? bad.view.fs : 13.5) * 0.8
            color: "#7A2522"
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            text: bad.b.text === undefined || bad.b.text === null ? "" : String(bad.b.text)
        }
    }
}
