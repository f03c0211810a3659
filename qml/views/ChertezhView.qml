import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The drawings of the current chat's order: a strip with one card per
// detail, sketch or as-built drawing, and the selected one as the picture
// of its sheet with zoom. The bar above holds its check notes and the two
// saves (PDF, and Zamrik's .detail file). Every picture comes from
// Orders.drawings; the view draws nothing itself.
Item {
    id: view
    objectName: "chertezhView"

    readonly property string orderId: AppState.cur !== null && AppState.cur.orderId ? String(AppState.cur.orderId) : ""
    readonly property var d: orderId !== "" ? (Orders.drawings(orderId, Orders.revision) || {}) : ({})
    readonly property var items: d && d.drawings ? d.drawings : []
    property string sel: ""
    readonly property var cur: findSel(items, sel)
    property real zoom: 1
    readonly property real ratio: cur !== null && cur.ratio > 0 ? cur.ratio : 1.4
    readonly property bool sheetShown: cur !== null && String(cur.image || "") !== ""
    readonly property string zoomText: Math.round(zoom * 100) + " %"
    // The strip is laid out and the selected sheet, if any, has loaded
    // (screenshot runs wait for it).
    readonly property bool ready: strip.width > 0
                                  && (!sheetShown || sheetImage.status === Image.Ready)

    function findSel(list, id) {
        for (let i = 0; i < list.length; ++i) {
            if (list[i] && list[i].id === id)
                return list[i]
        }
        return null
    }

    function choose() {
        if (AppState.chertezhFocus !== "") {
            sel = AppState.chertezhFocus
            AppState.chertezhFocus = ""
        } else if (cur === null) {
            sel = items.length > 0 ? String(items[items.length - 1].id) : ""
        }
    }

    function setZoom(z) { zoom = Math.max(1, Math.min(8, z)) }

    function subtitleFor(count, errors, warnings) {
        let s = count + (count === 1 ? " чертеж" : " чертежа")
        if (errors)
            s += " · грешки " + errors
        if (warnings)
            s += " · внимание " + warnings
        return s
    }

    onItemsChanged: choose()
    onSelChanged: zoom = 1
    Component.onCompleted: choose()

    Connections {
        target: AppState
        function onChertezhFocusChanged() {
            if (AppState.chertezhFocus !== "")
                view.choose()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PreviewBar {
            objectName: "chertezhBar"
            Layout.fillWidth: true
            icon: "architecture"
            title: "Чертежи"
            subtitle: view.subtitleFor(view.items.length, view.d.errors || 0, view.d.warnings || 0)
            notes: view.cur !== null && view.cur.issues ? view.cur.issues : []

            PButton {
                objectName: "pdfButton"
                text: "PDF…"
                icon: "picture_as_pdf"
                variant: "secondary"
                visible: view.cur !== null
                interactive: view.cur !== null && view.cur.st !== "error"
                tip: view.cur !== null && view.cur.exec ? "Листът от проекта с нанесените промени" : "Листът в PDF"
                onClicked: AppState.saveDrawing(view.orderId, view.cur.name, "pdf")
            }
            PButton {
                objectName: "detailButton"
                text: "Zamrik…"
                icon: "download"
                variant: "primary"
                visible: view.cur !== null && !view.cur.exec
                interactive: view.cur !== null && view.cur.st !== "error"
                tip: "Файл .detail — отваря се и се редактира в Zamrik 7"
                onClicked: AppState.saveDrawing(view.orderId, view.cur.name, "detail")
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

                RoundRect {
                    id: strip
                    objectName: "drawingStrip"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 94
                    color: Theme.headBg
                    topLeftRadius: 9
                    topRightRadius: 9

                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: Theme.line
                    }

                    ListView {
                        id: cards
                        objectName: "drawingCards"
                        x: 10
                        y: 10
                        width: strip.width - 20
                        height: 74
                        orientation: ListView.Horizontal
                        spacing: 6
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: view.items
                        ScrollBar.horizontal: PScrollBar {}

                        delegate: Item {
                            id: card
                            required property var modelData
                            readonly property bool selected: modelData.id === view.sel
                            readonly property bool error: modelData.st === "error"
                            // The text column's natural width: the first row with
                            // its icon, the other two at most 220.
                            readonly property real natural: Math.max(headText.implicitWidth + 20,
                                                                     Math.min(220, titleText.implicitWidth),
                                                                     Math.min(220, sheetText.implicitWidth))
                            objectName: "drawingCard"
                            width: Math.max(150, Math.min(240, natural + 20))
                            height: 74

                            ShadowRect {
                                objectName: "cardShadow"
                                anchors.fill: parent
                                visible: card.selected
                                radius: 9
                                blur: .4
                                offsetY: 4
                                shadowOpacity: .10
                            }
                            Rectangle {
                                objectName: "cardBox"
                                anchors.fill: parent
                                radius: 9
                                color: card.selected ? "#FFFFFF" : "#FAFBFC"
                                border.width: 1.5
                                border.color: cardArea.containsMouse && !card.selected ? "#9DB2CC"
                                            : card.selected && card.error ? Theme.danger
                                            : card.selected ? Theme.brand
                                            : card.error ? "#F0C9C6" : Theme.line
                            }
                            Column {
                                id: textCol
                                x: 10
                                y: 8
                                width: card.width - 20
                                spacing: 4

                                Item {
                                    width: parent.width
                                    height: 16

                                    PText {
                                        id: headText
                                        objectName: "cardHead"
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width - 20
                                        text: String(card.modelData.kind || "") + " · " + String(card.modelData.name || "")
                                        textFormat: Text.PlainText
                                        size: 12
                                        weight: 700
                                        color: Theme.brandDark
                                        elide: Text.ElideRight
                                    }
                                    Icon {
                                        objectName: "cardState"
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        size: 16
                                        name: card.error ? "error" : card.modelData.st === "warn" ? "warning" : "check_circle"
                                        color: card.error ? Theme.danger : card.modelData.st === "warn" ? "#B45309" : Theme.brand
                                    }
                                }
                                PText {
                                    id: titleText
                                    objectName: "cardTitle"
                                    width: Math.min(220, textCol.width)
                                    text: String(card.modelData.title || "")
                                    textFormat: Text.PlainText
                                    size: 11
                                    color: Theme.muted
                                    elide: Text.ElideRight
                                }
                                PText {
                                    id: sheetText
                                    objectName: "cardSheet"
                                    width: Math.min(220, textCol.width)
                                    text: String(card.modelData.sheet || "")
                                          + (card.modelData.scales ? " · " + card.modelData.scales : "")
                                    textFormat: Text.PlainText
                                    size: 11
                                    weight: 600
                                    color: Theme.ink
                                    elide: Text.ElideMiddle
                                }
                            }
                            MouseArea {
                                id: cardArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: view.sel = String(card.modelData.id)
                            }
                        }
                    }

                    PText {
                        objectName: "noDrawings"
                        anchors.centerIn: parent
                        visible: view.items.length === 0
                        text: "Още няма чертежи"
                        size: 13
                        color: Theme.muted
                    }
                }

                RoundRect {
                    id: area
                    objectName: "sheetArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: "#EEF1F5"
                    bottomLeftRadius: 9
                    bottomRightRadius: 9
                    clip: true

                    Flickable {
                        id: flick
                        objectName: "sheetFlick"
                        anchors.fill: parent
                        anchors.margins: 1
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        readonly property real fitWidth: Math.max(100, Math.min(width - 32, (height - 32) * view.ratio))
                        readonly property real sheetWidth: fitWidth * view.zoom
                        readonly property real sheetHeight: sheetWidth / view.ratio
                        contentWidth: Math.max(width, sheetWidth + 32)
                        contentHeight: Math.max(height, sheetHeight + 32)
                        ScrollBar.vertical: PScrollBar {}
                        ScrollBar.horizontal: PScrollBar {}

                        // With the Control (Command) key the wheel zooms; without
                        // it the event goes on to the flickable, which scrolls.
                        WheelHandler {
                            objectName: "zoomWheel"
                            target: null
                            acceptedModifiers: Qt.ControlModifier
                            onWheel: event => view.setZoom(event.angleDelta.y > 0 ? view.zoom * 1.2 : view.zoom / 1.2)
                        }

                        Rectangle {
                            id: sheet
                            objectName: "sheet"
                            visible: view.sheetShown
                            x: Math.max(16, (flick.contentWidth - width) / 2)
                            y: Math.max(16, (flick.contentHeight - height) / 2)
                            width: flick.sheetWidth
                            height: flick.sheetHeight
                            color: "#FFFFFF"
                            border.width: 1
                            border.color: "#C9D2DE"

                            Image {
                                id: sheetImage
                                objectName: "sheetImage"
                                anchors.fill: parent
                                anchors.margins: 1
                                source: view.sheetShown ? view.cur.image : ""
                                fillMode: Image.PreserveAspectFit
                                smooth: true
                                mipmap: true
                                asynchronous: true
                                cache: false
                            }
                        }
                    }

                    PText {
                        objectName: "cannotDraw"
                        anchors.centerIn: parent
                        visible: view.cur !== null && !view.sheetShown
                        width: Math.min(520, area.width - 60)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: "Чертежът е с грешки и не може да се изчертае — виж бележките горе."
                        size: 13
                        color: Theme.muted
                    }

                    Rectangle {
                        objectName: "zoomBox"
                        visible: view.sheetShown
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 12
                        height: 34
                        width: zoomRow.implicitWidth + 12
                        radius: 9
                        color: "#FFFFFF"
                        border.width: 1
                        border.color: Theme.line

                        Row {
                            id: zoomRow
                            anchors.centerIn: parent
                            spacing: 2

                            IconButton {
                                objectName: "zoomOut"
                                icon: "remove"
                                tip: "Намали"
                                enabled: view.zoom > 1
                                interactive: enabled
                                onClicked: view.setZoom(view.zoom / 1.4)
                            }
                            PText {
                                objectName: "zoomText"
                                width: 46
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignHCenter
                                text: view.zoomText
                                size: 12
                                weight: 600
                                color: Theme.ink
                            }
                            IconButton {
                                objectName: "zoomIn"
                                icon: "add"
                                tip: "Увеличи"
                                enabled: view.zoom < 8
                                interactive: enabled
                                onClicked: view.setZoom(view.zoom * 1.4)
                            }
                            IconButton {
                                objectName: "zoomFit"
                                icon: "fit_screen"
                                tip: "Целият лист"
                                enabled: view.zoom !== 1
                                interactive: enabled
                                onClicked: view.zoom = 1
                            }
                        }
                    }

                    Rectangle {
                        objectName: "execBox"
                        visible: view.cur !== null && view.cur.exec === true
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        anchors.margins: 12
                        height: 34
                        width: Math.min(execText.implicitWidth + 40, area.width - 220)
                        radius: 9
                        color: "#FFFFFF"
                        border.width: 1
                        border.color: Theme.line

                        readonly property string generated: view.cur !== null ? String(view.cur.generated || "") : ""

                        Icon {
                            objectName: "execIcon"
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            size: 16
                            color: Theme.brand
                            name: parent.generated !== "" ? "check_circle" : "info"
                        }
                        PText {
                            id: execText
                            objectName: "execText"
                            x: 32
                            width: parent.width - 40
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.generated !== "" ? "Във входящите: " + parent.generated
                                                          : "PDF-ът още не е във входящите"
                            textFormat: Text.PlainText
                            size: 12
                            color: Theme.ink
                            elide: Text.ElideMiddle
                        }
                    }
                }
            }
        }
    }
}
