import QtQuick
import ZMOffice

// The white, shadowed, framed background of the composer's popups.
ShadowRect {
    radius: 11
    borderColor: Theme.line
    borderWidth: 1
    blur: 0.7
    offsetY: 8
    shadowOpacity: 0.16
}
