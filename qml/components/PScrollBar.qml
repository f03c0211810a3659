import QtQuick
import QtQuick.Controls.Basic

// A thin rounded handle without a track, shown as long as there is anything
// to scroll (or always, with AlwaysOn); no fading and no hover look.
ScrollBar {
    id: root
    property bool dark: false

    padding: 2
    background: null
    contentItem: Rectangle {
        implicitWidth: 6
        implicitHeight: 6
        radius: 3
        color: root.dark ? "#4A5059" : "#C9D2DF"
        opacity: root.policy === ScrollBar.AlwaysOn || root.size < 1 ? 1 : 0
    }
}
