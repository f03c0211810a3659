pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The settings window: a modal popup over the main window with a header and
// a scrolling body of sections. It keeps no data of its own: every value
// belongs to Settings and its two provider settings. Made once by the main
// window, so scroll position and the cards' typed text survive closing.
Popup {
    id: dlg
    objectName: "settingsDialog"
    // Over everything in the window, whoever loads it.
    parent: Overlay.overlay
    modal: true
    focus: true
    padding: 0
    anchors.centerIn: parent
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(720, (parent ? parent.width : 800) - 48)
    height: Math.min(body.implicitHeight + 57, (parent ? parent.height : 700) - 64)

    // Opening reloads a model list only where a key is saved and the list
    // is a day old or was never fetched.
    onOpened: {
        Settings.anthropic.refreshIfStale()
        Settings.deepseek.refreshIfStale()
    }
    onClosed: AppState.settingsOpen = false

    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 140; easing.type: Easing.OutQuad }
            NumberAnimation { property: "scale"; from: 0.98; to: 1; duration: 140; easing.type: Easing.OutQuad }
        }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100; easing.type: Easing.Linear }
    }

    Overlay.modal: Rectangle { color: Qt.rgba(16 / 255, 32 / 255, 64 / 255, 0.35) }

    background: ShadowRect {
        radius: 14
        color: Theme.appBg
        blur: 1
        offsetY: 20
        shadowOpacity: 0.28
    }

    component SectionTitle: PText {
        Layout.topMargin: 10
        size: 10.5
        weight: 600
        color: Theme.muted
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 0.63
    }

    // A card of "Нови чатове": title and description left, a segmented
    // choice right that follows the setting and reports clicks.
    component ChoiceCard: Rectangle {
        id: choice
        property string title: ""
        property string description: ""
        property var choices: []
        property string current: ""
        signal picked(string id)

        Layout.fillWidth: true
        color: "#FFFFFF"
        radius: 12
        border.width: 1
        border.color: Theme.line
        implicitHeight: choiceRow.implicitHeight + 28

        RowLayout {
            id: choiceRow
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.topMargin: 14
            anchors.rightMargin: 14
            anchors.bottomMargin: 14
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                PText {
                    text: choice.title
                    size: 13
                    weight: 600
                }
                PText {
                    Layout.fillWidth: true
                    text: choice.description
                    size: 11.5
                    color: Theme.muted
                    wrapMode: Text.Wrap
                }
            }
            SegmentedTabs {
                objectName: "choiceTabs"
                model: choice.choices
                current: choice.current
                itemHeight: 28
                fontSize: 12.5
                onSelected: id => choice.picked(id)
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        RoundRect {
            objectName: "settingsHeader"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: "#FFFFFF"
            topLeftRadius: 14
            topRightRadius: 14
            bottomLeftRadius: 0
            bottomRightRadius: 0

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.line
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 12
                spacing: 10

                Icon {
                    name: "settings"
                    size: 20
                    color: Theme.brand
                }
                PText {
                    Layout.fillWidth: true
                    text: "Настройки"
                    size: 16
                    weight: 600
                }
                IconButton {
                    objectName: "settingsClose"
                    icon: "close"
                    iconSize: 19
                    hoverColor: Theme.tabsBg
                    tip: "Затвори (Esc)"
                    onClicked: dlg.close()
                }
            }
        }

        Flickable {
            id: flick
            objectName: "settingsFlick"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: body.implicitHeight
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: PScrollBar {}

            // The body: one column of blocks, 20 px from every edge.
            Item {
                id: body
                objectName: "settingsBody"
                width: flick.width
                implicitHeight: blocks.implicitHeight + 40

                ColumnLayout {
                    id: blocks
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 12

                    SectionTitle { text: "Доставчици на модели" }
                    PText {
                        Layout.fillWidth: true
                        text: "Програмата праща заявките директно към доставчика с вашия ключ. Списъкът с модели идва от доставчика."
                        size: 12.5
                        color: Theme.muted
                        wrapMode: Text.WordWrap
                    }
                    ProviderCard {
                        objectName: "anthropicCard"
                        Layout.fillWidth: true
                        ps: Settings.anthropic
                        subtitle: "Anthropic · модели Claude · console.anthropic.com"
                        keyPlaceholder: "sk-ant-…"
                        effortNote: "Нивото определя колко задълбочено мисли моделът и колко токени харчи. „Без“ (без мислене) има само при моделите, които го позволяват — Sonnet и Haiku; при Fable и Opus мисленето е винаги включено."
                    }
                    ProviderCard {
                        objectName: "deepseekCard"
                        Layout.fillWidth: true
                        ps: Settings.deepseek
                        subtitle: "DeepSeek API · platform.deepseek.com"
                        keyPlaceholder: "sk-…"
                        effortNote: "„Без“ отговаря най-бързо; по-високото ниво дава по-обмислени отговори."
                    }

                    SectionTitle { text: "Нови чатове" }
                    ChoiceCard {
                        objectName: "providerChoice"
                        title: "Доставчик по подразбиране"
                        description: "Започнатите чатове запазват модела, с който са започнали."
                        choices: [{ id: "anthropic", label: "Claude" }, { id: "deepseek", label: "DeepSeek" }]
                        current: Settings.defaultProvider
                        onPicked: id => Settings.defaultProvider = id
                    }
                    ChoiceCard {
                        objectName: "subagentsChoice"
                        title: "Подагенти едновременно"
                        description: "След одобрената глава-образец главите, разделите и технологичните карти на ТП се пишат паралелно от толкова подагента. Повече — по-бързо, но повече заявки едновременно към доставчика (при лимит на ключа изберете по-малко)."
                        choices: [1, 2, 3, 4, 5, 6].map(n => ({ id: String(n), label: String(n) }))
                        current: String(Settings.subagents)
                        onPicked: id => Settings.subagents = parseInt(id)
                    }

                }
            }
        }
    }
}
