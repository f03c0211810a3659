import QtQuick
import ZMOffice

// One card of the flow chart: a pill for "start" and "end" (icon and title
// in a round-ended band), a plain card for every other kind (icon tile,
// caption, title, detail lines), with the node's tools as chips. Its height
// is its implicit height, which the chart's layout reads.
Item {
    id: card
    property var node: ({})
    property var look: ({})
    property var g: undefined
    property bool lit: true
    property bool hovered: false
    property bool interactive: true

    readonly property string nodeId: str(node.id)
    readonly property string kind: str(node.kind)
    readonly property bool pill: kind === "start" || kind === "end"
    readonly property bool isRule: kind === "rule"
    readonly property var detail: Array.from(node.detail || [], String)
    readonly property var tools: Array.from(node.tools || [], String)
    readonly property color ink: look.ink !== undefined ? look.ink : "#FFFFFF"
    readonly property real band: Math.max(44, pillTitle.height + 22)
    readonly property bool hasBody: detail.length > 0 || tools.length > 0

    signal pointed(string id, bool inside)

    function str(v) { return v === undefined || v === null ? "" : String(v) }

    visible: g !== undefined
    x: g !== undefined ? g.x : 0
    y: g !== undefined ? g.y : 0
    width: 284
    height: implicitHeight
    implicitHeight: pill ? band + (hasBody ? body.height + 4 : 0) : body.height + 24
    opacity: lit ? 1 : 0.62
    Behavior on opacity { NumberAnimation { duration: 110 } }

    Repeater {
        model: card.kind === "par" ? [10, 5] : []

        Rectangle {
            required property int modelData
            x: modelData
            y: modelData
            width: card.width
            height: card.height
            radius: 11
            color: "#F4F7FC"
            border.width: 1
            border.color: card.look.line
        }
    }

    Rectangle {
        objectName: "shadow"
        visible: !card.isRule
        y: 2
        width: card.width
        height: card.height
        radius: card.pill ? card.height / 2 : 11
        color: Qt.rgba(16 / 255, 32 / 255, 64 / 255, 0.06)
    }

    Rectangle {
        id: box
        objectName: "box"
        width: card.width
        height: card.height
        radius: card.pill ? Math.min(card.height / 2, 22) : 11
        color: card.look.fill
        border.width: card.isRule ? 0 : card.hovered ? 1.5 : 1
        border.color: card.hovered ? Theme.brand : card.look.line
    }

    DashedRect {
        visible: card.isRule
        width: card.width
        height: card.height
        radius: 11
        strokeWidth: 1.2
        strokeColor: card.look.line
        dashPattern: [4, 3]
    }

    Rectangle {
        objectName: "accent"
        visible: !card.pill && !card.isRule
        y: 10
        width: 3
        height: card.height - 20
        radius: 1.5
        color: card.look.accent !== undefined ? card.look.accent : "transparent"
    }

    Row {
        visible: card.pill
        x: 14
        y: (card.band - height) / 2
        width: card.width - 28
        spacing: 8

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: card.look.icon
            size: 18
            fill: 1
            color: card.ink
        }
        PText {
            id: pillTitle
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 26
            text: card.str(card.node.title)
            size: 12.5
            weight: 600
            color: card.ink
            wrapMode: Text.Wrap
            lh: 1.3
        }
    }

    Column {
        id: body
        x: 14
        y: card.pill ? card.band - 6 : 12
        width: card.width - 26
        spacing: 6

        Row {
            visible: !card.pill
            width: parent.width
            spacing: 9

            Rectangle {
                width: 26
                height: 26
                radius: 7
                color: card.look.tile

                Icon {
                    anchors.centerIn: parent
                    name: card.look.icon
                    size: 16
                    color: card.look.tint
                }
            }
            Column {
                width: parent.width - 35
                spacing: 2

                PText {
                    text: card.look.tag
                    size: 9
                    weight: 600
                    color: card.look.tint
                    font.capitalization: Font.AllUppercase
                    font.letterSpacing: 0.6
                    opacity: 0.85
                }
                PText {
                    objectName: "title"
                    width: parent.width
                    text: card.str(card.node.title)
                    size: 12.5
                    weight: 600
                    color: Theme.ink
                    wrapMode: Text.Wrap
                    lh: 1.3
                }
            }
        }

        Repeater {
            model: card.pill ? [] : card.detail

            Row {
                required property string modelData
                width: body.width
                spacing: 6

                Rectangle {
                    y: 7
                    width: 4
                    height: 4
                    radius: 2
                    color: Theme.faint
                }
                PText {
                    width: parent.width - 10
                    text: parent.modelData
                    size: 11.5
                    color: Theme.ink2
                    wrapMode: Text.Wrap
                    lh: 1.38
                }
            }
        }

        PText {
            visible: card.pill && card.detail.length > 0
            width: parent.width
            text: card.detail.join("\n")
            size: 11
            color: Qt.rgba(1, 1, 1, 0.85)
            wrapMode: Text.Wrap
            lh: 1.35
        }

        Flow {
            visible: card.tools.length > 0
            width: parent.width
            spacing: 4
            topPadding: 2

            Repeater {
                model: card.tools

                Rectangle {
                    required property string modelData
                    height: 18
                    width: chipText.implicitWidth + 10
                    radius: 5
                    color: card.pill ? Qt.rgba(1, 1, 1, 0.16) : "#EEF2F8"
                    border.width: 1
                    border.color: card.pill ? Qt.rgba(1, 1, 1, 0.25) : "#DCE3EE"

                    PText {
                        id: chipText
                        anchors.centerIn: parent
                        text: parent.modelData
                        mono: true
                        size: 10
                        color: card.pill ? "#FFFFFF" : "#3A4F72"
                    }
                }
            }
        }
    }

    // Follows the pointer without taking buttons or the wheel, so clicks,
    // drags and scrolling reach what lies under the chart.
    HoverHandler {
        enabled: card.interactive
        onHoveredChanged: card.pointed(card.nodeId, hovered)
    }
}
