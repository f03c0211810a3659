import QtQuick
import QtQuick.Layouts
import ZMOffice

// The montages of drawing clips of the current chat's order: a strip of
// montages when there are two or more, and the selected one sheet by sheet
// as its PDF prints it, fitted and zoomable. The view stores nothing: it
// shows Orders.montages and Orders.montageSheets and hands saving to AppState.
Item {
    id: view
    objectName: "sglobkaView"

    readonly property string orderId: AppState.cur !== null && AppState.cur !== undefined && AppState.cur.orderId
                                      ? String(AppState.cur.orderId) : ""
    readonly property var d: orderId !== "" ? mapOf(Orders.montages(orderId, Orders.revision)) : ({})
    readonly property var items: listOf(d.list)
    property string sel: ""
    readonly property var cur: items.find(m => m && String(m.id) === sel) ?? null
    property int sheet: 0
    // A montage in error is not built, so its sheets are not asked for.
    readonly property var sheets: cur !== null && cur.st !== "error"
                                  ? listOf(Orders.montageSheets(orderId, String(cur.name ?? ""), Orders.revision)) : []
    readonly property int shown: Math.min(sheet, Math.max(0, sheets.length - 1))
    readonly property var page: sheets.length > 0 ? mapOf(sheets[shown]) : null
    property alias zoom: area.zoom

    readonly property string subtitle: {
        if (cur === null)
            return items.length === 0 ? "" : items.length + " сглобки"
        const n = listOf(cur.sheets).length
        const clips = Number(cur.clips ?? 0)
        const marks = Number(cur.marks ?? 0)
        return n + (n === 1 ? " лист " : " листа ") + String(cur.format ?? "")
               + " · " + clips + (clips === 1 ? " изрезка" : " изрезки")
               + " · " + marks + (marks === 1 ? " маркировка" : " маркировки")
    }
    readonly property string emptyText: items.length === 0 ? "Още няма сглобки от чертежи."
                                        : cur !== null && cur.st === "error"
                                          ? "Сглобката не може да се сглоби — виж бележките горе."
                                          : "Листът не може да се покаже — чертежите на сглобката трябва да са сред прикачените файлове."

    function listOf(v) { return Array.isArray(v) ? v : (v && typeof v === "object" && v.length !== undefined ? Array.from(v) : []) }
    function mapOf(v) { return v && typeof v === "object" ? v : ({}) }

    function applyFocus() {
        if (AppState.sglobkaFocus !== "") {
            sel = AppState.sglobkaFocus
            AppState.sglobkaFocus = ""
        } else if (Array.isArray(items) && !items.some(m => m && String(m.id) === sel)) {
            sel = items.length > 0 ? String(items[items.length - 1].id) : ""
        }
    }

    onSelChanged: {
        zoom = 1
        sheet = 0
    }
    onSheetChanged: zoom = 1
    // The bindings settle while the view is made; the selection starts once
    // it is complete.
    property bool ready: false
    Component.onCompleted: {
        applyFocus()
        ready = true
    }
    onItemsChanged: if (ready) applyFocus()
    // A chat switch may keep this view: the new order chooses again.
    onOrderIdChanged: if (ready) applyFocus()
    Connections {
        target: AppState
        function onSglobkaFocusChanged() {
            if (AppState.sglobkaFocus !== "")
                view.applyFocus()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PreviewBar {
            objectName: "previewBar"
            Layout.fillWidth: true
            icon: "view_quilt"
            title: view.cur !== null ? String(view.cur.title ?? "") : "Сглобки от чертежи"
            subtitle: view.subtitle
            notes: view.cur !== null ? view.listOf(view.cur.issues) : []

            SegmentedTabs {
                objectName: "sheetTabs"
                visible: view.sheets.length > 1
                model: view.sheets.map((s, i) => ({ id: String(i), label: "Лист " + (i + 1) }))
                current: String(view.shown)
                itemHeight: 26
                fontSize: 11.5
                onSelected: id => view.sheet = parseInt(id)
            }
            PButton {
                objectName: "pdfButton"
                visible: view.cur !== null
                enabled: view.cur !== null && view.cur.st !== "error"
                text: "PDF…"
                icon: "picture_as_pdf"
                variant: "primary"
                tip: "Всички листове в един PDF — участъците от чертежите остават векторни"
                onClicked: AppState.saveMontage(view.orderId, String(view.cur.name ?? ""))
            }
        }

        Card {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 10

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                PreviewStrip {
                    objectName: "strip"
                    visible: view.items.length > 1
                    Layout.fillWidth: true
                    Layout.preferredHeight: 78
                    items: view.items
                    sel: view.sel
                    infoOf: m => {
                        const n = view.listOf(m.sheets).length
                        return n + (n === 1 ? " лист · " : " листа · ") + Number(m.clips ?? 0) + " изрезки"
                    }
                    onPicked: id => view.sel = id
                }

                SheetPreview {
                    id: area
                    objectName: "sheetArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    page: view.page
                    ratio: view.cur !== null && Number(view.cur.ratio) > 0 ? Number(view.cur.ratio) : 1.41
                    roundTop: view.items.length <= 1
                    emptyText: view.emptyText
                    fitTip: "Целият лист"

                    Rectangle {
                        objectName: "captionBox"
                        visible: view.page !== null
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        anchors.margins: 12
                        height: 34
                        width: Math.min(area.width - 220, caption.implicitWidth + 40)
                        radius: 9
                        color: "#FFFFFF"
                        border.width: 1
                        border.color: Theme.line
                        Icon {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            name: "view_quilt"
                            size: 16
                            color: Theme.brand
                        }
                        PText {
                            id: caption
                            objectName: "caption"
                            x: 32
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 40
                            elide: Text.ElideRight
                            size: 12
                            text: view.page === null ? ""
                                  : "Лист " + (view.shown + 1) + " от " + view.sheets.length + " · " + String(view.page.title ?? "")
                        }
                    }
                }
            }
        }
    }
}
