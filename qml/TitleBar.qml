import QtQuick
import QtQuick.Layouts
import ZMOffice

// The frameless window's own title bar: it moves the window when dragged and
// maximises or restores it on a double tap; logo and name, the toggles of
// the full-window views, the settings and the two side panes, the window
// buttons, and the current chat's title centred over the whole bar.
RoundRect {
    id: bar
    objectName: "titleBar"
    // The window that the bar moves, maximises, minimises and closes.
    property QtObject window: null
    property real cornerRadius: 0

    implicitHeight: 44
    color: Theme.brand
    topLeftRadius: cornerRadius
    topRightRadius: cornerRadius
    bottomLeftRadius: 0
    bottomRightRadius: 0

    // The bar's buttons show their tooltips through LazyTip: the bar is part
    // of the first frame.
    component BarToggle: HoverBase {
        property string icon: ""
        property bool on: false
        implicitWidth: 34
        implicitHeight: 30
        radius: 6
        baseColor: on ? Qt.rgba(1, 1, 1, 0.14) : "transparent"
        hoverColor: Qt.rgba(1, 1, 1, 0.14)
        Icon {
            anchors.centerIn: parent
            name: parent.icon
            size: 19
            color: "#FFFFFF"
        }
        LazyTip { text: parent.tip; shown: parent.tipWanted }
    }

    component WinButton: HoverBase {
        property string icon: ""
        property real iconSize: 18
        implicitWidth: 44
        implicitHeight: 36
        radius: 6
        hoverColor: Qt.rgba(1, 1, 1, 0.14)
        Icon {
            objectName: "glyph"
            anchors.centerIn: parent
            name: parent.icon
            size: parent.iconSize
            color: "#FFFFFF"
        }
        LazyTip { text: parent.tip; shown: parent.tipWanted }
    }

    // Moves the window by the pointer's offset from the press point, rounded
    // to whole pixels with halves upward. The window moves under the pointer,
    // so the offset starts again from about zero after each step.
    function follow(dx, dy) {
        const x = window.x, y = window.y
        window.x = x + Math.round(dx)
        window.y = y + Math.round(dy)
    }

    DragHandler {
        id: mover
        objectName: "mover"
        // True while the window follows the pointer here, because the window
        // system refused to move it.
        property bool manual: false
        target: null

        onActiveChanged: {
            if (!active || !bar.window) {
                manual = false
                return
            }
            manual = !bar.window.startSystemMove() && !bar.window.maximized
        }
        onCentroidChanged: {
            if (active && manual)
                bar.follow(centroid.position.x - centroid.pressPosition.x,
                           centroid.position.y - centroid.pressPosition.y)
        }
    }

    TapHandler {
        onDoubleTapped: if (bar.window) bar.window.toggleMax()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 8
        spacing: 10

        Rectangle {
            objectName: "logo"
            implicitWidth: 24
            implicitHeight: 24
            radius: 6
            color: "#FFFFFF"
            PText {
                anchors.centerIn: parent
                text: "ZM"
                size: 12
                weight: 700
                color: Theme.brand
            }
        }

        PText {
            objectName: "appName"
            text: "ZM Office"
            size: 14
            weight: 600
            color: "#FFFFFF"
            font.letterSpacing: 0.14
        }

        Item {
            id: gap
            objectName: "barGap"
            Layout.fillWidth: true
            implicitHeight: 1
        }

        BarToggle {
            objectName: "flowsToggle"
            icon: "help"
            tip: "Как работят уменията — блоксхемите (F1)"
            on: AppState.flowsOpen
            onClicked: AppState.flowsOpen = !AppState.flowsOpen
        }
        BarToggle {
            objectName: "usageToggle"
            icon: "stacked_bar_chart"
            tip: "Изхарчени токени"
            on: AppState.usageOpen
            onClicked: AppState.usageOpen = !AppState.usageOpen
        }
        BarToggle {
            objectName: "settingsToggle"
            icon: "settings"
            tip: "Настройки (Ctrl+,)"
            on: AppState.settingsOpen
            onClicked: AppState.settingsOpen = true
        }
        BarToggle {
            objectName: "sessionsToggle"
            icon: "left_panel_open"
            tip: "Сесии"
            on: AppState.sessionsToggled
            onClicked: AppState.toggleSessions()
        }
        BarToggle {
            objectName: "rightToggle"
            icon: "right_panel_open"
            tip: AppState.cur !== null ? "Обектът" : "Преглед"
            visible: AppState.isBase || AppState.cur !== null
            on: AppState.rightOpen
            onClicked: AppState.toggleRight()
        }

        Rectangle {
            implicitWidth: 1
            implicitHeight: 18
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            color: Qt.rgba(1, 1, 1, 0.22)
        }

        WinButton {
            objectName: "minButton"
            icon: "remove"
            onClicked: if (bar.window) bar.window.showMinimized()
        }
        WinButton {
            objectName: "maxButton"
            readonly property bool maximized: bar.window !== null && bar.window.maximized === true
            icon: maximized ? "filter_none" : "crop_square"
            iconSize: 16
            tip: maximized ? "Възстанови" : "Максимизирай"
            onClicked: if (bar.window) bar.window.toggleMax()
        }
        WinButton {
            objectName: "closeButton"
            icon: "close"
            hoverColor: "#C42B1C"
            onClicked: if (bar.window) bar.window.close()
        }
    }

    // Centred on the whole bar, up to 46 % of its width and never over the
    // toggles: room is twice the distance from the bar's middle to the gap's
    // right edge, less the 12 px the row keeps clear of the first toggle.
    Row {
        id: centerTitle
        objectName: "centerTitle"
        readonly property real room: Math.max(60, 2 * (14 + gap.x + gap.width - 12 - bar.width / 2))
        readonly property real maxWidth: Math.min(bar.width * 0.46, room)

        anchors.centerIn: parent
        width: Math.min(implicitWidth, maxWidth)
        spacing: 8
        opacity: 0.9

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "forum"
            size: 17
            color: "#FFFFFF"
        }
        PText {
            objectName: "centerTitleText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, centerTitle.maxWidth - 25)
            text: AppState.sessionTitle
            size: 13
            color: "#FFFFFF"
            elide: Text.ElideRight
        }
    }
}
