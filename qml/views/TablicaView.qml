import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "costs.js" as C

// The order's own workbooks: the chosen book's sheet as a grid with the
// column letters and row numbers of the saved file, the picked cell's
// address, formula and value in the cell bar, and the save of the book as
// an Excel file. Every text, kind, alignment, width and span arrives ready
// in the grid map of Orders.workbookSheet; the view only looks entries up
// and sums span widths.
Item {
    id: view
    objectName: "tablicaView"

    readonly property string orderId: AppState.cur !== null && AppState.cur.orderId ? String(AppState.cur.orderId) : ""
    readonly property var all: orderId !== "" ? C.mapOf(Orders.workbooks(orderId, Orders.revision)) : ({})
    readonly property var books: C.listOf(all.books)
    property string current: ""
    property int sheet: 0
    property string sel: ""
    readonly property var book: C.bookOf(books, current)
    readonly property var grid: book !== null
                                ? C.mapOf(Orders.workbookSheet(orderId, C.str(book.name), sheet, Orders.revision))
                                : ({})
    readonly property var cols: C.listOf(grid.cols)
    // The grid's rows as one script array. The list counts them and each
    // row item looks its row up, since a list given the array itself would
    // turn all of it into variants at every new grid.
    readonly property var gridRows: C.listOf(grid.rows)
    readonly property int wNum: 46
    readonly property int rowH: 26
    readonly property real gridWidth: C.gridWidth(cols, wNum)
    readonly property var notes: C.bookNotes(book)
    readonly property var selCell: C.cellAt(grid, sel)
    readonly property int bookIndex: book !== null ? Math.max(0, books.findIndex(b => b.name === book.name)) : 0
    readonly property bool canSave: book !== null && C.listOf(book.errors).length === 0
    // The workbook is read and the grid laid out (screenshot runs wait for it).
    readonly property bool ready: book === null || flick.width > 0

    function focusBook() {
        const focus = AppState.tablicaFocus
        if (focus === "")
            return
        const name = focus.replace("tablica/", "")
        AppState.tablicaFocus = ""
        if (name !== current) {
            current = name
            sheet = 0
            sel = ""
        }
    }
    function choose(name) {
        current = name
        sheet = 0
        sel = ""
    }
    function pick(n, i) {
        const at = n + "," + i
        sel = sel === at ? "" : at
    }

    Component.onCompleted: focusBook()
    Connections {
        target: AppState
        function onTablicaFocusChanged() { view.focusBook() }
    }
    onBookChanged: {
        if (book !== null && sheet >= C.listOf(book.sheets).length)
            sheet = 0
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PreviewBar {
            Layout.fillWidth: true
            icon: "table_view"
            title: view.book !== null ? C.str(view.book.title) : "Таблици"
            subtitle: C.bookSubtitle(view.book)
            notes: view.notes

            PComboBox {
                id: bookBox
                objectName: "bookList"
                visible: view.books.length >= 2
                Layout.preferredWidth: 220
                model: view.books.map(b => ({ id: C.str(b.name), name: C.str(b.title) }))
                currentIndex: view.bookIndex
                // A pick writes the box's index itself: the binding comes back.
                onActivated: index => {
                    view.choose(C.str(view.books[index].name))
                    currentIndex = Qt.binding(() => view.bookIndex)
                }
            }
            PButton {
                objectName: "saveButton"
                text: "Запази в Excel…"
                icon: "download"
                variant: "primary"
                enabled: view.canSave
                interactive: view.canSave
                onClicked: AppState.saveWorkbook(view.orderId, C.str(view.book.name))
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 8
            spacing: 10

            SegmentedTabs {
                objectName: "sheetTabs"
                visible: view.book !== null && C.listOf(view.book.sheets).length > 0
                itemHeight: 26
                fontSize: 11.5
                current: String(view.sheet)
                model: C.sheetTabs(view.book)
                onSelected: id => {
                    view.sheet = parseInt(id, 10)
                    view.sel = ""
                }
            }
            Rectangle {
                objectName: "cellBar"
                Layout.fillWidth: true
                implicitHeight: 28
                radius: 7
                color: "#FFFFFF"
                border.width: 1
                border.color: Theme.line
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 8
                    PText {
                        objectName: "cellAddress"
                        text: view.selCell !== null ? C.str(view.selCell.a) : "—"
                        mono: true
                        size: 11
                        weight: 600
                        color: Theme.brand
                    }
                    PText {
                        objectName: "cellContent"
                        Layout.fillWidth: true
                        text: C.cellBarText(view.selCell)
                        mono: view.selCell !== null && C.str(view.selCell.f) !== ""
                        size: 11.5
                        color: view.selCell !== null ? Theme.ink : Theme.faint
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Card {
            id: card
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 10

            PText {
                objectName: "noBook"
                visible: view.book === null
                anchors.centerIn: parent
                text: "Още няма таблица."
                size: 13
                color: Theme.faint
            }

            Flickable {
                id: flick
                objectName: "gridFlick"
                visible: view.book !== null
                anchors.fill: parent
                anchors.margins: 1
                contentWidth: Math.max(view.gridWidth, width)
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.horizontal: PScrollBar {}

                ListView {
                    id: rows
                    objectName: "gridRows"
                    width: flick.contentWidth
                    height: flick.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    headerPositioning: ListView.OverlayHeader
                    ScrollBar.vertical: vbar
                    model: view.gridRows.length

                    header: Rectangle {
                        objectName: "gridHeader"
                        z: 2
                        width: rows.width
                        height: view.rowH
                        color: Theme.headBg
                        Row {
                            Item { width: view.wNum; height: view.rowH }
                            Repeater {
                                model: view.cols
                                Item {
                                    id: head
                                    required property var modelData
                                    objectName: "colHead"
                                    width: C.num(modelData.w)
                                    height: view.rowH
                                    Rectangle { width: 1; height: parent.height; color: Theme.lineSoft }
                                    PText {
                                        anchors.centerIn: parent
                                        text: C.str(head.modelData.l)
                                        size: 11
                                        weight: 600
                                        color: Theme.muted
                                    }
                                }
                            }
                        }
                        Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.line }
                    }

                    delegate: Item {
                        id: gridRow
                        objectName: "gridRow"
                        required property int index
                        readonly property var row: C.mapOf(view.gridRows[index])
                        readonly property int n: C.num(row.n)
                        readonly property var entries: C.listOf(row.c)
                        width: rows.width
                        height: view.rowH

                        Row {
                            Rectangle {
                                width: view.wNum
                                height: view.rowH
                                color: Theme.headBg
                                PText {
                                    anchors.centerIn: parent
                                    text: String(gridRow.n)
                                    mono: true
                                    size: 10.5
                                    color: Theme.muted
                                }
                            }
                            Repeater {
                                model: view.cols.length
                                GridCell {
                                    rowNo: gridRow.n
                                    entries: gridRow.entries
                                }
                            }
                        }
                        Rectangle { y: parent.height - 1; width: parent.width; height: 1; color: Theme.lineSoft; z: 2 }
                        // One click target per row: a cell, not covered and
                        // not empty, is picked or let go.
                        MouseArea {
                            objectName: "rowArea"
                            x: view.wNum
                            width: parent.width - view.wNum
                            height: parent.height
                            z: 3
                            onClicked: mouse => {
                                const i = C.columnAt(view.cols, mouse.x)
                                const c = i >= 0 ? gridRow.entries[i] : null
                                if (c !== undefined && c !== null && c.cv !== true)
                                    view.pick(gridRow.n, i)
                            }
                        }
                    }
                }
            }

            PScrollBar {
                id: vbar
                objectName: "gridVBar"
                orientation: Qt.Vertical
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.right: parent.right
            }
        }

        PText {
            objectName: "gridNote"
            visible: C.str(view.grid.note) !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.bottomMargin: 8
            text: C.str(view.grid.note)
            size: 11
            color: Theme.faint
            wrapMode: Text.Wrap
        }
    }

    // One position of a grid row: its fill, the pick frame, the left line
    // and the text over its span. The row takes the clicks.
    component GridCell: Rectangle {
        id: cell
        required property int index
        property int rowNo: 0
        property var entries: []
        readonly property var c: index < entries.length && entries[index] !== undefined ? entries[index] : null
        readonly property bool covered: c !== null && c.cv === true
        readonly property int span: c !== null && C.num(c.sp) > 0 ? C.num(c.sp) : 1
        readonly property bool picked: view.sel === rowNo + "," + index
        readonly property string bg: c !== null ? C.str(c.bg) : ""
        readonly property string fg: c !== null ? C.str(c.fg) : ""
        readonly property string kind: c !== null ? C.str(c.k) : ""
        objectName: "gridCell"
        width: C.num(view.cols[index] ? view.cols[index].w : 0)
        height: view.rowH
        z: span > 1 ? 1 : 0
        color: picked ? Theme.selBg
             : bg !== "" ? "#" + bg
             : c !== null && c.ch === true ? "#EEF4FC" : "transparent"
        border.width: picked ? 1.5 : 0
        border.color: Theme.brand

        Rectangle {
            objectName: "cellLine"
            visible: !cell.covered
            width: 1
            height: parent.height
            color: Theme.lineSoft
        }
        PText {
            objectName: "cellText"
            visible: cell.c !== null && !cell.covered
            x: 6
            width: C.spanWidth(view.cols, cell.index, cell.span) - 12
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: {
                const al = C.cellAlign(cell.c)
                return al === "center" ? Text.AlignHCenter : al === "right" ? Text.AlignRight : Text.AlignLeft
            }
            elide: Text.ElideRight
            text: visible ? C.str(cell.c.t) : ""
            size: 11.5
            weight: cell.c !== null && cell.c.b === true ? 700 : 400
            font.italic: cell.c !== null && cell.c.i === true
            color: cell.kind === "e" ? Theme.brandDark
                 : cell.kind === "u" ? Theme.faint
                 : cell.fg !== "" ? "#" + cell.fg : Theme.ink
        }
    }
}
