import QtQuick
import QtQuick.Controls
import ZMOffice

// The "+" button and its menu: copy files into the chat's order, or pin a
// folder to it. The main window's dialogs do the choosing.
IconButton {
    id: addBtn
    objectName: "addBtn"
    property var pc: AppState.pc

    implicitWidth: 30
    implicitHeight: 30
    radius: 8
    icon: "add"
    iconSize: 21
    iconColor: pc.sub
    hoverColor: pc.attachHover
    tip: "Добави файл или папка"

    onClicked: {
        if (AppState.cur === null && !AppState.picker)
            return
        if (addMenu.opened)
            addMenu.close()
        else
            addMenu.open()
    }

    Popup {
        id: addMenu
        objectName: "addMenu"
        y: -height - 8
        width: 300
        padding: 5
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: ComposerMenuBackground {}

        contentItem: Column {
            spacing: 2
            ComposerMenuEntry {
                objectName: "addFile"
                width: addMenu.availableWidth
                icon: "upload_file"
                title: "Файл"
                description: "Копира се към обекта — КСС, чертежи, договори, фактури."
                onClicked: {
                    addMenu.close()
                    AppState.attachRequested()
                }
            }
            ComposerMenuEntry {
                objectName: "addFolder"
                width: addMenu.availableWidth
                icon: "folder_open"
                title: "Папка"
                description: "Закача се само за четене — сметки за цените, образци, документи."
                onClicked: {
                    addMenu.close()
                    AppState.folderRequested()
                }
            }
        }
    }
}
