import QtQuick

// The tooltip of an element of the window's first frame. Tooltips come
// from Qt Quick Controls, whose loading is the largest part of a window's
// start; this one loads it at the first hover, so the first frame does not
// wait for it. Shown after the same 600 ms as HoverButton's.
Loader {
    objectName: "lazyTip"
    property string text: ""
    property bool shown: false
    anchors.fill: parent
    active: false
    onShownChanged: if (shown) active = true
    source: "LazyTipItem.qml"
}
