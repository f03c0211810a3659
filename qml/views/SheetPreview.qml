import QtQuick
import QtQuick.Controls
import ZMOffice

// The grey area under a strip of items that shows one sheet picture fitted
// to it and zoomed between 1 and 8 times: the Control wheel zooms, the plain
// wheel and a drag scroll, and the zoom box sits at the bottom right. With
// no sheet the empty text stands in the middle. Items declared inside go
// over the area (the view's own box at the bottom left).
RoundRect {
    id: area

    // The sheet: a map with its picture in `image`, or null.
    property var page: null
    // Width over height of the sheet drawn.
    property real ratio: 1.41
    property real zoom: 1
    property bool roundTop: true
    property string emptyText: ""
    property string fitTip: ""
    default property alias overlay: over.data

    readonly property real fitW: Math.max(100, Math.min(flick.width - 32, (flick.height - 32) * ratio))
    readonly property string zoomText: Math.round(zoom * 100) + " %"

    function zoomBy(f) { zoom = Math.max(1, Math.min(8, zoom * f)) }

    color: "#EEF1F5"
    clip: true
    topLeftRadius: roundTop ? 9 : 0
    topRightRadius: roundTop ? 9 : 0
    bottomLeftRadius: 9
    bottomRightRadius: 9

    Flickable {
        id: flick
        objectName: "flick"
        anchors.fill: parent
        anchors.margins: 1
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        readonly property real sheetW: area.fitW * area.zoom
        readonly property real sheetH: sheetW / (area.ratio > 0 ? area.ratio : 1)
        contentWidth: Math.max(width, sheetW + 32)
        contentHeight: Math.max(height, sheetH + 32)
        ScrollBar.vertical: PScrollBar {}
        ScrollBar.horizontal: PScrollBar {}

        Rectangle {
            id: sheetRect
            objectName: "sheetRect"
            visible: area.page !== null
            width: flick.sheetW
            height: flick.sheetH
            x: Math.max(16, (flick.contentWidth - width) / 2)
            y: Math.max(16, (flick.contentHeight - height) / 2)
            color: "#FFFFFF"
            border.width: 1
            border.color: "#C9D2DE"
            Image {
                objectName: "sheetImage"
                anchors.fill: parent
                anchors.margins: 1
                source: area.page !== null && area.page.image ? String(area.page.image) : ""
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
                asynchronous: true
                cache: false
            }
        }

        // Only the Control wheel zooms, one step per event whatever its size;
        // a sideways event without vertical delta zooms out.
        WheelHandler {
            objectName: "wheelZoom"
            target: null
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            acceptedModifiers: Qt.ControlModifier
            onWheel: event => {
                area.zoomBy(event.angleDelta.y > 0 ? 1.2 : 1 / 1.2)
                event.accepted = true
            }
        }
    }

    PText {
        objectName: "emptyText"
        visible: area.page === null
        anchors.centerIn: parent
        width: Math.min(area.width - 60, 520)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        size: 13
        color: Theme.muted
        text: area.emptyText
    }

    Item {
        id: over
        anchors.fill: parent
    }

    Rectangle {
        objectName: "zoomBox"
        visible: area.page !== null
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        height: 34
        width: zoomRow.implicitWidth + 12
        radius: 9
        color: "#FFFFFF"
        border.width: 1
        border.color: Theme.line

        Row {
            id: zoomRow
            anchors.centerIn: parent
            spacing: 2
            IconButton {
                objectName: "zoomOut"
                icon: "remove"
                tip: "Намали"
                enabled: area.zoom > 1
                onClicked: area.zoom = Math.max(1, area.zoom / 1.4)
            }
            PText {
                objectName: "zoomLabel"
                width: 46
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                size: 12
                text: area.zoomText
            }
            IconButton {
                objectName: "zoomIn"
                icon: "add"
                tip: "Увеличи"
                enabled: area.zoom < 8
                onClicked: area.zoom = Math.min(8, area.zoom * 1.4)
            }
            IconButton {
                objectName: "zoomFit"
                icon: "fit_screen"
                tip: area.fitTip
                enabled: area.zoom !== 1
                onClicked: area.zoom = 1
            }
        }
    }
}
