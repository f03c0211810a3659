import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "diagrams.js" as Dg

// The labour tab of the diagrams view: the figures, the stacked chart of the
// workers per day by trade and the list of trades with their peaks.
Flickable {
    id: root
    objectName: "labFlick"

    property var labour: ({})
    property int days: 1
    property var colors: []
    readonly property var specs: Dg.listOf(labour.specs)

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

        Flow {
            width: parent.width
            spacing: 6

            DiagramChip {
                objectName: "chipRMax"
                label: "R_max"
                value: root.labour.rMax === undefined ? "—" : String(Math.round(Dg.num(root.labour.rMax)))
            }
            DiagramChip { objectName: "chipRAvg"; label: "R_ср"; value: Dg.meanText(root.labour.rAvg) }
            DiagramChip {
                objectName: "chipK1"
                label: "К1"
                value: root.labour.k1 === undefined ? "—" : Dg.str(root.labour.k1)
            }
            DiagramChip {
                objectName: "chipK2"
                label: "К2"
                value: root.labour.k2 === undefined ? "—" : Dg.str(root.labour.k2)
            }
        }

        Canvas {
            id: chart
            objectName: "labCanvas"
            // The mean line's label as painted; empty without a mean line.
            readonly property string meanLabel: Dg.meanLabel(root.labour.rAvg)
            // Its width in the canvas's font, as last painted: a canvas falls
            // back to another font without a word when its own is missing.
            property real meanLabelWidth: 0
            width: parent.width
            height: 230
            onPaint: {
                const ctx = getContext("2d")
                Dg.paintLabour(ctx, width, height, root.days, root.labour, root.colors)
                meanLabelWidth = Dg.meanLabelWidth(ctx, meanLabel)
            }
            onWidthChanged: requestPaint()
            Connections {
                target: root
                function onLabourChanged() { chart.requestPaint() }
                function onDaysChanged() { chart.requestPaint() }
            }
        }

        PText {
            text: "Специалности (най-много едновременно)"
            size: 11.5
            weight: 600
            color: Theme.muted
        }

        Repeater {
            model: root.specs
            delegate: RowLayout {
                id: specRow
                required property var modelData
                required property int index
                objectName: "specRow"
                width: col.width
                spacing: 8

                Rectangle {
                    objectName: "swatch"
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    radius: 3
                    color: root.colors[specRow.index % root.colors.length]
                }
                PText {
                    objectName: "specName"
                    Layout.fillWidth: true
                    text: Dg.str(specRow.modelData.name)
                    size: 12
                    elide: Text.ElideRight
                }
                PText {
                    objectName: "specPeak"
                    text: Dg.num(specRow.modelData.peak) + " раб."
                    size: 12
                    weight: 600
                }
            }
        }
    }
}
