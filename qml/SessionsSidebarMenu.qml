import QtQuick
import QtQuick.Controls
import ZMOffice

// The chat menu of a sessions row: rename, automatic title (for a chat the
// user has titled) and delete, which asks first.
Popup {
    id: menu
    objectName: "chatMenu"
    property var host: null
    property string chatId: ""
    property string chatTitle: ""
    property bool renamed: false

    width: 200
    padding: 4
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: ShadowRect {
        radius: 10
        borderColor: Theme.line
        borderWidth: 1
        blur: 0.7
        offsetY: 8
        shadowOpacity: 0.14
    }

    component Entry: HoverButton {
        id: entry
        property string icon: ""
        property string text: ""
        property color iconColor: Theme.muted
        property color textColor: Theme.ink
        width: menu.availableWidth
        height: 32
        radius: 7
        hoverColor: Theme.hoverBg

        Row {
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Icon { name: entry.icon; size: 17; color: entry.iconColor; anchors.verticalCenter: parent.verticalCenter }
            PText {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                size: 12.5
                weight: 500
                color: entry.textColor
            }
        }
    }

    contentItem: Column {
        Entry {
            objectName: "menuRename"
            icon: "edit"
            text: "Преименувай"
            onClicked: {
                menu.close()
                menu.host.startRename(menu.chatId, menu.chatTitle)
            }
        }
        Entry {
            objectName: "menuAutoTitle"
            visible: menu.renamed
            icon: "autorenew"
            text: "Автоматично заглавие"
            tip: "Заглавието отново идва от името на обекта"
            onClicked: {
                menu.close()
                Chats.renameSession(menu.chatId, "")
            }
        }
        Rectangle { width: menu.availableWidth; height: 1; color: Theme.lineSoft }
        Entry {
            objectName: "menuDelete"
            icon: "delete"
            iconColor: Theme.danger
            text: "Изтрий чата"
            textColor: Theme.danger
            hoverColor: "#FBEDEC"
            onClicked: {
                menu.close()
                menu.host.askDelete(menu.chatId, menu.chatTitle)
            }
        }
    }
}
