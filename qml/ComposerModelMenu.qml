import QtQuick
import QtQuick.Controls
import ZMOffice

// The model chip's menu: the models grouped by provider (a long list opens
// only the current provider's group), the effort levels of the current
// model, and a note on what a choice changes.
Popup {
    id: modelMenu
    objectName: "modelMenu"
    required property var chip
    readonly property var groups: AppState.listOf(chip.menu.groups)
    readonly property var efforts: AppState.listOf(chip.menu.efforts)
    property var openGroups: ({})

    function toggleGroup(id) {
        openGroups = AppState.toggledMap(openGroups, id)
    }

    // Every group open for up to 10 models in all, else only the current
    // model's; earlier expansions are forgotten.
    function expandForOpening() {
        const count = groups.reduce((n, g) => n + AppState.listOf(g.models).length, 0)
        const flags = {}
        for (const g of groups)
            flags[g.id] = count <= 10 || g.id === chip.menu.provider
        openGroups = flags
    }

    x: chip.width - width
    y: -height - 8
    width: 320
    padding: 6
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    background: ComposerMenuBackground {}
    onAboutToShow: expandForOpening()

    contentItem: Column {
        Flickable {
            id: listFlick
            objectName: "modelList"
            width: modelMenu.availableWidth
            height: Math.min(menuCol.implicitHeight, 300)
            contentHeight: menuCol.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: PScrollBar {}

            Column {
                id: menuCol
                width: listFlick.width
                spacing: 2
                Repeater {
                    model: modelMenu.groups
                    delegate: ComposerModelGroup {
                        width: menuCol.width
                        menu: modelMenu
                    }
                }
            }
        }

        Column {
            objectName: "effortBlock"
            visible: modelMenu.efforts.length > 0
            width: modelMenu.availableWidth
            topPadding: 6
            spacing: 6

            Rectangle {
                x: 6
                width: parent.width - 12
                height: 1
                color: Theme.lineSoft
            }
            PText {
                x: 10
                text: "Натоварване"
                size: 10.5
                weight: 600
                color: Theme.muted
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 0.7
            }
            Flow {
                x: 8
                width: parent.width - 16
                spacing: 5
                bottomPadding: 4
                Repeater {
                    model: modelMenu.efforts
                    delegate: HoverButton {
                        id: effortChip
                        required property var modelData
                        readonly property bool on: modelData.id === modelMenu.chip.menu.effort
                        objectName: "effort_" + modelData.id
                        implicitHeight: 26
                        implicitWidth: effText.implicitWidth + 18
                        width: implicitWidth
                        height: implicitHeight
                        radius: 7
                        baseColor: on ? Theme.brand : "#FFFFFF"
                        hoverColor: on ? Theme.brand : Theme.hoverBg
                        border.width: on ? 0 : 1
                        border.color: Theme.line
                        onClicked: modelMenu.chip.pickEffort(modelData.id)

                        PText {
                            id: effText
                            anchors.centerIn: parent
                            text: AppState.str(effortChip.modelData.label)
                            size: 11.5
                            weight: 600
                            color: effortChip.on ? "#FFFFFF" : Theme.ink2
                        }
                    }
                }
            }
        }

        PText {
            objectName: "modelNote"
            x: 10
            width: modelMenu.availableWidth - 20
            topPadding: 4
            bottomPadding: 6
            text: modelMenu.chip.menu.bound === true
                  ? "Сменя модела само на този чат. Разговорът и документите остават."
                  : "Важи за този и за следващите нови чатове."
            size: 11
            color: Theme.faint
            wrapMode: Text.WordWrap
        }
    }
}
