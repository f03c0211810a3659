import QtQuick
import QtQuick.Layouts
import ZMOffice
import "diagrams.js" as Dg

// The resource diagrams of the current chat's order ("lkd"): workforce by
// trade, machinery, materials and payments, one tab at a time, all computed
// by the orders model from the schedule and read again after every change.
// Links back to the schedule and exports it with its diagrams to Excel.
Item {
    id: view
    objectName: "diagramsView"

    readonly property string orderId: AppState.cur !== null && AppState.cur.orderId ? String(AppState.cur.orderId) : ""
    readonly property var d: orderId !== "" ? Dg.mapOf(Orders.diagrams(orderId, Orders.revision)) : ({})
    readonly property int days: Dg.num(d.days) > 0 ? Math.round(Dg.num(d.days)) : 1
    property string tab: "lab"
    readonly property var colors: ["#2B5797", "#ED7D31", "#70AD47", "#FFC000", "#5B9BD5", "#A5A5A5",
                                   "#9E480E", "#264478", "#636363", "#997300", "#43682B", "#7E3794"]
    readonly property int nameW: 168
    // The order's diagrams are read (with or without a schedule) and laid out.
    readonly property bool ready: typeof d.exists === "boolean" && card.width > 0

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PreviewBar {
            id: bar
            Layout.fillWidth: true
            icon: "stacked_bar_chart"
            title: "Диаграми към графика"
            subtitle: Dg.subtitle(view.d, view.days)
            notes: Dg.notes(view.d)

            SegmentedTabs {
                objectName: "diagramTabs"
                itemHeight: 26
                fontSize: 12
                current: view.tab
                model: Dg.tabs(bar.compact)
                onSelected: id => view.tab = id
            }
            PButton {
                objectName: "scheduleButton"
                text: "Графикът"
                icon: "view_timeline"
                onClicked: AppState.openOrderDoc("lkg")
            }
            PButton {
                objectName: "excelButton"
                text: "Excel…"
                icon: "table_view"
                variant: "primary"
                tip: "Графикът и диаграмите в Excel…"
                interactive: view.d.exists === true
                onClicked: AppState.saveSchedule(view.orderId, "xlsx")
            }
        }

        Card {
            id: card
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12

            Loader {
                id: tabLoader
                objectName: "tabLoader"
                anchors.fill: parent
                sourceComponent: view.tab === "meh" ? mehComp : view.tab === "mat" ? matComp
                               : view.tab === "pay" ? payComp : labComp
            }
        }
    }

    Component {
        id: labComp
        DiagramsLabour {
            labour: Dg.mapOf(view.d.labour)
            days: view.days
            colors: view.colors
        }
    }
    Component {
        id: mehComp
        DiagramsStrips {
            kind: "meh"
            records: Dg.listOf(view.d.machines)
            days: view.days
            nameW: view.nameW
        }
    }
    Component {
        id: matComp
        DiagramsStrips {
            kind: "mat"
            records: Dg.listOf(view.d.materials)
            days: view.days
            nameW: view.nameW
        }
    }
    Component {
        id: payComp
        DiagramsPayments {
            pay: Dg.mapOf(view.d.pay)
            days: view.days
        }
    }
}
