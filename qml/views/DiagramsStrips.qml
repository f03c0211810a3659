import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "diagrams.js" as Dg

// The machinery ("meh") and materials ("mat") tabs of the diagrams view: a
// row per machine group or material with its name column and a day strip,
// under a header with the count, the legend and the day scale.
ListView {
    id: root
    objectName: kind === "meh" ? "mehList" : "matList"

    property string kind: "meh"
    property var records: []
    property int days: 1
    property int nameW: 168
    readonly property real tw: width - nameW - 24
    readonly property real dw: tw / days

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: PScrollBar {}
    model: Dg.listOf(records)

    header: Item {
        objectName: "stripHeader"
        width: root.width
        height: 34

        Row {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            PText {
                objectName: "countText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.count + (root.kind === "meh" ? " групи машини" : " материала")
                size: 11
                color: Theme.muted
            }
            PText {
                visible: root.kind === "mat"
                anchors.verticalCenter: parent.verticalCenter
                text: "▼ доставка"
                size: 11
                color: "#C00000"
            }
            Rectangle {
                visible: root.kind === "mat"
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 8
                radius: 2
                color: "#C6EFCE"
            }
            PText {
                visible: root.kind === "mat"
                anchors.verticalCenter: parent.verticalCenter
                text: "влагане"
                size: 11
                color: Theme.muted
            }
        }
        DayAxis {
            objectName: "dayAxis"
            x: root.nameW + 12
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 4
            width: root.tw
            dw: root.dw
            days: root.days
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.line
        }
    }

    delegate: Item {
        id: row
        required property var modelData
        required property int index
        readonly property bool machine: root.kind === "meh"
        readonly property var rec: Dg.mapOf(modelData)

        objectName: "stripRow"
        width: root.width
        height: machine ? Math.max(46, nameCol.height + 18) : Math.max(48, nameCol.height + 16)

        Column {
            id: nameCol
            objectName: "nameCol"
            readonly property string tipText: row.machine ? Dg.machineTip(row.rec) : Dg.materialTip(row.rec)
            x: 12
            width: root.nameW - 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1

            PText {
                objectName: "titleText"
                width: parent.width
                text: Dg.str(row.machine ? row.rec.group : row.rec.name)
                size: 12
                weight: 600
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            PText {
                objectName: "summaryText"
                width: parent.width
                text: row.machine ? Dg.machineSummary(row.rec) : Dg.materialSummary(row.rec)
                size: 10.5
                color: Theme.faint
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            HoverHandler { id: nameHover }
            DocTip {
                visible: nameHover.hovered && nameCol.tipText !== ""
                delay: 500
                text: nameCol.tipText
            }
        }

        Canvas {
            id: strip
            objectName: "strip"
            x: root.nameW + 12
            width: Math.max(1, root.tw)
            height: row.height - (row.machine ? 8 : 10)
            anchors.verticalCenter: parent.verticalCenter
            onPaint: {
                const ctx = getContext("2d")
                if (row.machine)
                    Dg.paintMachines(ctx, width, height, root.days, row.rec)
                else
                    Dg.paintMaterial(ctx, width, height, root.days, row.rec)
            }
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            Connections {
                target: row
                function onRecChanged() { strip.requestPaint() }
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.lineSoft
        }
    }
}
