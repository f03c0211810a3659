import QtQuick
import QtQuick.Controls
import ZMOffice

// The chip of the chat's model and effort, and the menu that chooses them.
// Before a chat's first message the choice is the default for new chats;
// the chat engine decides which applies, the view passes the chat id.
HoverButton {
    id: modelChip
    objectName: "modelChip"
    property var pc: AppState.pc
    readonly property string chatId: AppState.cur !== null ? AppState.sid : ""
    readonly property var bind: Chats.binding(chatId, Chats.revision) || ({})
    readonly property var menu: Chats.modelMenu(chatId, Chats.revision) || ({})
    readonly property string label: AppState.str(bind.effortLabel) !== ""
                                    ? AppState.str(bind.modelName) + " · " + AppState.str(bind.effortLabel)
                                    : AppState.str(bind.modelName)

    // Chooses a model; a refusal stays on screen as a toast, the menu open.
    function pick(provider, model) {
        const answer = AppState.str(Chats.chooseModel(chatId, provider, model))
        if (answer !== "")
            AppState.showToast(answer)
        else
            modelMenu.close()
    }

    function pickEffort(effort) {
        const answer = AppState.str(Chats.chooseEffort(chatId, effort))
        if (answer !== "")
            AppState.showToast(answer)
    }

    visible: AppState.cur !== null || AppState.picker
    implicitHeight: 26
    implicitWidth: chipRow.implicitWidth + 18
    width: implicitWidth
    height: implicitHeight
    radius: 7
    baseColor: modelMenu.opened ? pc.attachHover : "transparent"
    hoverColor: pc.attachHover
    tip: "Модел за този чат"

    onClicked: modelMenu.opened ? modelMenu.close() : modelMenu.open()

    Row {
        id: chipRow
        anchors.centerIn: parent
        spacing: 5
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "smart_toy"
            size: 15
            color: modelChip.pc.muted
        }
        PText {
            objectName: "modelLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: modelChip.label
            size: 11.5
            color: modelChip.pc.sub
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "expand_more"
            size: 15
            color: modelChip.pc.muted
            rotation: modelMenu.opened ? 180 : 0
        }
    }

    ComposerModelMenu {
        id: modelMenu
        chip: modelChip
    }
}
