import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "diagrams.js" as Dg

// The sequence check of the current chat's order's schedule ("ptg"): its
// findings, open ones or all, with the user's marks "не е проблем" and their
// reopening written through the orders model, and the export to Excel.
// Every list and count is read again after each change of an order.
Item {
    id: view
    objectName: "seqCheckView"

    readonly property string orderId: AppState.cur !== null && AppState.cur.orderId ? String(AppState.cur.orderId) : ""
    readonly property var r: orderId !== "" ? Dg.mapOf(Orders.sequenceCheck(orderId, Orders.revision)) : ({})
    property string filter: "open"
    // The finding whose reason editor is open (its no), 0 for none, and what
    // that finding said when the editor opened.
    property int editing: 0
    property string editingKey: ""
    readonly property var findings: Dg.listOf(r.findings)
    readonly property var rows: filter === "all" ? findings : findings.filter(f => Dg.str(f.status) === "")
    readonly property var codeNames: ({
        "link": "връзка", "cycle": "цикъл", "deadline": "срок", "order": "последователност",
        "pause": "пауза", "overlap": "застъпване", "kss-missing": "КСС", "kss-extra": "КСС",
        "kss-qty": "КСС", "kss-unit": "КСС", "resource": "ресурс", "duration": "продължителност",
        "model": "от модела"
    })
    // The order's check is read (made or not yet) and laid out.
    readonly property bool ready: typeof r.exists === "boolean" && card.width > 0
    readonly property string subtitle: Dg.str(r.source) + " · " + Dg.num(r.activities) + " дейности · срок "
                                       + (Dg.num(r.deadline) > 0 ? Dg.num(r.deadline) : "—") + " дни · "
                                       + Dg.str(r.checked)

    function keyOf(f) { return Dg.str(f.code) + "\n" + Dg.str(f.text) }
    function findingNo(no) { return Dg.listOf(r.findings).find(f => Dg.num(f.no) === no) }

    function codeLabel(code) {
        const c = Dg.str(code)
        return Object.prototype.hasOwnProperty.call(codeNames, c) ? codeNames[c] : c
    }

    function openEditor(no) { editing = no }
    function closeEditor() { editing = 0 }

    // The mark is written against the version shown, so a check written
    // since is refused rather than marked in the wrong place.
    function accept(no, reason) {
        const error = Dg.str(Orders.acceptFinding(orderId, no, reason, Dg.num(r.version)))
        closeEditor()
        AppState.showToast(error !== "" ? error : "Отбелязано: не е проблем")
    }
    function reopen(no) {
        const error = Dg.str(Orders.acceptFinding(orderId, no, "", Dg.num(r.version)))
        if (error !== "")
            AppState.showToast(error)
    }

    onEditingChanged: {
        const f = editing !== 0 ? findingNo(editing) : undefined
        editingKey = f ? keyOf(f) : ""
    }
    // After a new read the editor stays only on the same finding: a new run
    // of the check may have put another one at its number.
    onRChanged: {
        if (editing === 0)
            return
        const f = findingNo(editing)
        if (!f || keyOf(f) !== editingKey)
            closeEditor()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PreviewBar {
            Layout.fillWidth: true
            icon: "checklist"
            title: "Проверка на графика"
            subtitle: view.subtitle
            notes: []

            SeqCounter {
                objectName: "errorsCounter"
                icon: "error"
                iconColor: Theme.brandDark
                text: Dg.num(view.r.errors) + " грешки"
            }
            SeqCounter {
                objectName: "warningsCounter"
                icon: "warning"
                iconColor: Theme.brand
                text: Dg.num(view.r.warnings) + " внимание"
            }
            SeqCounter {
                objectName: "closedCounter"
                icon: "check_circle"
                iconColor: Theme.brand
                text: Dg.num(view.r.closed) + " не е проблем"
            }
            SegmentedTabs {
                objectName: "filterTabs"
                itemHeight: 26
                fontSize: 11.5
                current: view.filter
                model: [{ id: "open", label: "Открити" }, { id: "all", label: "Всички" }]
                onSelected: id => view.filter = id
            }
            PButton {
                objectName: "excelButton"
                text: "Excel…"
                icon: "table_view"
                interactive: view.r.exists === true
                onClicked: AppState.saveSequence(view.orderId)
            }
        }

        Card {
            id: card
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12

            PText {
                objectName: "emptyText"
                anchors.centerIn: parent
                visible: view.rows.length === 0
                text: view.findings.length > 0 ? "Няма открити констатации." : "Графикът няма констатации."
                size: 12.5
                color: Theme.faint
            }

            ListView {
                id: list
                objectName: "findingsList"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: PScrollBar {}
                model: view.rows
                delegate: SeqFindingRow {
                    width: list.width
                    check: view
                }
            }
        }
    }
}
