import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The report and totals tabs of the quantity view. The report ("report")
// shows the view's groups of markings with the sums it adds up itself; the
// totals of a part ("kol", "kola", "kold", "kolm", "vik") show the model's
// ready-made list, which comes formatted. Neither reacts to the pointer.
Flickable {
    id: tab
    objectName: kind === "report" ? "reportTab" : "totalTab"
    property Item host: null
    property string kind: "report"

    readonly property var d: host ? host.d : ({})
    readonly property var head: headOf(kind)
    readonly property var lines: kind === "report" ? reportLines() : totalLines()
    // The closing bold row's cells; null where the tab has none.
    readonly property var boldCells: boldOf(kind)
    readonly property string emptyText: kind === "kola" ? "Още няма маркировки на архитектурата."
                                      : kind === "kold" ? "Още няма маркировки на дървените конструкции."
                                      : kind === "kolm" ? "Още няма маркировки на металните конструкции." : ""

    clip: true
    contentWidth: width
    contentHeight: column.height + 12
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: PScrollBar { dark: true }

    function textOf(v) { return v === undefined || v === null ? "" : String(v) }
    function figure(v) { return v === undefined || v === null || String(v) === "" ? "0" : String(v) }
    function listOf(v) { return host ? host.listOf(v) : [] }
    // A sum with dec decimals, or the plain number for dec < 0; empty when
    // the sum is 0, for the cells that are not always written.
    function unlessZero(v, dec) { return v === 0 ? "" : dec < 0 ? host.plainNum(v) : host.num(v, dec) }

    function headOf(k) {
        if (!host)
            return { first: "", heads: [] }
        if (k === "report") {
            const heads = host.isVik ? ["Маркировки", "Бройки", "Дължина, m", "Изкоп, m³", "Засипка, m³", "Укрепване, m²"]
                        : host.isSteel ? ["Брой", "Тегло, kg", "Повърхност, m²"]
                        : host.isWood ? ["Брой", "Парчета", "Дължина, m", "Площ, m²", "Обем, m³"]
                        : host.isArh ? ["Брой", "m²", "m", "бр."]
                        : ["Брой", "Площ, m²", "Периметър, m", "Обем, m³", "Обрамч., m²"]
            return { first: "Група", heads: heads }
        }
        switch (k) {
        case "kola": return { first: "Раздел · вид", heads: ["Мярка", "Бруто", "Отвори", "Нето"] }
        case "kold": return { first: "Вид (раздел)", heads: ["Парчета", "Дължина, m", "Площ, m²", "Обем, m³"] }
        case "kolm": return { first: "Вид (раздел)", heads: ["Тегло, kg", "Повърхност, m²"] }
        case "vik": return { first: "Мрежа · тръба или съоръжение", heads: ["Брой", "Дължина, m", "Изкоп, m³", "Засипка, m³", "Укрепване, m²"] }
        }
        return { first: "Ниво · вид", heads: ["Брой", "Площ, m²", "Обем, m³", "Обрамч., m²"] }
    }

    // Display lines: name, swatch, cells, and for the rows with a detail
    // line its text and whether it shows.
    function reportLines() {
        if (!host)
            return []
        const squares = host.groupBy === 0 || host.groupBy === 1
        return host.report.map(g => {
            let cells
            if (host.isVik)
                cells = [String(g.count), unlessZero(g.pcs, -1), unlessZero(g.length, 2), unlessZero(g.excavation, 2),
                         unlessZero(g.backfill, 2), unlessZero(g.shoring, 2)]
            else if (host.isSteel)
                cells = [String(g.count), host.num(g.weight, 2), unlessZero(g.surface, 2)]
            else if (host.isWood)
                cells = [String(g.count), unlessZero(g.pieces, -1), unlessZero(g.length, 2), unlessZero(g.area, 3),
                         host.num(g.volume, 3)]
            else if (host.isArh)
                cells = [String(g.count), unlessZero(g.m2, 3), unlessZero(g.m, 2), unlessZero(g.pcs, -1)]
            else
                cells = [String(g.count), host.num(g.area, 3), host.num(g.perimeter, 3), host.num(g.volume, 3),
                         host.num(g.frame, 3)]
            return { name: g.name, swatch: squares ? g.color : "", cells: cells, detailed: false, detail: "", detailShown: false }
        })
    }
    function totalLines() {
        const t = textOf
        switch (kind) {
        case "kola":
            return listOf(d.arhTotals).map(r => {
                const parts = []
                if (t(r.extra) !== "")
                    parts.push(t(r.extra))
                if (t(r.levels) !== "")
                    parts.push("по нива: " + t(r.levels))
                const detail = parts.join(" · ")
                return { name: t(r.group) + " · " + t(r.type), swatch: t(r.color),
                         cells: [t(r.unit), t(r.gross), t(r.openings), t(r.net)],
                         detailed: true, detail: detail, detailShown: detail !== "" }
            })
        case "kold":
            return listOf(d.woodTotals).map(r => {
                const detail = t(r.group) + (t(r.levels) !== "" ? " · по нива: " + t(r.levels) : "")
                return { name: t(r.type), swatch: t(r.color), cells: [t(r.pieces), t(r.length), t(r.area), t(r.volume)],
                         detailed: true, detail: detail, detailShown: detail !== "" }
            })
        case "kolm":
            return listOf(d.steelTotals).map(r => {
                const detail = t(r.group) + (t(r.profiles) !== "" ? " · " + t(r.profiles) : "")
                return { name: t(r.type), swatch: t(r.color), cells: [t(r.weight), t(r.surface)],
                         detailed: true, detail: detail, detailShown: true }
            })
        case "vik":
            return listOf(d.vikTotals).map(r => ({ name: t(r.net) + " · " + t(r.name), swatch: t(r.color),
                                                   cells: [t(r.count), t(r.length), t(r.exc), t(r.back), t(r.shor)],
                                                   detailed: false, detail: "", detailShown: false }))
        }
        return listOf(d.totals).map(r => ({ name: t(r.level) + " · " + t(r.kind), swatch: t(r.color),
                                            cells: [t(r.count), t(r.area), t(r.volume), t(r.frame)],
                                            detailed: false, detail: "", detailShown: false }))
    }
    function boldOf(k) {
        const n = host ? String(host.elements.length) : "0"
        switch (k) {
        case "report":
        case "kola": return null
        case "kold": return ["", "", "", figure(d.timberVolume)]
        case "kolm": return [figure(d.steelWeight), figure(d.steelSurface)]
        case "vik": return [n, figure(d.pipes), figure(d.excavation), "", ""]
        }
        return [n, figure(d.area), figure(d.volume), figure(d.frame)]
    }

    // A line of figures: an optional colour square, the name and one
    // right-aligned cell per figure, 92 wide like the head's.
    component SumRow: RowLayout {
        id: sumRow
        property string name: ""
        property string swatch: ""
        property var cells: []
        property bool bold: false
        spacing: 0
        Rectangle {
            objectName: "swatch"
            visible: sumRow.swatch !== ""
            Layout.preferredWidth: 10
            Layout.preferredHeight: 10
            Layout.leftMargin: 4
            Layout.rightMargin: 6
            Layout.alignment: Qt.AlignVCenter
            radius: 2
            color: sumRow.swatch !== "" ? sumRow.swatch : "transparent"
        }
        PText {
            objectName: "sumName"
            Layout.fillWidth: true
            Layout.minimumWidth: 80
            Layout.alignment: Qt.AlignVCenter
            leftPadding: sumRow.swatch === "" ? 4 : 0
            text: sumRow.name
            size: 12
            weight: sumRow.bold ? 700 : 500
            color: "#FFFFFF"
            elide: Text.ElideRight
        }
        Repeater {
            model: sumRow.cells
            PText {
                required property var modelData
                objectName: "sumCell"
                Layout.preferredWidth: 92
                Layout.alignment: Qt.AlignVCenter
                rightPadding: 8
                horizontalAlignment: Text.AlignRight
                text: modelData === undefined || modelData === null ? "" : String(modelData)
                size: 12
                weight: 600
                color: "#FFFFFF"
                elide: Text.ElideRight
            }
        }
    }
    component SumHead: RowLayout {
        id: sumHead
        property string first: ""
        property var heads: []
        spacing: 0
        TableHeader {
            dark: true
            text: sumHead.first
            Layout.fillWidth: true
            Layout.minimumWidth: 80
            Layout.preferredHeight: 28
            leftPadding: 4
            elide: Text.ElideRight
        }
        Repeater {
            model: sumHead.heads
            TableHeader {
                required property var modelData
                dark: true
                text: modelData
                horizontalAlignment: Text.AlignRight
                Layout.preferredWidth: 92
                Layout.preferredHeight: 28
                rightPadding: 8
                elide: Text.ElideRight
            }
        }
    }

    Column {
        id: column
        objectName: "sumColumn"
        x: 10
        y: 4
        width: tab.width - 20
        spacing: 0

        SumHead {
            objectName: "sumHead"
            width: column.width
            first: tab.head.first
            heads: tab.head.heads
        }
        Repeater {
            objectName: "sumLines"
            model: tab.lines
            Rectangle {
                id: line
                required property var modelData
                required property int index
                readonly property var l: modelData
                objectName: "sumLine" + index
                width: column.width
                height: l.detailed ? inner.implicitHeight + 8 : 28
                color: index % 2 === 0 ? Qt.rgba(1, 1, 1, 0.03) : "transparent"
                ColumnLayout {
                    id: inner
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    SumRow {
                        objectName: "sumRow"
                        Layout.fillWidth: true
                        Layout.preferredHeight: line.l.detailed ? 24 : 28
                        name: line.l.name
                        swatch: line.l.swatch
                        cells: line.l.cells
                    }
                    PText {
                        objectName: "detail"
                        visible: line.l.detailed && line.l.detailShown
                        Layout.fillWidth: true
                        leftPadding: 20
                        text: line.l.detail
                        size: 11
                        color: Theme.darkMuted
                        elide: Text.ElideRight
                    }
                }
            }
        }
        Item {
            objectName: "sumSeparator"
            visible: tab.boldCells !== null
            width: column.width
            height: 3
            Rectangle {
                y: 2
                width: parent.width
                height: 1
                color: Qt.rgba(1, 1, 1, 0.15)
            }
        }
        SumRow {
            objectName: "allRow"
            visible: tab.boldCells !== null
            width: column.width
            height: 30
            name: "Всичко"
            bold: true
            cells: tab.boldCells !== null ? tab.boldCells : []
        }
        PText {
            objectName: "sumEmpty"
            visible: tab.emptyText !== "" && tab.lines.length === 0
            topPadding: 8
            text: tab.emptyText
            size: 12
            color: Theme.darkMuted
        }
    }
}
