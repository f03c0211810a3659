import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "costs.js" as C

// The invoice register of the current chat's order, read-only: the
// documents with their amounts in euro and, for the one expanded, its
// lines; the suppliers with their totals; the files without an entry, the
// register's mismatches and the pages that are not invoices. Its one action
// saves the register as a workbook. Every figure arrives as text from
// Orders.invoices; the view joins texts and picks colours.
Item {
    id: view
    objectName: "fakView"

    readonly property string orderId: AppState.cur !== null && AppState.cur.orderId ? String(AppState.cur.orderId) : ""
    readonly property var t: orderId !== "" ? C.mapOf(Orders.invoices(orderId, Orders.revision)) : ({})
    property string tab: "inv"
    property string openId: ""
    readonly property var issues: C.listOf(t.errors).concat(C.listOf(t.warnings))
    readonly property var pending: C.listOf(t.pending)
    readonly property var skips: C.listOf(t.skips)
    readonly property bool exists: t.exists === true
    // The register is read and laid out (screenshot runs wait for it).
    readonly property bool ready: invList.width > 0

    function toggle(id) { openId = openId === id ? "" : id }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PreviewBar {
            Layout.fillWidth: true
            icon: "receipt"
            title: "Регистър на фактурите"
            subtitle: C.fakSubtitle(view.t)

            SegmentedTabs {
                objectName: "fakTabs"
                itemHeight: 26
                fontSize: 11.5
                current: view.tab
                model: [{ id: "inv", label: "Фактури" }, { id: "sup", label: "Доставчици" },
                        { id: "chk", label: C.fakCheckLabel(view.t) }]
                onSelected: id => view.tab = id
            }
            PButton {
                objectName: "excelButton"
                text: "Excel…"
                icon: "table_view"
                variant: "primary"
                enabled: view.exists
                interactive: view.exists
                onClicked: AppState.saveInvoices(view.orderId)
            }
        }

        Flow {
            objectName: "sumStrip"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 8
            spacing: 6

            Repeater {
                model: [{ label: "Основа, €", value: C.str(view.t.base) },
                        { label: "ДДС, €", value: C.str(view.t.vat) },
                        { label: "Общо, €", value: C.str(view.t.total) }]
                SumTile {
                    required property var modelData
                    label: modelData.label
                    value: modelData.value || "0,00"
                }
            }
            SumTile {
                objectName: "pendingTile"
                visible: view.pending.length > 0
                accent: true
                label: "Без фактура"
                value: view.pending.length + " файла"
            }
        }

        Card {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12

            ListView {
                id: invList
                objectName: "invoiceList"
                anchors.fill: parent
                visible: view.tab === "inv"
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                headerPositioning: ListView.OverlayHeader
                ScrollBar.vertical: PScrollBar {}
                model: C.listOf(view.t.invoices)

                header: RoundRect {
                    objectName: "invoiceHeader"
                    z: 2
                    width: invList.width
                    height: 34
                    color: Theme.headBg
                    topLeftRadius: 9
                    topRightRadius: 9
                    Row {
                        anchors.fill: parent
                        TableHeader { width: 46; height: parent.height; text: "Ф"; leftPadding: 10 }
                        TableHeader { width: invList.width - 156; height: parent.height; text: "Документ · доставчик"; leftPadding: 4 }
                        TableHeader {
                            width: 110; height: parent.height; text: "Общо, €"
                            rightPadding: 12; horizontalAlignment: Text.AlignRight
                        }
                    }
                    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.line }
                }

                delegate: Rectangle {
                    id: row
                    objectName: "invoiceRow"
                    required property var modelData
                    readonly property string key: C.str(modelData.id)
                    readonly property string warn: C.str(modelData.warn)
                    readonly property bool open: view.openId !== "" && view.openId === key
                    width: invList.width
                    height: head.height + (open ? lineCol.height + 10 : 0)
                    color: open ? Theme.selBg : warn !== "" ? "#FFFBF2" : "#FFFFFF"
                    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.lineSoft }

                    Item {
                        id: head
                        objectName: "invoiceHead"
                        width: parent.width
                        height: Math.max(46, textCol.height + 14)

                        PText {
                            x: 10
                            width: 36
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.key
                            mono: true
                            size: 11
                            color: Theme.muted
                            elide: Text.ElideRight
                        }
                        Column {
                            id: textCol
                            x: 50
                            width: row.width - 166
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            PText {
                                objectName: "invoiceTitle"
                                width: parent.width
                                text: C.invoiceTitle(row.modelData)
                                size: 12
                                weight: 500
                                elide: Text.ElideRight
                            }
                            PText {
                                objectName: "invoiceDetail"
                                width: parent.width
                                text: C.invoiceDetail(row.modelData)
                                size: 11
                                color: Theme.faint
                                elide: Text.ElideRight
                            }
                            PText {
                                objectName: "invoiceWarn"
                                visible: row.warn !== ""
                                width: parent.width
                                text: row.warn
                                size: 11
                                color: Theme.warn
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                        PText {
                            objectName: "invoiceTotal"
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: C.str(row.modelData.totalEur)
                            size: 12
                            weight: 600
                            color: row.modelData.credit === true ? Theme.danger : Theme.ink
                        }
                        MouseArea {
                            objectName: "invoiceArea"
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: view.toggle(row.key)
                        }
                    }

                    Column {
                        id: lineCol
                        objectName: "lineColumn"
                        visible: row.open
                        x: 50
                        y: head.height
                        width: row.width - 62
                        spacing: 3

                        Repeater {
                            model: row.open ? C.listOf(row.modelData.lines) : []
                            RowLayout {
                                id: line
                                objectName: "lineRow"
                                required property var modelData
                                width: lineCol.width
                                spacing: 8
                                PText {
                                    Layout.preferredWidth: 22
                                    Layout.alignment: Qt.AlignTop
                                    text: C.num(line.modelData.no) + "."
                                    size: 11
                                    color: Theme.faint
                                }
                                PText {
                                    objectName: "lineName"
                                    Layout.fillWidth: true
                                    text: C.str(line.modelData.name)
                                    size: 11.5
                                    wrapMode: Text.Wrap
                                }
                                PText {
                                    objectName: "lineQty"
                                    Layout.alignment: Qt.AlignTop
                                    text: C.lineQty(line.modelData)
                                    size: 11
                                    color: Theme.muted
                                }
                                PText {
                                    objectName: "lineValue"
                                    Layout.preferredWidth: 80
                                    Layout.alignment: Qt.AlignTop
                                    text: C.str(line.modelData.value)
                                    size: 11.5
                                    weight: 600
                                    horizontalAlignment: Text.AlignRight
                                }
                            }
                        }
                        PText {
                            objectName: "invoiceSummary"
                            width: parent.width
                            text: row.open ? C.invoiceSummary(row.modelData) : ""
                            size: 11
                            color: Theme.muted
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            PText {
                objectName: "invoicesEmpty"
                anchors.centerIn: parent
                visible: view.tab === "inv" && invList.count === 0
                text: "Още няма набрани фактури."
                size: 12
                color: Theme.faint
            }

            ListView {
                id: supList
                objectName: "supplierList"
                anchors.fill: parent
                visible: view.tab === "sup"
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: PScrollBar {}
                model: C.listOf(view.t.suppliers)

                delegate: Rectangle {
                    id: sup
                    objectName: "supplierRow"
                    required property var modelData
                    width: supList.width
                    height: 44
                    color: "#FFFFFF"
                    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.lineSoft }
                    Column {
                        x: 12
                        width: sup.width - 150
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        PText {
                            objectName: "supplierName"
                            width: parent.width
                            text: C.str(sup.modelData.name)
                            size: 12
                            weight: 500
                            elide: Text.ElideRight
                        }
                        PText {
                            objectName: "supplierDetail"
                            width: parent.width
                            text: C.supplierDetail(sup.modelData)
                            size: 11
                            color: Theme.faint
                            elide: Text.ElideRight
                        }
                    }
                    PText {
                        objectName: "supplierTotal"
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: C.str(sup.modelData.total) + " €"
                        size: 12
                        weight: 600
                    }
                }
            }

            Flickable {
                id: chk
                objectName: "checkArea"
                anchors.fill: parent
                anchors.margins: 12
                visible: view.tab === "chk"
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                contentWidth: width
                contentHeight: chkCol.height
                ScrollBar.vertical: PScrollBar {}

                Column {
                    id: chkCol
                    objectName: "checkColumn"
                    width: chk.width
                    spacing: 6

                    PText {
                        objectName: "allClear"
                        visible: view.issues.length === 0 && view.pending.length === 0
                        width: parent.width
                        text: "Няма грешки, предупреждения и файлове без фактура."
                        size: 12
                        color: Theme.ok
                        wrapMode: Text.Wrap
                    }
                    Repeater {
                        model: view.pending
                        CheckLine { text: "Без фактура: " + C.str(modelData); color: Theme.warn }
                    }
                    Repeater {
                        model: C.listOf(view.t.errors)
                        CheckLine { text: C.str(modelData); color: Theme.danger }
                    }
                    Repeater {
                        model: C.listOf(view.t.warnings)
                        CheckLine { text: C.str(modelData); color: Theme.warn }
                    }
                    PText {
                        objectName: "skipsHeading"
                        visible: view.skips.length > 0
                        width: parent.width
                        topPadding: 6
                        text: "Не са фактури"
                        size: 12
                        weight: 600
                        wrapMode: Text.Wrap
                    }
                    Repeater {
                        model: view.skips
                        CheckLine { text: C.skipText(modelData); color: Theme.muted }
                    }
                }
            }
        }
    }

    // One line of the check tab.
    component CheckLine: PText {
        required property var modelData
        objectName: "checkLine"
        width: parent ? parent.width : 0
        size: 11.5
        wrapMode: Text.Wrap
    }

    // A sum tile: the label over the value.
    component SumTile: Rectangle {
        id: tile
        property string label: ""
        property string value: ""
        property bool accent: false
        objectName: "sumTile"
        width: tileCol.implicitWidth + 18
        height: tileCol.implicitHeight + 10
        radius: 8
        color: accent ? Theme.selBg : Theme.sidebarBg
        border.width: 1
        border.color: Theme.line
        Column {
            id: tileCol
            anchors.centerIn: parent
            spacing: 1
            PText {
                objectName: "tileLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: tile.label
                size: 10.5
                color: tile.accent ? Theme.brandDark : Theme.muted
            }
            PText {
                objectName: "tileValue"
                anchors.horizontalCenter: parent.horizontalCenter
                text: tile.value
                size: 12.5
                weight: 700
                color: tile.accent ? Theme.brandDark : Theme.ink
            }
        }
    }
}
