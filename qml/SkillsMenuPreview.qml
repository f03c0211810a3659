import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The skills menu's preview column: the previewed skill's name and counts,
// and its flow chart shrunk to the column's width. A tap on the chart, or
// "Цял екран", opens the full-screen flow view on that skill; a drag
// scrolls the chart.
ColumnLayout {
    id: preview
    property var host: null
    readonly property var skill: host ? host.previewSkill : null

    spacing: 0

    function plural(n, one, many) { return n + " " + (n === 1 ? one : many) }

    function countsLine() {
        if (!host)
            return ""
        const steps = host.count("ai") + host.count("app") + host.count("user") + host.count("par")
        return [plural(steps, "стъпка", "стъпки"), plural(host.count("check"), "проверка", "проверки"),
                plural(host.count("rule"), "правило", "правила")].join(" · ")
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 68
        spacing: 10

        ColumnLayout {
            Layout.leftMargin: 16
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 2

            PText {
                text: "БЛОКСХЕМА"
                size: 10
                weight: 600
                color: Theme.muted
                font.letterSpacing: 0.7
            }
            PText {
                objectName: "previewName"
                Layout.fillWidth: true
                text: preview.skill ? String(preview.skill.name) : ""
                size: 13.5
                weight: 600
                elide: Text.ElideRight
            }
            PText {
                objectName: "previewCounts"
                Layout.fillWidth: true
                text: preview.countsLine()
                size: 11
                color: Theme.faint
                elide: Text.ElideRight
            }
        }
        PButton {
            objectName: "previewFull"
            Layout.rightMargin: 12
            text: "Цял екран"
            icon: "open_in_full"
            onClicked: preview.host.openFlowView()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Theme.lineSoft
    }

    Item {
        id: area
        objectName: "previewArea"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true

        RoundRect {
            anchors.fill: parent
            color: "#F5F7FA"
            bottomRightRadius: 14
        }

        Flickable {
            id: pflick
            objectName: "previewFlick"
            readonly property real chartW: chart.item ? chart.item.chartW : 0
            readonly property real chartH: chart.item ? chart.item.chartH : 0
            readonly property real s: chartW > 0 ? Math.min(1, (width - 28) / chartW) : 1
            anchors.fill: parent
            contentWidth: width
            contentHeight: chartH * s + 28
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: PScrollBar {}
            onContentHeightChanged: contentY = 0

            // Under the chart and over the whole area, so that a tap anywhere
            // counts; the flickable takes the press over once it drags.
            Item {
                width: pflick.width
                height: Math.max(pflick.height, pflick.contentHeight)

                TapHandler {
                    objectName: "previewTap"
                    onTapped: preview.host.openFlowView()
                }
            }

            // The chart exists only while the menu is shown. A closed popup
            // leaves the window, and Qt 6.4's software renderer of shapes
            // crashes when a shape that left the window is drawn again; a
            // fresh chart at each opening never comes back.
            Loader {
                id: chart
                active: preview.host !== null && preview.host.visible

                sourceComponent: FlowChart {
                    objectName: "previewChart"
                    flow: preview.host ? preview.host.previewFlow : null
                    interactive: false
                    width: chartW
                    height: chartH
                    transformOrigin: Item.TopLeft
                    scale: pflick.s
                    x: (pflick.width - chartW * pflick.s) / 2
                    y: 14
                }
            }
        }

        HoverHandler { cursorShape: Qt.PointingHandCursor }

        Rectangle {
            objectName: "previewFade"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 46
            visible: pflick.contentHeight > pflick.height + 4 && !pflick.atYEnd
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0.961, 0.969, 0.980, 0) }
                GradientStop { position: 1; color: "#F5F7FA" }
            }
        }
    }
}
