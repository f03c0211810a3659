import QtQuick
import ZMOffice

// The label of one table column: small, semi-bold capitals with a little
// letter spacing, muted on light panels and on dark ones. Only the shown
// case changes; text keeps what it was given.
PText {
    property bool dark: false

    size: 10.5
    weight: 600
    color: dark ? Theme.darkMuted : Theme.muted
    font.capitalization: Font.AllUppercase
    font.letterSpacing: 0.42
    verticalAlignment: Text.AlignVCenter
}
