import QtQuick
import QtQuick.Controls
import ZMOffice

// A tooltip that shows document text as written: its label is plain text,
// so markup in a chapter never turns into formatting or loads anything.
ToolTip {
    id: tip
    contentItem: PText {
        text: tip.text
        size: 12
        color: "#FFFFFF"
        wrapMode: Text.Wrap
    }
    background: Rectangle { color: Theme.ink; radius: 6 }
}
