import QtQuick
import QtQuick.Controls
import ZMOffice

// The send control: a split button (send; the menu of the two ways of
// sending) that turns into one Stop button while the chat works.
Item {
    id: sendBtn
    objectName: "sendBtn"
    readonly property bool canSend: AppState.draft.trim() !== ""
    readonly property bool awaiting: AppState.chatStatus === "awaiting"
    readonly property string autoKeys: Qt.platform.os === "osx" ? "⌘ Enter" : "Ctrl+Enter"

    implicitHeight: 32
    implicitWidth: AppState.chatBusy ? 32 : 62
    width: implicitWidth
    height: implicitHeight
    Behavior on implicitWidth { NumberAnimation { duration: 120 } }

    HoverButton {
        objectName: "stopBtn"
        anchors.fill: parent
        visible: AppState.chatBusy
        radius: 10
        baseColor: Theme.brand
        pressScale: 0.92
        tip: Chats.autonomous === true ? "Спри работата без прекъсвания" : "Спри отговора"
        onClicked: AppState.stopChat()

        Icon {
            anchors.centerIn: parent
            name: "stop"
            size: 19
            color: "#FFFFFF"
        }
    }

    Rectangle {
        id: split
        objectName: "sendSplit"
        anchors.fill: parent
        visible: !AppState.chatBusy
        radius: 10
        clip: true
        color: sendBtn.canSend ? Theme.brand : "#E3E9F0"
        readonly property color fg: sendBtn.canSend ? "#FFFFFF" : Theme.faint
        readonly property color hover: sendBtn.canSend ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(0, 0, 0, 0.04)

        HoverButton {
            objectName: "sendMain"
            x: 0
            width: 36
            height: parent.height
            radius: 0
            hoverColor: split.hover
            tip: sendBtn.awaiting
                 ? "Изпрати отговора (Enter; нов ред — Shift+Enter)"
                 : "Изпрати (Enter; нов ред — Shift+Enter) — по време на работата моделът може да пита и да иска одобрение"
            onClicked: AppState.send(false)

            Icon {
                anchors.centerIn: parent
                name: "arrow_upward"
                size: 19
                color: split.fg
            }
        }

        Rectangle {
            x: 36
            y: 6
            width: 1
            height: parent.height - 12
            color: sendBtn.canSend ? Qt.rgba(1, 1, 1, 0.28) : Qt.rgba(0, 0, 0, 0.08)
        }

        HoverButton {
            objectName: "sendArrow"
            x: 37
            width: parent.width - 37
            height: parent.height
            radius: 0
            baseColor: modeMenu.opened ? split.hover : "transparent"
            hoverColor: split.hover
            enabled: !sendBtn.awaiting
            interactive: enabled
            opacity: enabled ? 1 : 0.5
            tip: enabled ? "Режим на изпращане" : ""
            onClicked: modeMenu.opened ? modeMenu.close() : modeMenu.open()

            Icon {
                anchors.centerIn: parent
                name: "expand_more"
                size: 18
                color: split.fg
                rotation: modeMenu.opened ? 180 : 0
            }
        }
    }

    Popup {
        id: modeMenu
        objectName: "sendModeMenu"
        x: sendBtn.width - width
        y: -height - 8
        width: 300
        padding: 5
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: ComposerMenuBackground {}

        contentItem: Column {
            spacing: 2
            Repeater {
                model: [
                    { auto: false, icon: "arrow_upward", title: "Изпрати", keys: "Enter",
                      text: "Моделът може да пита и да иска одобрение (картата, главата-образец)." },
                    { auto: true, icon: "keyboard_double_arrow_right", title: "Без прекъсвания",
                      keys: sendBtn.autoKeys,
                      text: "Харнесът решава сам до края: въпросите ги решава моделът по документите, одобренията се записват автоматично, накрая — отчет с допусканията." }
                ]
                delegate: ComposerMenuEntry {
                    required property var modelData
                    objectName: modelData.auto ? "modeAuto" : "modeSend"
                    width: modeMenu.availableWidth
                    strong: modelData.auto
                    icon: modelData.icon
                    title: modelData.title
                    keyHint: modelData.keys
                    description: modelData.text
                    enabled: sendBtn.canSend
                    interactive: enabled
                    opacity: enabled ? 1 : 0.55
                    onClicked: {
                        modeMenu.close()
                        AppState.send(modelData.auto)
                    }
                }
            }
        }
    }
}
