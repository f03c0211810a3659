import QtQuick
import QtQuick.Controls
import ZMOffice

// Asks before a chat is deleted. Modal over the dimmed window; only "Отказ",
// "Изтрий" and Esc close it. Whether the chat's agent was running is taken
// once, when the question opens.
Popup {
    id: confirm
    objectName: "deleteConfirm"
    property string chatId: ""
    property string chatTitle: ""
    property bool running: false
    readonly property string message: "Чатът „" + chatTitle + "“ ще бъде изтрит от този компютър заедно с разговора."
        + (running ? " Работата му ще бъде спряна." : "")
        + " Изтриват се и данните на обекта — прикачените файлове, техническото предложение, графикът."
        + "\n\n" + "Изтриването не може да се отмени."

    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: 380
    padding: 20
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    Overlay.modal: Rectangle { color: "#33102040" }

    background: ShadowRect {
        radius: 12
        borderColor: Theme.line
        borderWidth: 1
        blur: 0.8
        offsetY: 10
        shadowOpacity: 0.18
    }

    contentItem: Column {
        spacing: 12

        Row {
            spacing: 10
            Icon { name: "delete"; size: 20; color: Theme.danger; anchors.verticalCenter: parent.verticalCenter }
            PText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Изтриване на чата"
                size: 15
                weight: 600
            }
        }
        PText {
            objectName: "confirmText"
            width: confirm.availableWidth
            text: confirm.message
            size: 12.5
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            lh: 1.4
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            PButton {
                objectName: "confirmCancel"
                text: "Отказ"
                variant: "secondary"
                onClicked: confirm.close()
            }
            PButton {
                objectName: "confirmDelete"
                text: "Изтрий"
                variant: "danger"
                icon: "delete"
                onClicked: {
                    const id = confirm.chatId
                    confirm.close()
                    AppState.deleteChat(id)
                }
            }
        }
    }
}
