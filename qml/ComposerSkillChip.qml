import QtQuick
import ZMOffice

// A command-word chip of the demonstration sessions: puts its word at the
// start of the draft, or takes it away again.
HoverButton {
    id: chip
    required property var modelData
    readonly property bool active: AppState.draft.startsWith(AppState.str(modelData.name))

    height: 26
    width: skillText.implicitWidth + 18
    radius: 7
    baseColor: active ? Theme.brand : "transparent"
    hoverColor: active ? Theme.brand : Theme.chatTile
    border.width: 1
    border.color: active ? Theme.brand : Theme.line
    tip: AppState.str(modelData.desc)

    onClicked: AppState.pickSkill(AppState.str(modelData.name))

    PText {
        id: skillText
        anchors.centerIn: parent
        text: AppState.str(chip.modelData.name)
        mono: true
        size: 11
        color: chip.active ? "#FFFFFF" : chip.hovered ? Theme.brand : Theme.ink2
    }
}
