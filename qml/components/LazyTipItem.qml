import QtQuick
import QtQuick.Controls

// What LazyTip loads: an item over its element whose attached tooltip
// follows LazyTip's text and shown. The visibility is bound only once the
// text and delay are set, so the first showing has both.
Item {
    ToolTip.text: parent ? parent.text : ""
    ToolTip.delay: 600
    Component.onCompleted: ToolTip.visible = Qt.binding(() => parent !== null && parent.shown)
}
