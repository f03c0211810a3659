pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "kss.js" as K

// The priced bill ("ksc") or engineering estimate ("ing") of the current
// chat's order: the preview bar with the tabs of an engineering estimate and
// the two exports; the totals, the check against the client's estimated
// value and the target total spread over the prices; the folding position
// tree, or the brief's coverage or the assumptions; and the panel of the
// selected position with its basis and the manual price. The two fields
// take their text from the data when the view opens, when another position
// is selected and after the user's own action; a new version written
// meanwhile does not overwrite what the user is typing.
Item {
    id: view
    objectName: "kscView"

    readonly property string orderId: AppState.cur !== null && AppState.cur.orderId ? String(AppState.cur.orderId) : ""
    readonly property var k: orderId !== "" ? K.mapOf(Orders.pricedKss(orderId, Orders.revision)) : ({})
    readonly property var ing: k.engineering !== undefined && k.engineering !== null ? K.mapOf(k.engineering) : null
    property string sel: ""
    property alias closed: list.closed
    property alias rows: list.rows
    property alias toggled: list.toggled
    property string tab: "smeta"
    property string specFilter: "all"
    readonly property var specRows: K.specRowsOf(ing !== null ? ing.points : [], specFilter)
    readonly property var selItem: selectedNode(k.nodes, sel)
    readonly property var notes: K.notesOf(k.errors, [], "", k.warnings)
    readonly property bool exists: k.exists === true
    readonly property bool treeShown: ing === null || tab === "smeta"
    // The data are read and the list laid out (screenshot runs wait for it).
    readonly property bool ready: card.width > 0

    readonly property int wNum: 54
    readonly property int wUnit: 38
    readonly property int wQty: 56
    readonly property int wPrice: 78
    readonly property int wTotal: 92
    readonly property var srcColors: K.srcColors

    function toggle(id) { list.toggle(id) }
    function shotToggle(px) { return list.shotToggle(px) }
    function parseMoney(t) { return K.parseMoney(t) }
    function specState(p) { return K.specState(p) }
    function specColor(state) { return K.specColor(state, Theme.muted) }

    function selectedNode(nodes, num) {
        if (num === "")
            return null
        const hit = K.listOf(nodes).find(n => n && n.kind === "item" && K.str(n.num) === num)
        return hit !== undefined ? hit : null
    }

    // ---- The two fields ---------------------------------------------------

    function shownPrice(node) {
        const p = node !== null ? K.str(node.price) : ""
        return p === "—" ? "" : p
    }
    // The target field from the data, unless it holds the user's edit.
    function syncTarget(force) {
        if (force || !targetField.edited) {
            targetField.text = K.str(k.target)
            targetField.edited = false
        }
    }
    // The price field from the selected position, unless it holds the
    // user's edit for that same position.
    function syncPrice(force) {
        if (force || !priceField.edited || priceField.forNum !== sel) {
            priceField.text = shownPrice(selItem)
            priceField.edited = false
            priceField.forNum = sel
        }
    }
    onKChanged: syncTarget(false)
    onSelItemChanged: syncPrice(false)
    Component.onCompleted: {
        syncTarget(true)
        syncPrice(true)
    }

    function distribute() {
        const amount = K.parseMoney(targetField.text)
        if (!(isFinite(amount) && amount > 0))
            return
        const err = K.str(Orders.distributeKss(orderId, amount))
        AppState.showToast(err !== "" ? err : "Разпределено: " + targetField.text + " €")
        if (err === "")
            syncTarget(true)
    }
    function setPrice(amount) {
        const node = selItem
        if (node === null)
            return
        const num = K.str(node.num)
        const err = K.str(Orders.setKssPrice(orderId, num, amount))
        AppState.showToast(err !== "" ? err : (amount > 0 ? "Ръчна цена [" : "Махната ръчната цена [") + num + "]")
        if (err === "")
            syncPrice(true)
    }
    function applyPrice() {
        if (K.positive(priceField.text))
            setPrice(K.parseMoney(priceField.text))
    }

    // ---- Pieces -----------------------------------------------------------

    component TotalBox: Rectangle {
        id: box
        property string label: ""
        property string value: ""
        property int weight: 700
        property bool accent: false
        implicitWidth: boxColumn.implicitWidth + 22
        implicitHeight: 40
        radius: 8
        border.width: 1
        border.color: Theme.line
        color: accent ? "#E6EDF6" : "#FFFFFF"
        Column {
            id: boxColumn
            anchors.centerIn: parent
            PText {
                objectName: "boxLabel"
                text: box.label
                size: 10.5
                color: Theme.faint
            }
            PText {
                objectName: "boxValue"
                text: (box.value || "0,00") + " €"
                size: 13
                weight: box.weight
                color: box.accent ? Theme.brandDark : Theme.ink
            }
        }
    }

    // A line of the panel that takes no room while it has no text.
    component PanelLine: PText {
        Layout.fillWidth: true
        visible: text !== ""
        size: 11.5
        color: Theme.muted
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PreviewBar {
            id: bar
            Layout.fillWidth: true
            icon: view.ing !== null ? "engineering" : "request_quote"
            title: view.ing !== null ? "Инженерингова сметка" : "Остойностена КСС"
            subtitle: K.kscSubtitle(view.k, view.ing)
            notes: view.notes

            SegmentedTabs {
                objectName: "viewTabs"
                visible: view.ing !== null
                itemHeight: 26
                fontSize: 11.5
                current: view.tab
                readonly property int pending: view.ing !== null ? K.num(view.ing.gaps) + K.num(view.ing.open) : 0
                model: [{ id: "smeta", label: "Сметка" },
                        { id: "spec", label: "Покритие на заданието" + (pending > 0 ? " (" + pending + ")" : "") },
                        { id: "notes", label: "Допускания" }]
                onSelected: id => view.tab = id
            }
            PButton {
                objectName: "excelButton"
                text: K.str(view.k.file) !== "" ? "Попълни образеца…" : "Excel…"
                icon: "table_view"
                enabled: view.exists
                interactive: view.exists
                onClicked: AppState.saveKsc(view.orderId, "xlsx")
            }
            PButton {
                objectName: "zamrikButton"
                text: "Zamrik…"
                icon: "download"
                variant: "primary"
                enabled: view.exists
                interactive: view.exists
                onClicked: AppState.saveKsc(view.orderId, "zm7")
            }
        }

        RowLayout {
            objectName: "totalsRow"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 8
            spacing: 8

            TotalBox { objectName: "totalBox"; label: "Общо без ДДС"; value: K.str(view.k.total) }
            TotalBox {
                objectName: "vatBox"
                label: "ДДС " + (K.str(view.k.vat) || "20") + " %"
                value: K.str(view.k.vatSum)
                weight: 500
            }
            TotalBox { objectName: "withVatBox"; label: "Общо с ДДС"; value: K.str(view.k.withVat); accent: true }

            RowLayout {
                id: check
                objectName: "estimateCheck"
                readonly property bool bad: view.ing !== null && (view.ing.over === true || view.ing.low === true)
                visible: view.ing !== null && K.str(view.ing.estimated) !== ""
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.leftMargin: 4
                spacing: 5
                Icon {
                    objectName: "checkIcon"
                    name: check.bad ? "warning" : "check_circle"
                    size: 15
                    fill: 1
                    color: Theme.brand
                }
                PText {
                    objectName: "checkText"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    size: 11.5
                    color: check.bad ? Theme.brandDark : Theme.muted
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: view.ing === null ? ""
                        : "Прогнозна стойност " + K.str(view.ing.estimated) + " € без ДДС · сметката е "
                          + K.str(view.ing.share) + " % от нея"
                          + (view.ing.over === true ? " — над прогнозната"
                             : view.ing.low === true ? " — с над 20 % под нея" : "")
                }
            }
            Item {
                objectName: "filler"
                visible: !check.visible
                Layout.fillWidth: true
            }
            SegmentedTabs {
                objectName: "specFilter"
                visible: view.ing !== null && view.tab === "spec"
                itemHeight: 26
                fontSize: 11.5
                current: view.specFilter
                model: [{ id: "all", label: "Всички" }, { id: "work", label: "С работа" },
                        { id: "open", label: "За преглед" }]
                onSelected: id => view.specFilter = id
            }
            PText {
                Layout.leftMargin: 4
                text: "Крайна сума"
                size: 11.5
                color: Theme.muted
            }
            PTextField {
                id: targetField
                objectName: "targetField"
                property bool edited: false
                Layout.preferredWidth: 230
                implicitHeight: 32
                topPadding: 6
                bottomPadding: 6
                placeholderText: "без ДДС, € — разпределя по цените"
                onTextEdited: edited = true
                onAccepted: view.distribute()
            }
            PButton {
                objectName: "distributeButton"
                readonly property bool ok: view.exists && K.positive(targetField.text)
                text: "Разпредели"
                icon: "calculate"
                enabled: ok
                interactive: ok
                onClicked: view.distribute()
            }
        }

        Card {
            id: card
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12

            ListView {
                id: specList
                objectName: "specList"
                visible: view.ing !== null && view.tab === "spec"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: PScrollBar {}
                model: view.specRows
                delegate: Rectangle {
                    id: point
                    objectName: "specRow"
                    required property var modelData
                    width: ListView.view.width
                    height: pointColumn.height + 14
                    color: modelData.state === "gap" || modelData.state === "open" ? "#FFF7E6" : "#FFFFFF"
                    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.lineSoft }
                    PText {
                        x: 10
                        y: 8
                        width: 42
                        text: K.str(point.modelData.id)
                        mono: true
                        size: 11
                        color: Theme.muted
                        elide: Text.ElideRight
                    }
                    Column {
                        id: pointColumn
                        x: 54
                        y: 7
                        width: Math.max(0, parent.width - 54 - 12)
                        spacing: 3
                        PText {
                            width: parent.width
                            text: K.str(point.modelData.ref)
                            size: 10.5
                            color: Theme.faint
                            elide: Text.ElideRight
                        }
                        PText {
                            width: parent.width
                            text: K.str(point.modelData.text)
                            size: 12
                            lh: 1.3
                            wrapMode: Text.Wrap
                        }
                        PText {
                            objectName: "specState"
                            width: parent.width
                            text: view.specState(point.modelData)
                            size: 11
                            weight: 600
                            color: view.specColor(point.modelData.state)
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            ListView {
                id: notesList
                objectName: "assumptionsList"
                visible: view.ing !== null && view.tab === "notes"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: PScrollBar {}
                model: view.ing !== null ? K.listOf(view.ing.notes) : []
                delegate: Rectangle {
                    id: note
                    objectName: "noteRow"
                    required property var modelData
                    readonly property bool head: K.str(modelData.head) !== ""
                    width: ListView.view.width
                    height: head ? 30 : noteColumn.height + 14
                    color: head ? Theme.headBg : "#FFFFFF"
                    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.lineSoft }
                    PText {
                        visible: note.head
                        x: 10
                        width: parent.width - 20
                        anchors.verticalCenter: parent.verticalCenter
                        text: K.str(note.modelData.head)
                        size: 11.5
                        weight: 600
                        color: Theme.ink2
                        elide: Text.ElideRight
                    }
                    Column {
                        id: noteColumn
                        visible: !note.head
                        x: 10
                        y: 7
                        width: parent.width - 22
                        spacing: 2
                        PText { width: parent.width; text: K.str(note.modelData.a); size: 11; weight: 600; color: Theme.muted; wrapMode: Text.Wrap }
                        PText { width: parent.width; text: K.str(note.modelData.b); size: 12; lh: 1.3; wrapMode: Text.Wrap }
                        PText {
                            width: parent.width
                            visible: text !== ""
                            text: K.str(note.modelData.c)
                            size: 11
                            color: Theme.faint
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            KssTree {
                id: list
                objectName: "kssTree"
                visible: view.treeShown
                anchors.fill: parent
                nodes: K.listOf(view.k.nodes)
                sel: view.sel
                priced: true
                lead: 0
                numPad: 10
                priceLabel: "Ед. цена"
                wNum: view.wNum
                wUnit: view.wUnit
                wQty: view.wQty
                wPrice: view.wPrice
                wTotal: view.wTotal
                itemMinH: 44
                branchMinH: 38
                rowPad: 12
                onItemClicked: row => view.sel = view.sel === K.str(row.num) ? "" : K.str(row.num)
            }
        }

        // ---- The selected position -----------------------------------------

        Item {
            id: panel
            objectName: "positionPanel"
            readonly property var n: view.selItem !== null ? view.selItem : ({})
            readonly property string src: K.str(n.source)
            visible: view.selItem !== null && view.treeShown
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 10
            Layout.preferredHeight: panelColumn.implicitHeight + 20

            RoundRect {
                anchors.fill: parent
                color: "#FFFFFF"
                border.color: Theme.line
                border.width: 1
                bottomLeftRadius: 10
                bottomRightRadius: 10
            }
            Rectangle { width: parent.width; height: 2; color: Theme.brand }

            ColumnLayout {
                id: panelColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 10
                spacing: 6

                // Number, description, source chip and close, 6 px apart.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: 24
                    PText {
                        id: panelNum
                        objectName: "panelNum"
                        anchors.verticalCenter: parent.verticalCenter
                        text: K.str(panel.n.num)
                        mono: true
                        size: 11
                        color: Theme.muted
                    }
                    PText {
                        objectName: "panelDesc"
                        anchors.left: panelNum.right
                        anchors.leftMargin: 6
                        anchors.right: panelChip.visible ? panelChip.left : panelClose.left
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        text: K.str(panel.n.desc)
                        size: 12
                        weight: 600
                        elide: Text.ElideRight
                    }
                    SourceChip {
                        id: panelChip
                        objectName: "panelChip"
                        anchors.right: panelClose.left
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        src: panel.src
                    }
                    IconButton {
                        id: panelClose
                        objectName: "panelClose"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: 24
                        implicitHeight: 24
                        icon: "close"
                        iconSize: 16
                        tip: "Затвори"
                        onClicked: view.sel = ""
                    }
                }
                PanelLine { objectName: "basisLine"; text: K.basisLine(panel.n, view.ing !== null) }
                PanelLine { objectName: "originLine"; text: K.originLine(panel.n) }
                PanelLine {
                    objectName: "specText"
                    text: K.str(panel.n.spec) !== "" ? "По заданието:\n" + K.str(panel.n.spec) : ""
                    color: Theme.ink2
                    lh: 1.3
                    maximumLineCount: 7
                    elide: Text.ElideRight
                }
                RowLayout {
                    objectName: "priceRow"
                    visible: panel.src !== "анализ" && panel.src !== "събитие"
                    Layout.fillWidth: true
                    spacing: 6
                    PText { text: "Ръчна цена"; size: 11.5; color: Theme.muted }
                    PTextField {
                        id: priceField
                        objectName: "priceField"
                        property bool edited: false
                        property string forNum: ""
                        Layout.fillWidth: true
                        implicitHeight: 30
                        topPadding: 5
                        bottomPadding: 5
                        placeholderText: "€ за " + K.str(panel.n.unit)
                        onTextEdited: edited = true
                        onAccepted: view.applyPrice()
                    }
                    PButton {
                        objectName: "setPriceButton"
                        readonly property bool ok: K.positive(priceField.text)
                        text: "Задай"
                        icon: "edit_note"
                        enabled: ok
                        interactive: ok
                        onClicked: view.applyPrice()
                    }
                    PButton {
                        objectName: "clearPriceButton"
                        visible: panel.src === "ръчно"
                        text: "Махни"
                        onClicked: view.setPrice(0)
                    }
                }
                PanelLine {
                    objectName: "analysisNote"
                    visible: panel.src === "анализ"
                    text: "Цената идва от анализа на единичната цена — променя се в „КСС с анализи“."
                    color: Theme.faint
                }
            }
        }
    }
}
