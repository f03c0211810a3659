import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The chip of the folders pinned for the current chat's order (with the
// folders shared by all orders) and the list it opens.
HoverButton {
    id: chip
    objectName: "folderChip"
    property var pc: AppState.pc
    readonly property string orderId: AppState.cur !== null ? AppState.str(AppState.cur.orderId) : ""
    readonly property var items: AppState.listOf(Folders.list(orderId, Folders.revision))
    readonly property bool attached: items.length > 0
    readonly property bool anyMissing: items.some(f => f.available === false)
    readonly property string label: items.length > 1 ? items.length + " папки"
                                                     : attached ? AppState.str(items[0].name) : ""

    visible: attached
    height: 28
    width: folderRow.width + 14
    radius: 8
    baseColor: Theme.selBg
    hoverColor: pc.attachHover
    tip: "Закачени папки"

    onClicked: folderMenu.opened ? folderMenu.close() : folderMenu.open()

    Row {
        id: folderRow
        anchors.centerIn: parent
        spacing: 5
        Icon {
            objectName: "folderIcon"
            anchors.verticalCenter: parent.verticalCenter
            name: chip.anyMissing ? "warning" : "folder"
            size: 18
            color: Theme.brand
        }
        PText {
            objectName: "folderLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 190)
            text: chip.label
            size: 11.5
            weight: 600
            color: Theme.brand
            elide: Text.ElideMiddle
        }
    }

    Popup {
        id: folderMenu
        objectName: "folderMenu"
        y: -height - 8
        width: 460
        padding: 12
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: ComposerMenuBackground {}

        contentItem: ColumnLayout {
            spacing: 10
            Repeater {
                model: chip.items
                delegate: FolderRow {
                    required property var modelData
                    Layout.fillWidth: true
                    folder: modelData
                    orderId: chip.orderId
                }
            }
            PButton {
                objectName: "attachMore"
                text: "Закачи още папка…"
                icon: "folder_open"
                onClicked: {
                    folderMenu.close()
                    AppState.folderRequested()
                }
            }
        }
    }
}
