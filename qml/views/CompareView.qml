import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "kss.js" as K

// The comparison table ("srv") of the current chat's order: the priced
// sources side by side, the first as the base, with each source's total and
// its difference to the base, one row per matched position with a value
// column per source, and a switch that keeps only the deviating or
// incomplete positions. Every number arrives as text from Orders.comparison;
// the view joins texts, filters rows and picks colours.
Item {
    id: view
    objectName: "compareView"

    readonly property string orderId: AppState.cur !== null && AppState.cur.orderId ? String(AppState.cur.orderId) : ""
    readonly property var t: orderId !== "" ? K.mapOf(Orders.comparison(orderId, Orders.revision)) : ({})
    readonly property var sources: K.listOf(t.sources)
    property bool onlyFlagged: false
    readonly property int wNum: 46
    readonly property int wUnit: 36
    readonly property int wSrc: 96
    readonly property var rows: K.listOf(t.rows).filter(r => !onlyFlagged || r.max === true || r.missing === true)
    readonly property bool exists: t.exists === true
    // The data are read and the list laid out (screenshot runs wait for it).
    readonly property bool ready: list.width > 0

    function flagColor(f) { return f > 0 ? Theme.danger : f < 0 ? "#1E6B3A" : Theme.faint }
    function signedPct(p) { return K.signedPct(p) }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PreviewBar {
            id: bar
            Layout.fillWidth: true
            icon: "compare_arrows"
            title: "Сравнителна таблица"
            subtitle: K.compareSubtitle(view.t, K.listOf(view.t.rows).length)
            notes: K.listOf(view.t.errors).map(e => ({ sev: "error", text: K.str(e) }))

            SegmentedTabs {
                objectName: "filterTabs"
                itemHeight: 26
                fontSize: 11.5
                current: view.onlyFlagged ? "flag" : "all"
                model: [{ id: "all", label: "Всички позиции" }, { id: "flag", label: "Само отклоненията" }]
                onSelected: id => view.onlyFlagged = id === "flag"
            }
            PButton {
                objectName: "excelButton"
                text: "Excel…"
                icon: "table_view"
                variant: "primary"
                enabled: view.exists
                interactive: view.exists
                onClicked: AppState.saveComparison(view.orderId)
            }
        }

        Flow {
            objectName: "totalsStrip"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 8
            spacing: 6

            Repeater {
                model: view.sources
                Rectangle {
                    id: chip
                    objectName: "sourceTotal"
                    required property var modelData
                    required property int index
                    readonly property string pct: K.str(modelData.pct)
                    readonly property string pctPrognozna: K.str(modelData.pctPrognozna)
                    width: chipColumn.implicitWidth + 18
                    height: chipColumn.implicitHeight + 10
                    radius: 8
                    border.width: 1
                    border.color: Theme.line
                    color: index === 0 ? "#E6EDF6" : Theme.sidebarBg
                    Column {
                        id: chipColumn
                        anchors.centerIn: parent
                        spacing: 1
                        PText {
                            objectName: "chipLabel"
                            text: K.str(chip.modelData.label) + (chip.index === 0 ? " (база)" : "")
                            size: 10.5
                            color: Theme.muted
                        }
                        Row {
                            spacing: 6
                            PText {
                                id: totalText
                                objectName: "chipTotal"
                                text: K.str(chip.modelData.total) + " €"
                                size: 12.5
                                weight: 700
                            }
                            PText {
                                objectName: "chipPct"
                                visible: chip.index > 0 && chip.pct !== ""
                                anchors.baseline: totalText.baseline
                                text: K.signedPct(chip.pct)
                                size: 11
                                weight: 600
                                color: K.pctNumber(chip.pct) > 0 ? Theme.danger : "#1E6B3A"
                            }
                        }
                        PText {
                            objectName: "chipPrognozna"
                            visible: chip.pctPrognozna !== ""
                            text: "спрямо прогнозната " + chip.pctPrognozna + " %"
                            size: 10
                            color: Theme.faint
                        }
                    }
                }
            }
        }

        Card {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12

            ListView {
                id: list
                objectName: "compareList"
                readonly property int wDesc: Math.max(120, width - view.wNum - view.wUnit
                                                           - view.sources.length * view.wSrc)
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.VerticalFlick
                headerPositioning: ListView.OverlayHeader
                ScrollBar.vertical: PScrollBar {}
                model: view.rows

                header: RoundRect {
                    objectName: "compareHeader"
                    z: 2
                    width: list.width
                    height: 36
                    color: Theme.headBg
                    topLeftRadius: 9
                    topRightRadius: 9
                    Row {
                        anchors.fill: parent
                        TableHeader { width: view.wNum; height: parent.height; text: "№"; leftPadding: 10 }
                        TableHeader { objectName: "descHeader"; width: list.wDesc; height: parent.height; text: "Наименование"; leftPadding: 6 }
                        TableHeader { width: view.wUnit; height: parent.height; text: "м."; leftPadding: 4 }
                        Repeater {
                            model: view.sources
                            TableHeader {
                                required property var modelData
                                objectName: "sourceHeader"
                                width: view.wSrc
                                height: parent.height
                                text: K.str(modelData.label)
                                horizontalAlignment: Text.AlignRight
                                rightPadding: 10
                                elide: Text.ElideRight
                            }
                        }
                    }
                    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.line }
                }

                delegate: Rectangle {
                    id: row
                    objectName: "compareRow"
                    required property var modelData
                    readonly property var diffs: K.listOf(modelData.diffs)
                    width: list.width
                    height: Math.max(42, desc.height + 12)
                    color: modelData.missing === true ? "#FFF7E6" : modelData.max === true ? "#FDF3F2" : "#FFFFFF"
                    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.lineSoft }

                    Row {
                        height: parent.height
                        PText {
                            width: view.wNum
                            height: parent.height
                            leftPadding: 10
                            verticalAlignment: Text.AlignVCenter
                            text: K.str(row.modelData.id)
                            mono: true
                            size: 11
                            color: Theme.muted
                            elide: Text.ElideRight
                        }
                        Item {
                            width: list.wDesc
                            height: parent.height
                            PText {
                                id: desc
                                objectName: "nameText"
                                width: parent.width
                                anchors.verticalCenter: parent.verticalCenter
                                leftPadding: 6
                                rightPadding: 6
                                text: K.str(row.modelData.name)
                                      + (K.str(row.modelData.qty) !== "" ? "  · " + K.str(row.modelData.qty) : "")
                                size: 12
                                lh: 1.3
                                wrapMode: Text.WordWrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                        PText {
                            width: view.wUnit
                            height: parent.height
                            leftPadding: 4
                            verticalAlignment: Text.AlignVCenter
                            text: K.str(row.modelData.unit)
                            size: 12
                            color: Theme.muted
                        }
                        Repeater {
                            model: K.listOf(row.modelData.cells)
                            Item {
                                id: cell
                                objectName: "valueCell"
                                required property var modelData
                                required property int index
                                readonly property bool missing: modelData.missing === true
                                readonly property var diff: index > 0 && index - 1 < row.diffs.length
                                                            ? row.diffs[index - 1] : null
                                width: view.wSrc
                                height: row.height
                                Column {
                                    anchors.right: parent.right
                                    anchors.rightMargin: 10
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 1
                                    PText {
                                        objectName: "valueText"
                                        anchors.right: parent.right
                                        text: cell.missing ? "няма" : K.str(cell.modelData.value)
                                        size: 12
                                        weight: 500
                                        color: cell.missing || cell.modelData.value === "—" ? Theme.disabled : Theme.ink
                                    }
                                    PText {
                                        objectName: "diffText"
                                        anchors.right: parent.right
                                        visible: cell.diff !== null && K.str(cell.diff.pct) !== ""
                                        text: visible ? K.signedPct(cell.diff.pct) : ""
                                        size: 10.5
                                        weight: visible && K.num(cell.diff.flag) !== 0 ? 700 : 400
                                        color: view.flagColor(cell.diff !== null ? K.num(cell.diff.flag) : 0)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
