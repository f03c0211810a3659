import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "UsageFormat.js" as Fmt

// The full-window view "Изхарчени токени": the tokens spent through the
// program on this computer in a chosen period, by kind, by day or month, by
// task and by model, from the Usage singleton. Keeps no data of its own.
FullView {
    id: view
    objectName: "usageView"

    property string period: "30"
    property bool confirmClear: false
    property bool allTasks: false
    readonly property var stats: Usage.summary(parseInt(period), Usage.revision)
    readonly property var total: stats.total
    readonly property var series: [
        { key: "input", label: "Вход", color: "#2B5797" },
        { key: "cacheRead", label: "Прочетени от кеша", color: "#7EA6DE" },
        { key: "cacheWrite", label: "Записани в кеша", color: "#C9DBF2" },
        { key: "output", label: "Изход", color: "#16335C" }
    ]
    readonly property real barMax: {
        let most = 0
        for (const d of stats.days || [])
            most = Math.max(most, Number(d.total) || 0)
        return most
    }

    function full(n) { return Fmt.full(n) }
    function compact(n) { return Fmt.compact(n) }
    function percent(x) { return Fmt.percent(x) }

    color: Theme.appBg
    shown: AppState.usageOpen
    onVisibleChanged: confirmClear = false

    // A card of the totals row: a dot of its series, label, value and note.
    component StatCard: Rectangle {
        property string label: ""
        property string value: ""
        property string note: ""
        property color dot: "transparent"

        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 96
        radius: 12
        color: "#FFFFFF"
        border.color: Theme.line

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 4

            RowLayout {
                spacing: 7
                Layout.fillWidth: true
                Rectangle {
                    visible: dot.a > 0
                    implicitWidth: 9
                    implicitHeight: 9
                    radius: 3
                    color: dot
                }
                PText {
                    Layout.fillWidth: true
                    text: label
                    size: 11.5
                    weight: 600
                    color: Theme.muted
                    elide: Text.ElideRight
                }
            }
            PText {
                objectName: "statValue"
                Layout.fillWidth: true
                text: value
                size: 22
                weight: 600
                elide: Text.ElideRight
            }
            PText {
                objectName: "statNote"
                Layout.fillWidth: true
                text: note
                size: 11.5
                color: Theme.faint
                elide: Text.ElideRight
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 68
            color: "#FFFFFF"

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.line
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 22
                anchors.rightMargin: 14
                spacing: 14

                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 11
                    color: Theme.chatTile
                    Icon {
                        anchors.centerIn: parent
                        name: "stacked_bar_chart"
                        size: 22
                        color: Theme.brand
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3
                    PText {
                        text: "Изхарчени токени"
                        size: 17
                        weight: 600
                    }
                    PText {
                        objectName: "usageSubtitle"
                        Layout.fillWidth: true
                        size: 12
                        color: Theme.muted
                        elide: Text.ElideRight
                        text: view.stats.empty
                              ? "Броят се заявките към моделите, направени през ZM Office на този компютър."
                              : "Заявките към моделите през ZM Office на този компютър — от "
                                + view.stats.since + " г."
                    }
                }

                SegmentedTabs {
                    objectName: "usagePeriod"
                    model: [{ id: "1", label: "Днес" }, { id: "7", label: "7 дни" },
                            { id: "30", label: "30 дни" }, { id: "0", label: "Всичко" }]
                    current: view.period
                    onSelected: id => view.period = id
                }

                IconButton {
                    objectName: "usageClose"
                    icon: "close"
                    iconSize: 19
                    hoverColor: Theme.tabsBg
                    tip: "Затвори (Esc)"
                    onClicked: AppState.usageOpen = false
                }
            }
        }

        Flickable {
            id: flick
            objectName: "usageFlick"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: body.height + 44
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: PScrollBar {}

            Column {
                id: body
                x: 22
                y: 22
                width: flick.width - 44
                spacing: 16

                RowLayout {
                    objectName: "usageTotals"
                    width: body.width
                    spacing: 12

                    StatCard {
                        label: "Общо токени"
                        value: view.compact(view.total.total)
                        note: view.full(view.total.requests)
                              + (view.total.requests === 1 ? " заявка" : " заявки")
                    }
                    StatCard {
                        label: view.series[0].label
                        dot: view.series[0].color
                        value: view.compact(view.total.input)
                        note: "без кеширания"
                    }
                    StatCard {
                        label: view.series[1].label
                        dot: view.series[1].color
                        value: view.compact(view.total.cacheRead)
                        note: view.percent(view.total.cacheShare) + " от целия вход"
                    }
                    StatCard {
                        label: view.series[2].label
                        dot: view.series[2].color
                        value: view.compact(view.total.cacheWrite)
                        note: "за следващите заявки"
                    }
                    StatCard {
                        label: view.series[3].label
                        dot: view.series[3].color
                        value: view.compact(view.total.output)
                        note: "отговори и обмисляне"
                    }
                }

                UsageChart {
                    width: body.width
                    usage: view
                }

                UsageTables {
                    width: body.width
                    usage: view
                }
            }
        }
    }
}
