import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "diagrams.js" as Dg

// The payments tab of the diagrams view: the value of the works by month
// with the running total as a chart and as rows, and by group of the
// schedule; without prices only a notice.
Flickable {
    id: root
    objectName: "payFlick"

    property var pay: ({})
    property int days: 1
    readonly property bool priced: Dg.str(pay.source) !== ""
    readonly property var months: Dg.listOf(pay.months)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: width
    contentHeight: col.implicitHeight + 24
    ScrollBar.vertical: PScrollBar {}

    Column {
        id: col
        x: 12
        y: 12
        width: root.width - 24
        spacing: 10

        PText {
            objectName: "noPrices"
            visible: !root.priced
            width: parent.width
            text: "Няма цени — графикът на плащанията се строи от остойностената КСС или от анализите на единичните цени."
            size: 12
            color: Theme.muted
            wrapMode: Text.Wrap
        }

        Flow {
            objectName: "payChips"
            visible: root.priced
            width: parent.width
            spacing: 6

            DiagramChip { objectName: "chipTotal"; label: "Общо без ДДС"; value: Dg.str(root.pay.total) + " €" }
            DiagramChip {
                objectName: "chipVat"
                label: Dg.vatLabel(root.pay.vat)
                value: Dg.str(root.pay.withVat) + " €"
            }
            DiagramChip { objectName: "chipSource"; label: "По"; value: Dg.str(root.pay.source) }
        }

        Canvas {
            id: chart
            objectName: "payCanvas"
            visible: root.priced
            width: parent.width
            height: 210
            onPaint: Dg.paintPayments(getContext("2d"), width, height, root.months)
            onWidthChanged: requestPaint()
            Connections {
                target: root
                function onMonthsChanged() { chart.requestPaint() }
            }
        }

        Repeater {
            model: root.priced ? root.months : []
            delegate: RowLayout {
                id: monthRow
                required property var modelData
                required property int index
                objectName: "monthRow"
                width: col.width
                spacing: 8

                PText {
                    objectName: "monthLabel"
                    Layout.fillWidth: true
                    text: Dg.monthLabel(monthRow.index + 1, root.pay.monthDays, root.days)
                    size: 12
                }
                PText {
                    objectName: "monthValue"
                    text: Dg.str(monthRow.modelData.text) + " €"
                    size: 12
                    weight: 600
                }
                PText {
                    objectName: "monthCum"
                    text: "натрупано " + Dg.str(monthRow.modelData.cumText) + " € · " + Dg.str(monthRow.modelData.pct) + " %"
                    size: 11
                    color: Theme.faint
                }
            }
        }

        PText {
            objectName: "groupsHeading"
            visible: root.priced
            topPadding: 6
            text: "По групи на графика"
            size: 11.5
            weight: 600
            color: Theme.muted
        }

        Repeater {
            model: root.priced ? Dg.listOf(root.pay.rows) : []
            delegate: RowLayout {
                id: groupRow
                required property var modelData
                objectName: "groupRow"
                width: col.width
                spacing: 8

                PText {
                    objectName: "groupName"
                    Layout.fillWidth: true
                    text: Dg.str(groupRow.modelData.group)
                    size: 12
                    elide: Text.ElideRight
                }
                PText {
                    objectName: "groupMonths"
                    text: Dg.listOf(groupRow.modelData.months).map(Dg.str).join(" · ")
                    size: 10.5
                    color: Theme.faint
                }
                PText {
                    objectName: "groupTotal"
                    text: Dg.str(groupRow.modelData.total) + " €"
                    size: 12
                    weight: 600
                }
            }
        }
    }
}
