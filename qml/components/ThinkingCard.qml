import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "transcript.js" as T

// The model's thinking under a reply head. Closed it is a 36 px header with
// the thinking time; open it shows the text as Markdown; live it shows a
// spinner and the arriving text in a fixed 150 px box that keeps its end in
// view until the user scrolls up. The body exists only while it is shown.
Rectangle {
    id: root
    property string text: ""
    property bool live: false
    property bool open: false
    property int secs: 0
    property real indent: 40

    x: indent
    width: parent ? parent.width - indent : 0
    implicitHeight: header.height + (body.active ? body.height : 0) + 2
    height: implicitHeight
    radius: 10
    color: "#FFFFFF"
    border.width: 1
    border.color: Theme.chatBorder
    clip: true

    Item {
        id: content
        x: 1
        y: 1
        width: root.width - 2
        height: root.height - 2

        HoverButton {
            id: header
            objectName: "thinkingHeader"
            width: parent.width
            height: 36
            radius: 9
            baseColor: "transparent"
            hoverColor: Theme.chatCard
            interactive: !root.live
            onClicked: root.open = !root.open

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 8
                Spinner {
                    visible: root.live
                    size: 15
                    color: Theme.brand
                    Layout.alignment: Qt.AlignVCenter
                }
                Icon {
                    visible: !root.live
                    name: "psychology"
                    size: 16
                    color: Theme.brand
                    Layout.alignment: Qt.AlignVCenter
                }
                PText {
                    objectName: "thinkingTitle"
                    text: T.thinkingTitle(root.live, root.secs)
                    size: 12.5
                    color: Theme.ink2
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                }
                Icon {
                    objectName: "thinkingChevron"
                    visible: !root.live
                    name: "chevron_right"
                    size: 17
                    color: Theme.faint
                    rotation: root.open ? 90 : 0
                    Behavior on rotation { NumberAnimation { duration: 120 } }
                    Layout.alignment: Qt.AlignVCenter
                }
            }
        }

        Loader {
            id: body
            objectName: "thinkingBody"
            y: header.height
            width: parent.width
            active: root.live || root.open
            visible: active
            height: active ? (root.live ? 150 : Math.min(bodyHeight + 12, 360)) : 0
            property real bodyHeight: 0
            sourceComponent: bodyComp
        }
    }

    Component {
        id: bodyComp

        Item {
            Flickable {
                id: area
                objectName: "thinkingArea"
                property bool follow: true

                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 6
                anchors.bottomMargin: 8
                clip: true
                contentWidth: width
                contentHeight: bodyText.height
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: PScrollBar {}

                function toEnd() { contentY = Math.max(0, contentHeight - height) }

                onContentHeightChanged: if (root.live && follow) toEnd()
                onHeightChanged: if (root.live && follow) toEnd()
                onMovementEnded: follow = contentY >= contentHeight - height - 4

                Connections {
                    target: root
                    function onLiveChanged() {
                        if (!root.live) {
                            area.follow = true
                            area.contentY = 0
                        }
                    }
                }

                PText {
                    id: bodyText
                    objectName: "thinkingText"
                    width: area.width - 10
                    text: root.live ? root.text : T.safeMarkdown(root.text)
                    textFormat: root.live ? Text.PlainText : Text.MarkdownText
                    size: 12.5
                    color: Theme.muted
                    wrapMode: Text.Wrap
                    onHeightChanged: body.bodyHeight = height
                    Component.onCompleted: body.bodyHeight = height
                }
            }
        }
    }
}
