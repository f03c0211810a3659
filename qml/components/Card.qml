import QtQuick
import ZMOffice

// The white card that holds a document view: rounded at the top, square at
// the bottom, with a thin outline. Children go into an inner item that
// stands inside the outline on three sides and reaches the bottom edge.
RoundRect {
    id: root
    default property alias content: inner.data

    color: "#FFFFFF"
    border.color: Theme.line
    border.width: 1
    topLeftRadius: 10
    topRightRadius: 10

    Item {
        id: inner
        objectName: "inner"
        anchors.fill: parent
        anchors.leftMargin: 1
        anchors.topMargin: 1
        anchors.rightMargin: 1
        clip: true
    }
}
