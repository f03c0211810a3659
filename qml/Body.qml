import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import ZMOffice

// The main window's body row: the sessions list with its drag handle, the
// centre pane, the splitter and the right pane. The window makes it right
// after its first frame, which shows the title and status bars alone.
RowLayout {
    id: body
    objectName: "body"
    // The window and its stored pane widths.
    required property Window win
    required property QtObject layout
    // Laid out again once the window shows: what changed while it
    // was hidden (fitting, the narrow threshold) is not applied.
    visible: win.visible
    spacing: 0

    SessionsSidebar {
        id: sessions
        visible: AppState.sessionsShown
        Layout.fillHeight: true
        Layout.preferredWidth: AppState.sessW
        Layout.minimumWidth: 180

        MouseArea {
            id: sessSplit
            objectName: "sessSplit"
            property real x0: 0
            property real w0: 0
            anchors.right: parent.right
            width: 6
            height: parent.height
            z: 20
            hoverEnabled: true
            cursorShape: Qt.SplitHCursor

            function winX(mx) { return mapToItem(win.contentItem, mx, 0).x }

            onPressed: mouse => {
                x0 = winX(mouse.x)
                w0 = AppState.sessW
            }
            onPositionChanged: mouse => {
                if (pressed)
                    AppState.sessW = win.clampRound(w0 + winX(mouse.x) - x0, 180, 420)
            }
            onReleased: layout.sessW = Math.round(AppState.sessW / win.fitScale)
            onDoubleClicked: {
                layout.sessW = 296
                win.applyPanels()
            }

            Rectangle {
                anchors.right: parent.right
                width: 2
                height: parent.height
                color: Theme.brand
                opacity: sessSplit.containsMouse || sessSplit.pressed ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 100 } }
            }
        }
    }

    CenterPane {
        visible: !AppState.full
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumWidth: 340
    }

    Rectangle {
        id: splitter
        objectName: "splitter"
        visible: AppState.rightOpen && !AppState.full
        Layout.fillHeight: true
        Layout.preferredWidth: 6
        color: splitMa.containsMouse || splitMa.pressed ? Theme.brand : AppState.pc.bg
        Behavior on color { ColorAnimation { duration: 80 } }

        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: Theme.line
        }

        MouseArea {
            id: splitMa
            objectName: "splitMa"
            property real x0: 0
            property real w0: 0
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.SplitHCursor

            function winX(mx) { return mapToItem(win.contentItem, mx, 0).x }

            onPressed: mouse => {
                x0 = winX(mouse.x)
                w0 = AppState.rW
            }
            onPositionChanged: mouse => {
                if (pressed)
                    AppState.rW = Math.min(820, Math.max(420, w0 - (winX(mouse.x) - x0)))
            }
            onReleased: layout.rightW = Math.round(AppState.rW / win.fitScale)
        }
    }

    RightPane {
        visible: AppState.rightOpen
        Layout.fillHeight: true
        Layout.fillWidth: AppState.full
        Layout.minimumWidth: 500
        Layout.preferredWidth: AppState.full ? -1 : AppState.rW
        Layout.maximumWidth: AppState.full ? Number.POSITIVE_INFINITY
                                           : Math.max(win.width * 0.48, 500)
    }
}
