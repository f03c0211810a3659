import QtQuick
import QtQuick.Layouts
import ZMOffice
import "kss.js" as K

// The bill of quantities with analyses ("ksa") of the current chat's order:
// the preview bar with the check's notes and the two exports, the folding
// tree with each position's analysis state and price, and under it the
// analysis panel of the selected position. A click on a position selects it
// and opens the panel, also when it is selected already.
Item {
    id: view
    objectName: "analysesView"

    readonly property string orderId: AppState.cur !== null && AppState.cur.orderId ? String(AppState.cur.orderId) : ""
    readonly property var a: orderId !== "" ? K.mapOf(Orders.analyses(orderId, Orders.revision)) : ({})
    readonly property var tree: orderId !== "" ? K.mapOf(Orders.analysesTree(orderId, Orders.revision)) : ({})
    property string sel: ""
    property alias closed: list.closed
    property alias rows: list.rows
    property alias toggled: list.toggled
    readonly property var selItem: orderId !== "" && sel !== ""
                                   ? Orders.analysisItem(orderId, sel, Orders.revision) : null
    readonly property var notes: K.notesOf(a.errors, a.residuals, "Не съвпада с целта: ", a.warnings)
    readonly property bool exists: a.exists === true
    // The data are read and the list laid out (screenshot runs wait for it).
    readonly property bool ready: list.width > 0

    readonly property int wNum: 62
    readonly property int wUnit: 40
    readonly property int wQty: 58
    readonly property int wPrice: 66
    readonly property int wTotal: 92

    function toggle(id) { list.toggle(id) }
    function shotToggle(px) { return list.shotToggle(px) }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PreviewBar {
            id: bar
            Layout.fillWidth: true
            icon: "receipt_long"
            title: "КСС с анализи"
            subtitle: K.analysesSubtitle(view.a)
            notes: view.notes

            PButton {
                objectName: "excelButton"
                text: "Excel…"
                icon: "table_view"
                enabled: view.exists
                interactive: view.exists
                onClicked: AppState.saveAnalyses(view.orderId, "xlsx")
            }
            PButton {
                objectName: "zamrikButton"
                text: "Zamrik…"
                icon: "download"
                variant: "primary"
                enabled: view.exists
                interactive: view.exists
                onClicked: AppState.saveAnalyses(view.orderId, "zm7")
            }
        }

        Card {
            id: card
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12

            KssTree {
                id: list
                objectName: "kssTree"
                anchors.fill: parent
                nodes: K.listOf(view.tree.nodes)
                sel: view.sel
                lead: 18
                numPad: 4
                priceLabel: "Цена"
                wNum: view.wNum
                wUnit: view.wUnit
                wQty: view.wQty
                wPrice: view.wPrice
                wTotal: view.wTotal
                itemMinH: 40
                branchMinH: 40
                rowPad: 10
                onItemClicked: row => {
                    view.sel = K.str(row.num)
                    AppState.anaOpen = true
                }
            }
        }

        AnalysisPanel {
            id: panel
            Layout.fillWidth: true
            Layout.preferredHeight: AppState.anaTall ? 420 : 240
            visible: AppState.anaOpen && view.selItem !== null && view.selItem !== undefined
                     && K.str(K.mapOf(view.selItem).id) !== ""
            item: view.selItem
        }
    }
}
