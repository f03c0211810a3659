import QtQuick
import ZMOffice

// The program's label: Theme's family and ink, sizes in pixels (fractions
// kept through Ui.ptPerPx), markup shown literally.
Text {
    property real size: 13
    property int weight: 400
    property bool mono: false
    property real lh: 0

    font.family: mono ? Theme.mono : Theme.sans
    font.pointSize: size * Ui.ptPerPx
    font.weight: weight
    color: Theme.ink
    textFormat: Text.PlainText
    lineHeightMode: lh > 0 ? Text.FixedHeight : Text.ProportionalHeight
    lineHeight: lh > 0 ? Math.floor(size * lh + 0.5) : 1
}
