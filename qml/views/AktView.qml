import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The site data and the acts of the current chat's order: a strip of cards
// (the site data first, then every act) and the selected item drawn as a
// printed form page. The view stores nothing: it shows Orders.acts and
// hands saving to AppState. Only the output of rich(), whose every value
// went through esc(), is shown as rich text; all other texts are plain, so
// document text never turns into markup or a fetched image.
Item {
    id: view
    objectName: "aktView"

    readonly property string orderId: AppState.cur !== null && AppState.cur !== undefined && AppState.cur.orderId
                                      ? String(AppState.cur.orderId) : ""
    readonly property var d: orderId !== "" ? mapOf(Orders.acts(orderId, Orders.revision)) : ({})
    readonly property var acts: listOf(d.acts)
    readonly property var site: mapOf(d.data)
    property string sel: ""
    readonly property var selAct: acts.find(a => a && String(a.id) === sel) ?? null
    readonly property bool showData: sel === "akt-danni" || (sel !== "" && selAct === null)
    readonly property var notes: (selAct !== null ? listOf(selAct.issues) : []).concat(listOf(d.issues))

    readonly property var stripItems: [{
        id: "akt-danni", title: "Строеж и участници", date: "",
        short: site.exists === true ? listOf(site.fields).length + " данни · " + listOf(site.persons).length + " лица"
                                    : "още няма",
        st: site.exists === true ? "ok" : "pending"
    }].concat(acts)

    readonly property string subtitle: acts.length + " акта"
                                       + (d.errors !== undefined && Number(d.errors) !== 0 ? " · грешки " + d.errors : "")
                                       + (d.warnings !== undefined && Number(d.warnings) !== 0 ? " · внимание " + d.warnings : "")

    // The serif text of the form pages.
    component Serif: PText {
        property real em: 1
        size: 13 * em
        font.family: Theme.serif
    }

    function listOf(v) { return Array.isArray(v) ? v : (v && typeof v === "object" && v.length !== undefined ? Array.from(v) : []) }
    function mapOf(v) { return v && typeof v === "object" ? v : ({}) }

    // A value made safe for rich text: "&" first, so that nothing already
    // escaped comes through as an entity.
    function esc(s) {
        return (s === undefined || s === null ? "" : String(s))
            .replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
            .replace(/\r\n|\r|\n/g, "<br>")
    }
    // Runs of a form line: filled values blue, empty places pale.
    function rich(runs) {
        let out = ""
        for (const r of listOf(runs)) {
            if (!r)
                continue
            const t = esc(r.t)
            if (r.v === true)
                out += "<span style=\"color:#1F4E9E\">" + t + "</span>"
            else if (r.e === true)
                out += "<span style=\"color:#B4BBC6\">" + t + "</span>"
            else
                out += t
        }
        return out
    }

    function lastOrData() { return Array.isArray(acts) && acts.length > 0 ? String(acts[acts.length - 1].id) : "akt-danni" }
    function listed(id) { return id === "akt-danni" || acts.some(a => a && String(a.id) === id) }

    function applyFocus() {
        if (AppState.aktFocus !== "") {
            sel = AppState.aktFocus
            AppState.aktFocus = ""
        } else if (sel === "") {
            sel = lastOrData()
        }
    }

    function stateIcon(st) {
        return st === "error" ? "error" : st === "warn" ? "warning" : st === "pending" ? "edit_note" : "check_circle"
    }
    function stateColor(st) {
        return st === "error" ? Theme.danger : st === "warn" ? "#B45309" : st === "pending" ? Theme.faint : Theme.brand
    }
    function borderOf(hovered, selected, st) {
        if (hovered && !selected)
            return "#9DB2CC"
        if (selected)
            return st === "error" ? Theme.danger : Theme.brand
        return st === "error" ? "#F0C9C6" : Theme.line
    }

    // The bindings settle while the view is made; the selection starts once
    // it is complete.
    property bool ready: false
    Component.onCompleted: {
        applyFocus()
        ready = true
    }
    onActsChanged: if (ready && (sel === "" || !listed(sel))) sel = lastOrData()
    // A chat switch may keep this view: the new order's acts choose again.
    onOrderIdChanged: {
        if (!ready)
            return
        applyFocus()
        if (!listed(sel))
            sel = lastOrData()
    }
    Connections {
        target: AppState
        function onAktFocusChanged() {
            if (AppState.aktFocus !== "")
                view.applyFocus()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PreviewBar {
            id: bar
            objectName: "previewBar"
            Layout.fillWidth: true
            icon: "gavel"
            title: "Актове и протоколи (Наредба № 3)"
            subtitle: view.subtitle
            notes: view.notes

            PButton {
                objectName: "wordButton"
                visible: view.selAct !== null
                text: "Word…"
                icon: "description"
                tip: "Избраният акт в Word…"
                onClicked: AppState.saveActs(view.orderId, String(view.selAct.id))
            }
            PButton {
                objectName: "zamrikButton"
                text: "Zamrik…"
                icon: "download"
                enabled: view.acts.length > 0
                tip: "Всички актове в един файл .act за Zamrik 7 — чертежите стават скици, които се редактират там"
                onClicked: AppState.saveActs(view.orderId, "", "act")
            }
            PButton {
                objectName: "allWordButton"
                text: "Всички в Word…"
                icon: "download"
                variant: "primary"
                enabled: view.acts.length > 0
                onClicked: AppState.saveActs(view.orderId, "")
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
                    objectName: "strip"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 94
                    color: Theme.headBg
                    topLeftRadius: 9
                    topRightRadius: 9
                    bottomLeftRadius: 0
                    bottomRightRadius: 0

                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: Theme.line
                    }

                    ListView {
                        id: cards
                        objectName: "cards"
                        x: 10
                        y: 10
                        width: parent.width - 20
                        height: 74
                        orientation: ListView.Horizontal
                        spacing: 6
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: view.stripItems
                        ScrollBar.horizontal: PScrollBar {}

                        delegate: Item {
                            id: actCard
                            required property var modelData
                            required property int index
                            readonly property string itemId: String(modelData.id)
                            readonly property string st: String(modelData.st ?? "ok")
                            readonly property bool selected: itemId === view.sel
                            readonly property alias secondLine: second
                            width: index === 0 ? 168
                                   : Math.max(130, Math.min(200, Math.max(Math.min(second.implicitWidth, 180),
                                                                          dateLine.implicitWidth) + 20))
                            height: 74

                            ShadowRect {
                                anchors.fill: parent
                                visible: actCard.selected
                                radius: 9
                                blur: 0.4
                                offsetY: 4
                                shadowOpacity: 0.10
                            }
                            Rectangle {
                                objectName: "frame"
                                anchors.fill: parent
                                radius: 9
                                color: actCard.selected ? "#FFFFFF" : "#FAFBFC"
                                border.width: 1.5
                                border.color: view.borderOf(area.containsMouse, actCard.selected, actCard.st)
                            }
                            Column {
                                x: 10
                                y: 8
                                width: parent.width - 20
                                spacing: 4

                                Item {
                                    width: parent.width
                                    height: 16
                                    PText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width - 20
                                        text: String(actCard.modelData.title ?? "")
                                        size: 12
                                        weight: 700
                                        color: Theme.brandDark
                                        elide: Text.ElideRight
                                    }
                                    Icon {
                                        objectName: "stateIcon"
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        size: 16
                                        name: view.stateIcon(actCard.st)
                                        color: view.stateColor(actCard.st)
                                    }
                                }
                                PText {
                                    id: second
                                    width: Math.min(implicitWidth, 180)
                                    text: actCard.modelData.name ? String(actCard.modelData.name)
                                                                 : String(actCard.modelData.short ?? "")
                                    size: 11
                                    color: Theme.muted
                                    elide: Text.ElideRight
                                }
                                PText {
                                    id: dateLine
                                    text: actCard.modelData.date ? String(actCard.modelData.date) : " "
                                    size: 11.5
                                    weight: 600
                                }
                            }
                            MouseArea {
                                id: area
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: view.sel = actCard.itemId
                            }
                        }
                    }
                }

                // The page: the site data or the selected act's form blocks.
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Flickable {
                        id: flick
                        objectName: "flick"
                        anchors.fill: parent
                        clip: true
                        contentWidth: width
                        contentHeight: body.height + 40
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: PScrollBar {}

                        Rectangle {
                            width: flick.width
                            height: Math.max(flick.height, flick.contentHeight)
                            color: Theme.paperBg
                        }

                        Item {
                            id: body
                            objectName: "pageBody"
                            y: 18
                            width: Math.min(700, flick.width - 32)
                            x: (flick.width - width) / 2
                            height: page.implicitHeight

                            ShadowRect {
                                anchors.fill: parent
                                blur: 0.9
                                offsetY: 10
                                shadowOpacity: 0.10
                            }
                            Rectangle {
                                anchors.fill: parent
                                color: "#FFFFFF"
                            }

                            Column {
                                id: page
                                objectName: "page"
                                width: body.width
                                topPadding: 36
                                bottomPadding: 44
                                leftPadding: 44
                                rightPadding: 44
                                spacing: 5
                                readonly property real cw: width - 88

                                Column {
                                    objectName: "siteData"
                                    visible: view.showData
                                    width: page.cw
                                    spacing: 6

                                    Serif {
                                        width: page.cw
                                        horizontalAlignment: Text.AlignHCenter
                                        text: "Строеж и участници"
                                        em: 1.2
                                        weight: 700
                                        color: Theme.brandDark
                                        bottomPadding: 10
                                    }
                                    Serif {
                                        objectName: "siteEmpty"
                                        visible: view.site.exists !== true
                                        width: page.cw
                                        wrapMode: Text.Wrap
                                        color: Theme.muted
                                        text: "Още няма данни — помолете асистента да ги извлече от документите на поръчката (разрешение за строеж, договори, проект)."
                                    }
                                    Repeater {
                                        model: view.showData ? view.listOf(view.site.fields) : []
                                        delegate: SiteRow {
                                            required property var modelData
                                            keyText: String(modelData.k ?? "")
                                            valueText: String(modelData.v ?? "")
                                        }
                                    }
                                    Serif {
                                        visible: view.listOf(view.site.persons).length > 0
                                        text: "Лица"
                                        weight: 700
                                        topPadding: 12
                                    }
                                    Repeater {
                                        model: view.showData ? view.listOf(view.site.persons) : []
                                        delegate: SiteRow {
                                            required property var modelData
                                            keyText: String(modelData.role ?? "")
                                            valueText: String(modelData.name ?? "") + (modelData.note ? " (" + modelData.note + ")" : "")
                                        }
                                    }
                                }

                                Repeater {
                                    objectName: "blocks"
                                    model: view.selAct !== null ? view.listOf(view.selAct.blocks) : []
                                    delegate: Loader {
                                        id: bl
                                        required property var modelData
                                        readonly property var b: modelData ?? ({})
                                        readonly property real cw: page.cw
                            readonly property string rt: view.rich(b.runs)
                                        width: page.cw
                                        sourceComponent: {
                                            switch (String(b.k ?? "")) {
                                            case "right": return rightC
                                            case "title": return titleC
                                            case "center": return centerC
                                            case "hint": return hintC
                                            case "heading": case "ahead": return headC
                                            case "table": return tableC
                                            case "sketch": case "image": return sketchC
                                            case "sigs": return sigsC
                                            case "sig": return sigC
                                            case "page": return pageC
                                            default: return paraC
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    component SiteRow: Item {
        property string keyText: ""
        property string valueText: ""
        width: parent ? parent.width : 0
        height: Math.max(leftText.implicitHeight, rightText.implicitHeight) + 4
        Serif {
            id: leftText
            width: 190
            em: 0.9
            color: Theme.muted
            wrapMode: Text.Wrap
            text: parent.keyText
        }
        Serif {
            id: rightText
            x: 200
            width: parent.width - 200
            em: 0.95
            wrapMode: Text.Wrap
            text: parent.valueText
        }
    }

    function firstRun(b) {
        const runs = listOf(b ? b.runs : undefined)
        return runs.length > 0 && runs[0] ? String(runs[0].t ?? "") : ""
    }

    component BlockText: Serif {
        width: parent ? parent.width : 0
        textFormat: Text.RichText
        text: parent ? parent.rt : ""
    }

    Component {
        id: rightC
        BlockText {
            horizontalAlignment: Text.AlignRight
            em: 0.82
            font.italic: true
            color: Theme.muted
        }
    }
    Component {
        id: titleC
        BlockText {
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            em: 1.25
            weight: 700
            color: Theme.brandDark
            topPadding: 12
        }
    }
    Component {
        id: centerC
        BlockText {
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            em: 0.98
            weight: 600
        }
    }
    Component {
        id: hintC
        Serif {
            readonly property var b: parent ? parent.b : ({})
            width: parent ? parent.width : 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            em: 0.72
            font.italic: true
            color: Theme.faint
            text: view.firstRun(b)
        }
    }
    Component {
        id: headC
        BlockText {
            wrapMode: Text.Wrap
            weight: 700
            topPadding: 10
        }
    }
    Component {
        id: paraC
        BlockText {
            horizontalAlignment: Text.AlignJustify
            wrapMode: Text.Wrap
            lh: 1.45
        }
    }

    Component {
        id: tableC
        Column {
            id: tb
            objectName: "table"
            readonly property var b: parent ? parent.b : ({})
            readonly property real cw: parent ? parent.cw : 0
            readonly property var cols: view.listOf(b.cols).map(c => String(c))
            // Names and constructions take the room; a running number little.
            readonly property var weights: cols.map(t => t.startsWith("№") ? 0.55
                                                    : t.startsWith("Наименование") || t.startsWith("Конструкции")
                                                      || t.startsWith("Водещи") ? 2.4 : 1)
            readonly property real weightSum: weights.reduce((s, w) => s + w, 0) || 1
            readonly property var widths: weights.map(w => cw * w / weightSum)
            readonly property var rows: view.listOf(b.rows)
            readonly property var body: rows.length > 0 ? rows : [cols.map(() => ""), cols.map(() => "")]
            width: parent ? parent.width : 0
            topPadding: 4
            bottomPadding: 4

            Repeater {
                model: [tb.cols].concat(tb.body)
                delegate: Row {
                    id: tr
                    objectName: "tableRow"
                    required property var modelData
                    required property int index
                    readonly property bool head: index === 0
                    property real h: 24
                    Repeater {
                        model: view.listOf(tr.modelData)
                        delegate: Rectangle {
                            id: cell
                            objectName: "cell"
                            required property var modelData
                            required property int index
                            width: tb.widths[index] ?? 0
                            height: tr.h
                            color: tr.head ? "#F1F4F8" : "#FFFFFF"
                            border.color: "#9AA4B2"
                            border.width: 0.6
                            Serif {
                                x: 4
                                y: 4
                                width: cell.width - 8
                                wrapMode: Text.Wrap
                                em: 0.78
                                weight: tr.head ? 600 : 400
                                color: tr.head ? Theme.ink : "#1F4E9E"
                                text: String(cell.modelData ?? "")
                                // A row is as tall as its tallest text and never shrinks back.
                                onImplicitHeightChanged: tr.h = Math.max(tr.h, implicitHeight + 8)
                                Component.onCompleted: tr.h = Math.max(tr.h, implicitHeight + 8)
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: sketchC
        Column {
            id: sc
            objectName: "sketch"
            readonly property var b: parent ? parent.b : ({})
            readonly property string img: b.img ? String(b.img) : ""
            width: parent ? parent.width : 0
            spacing: 4
            topPadding: 4

            Rectangle {
                objectName: "sketchFrame"
                visible: sc.img !== ""
                width: sc.width
                height: sk.status === Image.Ready ? Math.min(420, width * sk.implicitHeight / Math.max(1, sk.implicitWidth))
                                                  : 260
                color: "#FFFFFF"
                border.width: 1
                border.color: Theme.lineSoft
                Image {
                    id: sk
                    objectName: "sketchImage"
                    anchors.fill: parent
                    anchors.margins: 2
                    source: sc.img
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    smooth: true
                    mipmap: true
                }
            }
            Rectangle {
                objectName: "sketchPlace"
                visible: sc.img === ""
                width: sc.width
                height: 120
                color: "#FFFFFF"
                border.width: 0.8
                border.color: "#9AA4B2"
                PText {
                    anchors.centerIn: parent
                    text: "(място за скица)"
                    size: 11
                    color: Theme.faint
                }
            }
            Serif {
                objectName: "sketchCaption"
                width: sc.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                em: 0.72
                font.italic: true
                color: Theme.faint
                text: (sc.b.label ? String(sc.b.label) : String(sc.b.caption ?? ""))
                      + (sc.b.file ? " — " + sc.b.file : "")
            }
        }
    }

    Component {
        id: sigsC
        Column {
            id: sg
            objectName: "sigs"
            readonly property var b: parent ? parent.b : ({})
            readonly property real cw: parent ? parent.cw : 0
            width: parent ? parent.width : 0
            topPadding: 10
            spacing: 6

            Serif {
                visible: String(sg.b.label ?? "") !== ""
                em: 0.95
                text: String(sg.b.label ?? "") + ":"
            }
            Flow {
                width: sg.width
                spacing: 14
                Repeater {
                    model: view.listOf(sg.b.signers)
                    delegate: Column {
                        objectName: "signer"
                        required property var modelData
                        readonly property string n: String(modelData.n ?? "")
                        width: (sg.cw - 14) / 2
                        spacing: 2
                        Serif {
                            em: 0.95
                            topPadding: 10
                            text: String(parent.modelData.l ?? "") + ". " + ".".repeat(40)
                        }
                        Serif {
                            objectName: "signerName"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            em: 0.82
                            text: "(" + (parent.n !== "" ? parent.n : " ".repeat(16)) + ")"
                            color: parent.n !== "" ? "#1F4E9E" : Theme.faint
                        }
                    }
                }
            }
        }
    }

    Component {
        id: sigC
        Column {
            readonly property var b: parent ? parent.b : ({})
            width: parent ? parent.width : 0
            topPadding: 16
            Serif {
                em: 0.95
                text: ".".repeat(88)
            }
            Serif {
                width: parent.width
                wrapMode: Text.Wrap
                em: 0.72
                font.italic: true
                color: Theme.faint
                text: view.firstRun(parent.b)
            }
        }
    }

    Component {
        id: pageC
        Item {
            objectName: "pageBreak"
            width: parent ? parent.width : 0
            height: 26
            DashedLine {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                color: Theme.ring
                dashPattern: [3, 3]
                lineWidth: 1
            }
            Rectangle {
                anchors.centerIn: parent
                width: breakLabel.implicitWidth + 12
                height: 16
                color: "#FFFFFF"
                PText {
                    id: breakLabel
                    anchors.centerIn: parent
                    text: "нова страница"
                    size: 10
                    color: Theme.faint
                }
            }
        }
    }
}
