import QtQuick
import ZMOffice
import "kss.js" as K

// The chip that names a unit price's source, in that source's colours;
// hidden while there is no source.
Rectangle {
    id: chip
    objectName: "sourceChip"
    property string src: ""
    readonly property var colours: K.srcColors[src] || ({ bg: "#EEF0F3", fg: Theme.muted })

    visible: src !== ""
    implicitWidth: label.implicitWidth + 10
    implicitHeight: 16
    width: implicitWidth
    height: implicitHeight
    radius: 4
    color: colours.bg

    PText {
        id: label
        objectName: "sourceLabel"
        anchors.centerIn: parent
        text: chip.src
        size: 9.5
        weight: 600
        color: chip.colours.fg
    }
}
