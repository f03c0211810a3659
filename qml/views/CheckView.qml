import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import ZMOffice
import "orderhub.js" as Hub

// The check of the whole technical proposal of the current chat's order:
// the last result with its verdict and figures, the findings grouped by
// document (the whole proposal first, then the documents by id in Bulgarian
// collation), a new check, the export to Excel and the hand-over of the
// fixing to the chat. It reads the stored result again after every change
// of an order.
Item {
    id: view
    objectName: "checkView"

    readonly property string orderId: AppState.cur !== null && AppState.cur.orderId ? String(AppState.cur.orderId) : ""
    readonly property var res: orderId !== "" ? recordOf(Orders.checkResult(orderId, Orders.revision)) : ({})
    readonly property bool has: text(res.time) !== ""
    property string filter: "all"
    readonly property var issues: Array.isArray(res.issues) ? res.issues : []
    readonly property var groups: groupsOf(issues, filter)
    readonly property int errors: res.errors || 0
    readonly property int warnings: res.warnings || 0
    readonly property bool imported: text(res.imported) !== ""

    function recordOf(v) { return v !== null && typeof v === "object" && !Array.isArray(v) ? v : {} }
    function text(v) { return v === undefined || v === null ? "" : String(v) }

    function fmtTime(iso) {
        const d = new Date(text(iso))
        return isNaN(d.getTime()) ? "" : Qt.formatDateTime(d, "dd.MM.yyyy HH:mm")
    }

    function groupsOf(list, f) {
        const byKey = {}
        const keys = []
        for (const issue of list) {
            if (f !== "all" && issue.sev !== f)
                continue
            const key = text(issue.doc)
            if (!(key in byKey)) {
                byKey[key] = []
                keys.push(key)
            }
            byKey[key].push(issue)
        }
        const ordered = keys.indexOf("") >= 0 ? [""] : []
        const docs = Ui.sortedBg(keys.filter(k => k !== ""))
        for (let i = 0; i < docs.length; ++i)
            ordered.push(docs[i])
        return ordered.map(k => ({ doc: k, title: k === "" ? "Цялото ТП" : text(Orders.documentTitle(k)),
                                   items: byKey[k] }))
    }

    function figures() {
        const chars = res.chars || 0
        const base = res.osnovaChars || 0
        let line = "Глави: " + (res.chapters || 0) + " · знаци: " + chars
        if (base > 0)
            line += " (" + Math.floor(100 * chars / base + 0.5) + " % от основата)"
        if (!imported)
            line += " · снимки на основата: " + (res.usedImages || 0) + " от " + (res.osnovaImages || 0)
        return line + " · позиции: " + (res.positions || 0)
    }

    function verdict() {
        if (errors === 0)
            return imported ? "Внесеното ТП няма грешки (ВНИМАНИЕ се преглежда)."
                            : "ТП може да се сглоби и предаде (ВНИМАНИЕ се преглежда)."
        return imported ? "Внесеното ТП има грешки — поправете ги в оригиналния документ, прикачете го отново и проверете."
                        : "ТП не се предава, докато има грешки — поправете ги в главите и проверете отново."
    }

    // An empty answer means the orders model holds no such order: that is
    // said, never reported as a clean check.
    function runCheck() {
        const r = recordOf(Orders.runCheck(orderId))
        if (r.errors === undefined) {
            AppState.showToast("Няма такава поръчка.")
            return
        }
        AppState.showToast(r.errors === 0 ? "Проверката мина: 0 грешки" : "Проверката: " + Hub.num(r.errors, "грешка", "грешки"))
    }

    function exportAccepted(url) {
        const answer = text(Orders.exportCheck(orderId, url))
        AppState.showToast(answer !== "" ? answer : "Проверката е изнесена в Excel")
    }

    Column {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 10

        PreviewBar {
            id: bar
            width: column.width
            sideMargin: 0
            icon: "fact_check"
            title: "Проверка на ТП"
            subtitle: (view.has ? "Последна: " + view.fmtTime(view.res.time) : "Още не е пускана")
                      + (view.imported ? " · внесено готово ТП „" + view.text(view.res.imported) + "“" : "")

            PButton {
                objectName: "checkButton"
                text: view.has ? "Провери отново" : "Провери"
                icon: "refresh"
                onClicked: view.runCheck()
            }
            PButton {
                objectName: "exportButton"
                visible: view.has && view.issues.length > 0
                text: "Excel…"
                icon: "table_view"
                onClicked: {
                    const folder = String(xlsDialog.currentFolder)
                    const name = view.text(Orders.suggestedCheckName(view.orderId))
                    xlsDialog.selectedFile = folder === "" ? name : folder + "/" + name
                    xlsDialog.open()
                }
            }
            PButton {
                objectName: "fixAllButton"
                visible: view.has && !view.imported && view.errors + view.warnings > 0
                text: "Поправи всичко"
                icon: "construction"
                variant: "primary"
                onClicked: AppState.fixAll()
            }
        }

        Rectangle {
            objectName: "staleNotice"
            visible: view.has && view.res.stale === true
            width: column.width
            height: staleText.height + 16
            radius: 8
            color: "#FBF3E4"
            border.color: "#F0DDB8"
            PText {
                id: staleText
                x: 8
                y: 8
                width: parent.width - 16
                size: 11.5
                color: "#7A4B0B"
                wrapMode: Text.Wrap
                text: "Главите, изискванията, графикът или параметрите са променени след проверката — пуснете я отново."
            }
        }

        Rectangle {
            objectName: "summaryCard"
            visible: view.has
            width: column.width
            height: sumCol.height + 24
            radius: 12
            color: view.errors === 0 ? "#EEF7F1" : "#FBEDEC"
            border.color: view.errors === 0 ? "#CDE8D6" : "#F0C9C6"

            Column {
                id: sumCol
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6

                Row {
                    spacing: 10
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: view.errors === 0 ? "verified" : "error"
                        size: 22
                        fill: 1
                        color: view.errors === 0 ? "#2F8F5B" : Theme.danger
                    }
                    PText {
                        objectName: "countText"
                        anchors.verticalCenter: parent.verticalCenter
                        size: 15
                        weight: 700
                        color: view.errors === 0 ? "#2F8F5B" : "#7A2522"
                        text: Hub.num(view.errors, "грешка", "грешки") + " · " + view.warnings + " внимание"
                    }
                }
                PText {
                    objectName: "verdictText"
                    width: sumCol.width
                    size: 12
                    color: Theme.muted
                    wrapMode: Text.Wrap
                    text: view.verdict()
                }
                PText {
                    objectName: "figuresText"
                    width: sumCol.width
                    size: 11
                    color: Theme.faint
                    wrapMode: Text.Wrap
                    text: view.figures()
                }
            }
        }

        SegmentedTabs {
            objectName: "severityTabs"
            visible: view.has && view.issues.length > 0
            model: [{ id: "all", label: "Всички" }, { id: "error", label: "Грешки" }, { id: "warning", label: "Внимание" }]
            current: view.filter
            itemHeight: 24
            itemPadding: 10
            fontSize: 11.5
            pad: 2
            onSelected: id => view.filter = id
        }

        PText {
            objectName: "explanation"
            visible: !view.has
            width: column.width
            size: 12
            color: Theme.muted
            wrapMode: Text.Wrap
            text: "Проверката сверява цялото ТП по СТОП-листа на умението: изискванията и подточките, атрибутите и рисковете дословно, маркерите ⟦…⟧, обема и снимките на основата, графика и „Позиция N“, позициите от КСС, чуждите имена, срока и въвеждането в експлоатация."
        }

        Flickable {
            id: list
            objectName: "findings"
            width: column.width
            height: Math.max(0, column.height - y)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: listCol.height + 12
            ScrollBar.vertical: PScrollBar {}

            Column {
                id: listCol
                width: list.width
                spacing: 12

                Repeater {
                    model: view.groups

                    Column {
                        id: group
                        objectName: "group"
                        required property var modelData
                        width: listCol.width
                        spacing: 2

                        Row {
                            width: group.width
                            spacing: 6
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: group.modelData.doc === "" ? "inventory_2" : "article"
                                size: 16
                                color: Theme.brand
                            }
                            PText {
                                objectName: "groupTitle"
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, group.width - 22 - 6 - groupCount.implicitWidth - 6)
                                size: 12.5
                                weight: 600
                                elide: Text.ElideRight
                                text: group.modelData.title
                            }
                            PText {
                                id: groupCount
                                objectName: "groupCount"
                                anchors.verticalCenter: parent.verticalCenter
                                size: 11
                                color: Theme.faint
                                text: String(group.modelData.items.length)
                            }
                        }

                        Repeater {
                            model: group.modelData.items

                            HoverButton {
                                id: finding
                                objectName: "finding"
                                required property var modelData
                                readonly property bool link: view.text(modelData.doc) !== ""
                                readonly property int line: modelData.line || 0
                                width: group.width
                                height: rowLay.height + 10
                                radius: 7
                                interactive: link
                                hoverColor: Theme.hoverBg
                                tip: link ? "Отвори на реда" : ""
                                onClicked: AppState.openOrderDocAt(view.text(modelData.doc), line)

                                Row {
                                    id: rowLay
                                    x: 6
                                    y: 5
                                    width: finding.width - 12
                                    spacing: 8
                                    Icon {
                                        y: 1
                                        name: finding.modelData.sev === "error" ? "error" : "warning"
                                        size: 15
                                        fill: 1
                                        color: finding.modelData.sev === "error" ? Theme.danger : "#D08A0B"
                                    }
                                    PText {
                                        objectName: "lineLabel"
                                        visible: finding.line > 0
                                        y: 1
                                        width: 46
                                        size: 11
                                        color: Theme.faint
                                        text: "ред " + finding.line
                                    }
                                    PText {
                                        objectName: "message"
                                        width: rowLay.width - 15 - 8 - (finding.line > 0 ? 46 + 8 : 0)
                                        size: 12
                                        wrapMode: Text.Wrap
                                        text: view.text(finding.modelData.message)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    FileDialog {
        id: xlsDialog
        objectName: "xlsDialog"
        fileMode: FileDialog.SaveFile
        title: "Изнеси проверката в Excel"
        nameFilters: ["Книга на Excel (*.xlsx)"]
        defaultSuffix: "xlsx"
        onAccepted: view.exportAccepted(selectedFile)
    }
}
