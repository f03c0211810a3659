import QtQuick
import ZMOffice

// One row of the sessions list: a group title, or a chat (or the new chat)
// with its icon, title, status dot and text, and the time of its last
// activity. A real chat has the menu button; while its title is being
// renamed the row shows the rename field, whose text lives on the sidebar.
Item {
    id: row
    required property var modelData
    required property int index
    property var host: null

    readonly property string rowId: String(modelData.id)
    readonly property bool header: modelData.header === true
    readonly property bool active: modelData.active === true
    readonly property string status: modelData.status ? String(modelData.status) : ""
    readonly property bool editing: host !== null && host.editingId === rowId && !header
    readonly property bool menuOpen: host !== null && host.chatMenu.visible
                                     && host.chatMenu.chatId === rowId

    width: ListView.view ? ListView.view.width : 0
    height: header ? groupLabel.height + (index === 0 ? 2 : 16) + 6 : item.implicitHeight

    function dotColor(s) {
        return s === "running" ? Theme.brand : s === "awaiting" ? "#D08A0B"
             : s === "paused" ? Theme.faint : "#2F8F5B"
    }

    PText {
        id: groupLabel
        objectName: "groupLabel"
        visible: row.header
        x: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        text: String(row.modelData.title)
        size: 10.5
        weight: 600
        color: Theme.muted
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 0.7
    }

    HoverButton {
        id: item
        objectName: "rowItem"
        readonly property bool deletable: !row.header && AppState.isChat(row.rowId)
        visible: !row.header
        width: row.width
        implicitHeight: col.height + 18
        height: implicitHeight
        radius: 8
        baseColor: row.active || row.menuOpen ? Theme.selBg : "transparent"
        hoverColor: Theme.hoverBg
        onClicked: if (row.host.editingId !== row.rowId) AppState.selectSession(row.rowId)

        Icon {
            objectName: "rowIcon"
            x: 10
            y: 10
            name: String(row.modelData.icon)
            size: 17
            color: row.active ? Theme.brand : Theme.muted
        }

        Column {
            id: col
            x: 37
            y: 9
            width: row.width - 47 - (item.deletable ? 22 : 0)
            spacing: 3

            PText {
                objectName: "rowTitle"
                visible: !row.editing
                width: parent.width
                text: String(row.modelData.title)
                size: 12.5
                weight: row.active ? 600 : 500
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
                lh: 1.35
            }

            PTextField {
                id: renameField
                objectName: "renameField"
                visible: row.editing
                width: parent.width + (item.deletable ? 22 : 0)
                implicitHeight: 28
                topPadding: 4
                bottomPadding: 4
                leftPadding: 7
                rightPadding: 7
                font.pointSize: 12.5 * Ui.ptPerPx
                maximumLength: 80
                selectByMouse: true
                text: row.host ? row.host.editingText : ""
                onTextEdited: row.host.editingText = text
                onAccepted: row.host.commitRename(row.rowId, String(row.modelData.title))
                Keys.onEscapePressed: event => {
                    event.accepted = true
                    row.host.cancelRename()
                }
                // A field that appears for a new edit selects the title; one
                // recreated by a refresh of the list keeps the typed text
                // with the cursor at its end.
                property bool built: false
                onVisibleChanged: if (visible && built) Qt.callLater(renameField.takeFocus, true)
                Component.onCompleted: {
                    built = true
                    if (visible)
                        Qt.callLater(renameField.takeFocus, false)
                }
                function takeFocus(selectAll) {
                    if (!visible)
                        return
                    forceActiveFocus()
                    if (selectAll)
                        renameField.selectAll()
                    else
                        cursorPosition = length
                }
            }

            Item {
                width: parent.width
                height: subText.height

                PulseDot {
                    objectName: "subDot"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.status !== ""
                    dotSize: 7
                    color: row.dotColor(row.status)
                    pulsing: row.status === "running"
                }
                PText {
                    id: subText
                    objectName: "subText"
                    x: row.status !== "" ? 13 : 0
                    width: parent.width - x - whenText.width - 8
                    text: String(row.modelData.sub)
                    size: 11.5
                    color: Theme.muted
                    elide: Text.ElideRight
                }
                PText {
                    id: whenText
                    objectName: "whenText"
                    anchors.right: parent.right
                    text: String(row.modelData.when)
                    size: 11.5
                    color: Theme.faint
                }
            }
        }

        IconButton {
            objectName: "dots"
            visible: item.deletable && !row.editing
            anchors.right: parent.right
            anchors.rightMargin: 2
            y: 6
            implicitWidth: 26
            implicitHeight: 26
            radius: 6
            icon: "more_vert"
            iconSize: 19
            iconColor: item.hovered || hovered || row.active || row.menuOpen ? Theme.ink2 : Theme.faint
            hoverIconColor: Theme.ink
            hoverColor: Theme.tabsBg
            tip: "Още — преименуване, изтриване"
            onClicked: row.host.openChatMenu(row.modelData, this)
        }
    }
}
