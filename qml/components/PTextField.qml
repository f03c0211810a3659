import QtQuick
import QtQuick.Controls.Basic
import ZMOffice

// The single-line text field, light or (for the dark centre pane) dark. The
// border takes the focus colour with an animation; its width steps at once.
TextField {
    id: root
    property bool dark: false

    font.family: Theme.sans
    font.pointSize: 13 * Ui.ptPerPx
    color: dark ? "#FFFFFF" : Theme.ink
    placeholderTextColor: dark ? Theme.darkFaint : "#AEB5C0"
    selectionColor: Theme.brand
    selectedTextColor: "#FFFFFF"
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    implicitHeight: 36

    background: Rectangle {
        objectName: "background"
        radius: 8
        color: root.enabled ? (root.dark ? Theme.pcDark.cmp : "#FFFFFF")
                            : (root.dark ? Theme.dark3 : Theme.sidebarBg)
        border.width: root.activeFocus ? 1.5 : 1
        border.color: root.activeFocus ? (root.dark ? Theme.brandSoft : Theme.brand)
                                       : (root.dark ? Theme.pcDark.cmpBorder : Theme.line)
        Behavior on border.color { ColorAnimation { duration: 80 } }
    }
}
