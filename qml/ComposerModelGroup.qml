import QtQuick
import ZMOffice

// One provider's group of the model menu: the header that folds it, with
// the model count or, without a key, the way to the settings; then the
// provider's models while the group is open.
Column {
    id: group
    required property var modelData
    required property var menu
    readonly property bool open: AppState.entry(menu.openGroups, modelData.id, false) === true
    readonly property var models: AppState.listOf(modelData.models)
    readonly property bool hasKey: modelData.hasKey === true

    objectName: "group_" + modelData.id
    spacing: 2

    HoverButton {
        objectName: "groupHeader"
        width: group.width
        implicitHeight: 32
        height: implicitHeight
        radius: 7
        hoverColor: Theme.hoverBg
        onClicked: group.menu.toggleGroup(group.modelData.id)

        Icon {
            x: 6
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron_right"
            size: 17
            color: Theme.faint
            rotation: group.open ? 90 : 0
        }
        PText {
            x: 26
            anchors.verticalCenter: parent.verticalCenter
            text: AppState.str(group.modelData.name)
            size: 10.5
            weight: 600
            color: Theme.muted
            font.capitalization: Font.AllUppercase
            font.letterSpacing: 0.7
        }
        PText {
            objectName: "modelCount"
            visible: group.hasKey
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: group.models.length + (group.models.length === 1 ? " модел" : " модела")
            size: 11
            color: Theme.faint
        }
        HoverButton {
            objectName: "addKey"
            visible: !group.hasKey
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 22
            implicitWidth: keyText.implicitWidth + 14
            width: implicitWidth
            height: implicitHeight
            radius: 6
            hoverColor: Theme.hoverBg
            onClicked: {
                group.menu.close()
                AppState.settingsOpen = true
            }

            PText {
                id: keyText
                anchors.centerIn: parent
                text: "Добави ключ…"
                size: 11
                weight: 600
                color: Theme.brand
            }
        }
    }

    Repeater {
        model: group.open ? group.models : []
        delegate: HoverButton {
            id: row
            required property var modelData
            readonly property bool current: modelData.current === true
            objectName: "model_" + modelData.id
            width: group.width
            implicitHeight: 32
            height: implicitHeight
            radius: 7
            baseColor: current ? Theme.selBg : "transparent"
            hoverColor: current ? Theme.selBg : Theme.hoverBg
            opacity: group.hasKey || current ? 1 : 0.5
            onClicked: group.menu.chip.pick(group.modelData.id, modelData.id)

            PText {
                x: 26
                width: row.width - 58
                anchors.verticalCenter: parent.verticalCenter
                text: AppState.str(row.modelData.name)
                size: 12.5
                weight: row.current ? 600 : 400
                color: row.current ? Theme.brand : Theme.ink
                elide: Text.ElideRight
            }
            Icon {
                visible: row.current
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 17
                color: Theme.brand
            }
        }
    }
}
