import QtQuick
import QtQuick.Layouts
import ZMOffice
import "kss.js" as K

// The dark panel under the analyses tree with the analysis of one position:
// its number, description and price, the resource rows and the sums as the
// orders model gives them; while the analysis is being made, or when the
// position has none yet, a note says so. The header's buttons switch the
// panel's height and close it through AppState; the host sets the height.
DarkPanel {
    id: panel
    objectName: "analysisPanel"
    property var item: null
    readonly property var it: K.mapOf(item)
    readonly property var analysis: it.analysis !== undefined && it.analysis !== null ? K.mapOf(it.analysis) : null

    component Cell: PText {
        size: 11.5
        color: Theme.darkText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    headerData: [
        PText {
            objectName: "panelId"
            text: K.str(panel.it.id)
            mono: true
            size: 11
            color: Theme.darkMuted
        },
        PText {
            objectName: "panelDesc"
            Layout.fillWidth: true
            text: K.str(panel.it.desc)
            size: 12.5
            weight: 600
            color: Theme.darkText
            elide: Text.ElideRight
        },
        Rectangle {
            objectName: "panelPrice"
            visible: K.str(panel.it.priceTxt) !== ""
            implicitWidth: priceText.implicitWidth + 14
            implicitHeight: 22
            radius: 6
            color: Theme.darkCard
            PText {
                id: priceText
                anchors.centerIn: parent
                text: K.str(panel.it.priceTxt) + " €/" + K.str(panel.it.unit)
                size: 11.5
                weight: 600
                color: "#FFFFFF"
            }
        },
        IconButton {
            objectName: "panelHeight"
            icon: "height"
            iconColor: Theme.darkMuted
            hoverColor: Theme.dark3
            tip: "Височина"
            onClicked: AppState.anaTall = !AppState.anaTall
        },
        IconButton {
            objectName: "panelClose"
            icon: "close"
            iconColor: Theme.darkMuted
            hoverColor: Theme.dark3
            tip: "Затвори панела"
            onClicked: AppState.anaOpen = false
        }
    ]

    PText {
        objectName: "panelNote"
        visible: panel.it.status === "run" || panel.analysis === null
        x: 14
        y: 12
        width: parent.width - 28
        wrapMode: Text.Wrap
        size: 12
        color: Theme.darkSub
        text: panel.it.status === "run" ? "Анализът се изготвя…" : "Анализът на тази позиция предстои."
    }

    ListView {
        id: res
        objectName: "panelRows"
        visible: panel.it.status !== "run" && panel.analysis !== null
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: panel.analysis !== null ? K.listOf(panel.analysis.res) : []
        readonly property real wName: Math.max(80, width - 40 - 70 - 80 - 90)

        header: Row {
            height: 28
            Repeater {
                model: [["Ресурс", res.wName], ["м.", 40], ["Норма", 70], ["Цена", 80], ["Ст-ст", 90]]
                TableHeader {
                    required property var modelData
                    required property int index
                    dark: true
                    width: modelData[1]
                    height: 28
                    text: modelData[0]
                    horizontalAlignment: index >= 2 ? Text.AlignRight : Text.AlignLeft
                }
            }
        }
        delegate: Row {
            id: line
            required property var modelData
            height: 24
            Cell { width: res.wName; height: 24; text: K.str(line.modelData.name) }
            Cell { width: 40; height: 24; text: K.str(line.modelData.unit); color: Theme.darkMuted }
            Cell { width: 70; height: 24; text: K.str(line.modelData.rn); horizontalAlignment: Text.AlignRight }
            Cell { width: 80; height: 24; text: K.str(line.modelData.price); horizontalAlignment: Text.AlignRight }
            Cell { width: 90; height: 24; text: K.str(line.modelData.total); horizontalAlignment: Text.AlignRight }
        }
        footer: Column {
            topPadding: 6
            bottomPadding: 8
            Repeater {
                model: panel.analysis !== null ? K.listOf(panel.analysis.sum) : []
                Row {
                    id: sumRow
                    required property var modelData
                    height: 22
                    Cell {
                        width: res.wName + 40 + 70 + 80
                        height: 22
                        text: K.str(sumRow.modelData.label)
                        color: Theme.darkSub
                        horizontalAlignment: Text.AlignRight
                    }
                    Cell {
                        width: 90
                        height: 22
                        text: K.str(sumRow.modelData.value)
                        weight: 600
                        horizontalAlignment: Text.AlignRight
                    }
                }
            }
        }
    }
}
