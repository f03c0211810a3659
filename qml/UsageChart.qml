import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The usage view's chart card: the stacked bars of the four token kinds by
// day (or by month for a long log), with gridlines, axis labels, thinned
// bar labels and a tooltip of every bar's counts.
Rectangle {
    id: card
    objectName: "usageChart"
    // The usage view: its summary, series, largest bar and number formats.
    required property var usage
    readonly property var days: view.stats.days || []
    readonly property bool byMonth: days.length > 0 && String(days[0].tip).indexOf("г.") > 0
                                    && String(days[0].label).length === 3

    height: 330
    radius: 12
    color: "#FFFFFF"
    border.color: Theme.line

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            PText {
                objectName: "chartTitle"
                Layout.fillWidth: true
                text: card.byMonth ? "По месеци" : "По дни"
                size: 14
                weight: 600
            }

            Repeater {
                model: card.usage.series
                Row {
                    required property var modelData
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9
                        height: 9
                        radius: 3
                        color: modelData.color
                    }
                    PText {
                        text: modelData.label
                        size: 11.5
                        color: Theme.muted
                    }
                }
            }
        }

        Item {
            id: plot
            objectName: "plot"
            readonly property real labelH: 22
            readonly property real plotH: height - labelH
            Layout.fillWidth: true
            Layout.fillHeight: true

            Repeater {
                model: 4
                Rectangle {
                    required property int index
                    y: Math.round(plot.plotH * index / 4)
                    width: plot.width
                    height: 1
                    color: Theme.lineSoft

                    PText {
                        objectName: "axisLabel"
                        visible: card.usage.barMax > 0
                        y: 4
                        text: card.usage.compact(card.usage.barMax * (4 - parent.index) / 4)
                        size: 10
                        color: Theme.faint
                    }
                }
            }

            Rectangle {
                y: plot.plotH
                width: plot.width
                height: 1
                color: Theme.line
            }

            Row {
                id: barsRow
                objectName: "barsRow"
                readonly property real slot: card.days.length > 0 ? width / card.days.length : width
                // Every step-th bar is labelled, so that labels stand about
                // 46 pixels apart at least.
                readonly property int step: Math.max(1, Math.ceil(46 / slot))
                x: 64
                width: plot.width - 64
                height: plot.height

                Repeater {
                    model: card.days

                    Item {
                        id: bar
                        objectName: "bar"
                        required property var modelData
                        required property int index
                        readonly property real barW: Math.max(4, Math.min(34, barsRow.slot * 0.62))
                        // Pixels per token: the highest bar reaches 96 % of the drawing area.
                        readonly property real pxPerToken: card.usage.barMax > 0
                                                           ? plot.plotH * 0.96 / card.usage.barMax : 0
                        readonly property bool labelled: index % barsRow.step === 0
                        width: barsRow.slot
                        height: barsRow.height
                        opacity: modelData.inPeriod ? 1 : 0.35

                        Rectangle {
                            visible: hover.containsMouse
                            width: parent.width
                            height: plot.plotH
                            color: Theme.headBg
                        }

                        // From the bottom up: input, cache read, cache write, output.
                        Column {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: plot.plotH - height
                            Repeater {
                                model: [3, 2, 1, 0]
                                Rectangle {
                                    required property int modelData
                                    readonly property var kind: card.usage.series[modelData]
                                    objectName: "segment_" + kind.key
                                    width: bar.barW
                                    height: Math.round((Number(bar.modelData[kind.key]) || 0) * bar.pxPerToken)
                                    radius: Math.min(2, height / 2)
                                    color: kind.color
                                }
                            }
                        }

                        PText {
                            objectName: "barLabel"
                            visible: bar.labelled
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: plot.plotH + 6
                            text: bar.modelData.label
                            size: 10.5
                            color: Theme.faint
                        }

                        MouseArea {
                            id: hover
                            anchors.fill: parent
                            acceptedButtons: Qt.NoButton
                            hoverEnabled: true
                        }

                        ToolTip.visible: hover.containsMouse
                        ToolTip.delay: 150
                        ToolTip.text: {
                            const v = card.usage, d = bar.modelData
                            return [d.tip + " — " + v.full(d.total) + " токена",
                                    "Вход: " + v.full(d.input),
                                    "Прочетени от кеша: " + v.full(d.cacheRead),
                                    "Записани в кеша: " + v.full(d.cacheWrite),
                                    "Изход: " + v.full(d.output),
                                    "Заявки: " + v.full(d.requests)].join("\n")
                        }
                    }
                }
            }

            PText {
                objectName: "chartEmpty"
                anchors.centerIn: parent
                visible: card.usage.barMax === 0
                text: "Още няма заявки към модел."
                size: 12.5
                color: Theme.faint
            }
        }
    }
}
