import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "kss.js" as K

// The dark panel under a bill-of-quantities tree with the unit-price analysis
// of one position: its number, description and price in the header, the
// resource rows and the summary below. Every figure arrives as finished text
// in the record; the panel only lays it out. Without an analysis it says
// that one is being made or is still to come. The header's buttons switch
// the panel's height and close it through AppState; the host sets the
// height and the visibility.
DarkPanel {
    id: panel
    objectName: "analysisPanel"
    property var item: null
    // The id of the position that is priced by a protocol in place of an
    // analysis; empty unless the embedding view names one.
    property string protocolId: ""
    readonly property var it: K.mapOf(item)
    readonly property bool hasItem: item !== null && item !== undefined
    readonly property var a: hasItem && it.analysis !== undefined && it.analysis !== null
                             ? K.mapOf(it.analysis) : null
    readonly property bool isRun: hasItem && it.status === "run"
    readonly property bool protocol: hasItem && protocolId !== "" && K.str(it.id) === protocolId

    component Btn: IconButton {
        implicitWidth: 26
        implicitHeight: 26
        radius: 6
        iconSize: 17
        iconColor: Theme.darkMuted
        hoverIconColor: "#FFFFFF"
        hoverColor: Qt.rgba(1, 1, 1, 0.1)
    }
    component Cell: PText {
        size: 12
        color: Theme.darkText
        verticalAlignment: Text.AlignVCenter
        Layout.alignment: Qt.AlignVCenter
    }

    headerData: [
        PText {
            text: "Анализ"
            size: 11
            weight: 600
            color: Theme.darkMuted
            font.capitalization: Font.AllUppercase
            font.letterSpacing: 0.66
        },
        PText {
            objectName: "panelId"
            text: K.str(panel.it.id)
            mono: true
            size: 11.5
            weight: 600
            color: Theme.brandSoft
        },
        PText {
            objectName: "panelDesc"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: K.str(panel.it.desc)
            size: 12
            color: Theme.darkText
            elide: Text.ElideRight
            maximumLineCount: 1
        },
        Rectangle {
            objectName: "panelPrice"
            visible: panel.a !== null
            implicitWidth: priceRow.implicitWidth + 18
            implicitHeight: 24
            radius: 6
            color: Theme.brand
            Row {
                id: priceRow
                anchors.centerIn: parent
                spacing: 5
                PText {
                    objectName: "panelPriceText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: K.str(panel.it.priceTxt)
                    size: 12
                    weight: 700
                    color: "#FFFFFF"
                }
                PText {
                    objectName: "panelPriceUnit"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "€/" + K.str(panel.it.unit)
                    size: 11
                    weight: 500
                    color: "#FFFFFF"
                    opacity: 0.8
                }
            }
        },
        Btn {
            objectName: "panelHeight"
            icon: AppState.anaTall ? "expand_more" : "expand_less"
            tip: "Височина"
            onClicked: AppState.anaTall = !AppState.anaTall
        },
        Btn {
            objectName: "panelClose"
            icon: "close"
            tip: "Затвори панела"
            onClicked: AppState.anaOpen = false
        }
    ]

    // The analysis: the column strip over the scrolled rows and summary.
    ColumnLayout {
        objectName: "panelAnalysis"
        visible: panel.a !== null
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "panelStrip"
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            color: Theme.dark3
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 8
                Item { Layout.preferredWidth: 24 }
                Repeater {
                    model: [["Ресурс", 0, Text.AlignLeft], ["м.", 44, Text.AlignLeft], ["Норма", 64, Text.AlignRight],
                            ["Цена", 56, Text.AlignRight], ["Ст-ст", 60, Text.AlignRight]]
                    TableHeader {
                        required property var modelData
                        dark: true
                        text: modelData[0]
                        horizontalAlignment: modelData[2]
                        Layout.fillWidth: modelData[1] === 0
                        Layout.minimumWidth: modelData[1] === 0 ? 120 : modelData[1]
                        Layout.preferredWidth: modelData[1] === 0 ? 120 : modelData[1]
                        Layout.maximumWidth: modelData[1] === 0 ? Number.POSITIVE_INFINITY : modelData[1]
                        Layout.fillHeight: true
                    }
                }
            }
        }

        Flickable {
            id: scroll
            objectName: "panelScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: content.implicitHeight
            ScrollBar.vertical: PScrollBar { dark: true }

            Column {
                id: content
                width: scroll.width

                Repeater {
                    id: rows
                    objectName: "panelRows"
                    model: panel.a !== null ? K.listOf(panel.a.res) : []
                    Item {
                        id: line
                        required property var modelData
                        readonly property var r: K.mapOf(modelData)
                        objectName: "panelRow"
                        width: content.width
                        height: 36
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: 1
                            color: Qt.rgba(1, 1, 1, 0.07)
                        }
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 14
                            spacing: 8
                            Rectangle {
                                objectName: "kindTile"
                                Layout.preferredWidth: 22
                                Layout.preferredHeight: 22
                                Layout.alignment: Qt.AlignVCenter
                                radius: 6
                                color: Qt.rgba(169 / 255, 196 / 255, 234 / 255, 0.14)
                                HoverHandler { id: tileHover }
                                ToolTip {
                                    objectName: "kindTip"
                                    text: K.str(line.r.typeName)
                                    delay: 400
                                    visible: tileHover.hovered && text !== ""
                                }
                                Icon {
                                    anchors.centerIn: parent
                                    name: K.str(line.r.icon)
                                    size: 15
                                    color: Theme.brandSoft
                                }
                            }
                            Cell {
                                Layout.fillWidth: true
                                Layout.minimumWidth: 120
                                text: K.str(line.r.name)
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Cell {
                                Layout.preferredWidth: 44
                                text: K.str(line.r.unit)
                                color: Theme.darkMuted
                            }
                            Cell {
                                Layout.preferredWidth: 64
                                text: K.str(line.r.rn)
                                mono: true
                                size: 11
                                color: Theme.darkSub
                                horizontalAlignment: Text.AlignRight
                            }
                            Cell {
                                Layout.preferredWidth: 56
                                text: K.str(line.r.price)
                                horizontalAlignment: Text.AlignRight
                            }
                            Cell {
                                Layout.preferredWidth: 60
                                text: K.str(line.r.total)
                                weight: 600
                                color: "#FFFFFF"
                                horizontalAlignment: Text.AlignRight
                            }
                        }
                    }
                }

                Flow {
                    objectName: "panelSum"
                    width: content.width
                    leftPadding: 14
                    rightPadding: 14
                    topPadding: 9
                    bottomPadding: 9
                    spacing: 18
                    Repeater {
                        model: panel.a !== null ? K.listOf(panel.a.sum) : []
                        Row {
                            id: entry
                            required property var modelData
                            objectName: "panelSumEntry"
                            spacing: 6
                            PText {
                                text: K.str(K.mapOf(entry.modelData).label)
                                size: 12
                                color: Theme.darkMuted
                            }
                            PText {
                                text: K.str(K.mapOf(entry.modelData).value)
                                size: 12
                                weight: 700
                                color: "#FFFFFF"
                            }
                        }
                    }
                }
            }
        }
    }

    // The analysis is being made; shown only while there is none yet.
    Row {
        objectName: "panelRun"
        visible: panel.isRun && panel.a === null
        anchors.centerIn: parent
        spacing: 10
        StateIcon {
            anchors.verticalCenter: parent.verticalCenter
            kind: "run"
            size: 18
        }
        PText {
            anchors.verticalCenter: parent.verticalCenter
            text: "ZM Office изготвя този анализ — стъпка 4 от плана."
            size: 12.5
            color: Theme.darkSub
        }
    }

    // No analysis: priced by a protocol, or still to come.
    Column {
        objectName: "panelNone"
        visible: panel.hasItem && panel.a === null && !panel.isRun
        anchors.centerIn: parent
        spacing: 8
        Icon {
            objectName: "panelNoneIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            name: panel.protocol ? "draft" : "schedule"
            size: 26
            color: "#6B7380"
        }
        PText {
            objectName: "panelNote"
            anchors.horizontalCenter: parent.horizontalCenter
            text: panel.protocol ? "Позиция без анализ — протокол." : "Анализът предстои по плана."
            size: 12.5
            color: Theme.darkMuted
        }
    }
}
