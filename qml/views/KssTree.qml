import QtQuick
import QtQuick.Controls
import ZMOffice
import "kss.js" as K

// The folding bill tree of the analyses and priced bill views: object →
// groups → positions with the amounts rolled up the branches. It derives the
// visible rows from the nodes and the folded ids, folds and unfolds a branch
// keeping the clicked row where it was on the screen, and swaps new rows in
// through AppState.swapRows so that neither a fold nor new data throw the
// list back to its top. `priced` switches on the priced bill's cells (source
// chip under the price, the assignment points it cites, italic schedule events);
// `lead` is the width of a leading status column (the analyses' dots).
// No "ComponentBehavior: Bound" here: with it Qt 6.4 cannot create the
// header of a list that also has a delegate ("Component is not ready").
ListView {
    id: list

    property var nodes: []
    property var closed: ({})
    property string toggled: ""
    property string sel: ""
    readonly property var rows: K.visibleRows(nodes, closed)
    // The rows the list shows; its model is their count and each row reads
    // its entry here (Qt 6.4 turns a script array given as a model into
    // variants all at once, 5 000 rows at every fold).
    property var shownRows: []

    property int wNum: 62
    property int wUnit: 40
    property int wQty: 58
    property int wPrice: 66
    property int wTotal: 92
    property int lead: 0
    property int numPad: 4
    property string priceLabel: "Цена"
    property bool priced: false
    // A row is as high as the larger of its minimum and its description
    // column plus `rowPad`.
    property int itemMinH: 40
    property int branchMinH: 40
    property int rowPad: 10
    readonly property int wDesc: Math.floor(width - lead - wNum - wUnit - wQty - wPrice - wTotal)

    // A click on a position row; what it does is the view's.
    signal itemClicked(var row)

    property bool _completed: false

    function toggle(id) {
        toggled = String(id)
        closed = K.flipped(closed, String(id))
        toggled = ""
    }

    // The distance from the top of the view of the laid-out row with that
    // id, rounded; null when it is not laid out.
    function distanceOf(id) {
        const at = rows.findIndex(r => r.id === id)
        const item = at >= 0 ? itemAtIndex(at) : null
        return item ? Math.round(item.y - contentY) : null
    }

    // Scrolls to px, folds and unfolds the first group row more than 40 px
    // under the top and tells where it stood each time.
    function shotToggle(px) {
        contentY = px
        forceLayout()
        let branch = null
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].kind !== "group")
                continue
            const item = itemAtIndex(i)
            if (item && item.y - contentY > 40) {
                branch = rows[i]
                break
            }
        }
        if (branch === null)
            return "няма видим клон"
        const id = branch.id
        const a = distanceOf(id)
        const n = rows.length
        toggle(id)
        forceLayout()
        const b = distanceOf(id)
        const m = rows.length
        toggle(id)
        forceLayout()
        const c = distanceOf(id)
        return "клонът е на " + a + " px, свит на " + b + ", разгънат на " + c
            + " (редове " + n + " → " + m + "), contentY " + Math.round(contentY)
    }

    onRowsChanged: {
        if (_completed)
            AppState.swapRows(list, rows, toggled)
    }
    Component.onCompleted: {
        shownRows = rows
        model = rows.length
        _completed = true
    }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    headerPositioning: ListView.OverlayHeader
    ScrollBar.vertical: PScrollBar {}

    // One tooltip for the list, moved to the description under the pointer.
    property Item tipOwner: null
    DocTip {
        id: tip
        objectName: "descTip"
        parent: list.tipOwner !== null ? list.tipOwner : list
        visible: list.tipOwner !== null
        delay: 600
        text: list.tipOwner !== null ? list.tipOwner.text : ""
    }

    header: RoundRect {
        objectName: "treeHeader"
        z: 2
        width: list.width
        height: 36
        color: Theme.headBg
        topLeftRadius: 9
        topRightRadius: 9
        Row {
            anchors.fill: parent
            Item { width: list.lead; height: parent.height; visible: list.lead > 0 }
            TableHeader { width: list.wNum; height: parent.height; text: "№"; leftPadding: list.numPad }
            TableHeader { objectName: "descHeader"; width: list.wDesc; height: parent.height; text: "Описание"; leftPadding: 6 }
            TableHeader { width: list.wUnit; height: parent.height; text: "м."; leftPadding: 4 }
            TableHeader {
                width: list.wQty; height: parent.height; text: "К-во"
                horizontalAlignment: Text.AlignRight; rightPadding: 6
            }
            TableHeader {
                objectName: "priceHeader"
                width: list.wPrice; height: parent.height; text: list.priceLabel
                horizontalAlignment: Text.AlignRight; rightPadding: 6
            }
            TableHeader {
                width: list.wTotal; height: parent.height; text: "Стойност"
                horizontalAlignment: Text.AlignRight; rightPadding: 10
            }
        }
        Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.line }
    }

    delegate: Item {
        id: row
        objectName: "treeRow"
        required property int index
        readonly property var r: list.shownRows[index] ?? ({})
        readonly property string kind: K.str(r.kind)
        readonly property bool isItem: kind === "item"
        readonly property bool selected: isItem && list.sel !== "" && K.str(r.num) === list.sel
        readonly property int w: kind === "root" ? 700 : kind === "group" ? 600 : 400
        readonly property string src: isItem ? K.str(r.source) : ""
        readonly property string price: K.str(r.price)
        readonly property string total: K.str(r.total)
        readonly property real indent: kind === "root" ? 2 : kind === "group" ? 2 + K.num(r.level) * 10
                                                                                : 16 + K.num(r.level) * 10
        readonly property Item descText: desc
        width: list.width
        height: Math.max(isItem ? list.itemMinH : list.branchMinH, descColumn.height + list.rowPad)

        Rectangle {
            objectName: "rowFill"
            anchors.fill: parent
            color: row.selected ? Theme.selBg : row.kind === "root" ? "#E6EDF6"
                 : row.kind === "group" ? Theme.sidebarBg : "#FFFFFF"
        }
        Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.lineSoft }
        Rectangle {
            objectName: "selMark"
            visible: row.selected
            width: 3
            height: parent.height
            color: Theme.brand
        }
        Rectangle {
            objectName: "hoverShade"
            anchors.fill: parent
            color: "#000000"
            opacity: rowArea.containsMouse ? 0.015 : 0
        }
        MouseArea {
            id: rowArea
            objectName: "rowArea"
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                if (row.isItem)
                    list.itemClicked(row.r)
                else
                    list.toggle(K.str(row.r.id))
            }
            onContainsMouseChanged: {
                if (containsMouse && desc.truncated)
                    list.tipOwner = desc
                else if (list.tipOwner === desc)
                    list.tipOwner = null
            }
        }

        Row {
            height: parent.height

            Item {
                objectName: "statusCell"
                visible: list.lead > 0
                width: list.lead
                height: parent.height
                PulseDot {
                    objectName: "statusDot"
                    anchors.centerIn: parent
                    visible: row.isItem
                    state_: K.str(row.r.status) || "pending"
                    color: row.r.off === true ? "#B45309" : Theme.brand
                }
            }
            PText {
                objectName: "numText"
                width: list.wNum
                height: parent.height
                leftPadding: list.numPad
                text: K.str(row.r.num)
                mono: true
                size: 11
                color: Theme.muted
                weight: row.w
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            Item {
                objectName: "descCell"
                width: list.wDesc
                height: parent.height
                Row {
                    x: row.indent
                    width: Math.max(0, parent.width - row.indent - 6)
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
                        onClicked: list.toggle(K.str(row.r.id))
                    }
                    Column {
                        id: descColumn
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, parent.width - (row.r.toggle === true ? 23 : 0))
                        spacing: 1
                        PText {
                            id: desc
                            objectName: "descText"
                            width: parent.width
                            text: K.str(row.r.desc)
                            size: 12
                            weight: row.w
                            lh: 1.3
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.italic: list.priced && row.src === "събитие"
                        }
                        PText {
                            objectName: "specRefText"
                            visible: list.priced && text !== ""
                            width: parent.width
                            text: row.isItem ? K.str(row.r.specRef) : ""
                            size: 10.5
                            elide: Text.ElideRight
                            color: row.r.nature === "тълкуване" ? "#B45309" : Theme.faint
                        }
                    }
                }
            }
            PText {
                objectName: "unitText"
                width: list.wUnit
                height: parent.height
                leftPadding: 4
                text: K.str(row.r.unit)
                size: 12
                color: Theme.muted
                weight: row.w
                verticalAlignment: Text.AlignVCenter
            }
            PText {
                objectName: "qtyText"
                width: list.wQty
                height: parent.height
                rightPadding: 6
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: K.str(row.r.qty)
                size: 12
                weight: row.w
            }
            Item {
                objectName: "priceCell"
                width: list.wPrice
                height: parent.height
                PText {
                    objectName: "priceText"
                    visible: !list.priced
                    anchors.fill: parent
                    rightPadding: 6
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    text: row.price
                    size: 12
                    weight: row.w
                    color: row.price === "—" ? Theme.disabled : row.r.off === true ? "#B45309" : Theme.ink
                }
                Column {
                    visible: list.priced
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    PText {
                        objectName: "unitPriceText"
                        anchors.right: parent.right
                        text: row.price
                        size: 12
                        weight: row.w
                        color: row.price === "—" ? Theme.disabled : Theme.ink
                    }
                    SourceChip {
                        anchors.right: parent.right
                        src: row.src
                    }
                }
            }
            PText {
                objectName: "totalText"
                width: list.wTotal
                height: parent.height
                rightPadding: 10
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: row.total
                size: 12
                weight: Math.max(600, row.w)
                color: row.total === "—" ? Theme.disabled
                     : row.kind === "root" || row.kind === "group" ? Theme.brandDark : Theme.ink
            }
        }
    }
}
