import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "kss.js" as K

// The demonstration bill of quantities: the object, its first section with
// the positions and the further sections as a folding list, and under it the
// analysis panel of the selected position. Selection, open rows and the
// panel's switches live in AppState; the rows depend only on the data and
// the open rows, so selecting rebuilds nothing.
Item {
    id: view
    objectName: "kssView"

    readonly property var kss: AppState.db && AppState.db.kss ? AppState.db.kss : null
    readonly property var rows: K.demoRows(kss, AppState.kOpen)
    readonly property var selItem: kss !== null ? K.itemById(kss.items, AppState.kSel) : null
    // The list is laid out with every row and the panel has risen in
    // (screenshot runs wait for it).
    readonly property bool ready: list.width > 0 && list.count === rows.length
                                  && (!panel.visible || panel.opacity === 1)
    readonly property int wDesc: Math.max(0, list.width - 272)

    component Cell: PText {
        size: 12
        height: parent ? parent.height : 0
        verticalAlignment: Text.AlignVCenter
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Card {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12

            ListView {
                id: list
                objectName: "kssList"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                headerPositioning: ListView.OverlayHeader
                model: view.rows
                ScrollBar.vertical: PScrollBar {}
                // Every expansion or collapse shows the list from its top.
                onModelChanged: positionViewAtBeginning()

                header: RoundRect {
                    z: 2
                    width: list.width
                    height: 36
                    topLeftRadius: 9
                    topRightRadius: 9
                    color: Theme.headBg
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: Theme.line
                    }
                    Row {
                        anchors.fill: parent
                        Item { width: 18; height: 1 }
                        TableHeader { width: 38; height: parent.height; text: "№"; leftPadding: 4 }
                        TableHeader { width: view.wDesc; height: parent.height; text: "Описание"; leftPadding: 6 }
                        TableHeader { width: 34; height: parent.height; text: "м."; leftPadding: 4 }
                        TableHeader {
                            width: 44; height: parent.height; text: "К-во"
                            horizontalAlignment: Text.AlignRight; rightPadding: 6
                        }
                        TableHeader {
                            width: 54; height: parent.height; text: "Цена"
                            horizontalAlignment: Text.AlignRight; rightPadding: 6
                        }
                        TableHeader {
                            width: 84; height: parent.height; text: "Стойност"
                            horizontalAlignment: Text.AlignRight; rightPadding: 10
                        }
                    }
                }

                delegate: Rectangle {
                    id: row
                    required property var modelData
                    required property int index
                    readonly property var r: modelData
                    readonly property bool selected: AppState.kSel === r.id
                    readonly property bool isItem: r.kind === "item"
                    readonly property int weight: r.kind === "root" ? 700 : isItem ? 400 : 600
                    readonly property int indent: ({ "root": 2, "section": 12, "item": 30, "rest": 35 })[r.kind] || 0
                    objectName: "kssRow"
                    width: list.width
                    height: Math.max(40, desc.implicitHeight + 10)
                    color: selected ? Theme.selBg
                           : r.kind === "root" ? "#E6EDF6"
                           : isItem ? "#FFFFFF" : Theme.sidebarBg
                    ToolTip {
                        objectName: "descTip"
                        text: K.str(row.r.desc)
                        delay: 600
                        visible: area.containsMouse && desc.truncated
                    }

                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            AppState.kSel = row.r.id
                            if (row.isItem)
                                AppState.anaOpen = true
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        color: "#000000"
                        opacity: 0.015
                        visible: area.containsMouse
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: Theme.lineSoft
                    }
                    Rectangle {
                        objectName: "selBar"
                        visible: row.selected
                        width: 3
                        height: parent.height
                        color: Theme.brand
                    }

                    Row {
                        anchors.fill: parent
                        Item {
                            width: 18
                            height: parent.height
                            PulseDot {
                                objectName: "statusDot"
                                visible: row.isItem
                                anchors.centerIn: parent
                                state_: K.str(row.r.status) !== "" ? row.r.status : "ready"
                            }
                        }
                        Cell {
                            width: 38
                            text: K.str(row.r.num)
                            mono: true
                            size: 11
                            color: Theme.muted
                            leftPadding: 6
                        }
                        Item {
                            width: view.wDesc
                            height: parent.height
                            Row {
                                x: row.indent
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3
                                IconButton {
                                    objectName: "chevron"
                                    visible: row.r.toggle === true
                                    anchors.verticalCenter: parent.verticalCenter
                                    implicitWidth: 20
                                    implicitHeight: 20
                                    radius: 5
                                    icon: "chevron_right"
                                    iconSize: 17
                                    iconColor: Theme.brand
                                    hoverColor: "#DCE6F3"
                                    iconRotation: row.r.open === true ? 90 : 0
                                    onClicked: AppState.kOpen = AppState.toggledMap(AppState.kOpen, row.r.id)
                                }
                                PText {
                                    id: desc
                                    objectName: "desc"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.max(0, view.wDesc - row.indent - 6 - (row.r.toggle === true ? 23 : 0))
                                    text: K.str(row.r.desc)
                                    size: 12
                                    weight: row.weight
                                    lh: 1.3
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                            }
                        }
                        Cell {
                            width: 34
                            text: K.str(row.r.unit)
                            color: Theme.muted
                            weight: row.weight
                            leftPadding: 4
                        }
                        Cell {
                            objectName: "qty"
                            width: 44
                            text: K.str(row.r.qty)
                            weight: row.weight
                            horizontalAlignment: Text.AlignRight
                            rightPadding: 6
                        }
                        Cell {
                            objectName: "price"
                            width: 54
                            text: K.str(row.r.price)
                            weight: row.weight
                            color: text === "—" ? Theme.disabled : Theme.ink
                            horizontalAlignment: Text.AlignRight
                            rightPadding: 6
                        }
                        Cell {
                            objectName: "total"
                            width: 84
                            text: K.str(row.r.total)
                            weight: Math.max(600, row.weight)
                            color: text === "—" ? Theme.disabled
                                   : row.r.kind === "root" || row.r.kind === "section" ? Theme.brandDark : Theme.ink
                            horizontalAlignment: Text.AlignRight
                            rightPadding: 10
                        }
                    }
                }
            }
        }

        AnalysisPanel {
            id: panel
            Layout.fillWidth: true
            Layout.preferredHeight: AppState.anaTall ? 420 : 240
            visible: AppState.anaOpen && view.selItem !== null
            item: view.selItem
            protocolId: "I01."
        }
    }
}
