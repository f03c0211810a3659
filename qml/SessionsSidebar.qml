import QtQuick
import QtQuick.Controls
import ZMOffice

// The sessions list: the split button "Нова сесия" / skills menu, then the
// chats under their time groups. It hosts the window's one skills menu, the
// chat menu, the in-place rename and the delete confirmation. The rows are
// AppState.sessionModel, changed row by row; a row that leaves and comes
// back is made anew, so the rename in progress lives here on the root, never
// in a row.
Rectangle {
    id: sidebar
    objectName: "sessionsSidebar"
    color: Theme.sidebarBg

    property string editingId: ""
    property string editingText: ""
    // The menu's anchor: right of the sidebar, or at the body's left edge
    // while the sidebar is hidden.
    readonly property real hostW: visible ? width : -x
    readonly property alias skillsMenu: skillsMenu
    readonly property alias chatMenu: menu
    readonly property alias confirm: confirm

    function startRename(id, title) {
        editingText = title
        editingId = id
    }

    function commitRename(id, title) {
        const text = editingText
        if (text.trim() !== "" && text.trim() !== title)
            Chats.renameSession(id, text)
        editingId = ""
    }

    function cancelRename() { editingId = "" }

    function toggleSkills() {
        if (!skillsMenu.opened && Date.now() - skillsMenu.closedAt > 250)
            AppState.skillsOpen = true
    }

    function openChatMenu(row, button) {
        const entry = AppState.chatById(AppState.ns, row.id)
        menu.chatId = row.id
        menu.chatTitle = row.title
        menu.renamed = entry !== null && entry.renamed === true
        const p = button.mapToItem(sidebar, 0, button.height + 2)
        menu.x = Math.min(p.x, sidebar.width - menu.width - 8)
        menu.y = p.y
        menu.open()
    }

    function askDelete(chatId, chatTitle) {
        confirm.chatId = chatId
        confirm.chatTitle = chatTitle
        confirm.running = String(Chats.status(chatId)) === "running"
        confirm.open()
    }

    Connections {
        target: AppState
        function onSkillsOpenChanged() {
            if (AppState.skillsOpen)
                skillsMenu.open()
            else
                skillsMenu.close()
        }
        function onSidChanged() {
            if (AppState.sid !== sidebar.editingId)
                sidebar.editingId = ""
        }
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.line
    }

    Rectangle {
        id: newBtn
        objectName: "newBtn"
        x: 12
        y: 12
        width: sidebar.width - 1 - 24
        height: 38
        radius: 9
        color: Theme.brand

        // The halves draw their hover fill with the button's outer corners,
        // which keeps the fill inside the rounded outline.
        component Half: HoverButton {
            id: half
            property real leftR: 0
            property real rightR: 0
            color: "transparent"
            height: parent.height

            RoundRect {
                anchors.fill: parent
                topLeftRadius: half.leftR
                bottomLeftRadius: half.leftR
                topRightRadius: half.rightR
                bottomRightRadius: half.rightR
                color: half.hovered ? half.hoverColor : half.baseColor
                Behavior on color { ColorAnimation { duration: 80 } }
            }
        }

        Half {
            id: newMain
            objectName: "newMain"
            width: newBtn.width - skillsBtn.width - 1
            leftR: newBtn.radius
            baseColor: "transparent"
            hoverColor: Qt.rgba(1, 1, 1, 0.10)
            onClicked: AppState.newSession()

            Row {
                anchors.centerIn: parent
                spacing: 8
                Icon { name: "add"; size: 18; color: "#FFFFFF"; anchors.verticalCenter: parent.verticalCenter }
                PText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Нова сесия"
                    size: 13
                    weight: 600
                    color: "#FFFFFF"
                }
            }
        }

        Rectangle {
            x: newMain.width
            y: 8
            width: 1
            height: newBtn.height - 16
            color: Qt.rgba(1, 1, 1, 0.28)
        }

        Half {
            id: skillsBtn
            objectName: "skillsBtn"
            x: newBtn.width - width
            width: 40
            rightR: newBtn.radius
            baseColor: skillsMenu.opened ? Qt.rgba(1, 1, 1, 0.16) : "transparent"
            hoverColor: Qt.rgba(1, 1, 1, 0.12)
            tip: skillsMenu.opened ? "" : "Умения — нов чат с избрано умение"
            onClicked: sidebar.toggleSkills()

            Icon {
                anchors.centerIn: parent
                name: "expand_more"
                size: 20
                color: "#FFFFFF"
                rotation: skillsMenu.opened ? -90 : 0
                Behavior on rotation { NumberAnimation { duration: 120 } }
            }
        }
    }

    ListView {
        id: list
        objectName: "sessionsList"
        x: 8
        y: newBtn.y + newBtn.height + 12
        width: sidebar.width - 1 - 16
        height: sidebar.height - y - 8
        clip: true
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: PScrollBar {}
        model: AppState.sessionModel
        // No current row: a current item would take the focus of the view
        // (and of a rename under way) whenever the first rows change.
        currentIndex: -1

        delegate: SessionsSidebarRow {
            host: sidebar
        }
    }

    SkillsMenu {
        id: skillsMenu
        x: sidebar.hostW + 8
        y: newBtn.y
        maxListHeight: Math.max(220, sidebar.height - newBtn.y - 220)
        previewW: Math.min(560, (sidebar.Window.window ? sidebar.Window.window.width : 0)
                                - (sidebar.hostW + 8) - 468 - 24)
    }

    SessionsSidebarMenu {
        id: menu
        host: sidebar
    }

    SessionsSidebarConfirm {
        id: confirm
        parent: Overlay.overlay
    }
}
