import QtQuick
import ZMOffice

// A horizontal rule of the chapter: a hairline in the middle of 26 px, the
// same at every zoom.
Item {
    implicitHeight: 26

    Rectangle {
        y: 12
        width: parent.width
        height: 1
        color: Theme.line
    }
}
