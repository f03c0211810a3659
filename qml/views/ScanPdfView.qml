import QtQuick
import QtQuick.Layouts
import ZMOffice

// The scan bundles of the current chat's order: a strip of bundles when
// there are two or more, and the selected one page by page as its PDF will
// hold it (the pictures come already turned), fitted and zoomable. The view
// stores nothing: it shows Orders.scanPdfs and Orders.scanPdfPage and hands
// saving to AppState.
Item {
    id: view
    objectName: "scanPdfView"

    readonly property string orderId: AppState.cur !== null && AppState.cur !== undefined && AppState.cur.orderId
                                      ? String(AppState.cur.orderId) : ""
    readonly property var d: orderId !== "" ? mapOf(Orders.scanPdfs(orderId, Orders.revision)) : ({})
    readonly property var items: listOf(d.list)
    property string sel: ""
    readonly property var cur: items.find(b => b && String(b.id) === sel) ?? null
    property int sheet: 0
    // A bundle in error is not built, so its pages are not asked for.
    readonly property var sheets: cur !== null && cur.st !== "error" ? listOf(cur.pages) : []
    readonly property int shown: Math.min(sheet, sheets.length - 1)
    readonly property var pageData: sheets.length > 0
                                    ? mapOf(Orders.scanPdfPage(orderId, String(cur.name ?? ""), shown, Orders.revision)) : ({})
    readonly property var page: pageData.image ? pageData : null
    property alias zoom: area.zoom

    readonly property string subtitle: {
        if (cur === null)
            return items.length === 0 ? "" : items.length + " описа"
        const n = listOf(cur.pages).length
        return n + (n === 1 ? " страница" : " страници") + " · лист " + String(cur.format ?? "")
               + " · снимките са " + String(cur.size ?? "")
    }
    readonly property string emptyText: items.length === 0 ? "Още няма сканове, събрани в PDF."
                                        : cur !== null && cur.st === "error"
                                          ? "PDF файлът не може да се сглоби — виж бележките горе."
                                          : "Страницата не може да се покаже — снимката трябва да е в закачената папка."

    function listOf(v) { return Array.isArray(v) ? v : (v && typeof v === "object" && v.length !== undefined ? Array.from(v) : []) }
    function mapOf(v) { return v && typeof v === "object" ? v : ({}) }

    function applyFocus() {
        if (AppState.skanFocus !== "") {
            sel = AppState.skanFocus
            AppState.skanFocus = ""
        } else if (Array.isArray(items) && !items.some(b => b && String(b.id) === sel)) {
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
        function onSkanFocusChanged() {
            if (AppState.skanFocus !== "")
                view.applyFocus()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PreviewBar {
            objectName: "previewBar"
            Layout.fillWidth: true
            icon: "picture_as_pdf"
            title: view.cur !== null ? String(view.cur.title ?? "") : "Сканове в PDF"
            subtitle: view.subtitle
            notes: view.cur !== null ? view.listOf(view.cur.issues) : []

            PButton {
                objectName: "pdfButton"
                visible: view.cur !== null
                enabled: view.cur !== null && view.cur.st !== "error"
                text: "PDF…"
                icon: "picture_as_pdf"
                variant: "primary"
                tip: "Всички страници в един PDF — JPEG снимките влизат без прекодиране"
                onClicked: AppState.saveScanPdf(view.orderId, String(view.cur.name ?? ""))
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
                    infoOf: b => {
                        const n = view.listOf(b.pages).length
                        return n + (n === 1 ? " страница · " : " страници · ") + String(b.size ?? "")
                    }
                    onPicked: id => view.sel = id
                }

                SheetPreview {
                    id: area
                    objectName: "sheetArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    page: view.page
                    ratio: view.page !== null && Number(view.page.ratio) > 0 ? Number(view.page.ratio) : 0.707
                    roundTop: view.items.length <= 1
                    emptyText: view.emptyText
                    fitTip: "Цялата страница"

                    Rectangle {
                        objectName: "pageBox"
                        visible: view.page !== null
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        anchors.margins: 12
                        height: 34
                        width: Math.min(area.width - 220, pageTitle.implicitWidth + 40 + arrows.width + 8)
                        radius: 9
                        color: "#FFFFFF"
                        border.width: 1
                        border.color: Theme.line
                        Row {
                            id: arrows
                            x: 4
                            anchors.verticalCenter: parent.verticalCenter
                            IconButton {
                                objectName: "prevPage"
                                icon: "arrow_back"
                                tip: "Предишната страница"
                                enabled: view.sheet > 0
                                onClicked: view.sheet = view.sheet - 1
                            }
                            IconButton {
                                objectName: "nextPage"
                                icon: "arrow_forward"
                                tip: "Следващата страница"
                                enabled: view.sheet < view.sheets.length - 1
                                onClicked: view.sheet = view.sheet + 1
                            }
                        }
                        PText {
                            id: pageTitle
                            objectName: "pageTitle"
                            x: arrows.width + 10
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - arrows.width - 20
                            elide: Text.ElideRight
                            size: 12
                            text: view.page === null ? ""
                                  : "Стр. " + (view.shown + 1) + " от " + view.sheets.length + " · " + String(view.page.file ?? "")
                        }
                    }
                }
            }
        }
    }
}
