import QtQuick
import QtQuick.Layouts
import ZMOffice

// The lower half of the usage view: the tables by task and by model, the
// note on what is counted and the clearing of the statistics after a
// confirming second click.
Column {
    id: tables
    // The usage view: its summary, flags and number formats.
    required property var usage
    readonly property var tasks: usage.stats.tasks || []
    readonly property var models: usage.stats.models || []
    readonly property var shownTasks: usage.allTasks ? tasks : tasks.slice(0, 10)
    readonly property string emptyText: usage.stats.empty
                                        ? "Статистиката започва от първата заявка след това обновление."
                                        : "Няма заявки за избрания период."

    spacing: 16

    component Cell: PText {
        Layout.preferredWidth: 120
        horizontalAlignment: Text.AlignRight
        size: 12.5
        elide: Text.ElideRight
    }

    component Head: PText {
        Layout.preferredWidth: 120
        horizontalAlignment: Text.AlignRight
        size: 11
        weight: 600
        color: Theme.muted
    }

    // A card frame: white, rounded and bordered, as high as its column.
    component TableCard: Rectangle {
        default property alias rows: inner.data
        width: parent.width
        height: inner.implicitHeight + 2
        radius: 12
        color: "#FFFFFF"
        border.color: Theme.line
        clip: true
        Column {
            id: inner
            x: 1
            y: 1
            width: parent.width - 2
            spacing: 0
        }
    }

    // The 1-px line across the top of a row.
    component TopLine: Rectangle {
        width: parent.width
        height: 1
        color: Theme.lineSoft
    }

    // A band or row whose cells stand in one row with margins 18.
    component CellRow: RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        spacing: 12
    }

    // The title of a card, with an optional count beside it.
    component CardTitle: Item {
        property alias title: titleText.text
        property alias count: countText.text
        width: parent.width
        height: titleText.implicitHeight + 30
        RowLayout {
            x: 18
            y: 18
            width: parent.width - 36
            spacing: 6
            PText {
                id: titleText
                size: 14
                weight: 600
            }
            PText {
                id: countText
                objectName: "taskCount"
                Layout.fillWidth: true
                size: 12
                color: Theme.faint
            }
        }
    }

    component EmptyNote: Item {
        property alias text: note.text
        width: parent.width
        height: note.implicitHeight + 36
        PText {
            id: note
            objectName: "tableEmpty"
            x: 18
            y: 18
            width: parent.width - 36
            size: 12.5
            color: Theme.faint
            wrapMode: Text.WordWrap
        }
    }

    // Two lines in the first column: the name and a faint line below it.
    component NameCell: ColumnLayout {
        property string name: ""
        property string sub: ""
        Layout.fillWidth: true
        Layout.preferredWidth: 200
        spacing: 1
        PText {
            Layout.fillWidth: true
            text: name
            size: 12.5
            weight: 600
            elide: Text.ElideRight
        }
        PText {
            Layout.fillWidth: true
            visible: sub !== ""
            text: sub
            size: 11
            color: Theme.faint
            elide: Text.ElideRight
        }
    }

    TableCard {
        objectName: "tasksCard"

        CardTitle {
            title: "По задачи"
            count: tables.tasks.length === 0 ? ""
                   : "· " + tables.tasks.length + (tables.tasks.length === 1 ? " чат" : " чата")
        }

        Rectangle {
            width: parent.width
            height: 34
            color: Theme.headBg
            CellRow {
                Head { text: "Задача"; horizontalAlignment: Text.AlignLeft
                       Layout.fillWidth: true; Layout.preferredWidth: 200 }
                Head { text: "Последно"; Layout.preferredWidth: 80 }
                Head { text: "Заявки"; Layout.preferredWidth: 70 }
                Head { text: "Вход"; Layout.preferredWidth: 105 }
                Head { text: "От кеша"; Layout.preferredWidth: 105 }
                Head { text: "В кеша"; Layout.preferredWidth: 105 }
                Head { text: "Изход"; Layout.preferredWidth: 105 }
                Head { text: "Общо"; Layout.preferredWidth: 110 }
                Head { text: "Дял"; horizontalAlignment: Text.AlignLeft
                       Layout.preferredWidth: 110; Layout.maximumWidth: 110 }
            }
        }

        Repeater {
            model: tables.shownTasks

            Rectangle {
                id: taskRow
                objectName: "taskRow"
                required property var modelData
                // The chat still exists: the row opens it.
                readonly property bool live: String(modelData.chat || "") !== "" && !modelData.note
                width: parent.width
                height: 46
                color: live && rowArea.containsMouse ? Theme.hoverBg : "transparent"

                TopLine {}

                CellRow {
                    NameCell { name: taskRow.modelData.title; sub: taskRow.modelData.note || "" }
                    Cell { text: taskRow.modelData.last; color: Theme.muted; Layout.preferredWidth: 80 }
                    Cell { text: tables.usage.full(taskRow.modelData.requests); Layout.preferredWidth: 70 }
                    Cell { text: tables.usage.full(taskRow.modelData.input); Layout.preferredWidth: 105 }
                    Cell { text: tables.usage.full(taskRow.modelData.cacheRead); Layout.preferredWidth: 105 }
                    Cell { text: tables.usage.full(taskRow.modelData.cacheWrite); Layout.preferredWidth: 105 }
                    Cell { text: tables.usage.full(taskRow.modelData.output); Layout.preferredWidth: 105 }
                    Cell { text: tables.usage.full(taskRow.modelData.total); weight: 600
                           Layout.preferredWidth: 110 }
                    RowLayout {
                        Layout.preferredWidth: 110
                        Layout.maximumWidth: 110
                        spacing: 8
                        Item {
                            id: track
                            Layout.fillWidth: true
                            implicitHeight: 6
                            Rectangle {
                                anchors.fill: parent
                                radius: 3
                                color: Theme.lineSoft
                            }
                            Rectangle {
                                objectName: "shareFill"
                                height: parent.height
                                width: Math.max(2, track.width * (Number(taskRow.modelData.share) || 0))
                                radius: 3
                                color: Theme.brand
                            }
                        }
                        PText {
                            objectName: "shareText"
                            Layout.preferredWidth: 38
                            horizontalAlignment: Text.AlignRight
                            text: tables.usage.percent(taskRow.modelData.share)
                            size: 11.5
                            color: Theme.muted
                        }
                    }
                }

                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    enabled: taskRow.live
                    hoverEnabled: taskRow.live
                    cursorShape: taskRow.live ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: {
                        AppState.selectSession(taskRow.modelData.chat)
                        AppState.usageOpen = false
                    }
                }
            }
        }

        Rectangle {
            objectName: "showAllTasks"
            visible: tables.tasks.length > 10
            width: parent.width
            height: visible ? 40 : 0
            color: showAllArea.containsMouse ? Theme.hoverBg : "transparent"

            TopLine {}

            PText {
                objectName: "showAllText"
                anchors.centerIn: parent
                text: tables.usage.allTasks ? "Само първите 10" : "Покажи всички " + tables.tasks.length
                size: 12
                weight: 600
                color: Theme.brand
            }

            MouseArea {
                id: showAllArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: tables.usage.allTasks = !tables.usage.allTasks
            }
        }

        EmptyNote {
            visible: tables.tasks.length === 0
            text: tables.emptyText
        }
    }

    TableCard {
        objectName: "modelsCard"

        CardTitle { title: "По модели" }

        Rectangle {
            width: parent.width
            height: 34
            color: Theme.headBg
            CellRow {
                Head { text: "Модел"; horizontalAlignment: Text.AlignLeft
                       Layout.fillWidth: true; Layout.preferredWidth: 200 }
                Head { text: "Заявки"; Layout.preferredWidth: 80 }
                Head { text: "Вход" }
                Head { text: "От кеша" }
                Head { text: "В кеша" }
                Head { text: "Изход" }
                Head { text: "Общо" }
                Head { text: "Кеш"; Layout.preferredWidth: 60 }
            }
        }

        Repeater {
            model: tables.models

            Rectangle {
                id: modelRow
                objectName: "modelRow"
                required property var modelData
                width: parent.width
                height: 46
                color: "transparent"

                TopLine {}

                CellRow {
                    NameCell { name: modelRow.modelData.name; sub: modelRow.modelData.provider }
                    Cell { text: tables.usage.full(modelRow.modelData.requests); Layout.preferredWidth: 80 }
                    Cell { text: tables.usage.full(modelRow.modelData.input) }
                    Cell { text: tables.usage.full(modelRow.modelData.cacheRead) }
                    Cell { text: tables.usage.full(modelRow.modelData.cacheWrite) }
                    Cell { text: tables.usage.full(modelRow.modelData.output) }
                    Cell { text: tables.usage.full(modelRow.modelData.total); weight: 600 }
                    Cell {
                        objectName: "cacheShare"
                        text: tables.usage.percent(modelRow.modelData.cacheShare)
                        color: Theme.brand
                        Layout.preferredWidth: 60
                    }
                }
            }
        }

        EmptyNote {
            visible: tables.models.length === 0
            text: tables.emptyText
        }
    }

    RowLayout {
        objectName: "usageClosing"
        width: tables.width
        spacing: 12

        PText {
            Layout.fillWidth: true
            text: "Броят се токените, върнати от доставчика за всяка заявка (и на подагентите). "
                  + "Заявки, направени извън ZM Office със същия ключ, не влизат тук. "
                  + "Данните се пазят само на този компютър."
            size: 11.5
            lh: 1.45
            color: Theme.faint
            wrapMode: Text.Wrap
        }

        PButton {
            objectName: "cancelClear"
            visible: !tables.usage.stats.empty && tables.usage.confirmClear
            text: "Отказ"
            variant: "secondary"
            onClicked: tables.usage.confirmClear = false
        }

        PButton {
            objectName: "clearButton"
            visible: !tables.usage.stats.empty
            icon: "delete"
            text: tables.usage.confirmClear ? "Изтрий всичко" : "Изчисти статистиката"
            variant: tables.usage.confirmClear ? "danger" : "secondary"
            onClicked: {
                if (!tables.usage.confirmClear) {
                    tables.usage.confirmClear = true
                    return
                }
                Usage.clear()
                tables.usage.confirmClear = false
            }
        }
    }
}
