import QtQuick
import QtQuick.Controls

// A clickable element with its tooltip.
HoverBase {
    ToolTip.visible: tipWanted
    ToolTip.text: tip
    ToolTip.delay: 600
}
