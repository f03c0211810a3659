pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import ZMOffice

// The card of one model provider in the settings: the key (entered, checked,
// replaced or removed), the provider's model list and the thinking effort.
// The provider settings object does the work and keeps the data; the card
// keeps only whether the key field is open and whether it shows the key.
Rectangle {
    id: card
    required property QtObject ps
    property string subtitle: ""
    property string keyPlaceholder: ""
    property string effortNote: ""
    // Set once at creation; afterwards only the buttons and keyChanged()
    // move it.
    property bool editing: false
    property bool showKey: false

    // "checking" over "error" over a saved key; "none" without one.
    readonly property string pillState: ps.keyStatus === "checking" ? "checking"
                                      : ps.keyStatus === "error" ? "error"
                                      : ps.hasKey ? "ok" : "none"
    readonly property bool checking: ps.keyStatus === "checking"
    readonly property bool canSave: keyField.text.trim() !== "" && !checking

    function saveKey() { ps.saveKey(keyField.text) }

    function openKeyField() {
        editing = true
        keyField.forceActiveFocus()
    }

    function cancelKey() {
        editing = false
        keyField.text = ""
    }

    color: "#FFFFFF"
    radius: 12
    border.width: 1
    border.color: Theme.line
    implicitHeight: col.implicitHeight + 32

    Component.onCompleted: editing = !ps.hasKey

    component Label: PText {
        size: 11.5
        weight: 600
        color: Theme.muted
    }

    Connections {
        target: card.ps
        function onKeyChanged() {
            if (card.ps.hasKey) {
                card.editing = false
                keyField.text = ""
            } else {
                card.editing = true
            }
        }
    }

    ColumnLayout {
        id: col
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        // Header: badge, name and subtitle, status pill.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Rectangle {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                radius: 9
                color: Theme.selBg

                PText {
                    objectName: "badge"
                    anchors.centerIn: parent
                    text: card.ps.name.charAt(0)
                    size: 16
                    weight: 700
                    color: Theme.brand
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 1

                PText {
                    objectName: "title"
                    text: card.ps.name
                    size: 14
                    weight: 600
                }
                PText {
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    text: card.subtitle
                    size: 11.5
                    color: Theme.muted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            Rectangle {
                id: pill
                objectName: "pill"
                readonly property string state_: card.pillState
                Layout.preferredHeight: 24
                Layout.preferredWidth: pillRow.implicitWidth + 18
                radius: 12
                color: state_ === "ok" ? "#EAF0F8" : state_ === "error" ? "#FBEDEC" : "#F0F3F7"

                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 5

                    Spinner {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: pill.state_ === "checking"
                        size: 13
                        color: Theme.brand
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: pill.state_ !== "checking"
                        size: 14
                        name: pill.state_ === "ok" ? "check_circle"
                            : pill.state_ === "error" ? "error" : "key"
                        color: pill.state_ === "ok" ? Theme.brand
                             : pill.state_ === "error" ? Theme.danger : Theme.faint
                    }
                    PText {
                        objectName: "pillText"
                        anchors.verticalCenter: parent.verticalCenter
                        size: 11.5
                        weight: 600
                        text: pill.state_ === "ok" ? "Свързан"
                            : pill.state_ === "error" ? "Грешка"
                            : pill.state_ === "checking" ? "Проверка…" : "Без ключ"
                        color: pill.state_ === "ok" ? Theme.brandDark
                             : pill.state_ === "error" ? Theme.danger : Theme.muted
                    }
                }
            }
        }

        // Key: the saved key's hint or the entry field, then the status.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            Label { text: "API ключ" }

            RowLayout {
                objectName: "savedKeyRow"
                visible: !card.editing
                Layout.fillWidth: true
                spacing: 8

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 36
                    radius: 8
                    color: Theme.sidebarBg
                    border.width: 1
                    border.color: Theme.line

                    Row {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8

                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "lock"
                            size: 16
                            color: Theme.muted
                        }
                        PText {
                            objectName: "keyHint"
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.ps.keyHint
                            mono: true
                            size: 12.5
                            color: Theme.ink2
                        }
                    }
                }
                PButton {
                    objectName: "changeButton"
                    text: "Смени"
                    icon: "key"
                    onClicked: card.openKeyField()
                }
                PButton {
                    objectName: "removeButton"
                    text: "Премахни"
                    variant: "danger"
                    onClicked: card.ps.clearKey()
                }
            }

            RowLayout {
                objectName: "keyEntryRow"
                visible: card.editing
                Layout.fillWidth: true
                spacing: 8

                PTextField {
                    id: keyField
                    objectName: "keyField"
                    Layout.fillWidth: true
                    placeholderText: card.keyPlaceholder
                    echoMode: card.showKey ? TextInput.Normal : TextInput.Password
                    rightPadding: 40
                    onAccepted: card.saveKey()

                    IconButton {
                        objectName: "showKeyButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        radius: 6
                        hoverColor: Theme.hoverBg
                        iconSize: 17
                        icon: card.showKey ? "visibility_off" : "visibility"
                        tip: card.showKey ? "Скрий" : "Покажи"
                        onClicked: card.showKey = !card.showKey
                    }
                }
                PButton {
                    objectName: "saveButton"
                    text: "Запази и провери"
                    variant: "primary"
                    busy: card.checking
                    interactive: card.canSave
                    onClicked: card.saveKey()
                }
                PButton {
                    objectName: "cancelButton"
                    visible: card.ps.hasKey
                    text: "Отказ"
                    variant: "ghost"
                    onClicked: card.cancelKey()
                }
            }

            RowLayout {
                objectName: "statusLine"
                visible: card.ps.keyStatusText !== ""
                Layout.fillWidth: true
                spacing: 6

                Icon {
                    Layout.alignment: Qt.AlignTop
                    visible: !card.checking
                    size: 15
                    name: card.ps.keyStatus === "error" ? "error" : "check_circle"
                    color: card.ps.keyStatus === "error" ? Theme.danger : Theme.brand
                }
                PText {
                    objectName: "statusText"
                    Layout.fillWidth: true
                    text: card.ps.keyStatusText
                    size: 12
                    color: card.ps.keyStatus === "error" ? Theme.danger : Theme.muted
                    wrapMode: Text.Wrap
                }
            }
        }

        // Model: the list's age, the choice with its reload button, and a
        // warning when a fetched list lacks the chosen model.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLayout {
                Layout.fillWidth: true

                Label { text: "Модел" }
                Item { Layout.fillWidth: true }
                PText {
                    objectName: "modelsUpdated"
                    Layout.maximumWidth: 380
                    text: card.ps.modelsUpdatedText
                    size: 11
                    color: Theme.faint
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                PComboBox {
                    id: modelBox
                    objectName: "modelBox"
                    Layout.fillWidth: true
                    model: card.ps.models
                    fallbackText: card.ps.modelName

                    // Follows the chosen model; none is current when the
                    // list lacks it.
                    function sync() { currentIndex = indexOfValue(card.ps.model) }

                    Component.onCompleted: sync()
                    onActivated: index => card.ps.model = String(card.ps.models[index].id)

                    Connections {
                        target: card.ps
                        function onModelChanged() { modelBox.sync() }
                        function onModelsChanged() { modelBox.sync() }
                    }
                }

                IconButton {
                    id: reload
                    objectName: "reloadButton"
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    radius: 8
                    border.width: 1
                    border.color: Theme.line
                    hoverColor: Theme.hoverBg
                    icon: "refresh"
                    iconSize: 19
                    tip: "Обнови списъка от " + card.ps.name
                    interactive: card.ps.hasKey && !card.ps.modelsLoading
                    opacity: interactive ? 1 : 0.45
                    onClicked: card.ps.refreshModels()

                    Spinner {
                        anchors.centerIn: parent
                        visible: card.ps.modelsLoading
                        size: 18
                        color: Theme.brand
                    }
                }
            }

            PText {
                objectName: "modelMissing"
                visible: card.ps.modelMissing
                Layout.fillWidth: true
                text: "Моделът „" + card.ps.model + "“ вече не е в списъка на доставчика — изберете друг."
                size: 12
                color: Theme.danger
                wrapMode: Text.Wrap
            }
        }

        // Effort: the chosen model's levels, or why there are none.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            Label { text: "Натоварване" }

            SegmentedTabs {
                objectName: "effortTabs"
                visible: card.ps.effortOptions.length > 0
                model: card.ps.effortOptions
                current: card.ps.effectiveEffort
                itemHeight: 28
                itemPadding: 12
                fontSize: 12
                onSelected: id => card.ps.effort = id
            }

            PText {
                objectName: "effortNote"
                Layout.fillWidth: true
                text: card.ps.effortOptions.length > 0 ? card.effortNote
                                                        : "Моделът няма настройка за натоварването."
                size: 11.5
                color: Theme.faint
                wrapMode: Text.Wrap
            }
        }
    }
}
