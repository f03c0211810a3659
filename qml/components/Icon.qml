import QtQuick
import ZMOffice

// One glyph of the icon font in a size-by-size box. Qt 6.4 cannot set the
// font's variable axes, so the outlined and the filled form are two static
// families and fill picks one; wght is kept for callers, the stroke is fixed.
// The font holds only the glyphs the program names; any other name shows the
// document glyph rather than nothing.
Text {
    property string name: ""
    property real size: 18
    property real fill: 0
    property real wght: 350

    text: name === "" ? "" : Ui.icon(name) || Ui.icon("description")
    font.family: fill >= 0.5 ? Theme.icons + " Filled" : Theme.icons
    font.pointSize: size * Ui.ptPerPx
    color: Theme.ink
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
}
