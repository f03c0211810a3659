import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "costs.js" as C

// The cost distribution of the current chat's order: the sums of what was
// invoiced, distributed, left over and without a place, the planned
// against invoiced figures, and four tabs in one card: the bill's positions
// with their costs (a position opens into its material shares), the
// materials with their invoice lines, the lines no material takes, and the
// distribution's errors and warnings. Every figure arrives as text from
// Orders.distribution; the view joins texts, filters rows and picks colours.
Item {
    id: view
    objectName: "razView"

    readonly property string orderId: AppState.cur !== null && AppState.cur.orderId ? String(AppState.cur.orderId) : ""
    readonly property var d: orderId !== "" ? C.mapOf(Orders.distribution(orderId, Orders.revision)) : ({})
    readonly property string cur: C.str(d.currency) !== "" ? C.str(d.currency) : "€"
    property string tab: "smr"
    property bool onlyCost: true
    property string openKey: ""
    readonly property var positions: C.worksRows(d.positions, onlyCost)
    readonly property var materials: C.listOf(d.materials)
    readonly property bool anyPlanned: d.anyPlanned === true
    readonly property bool exists: d.exists === true
    readonly property int unmappedCount: C.num(d.unmappedCount)
    readonly property real deviationValue: C.moneyValue(d.deviation)
    // The distribution is read and laid out (screenshot runs wait for it).
    readonly property bool ready: card.width > 0

    function devColor(s) { return s > 0 ? Theme.danger : s < 0 ? "#1E6B3A" : Theme.faint }
    function toggle(key) { openKey = openKey === key ? "" : key }
    function verdictColor(verdict, fallback) {
        return verdict === "преразход" ? Theme.danger : verdict === "икономия" ? "#1E6B3A" : fallback
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PreviewBar {
            Layout.fillWidth: true
            icon: "account_tree"
            title: "Разпределение на разходите върху СМР"
            subtitle: C.razSubtitle(view.d)

            SegmentedTabs {
                objectName: "razTabs"
                itemHeight: 26
                fontSize: 11.5
                current: view.tab
                model: [{ id: "smr", label: "По СМР" }, { id: "mat", label: "Материали" },
                        { id: "un", label: "Неразпределени" }, { id: "chk", label: C.razCheckLabel(view.d) }]
                onSelected: id => view.tab = id
            }
            SegmentedTabs {
                objectName: "filterTabs"
                visible: view.tab === "smr"
                itemHeight: 26
                fontSize: 11.5
                current: view.onlyCost ? "cost" : "all"
                model: [{ id: "cost", label: "С разходи" }, { id: "all", label: "Всички позиции" }]
                onSelected: id => view.onlyCost = id === "cost"
            }
            PButton {
                objectName: "excelButton"
                text: "Excel…"
                icon: "table_view"
                variant: "primary"
                enabled: view.exists
                interactive: view.exists
                onClicked: AppState.saveDistribution(view.orderId)
            }
        }

        Flow {
            objectName: "sumStrip"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 8
            spacing: 6

            SumChip { label: "Фактурирано"; amount: C.str(view.d.invoiced) }
            SumChip { label: "По СМР"; amount: C.str(view.d.allocated); color: "#E6EDF6" }
            SumChip { label: "Неразпределени"; amount: C.str(view.d.unallocated) }
            SumChip {
                objectName: "unmappedChip"
                label: "Без място (" + view.unmappedCount + " реда)"
                amount: C.str(view.d.unmapped)
                color: view.unmappedCount > 0 ? Theme.selBg : Theme.sidebarBg
                amountColor: view.unmappedCount > 0 ? Theme.brandDark : Theme.ink
            }
            SumChip {
                objectName: "deviationChip"
                visible: view.anyPlanned
                label: "Заложено " + C.str(view.d.planned) + " · фактурирано " + C.str(view.d.plannedCost) + " " + view.cur
                amountText: "отклонение " + (view.deviationValue > 0 ? "+" : "")
                            + (C.str(view.d.deviation) || "0,00") + " " + view.cur
                amountColor: view.devColor(view.deviationValue)
            }
        }

        Card {
            id: card
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12

            // ---- Works ------------------------------------------------------
            ListView {
                id: works
                objectName: "worksList"
                readonly property real devW: view.anyPlanned ? 96 : 0
                anchors.fill: parent
                visible: view.tab === "smr"
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                headerPositioning: ListView.OverlayHeader
                ScrollBar.vertical: PScrollBar {}
                // The rows are counted and looked up by index, so that a new
                // map is not turned into variants as a whole.
                model: view.positions.length

                header: RoundRect {
                    objectName: "worksHeader"
                    z: 2
                    width: works.width
                    height: 34
                    color: Theme.headBg
                    topLeftRadius: 9
                    topRightRadius: 9
                    Row {
                        anchors.fill: parent
                        TableHeader { width: 56; height: parent.height; text: "№"; leftPadding: 10 }
                        TableHeader {
                            objectName: "worksNameHeader"
                            width: works.width - 56 - 120 - works.devW; height: parent.height
                            text: "СМР"; leftPadding: 4
                        }
                        TableHeader {
                            objectName: "devHeader"
                            visible: view.anyPlanned
                            width: 96; height: parent.height; text: "Откл., " + view.cur
                            rightPadding: 8; horizontalAlignment: Text.AlignRight
                        }
                        TableHeader {
                            objectName: "costHeader"
                            width: 120; height: parent.height; text: "Разходи, " + view.cur
                            rightPadding: 12; horizontalAlignment: Text.AlignRight
                        }
                    }
                    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.line }
                }

                delegate: Rectangle {
                    id: pos
                    objectName: group ? "groupRow" : "positionRow"
                    required property int index
                    readonly property var entry: C.mapOf(view.positions[index])
                    readonly property bool group: C.isGroup(entry)
                    readonly property string key: "p" + C.str(entry.id)
                    readonly property var parts: C.listOf(entry.parts)
                    readonly property bool open: !group && view.openKey === key
                    readonly property string cost: C.str(entry.cost)
                    readonly property string dev: C.str(entry.dev)
                    width: works.width
                    height: group ? 30 : posHead.height + (open ? partCol.height + 10 : 0)
                    color: group ? Theme.headBg : open ? Theme.selBg : "#FFFFFF"
                    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.lineSoft }

                    PText {
                        objectName: "groupTitle"
                        visible: pos.group
                        x: 10
                        width: pos.width - 20
                        anchors.verticalCenter: parent.verticalCenter
                        text: pos.group ? C.str(pos.entry.group) : ""
                        size: 11.5
                        weight: 600
                        color: Theme.ink2
                        elide: Text.ElideRight
                    }

                    Item {
                        id: posHead
                        objectName: "positionHead"
                        visible: !pos.group
                        width: parent.width
                        height: Math.max(44, info.height + 12)

                        PText {
                            x: 10
                            width: 44
                            anchors.verticalCenter: parent.verticalCenter
                            text: C.str(pos.entry.id)
                            mono: true
                            size: 11
                            color: Theme.muted
                            elide: Text.ElideRight
                        }
                        Column {
                            id: info
                            x: 60
                            width: pos.width - 60 - 126 - works.devW
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            PText {
                                objectName: "positionName"
                                width: parent.width
                                text: C.str(pos.entry.name)
                                size: 12
                                lh: 1.3
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            PText {
                                objectName: "positionDetail"
                                width: parent.width
                                text: pos.group ? "" : C.positionDetail(pos.entry, view.cur)
                                size: 10.5
                                color: Theme.faint
                                elide: Text.ElideRight
                            }
                        }
                        PText {
                            objectName: "positionDev"
                            visible: view.anyPlanned
                            x: pos.width - 126 - 96
                            width: 88
                            anchors.verticalCenter: parent.verticalCenter
                            horizontalAlignment: Text.AlignRight
                            text: C.signed(pos.dev, C.num(pos.entry.devSign))
                            size: 11.5
                            weight: 600
                            color: view.devColor(C.num(pos.entry.devSign))
                        }
                        PText {
                            objectName: "positionCost"
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: pos.cost !== "" ? pos.cost : "—"
                            size: 12
                            weight: 600
                            color: pos.cost !== "" ? Theme.ink : Theme.disabled
                        }
                        MouseArea {
                            objectName: "positionArea"
                            anchors.fill: parent
                            enabled: pos.parts.length > 0
                            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: view.toggle(pos.key)
                        }
                    }

                    Column {
                        id: partCol
                        objectName: "partColumn"
                        visible: pos.open
                        x: 60
                        y: posHead.height
                        width: pos.width - 72
                        spacing: 3
                        Repeater {
                            model: pos.open ? pos.parts : []
                            RowLayout {
                                id: part
                                objectName: "partLine"
                                required property var modelData
                                width: partCol.width
                                spacing: 8
                                PText {
                                    objectName: "partMat"
                                    Layout.preferredWidth: 30
                                    Layout.alignment: Qt.AlignTop
                                    text: C.str(part.modelData.mat)
                                    mono: true
                                    size: 10.5
                                    color: Theme.faint
                                }
                                PText {
                                    objectName: "partDescription"
                                    Layout.fillWidth: true
                                    text: C.partDescription(part.modelData)
                                    size: 11.5
                                    wrapMode: Text.Wrap
                                }
                                PText {
                                    objectName: "partQty"
                                    Layout.alignment: Qt.AlignTop
                                    text: C.str(part.modelData.qty) + " " + C.str(part.modelData.unit)
                                    size: 11
                                    color: Theme.muted
                                }
                                PText {
                                    objectName: "partValue"
                                    Layout.preferredWidth: 84
                                    Layout.alignment: Qt.AlignTop
                                    horizontalAlignment: Text.AlignRight
                                    text: C.str(part.modelData.value)
                                    size: 11.5
                                    weight: 600
                                }
                            }
                        }
                    }
                }
            }
            PText {
                objectName: "worksEmpty"
                visible: view.tab === "smr" && works.count === 0
                anchors.centerIn: parent
                text: C.listOf(view.d.positions).length > 0 ? "Още няма разпределени разходи." : "Няма КСС."
                size: 12
                color: Theme.faint
            }

            // ---- Materials --------------------------------------------------
            ListView {
                id: mats
                objectName: "materialList"
                anchors.fill: parent
                visible: view.tab === "mat"
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: PScrollBar {}
                model: view.materials.length

                delegate: Rectangle {
                    id: mat
                    objectName: "materialRow"
                    required property int index
                    readonly property var entry: C.mapOf(view.materials[index])
                    readonly property string key: "m" + C.str(entry.id)
                    readonly property bool open: view.openKey === key
                    readonly property string verdict: C.str(entry.verdict)
                    readonly property bool hasPlan: C.str(entry.plannedValue) !== ""
                    readonly property string source: C.str(entry.source)
                    width: mats.width
                    height: matHead.height + (open ? linkCol.height + 10 : 0)
                    color: open ? Theme.selBg : entry.allocated === true ? "#FFFFFF" : "#FFFBF2"
                    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.lineSoft }

                    Item {
                        id: matHead
                        objectName: "materialHead"
                        width: parent.width
                        height: Math.max(46, matInfo.height + 12)

                        PText {
                            x: 10
                            width: 40
                            anchors.verticalCenter: parent.verticalCenter
                            text: C.str(mat.entry.id)
                            mono: true
                            size: 11
                            color: Theme.muted
                            elide: Text.ElideRight
                        }
                        Column {
                            id: matInfo
                            x: 52
                            width: mat.width - 52 - 140
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            PText {
                                objectName: "materialName"
                                width: parent.width
                                text: C.str(mat.entry.name)
                                size: 12
                                weight: 500
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            PText {
                                objectName: "materialDetail"
                                width: parent.width
                                text: C.materialDetail(mat.entry)
                                size: 10.5
                                color: Theme.faint
                                elide: Text.ElideRight
                            }
                            PText {
                                objectName: "materialPlanned"
                                visible: mat.hasPlan
                                width: parent.width
                                text: mat.hasPlan ? C.materialPlanned(mat.entry, view.cur) : ""
                                size: 10.5
                                weight: 600
                                color: view.verdictColor(mat.verdict, Theme.muted)
                            }
                        }
                        Column {
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 1
                            PText {
                                objectName: "materialValue"
                                anchors.right: parent.right
                                text: C.str(mat.entry.value) + " " + view.cur
                                size: 12
                                weight: 600
                            }
                            PText {
                                objectName: "materialDev"
                                visible: C.str(mat.entry.dev) !== ""
                                anchors.right: parent.right
                                text: C.materialDev(mat.entry)
                                size: 11
                                color: view.verdictColor(mat.verdict, Theme.faint)
                            }
                        }
                        MouseArea {
                            objectName: "materialArea"
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: view.toggle(mat.key)
                        }
                    }

                    Column {
                        id: linkCol
                        objectName: "linkColumn"
                        visible: mat.open
                        x: 52
                        y: matHead.height
                        width: mat.width - 64
                        spacing: 3
                        Repeater {
                            model: mat.open ? C.listOf(mat.entry.links) : []
                            RowLayout {
                                id: link
                                objectName: "linkLine"
                                required property var modelData
                                width: linkCol.width
                                spacing: 8
                                PText {
                                    objectName: "linkRef"
                                    Layout.preferredWidth: 44
                                    Layout.alignment: Qt.AlignTop
                                    text: C.str(link.modelData.ref)
                                    mono: true
                                    size: 10.5
                                    color: Theme.faint
                                }
                                PText {
                                    objectName: "linkName"
                                    Layout.fillWidth: true
                                    text: C.str(link.modelData.name) + " · " + C.str(link.modelData.supplier)
                                    size: 11.5
                                    wrapMode: Text.Wrap
                                }
                                PText {
                                    objectName: "linkQty"
                                    Layout.alignment: Qt.AlignTop
                                    text: C.linkQty(link.modelData)
                                    size: 11
                                    color: Theme.muted
                                }
                                PText {
                                    objectName: "linkValue"
                                    Layout.preferredWidth: 80
                                    Layout.alignment: Qt.AlignTop
                                    horizontalAlignment: Text.AlignRight
                                    text: C.str(link.modelData.value)
                                    size: 11.5
                                    weight: 600
                                }
                            }
                        }
                        PText {
                            objectName: "materialSource"
                            visible: mat.open && mat.source !== ""
                            width: parent.width
                            text: visible ? "Източник: " + mat.source : ""
                            size: 11
                            color: Theme.muted
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            // ---- Unallocated lines ------------------------------------------
            ListView {
                id: unList
                objectName: "unallocatedList"
                anchors.fill: parent
                visible: view.tab === "un"
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: PScrollBar {}
                model: C.listOf(view.d.unallocatedRows)

                delegate: Rectangle {
                    id: un
                    objectName: "unallocatedRow"
                    required property var modelData
                    readonly property bool free: modelData.free === true
                    width: unList.width
                    height: Math.max(44, unInfo.height + 12)
                    color: free ? "#FFFBF2" : "#FFFFFF"
                    Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.lineSoft }

                    PText {
                        x: 10
                        width: 48
                        anchors.verticalCenter: parent.verticalCenter
                        text: C.str(un.modelData.ref)
                        mono: true
                        size: 11
                        color: Theme.muted
                        elide: Text.ElideRight
                    }
                    Column {
                        id: unInfo
                        x: 60
                        width: un.width - 60 - 110
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        PText {
                            objectName: "unallocatedName"
                            width: parent.width
                            text: C.str(un.modelData.name) + " · " + C.str(un.modelData.supplier)
                            size: 12
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        PText {
                            objectName: "unallocatedReason"
                            width: parent.width
                            text: un.free ? "без място — не е съпоставен" : C.str(un.modelData.reason)
                            size: 11
                            color: un.free ? Theme.warn : Theme.faint
                            wrapMode: Text.Wrap
                        }
                    }
                    PText {
                        objectName: "unallocatedValue"
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: C.str(un.modelData.value)
                        size: 12
                        weight: 600
                    }
                }
            }
            PText {
                objectName: "unallocatedEmpty"
                visible: view.tab === "un" && unList.count === 0
                anchors.centerIn: parent
                text: "Всички редове са разпределени."
                size: 12
                color: Theme.faint
            }

            // ---- Check ------------------------------------------------------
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
                        visible: C.listOf(view.d.errors).length + C.listOf(view.d.warnings).length === 0
                        width: parent.width
                        text: "Няма грешки и предупреждения."
                        size: 12
                        color: Theme.ok
                        wrapMode: Text.Wrap
                    }
                    Repeater {
                        model: C.listOf(view.d.errors)
                        CheckLine { text: C.str(modelData); color: Theme.danger }
                    }
                    Repeater {
                        model: C.listOf(view.d.warnings)
                        CheckLine { text: C.str(modelData); color: Theme.warn }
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

    // A sum chip: the label over the amount and the currency sign.
    component SumChip: Rectangle {
        id: chip
        property string label: ""
        property string amount: ""
        property string amountText: (amount !== "" ? amount : "0,00") + " " + view.cur
        property color amountColor: Theme.ink
        objectName: "sumChip"
        width: chipCol.implicitWidth + 18
        height: chipCol.implicitHeight + 10
        radius: 8
        color: Theme.sidebarBg
        border.width: 1
        border.color: Theme.line
        Column {
            id: chipCol
            anchors.centerIn: parent
            spacing: 1
            PText {
                objectName: "chipLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: chip.label
                size: 10.5
                color: Theme.muted
            }
            PText {
                objectName: "chipAmount"
                anchors.horizontalCenter: parent.horizontalCenter
                text: chip.amountText
                size: 12.5
                weight: 700
                color: chip.amountColor
            }
        }
    }
}
