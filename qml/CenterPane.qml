import QtQuick
import QtQuick.Layouts
import ZMOffice

// The middle column: a header with the chat's title, its order and its state,
// then the welcome page or the transcript, then the composer. Files dropped
// anywhere on it go to the current chat's order. While the right pane is
// hidden the application's notices show here, at the same place near the
// pane's top right corner, so that no notice is lost.
Rectangle {
    id: pane
    objectName: "centerPane"
    readonly property var pc: AppState.pc

    readonly property var cur: AppState.cur
    readonly property bool welcome: AppState.picker
                                    || (cur !== null && AppState.curMsgs.length === 0)
    readonly property bool orderShown: AppState.isBase
                                       || (cur !== null && typeof cur.orderName === "string"
                                           && cur.orderName !== "" && cur.orderName !== cur.title)

    color: pc.bg
    Behavior on color { ColorAnimation { duration: 160 } }

    // The chip's state word; the status bar says the same by the same rules.
    function stateWord() {
        if (AppState.chatBusy)
            return "Работи"
        if (AppState.chatStatus === "awaiting")
            return "Чака отговор"
        if (AppState.chatStatus === "paused")
            return "Пауза"
        if (AppState.isBase)
            return AppState.running ? "Работи" : "Пауза"
        return "Готов"
    }

    function dotColor() {
        if (AppState.chatStatus === "awaiting")
            return "#D08A0B"
        if (AppState.chatStatus === "paused")
            return Theme.faint
        if (AppState.isBase)
            return Theme.brandSoft
        return Theme.ok
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            objectName: "centerHeader"
            Layout.fillWidth: true
            Layout.preferredHeight: 52

            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: pane.pc.line
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 22
                anchors.rightMargin: 18
                spacing: 12

                // Rounded up and one pixel added: the layout rounds widths
                // down, and a title that fits would otherwise come out elided.
                PText {
                    id: title
                    objectName: "headerTitle"
                    readonly property real fitWidth: Math.ceil(implicitWidth) + 1
                    text: AppState.sessionTitle
                    size: 15
                    weight: 600
                    color: pane.pc.title
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.preferredWidth: fitWidth
                    Layout.maximumWidth: fitWidth
                    Layout.minimumWidth: 40
                }
                Item {
                    Layout.fillWidth: true
                }
                Item {
                    objectName: "orderName"
                    visible: pane.orderShown
                    clip: true
                    implicitHeight: nameRow.implicitHeight
                    Layout.preferredWidth: Math.min(nameRow.implicitWidth, pane.width * 0.35)

                    Row {
                        id: nameRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: pane.cur !== null ? "folder_open" : AppState.fileIcon
                            size: 16
                            color: pane.pc.muted
                        }
                        PText {
                            objectName: "orderNameText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: pane.cur !== null ? String(pane.cur.orderName || "")
                                                    : AppState.fileName
                            size: 11.5
                            color: pane.pc.muted
                        }
                    }
                }
                Rectangle {
                    objectName: "stateChip"
                    implicitHeight: 28
                    implicitWidth: chipRow.implicitWidth + 24
                    radius: 14
                    color: pane.pc.chip

                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 7
                        Rectangle {
                            objectName: "stateDot"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !AppState.chatBusy
                            width: 7
                            height: 7
                            radius: 3.5
                            color: pane.dotColor()
                        }
                        Spinner {
                            objectName: "chipSpinner"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: AppState.chatBusy
                            size: 14
                            color: Theme.brand
                        }
                        PText {
                            objectName: "chipText"
                            anchors.verticalCenter: parent.verticalCenter
                            text: pane.stateWord()
                            size: 12
                            color: pane.pc.sub
                        }
                    }
                }
            }
        }

        Loader {
            id: content
            objectName: "centerContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        // Applied once the current event is handled: leaving the picker
        // changes picker and cur one after the other, and the page must not
        // flip to the transcript and back in between.
        Binding {
            target: content
            property: "sourceComponent"
            value: pane.welcome ? welcomePage : transcript
            delayed: true
        }

        Composer {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
        }
    }

    Component { id: welcomePage; WelcomeView {} }
    Component { id: transcript; ChatView {} }

    DropArea {
        id: dropArea
        objectName: "centerDrop"
        anchors.fill: parent
        enabled: pane.cur !== null || AppState.picker

        onEntered: drag => drag.accept(Qt.CopyAction)
        onDropped: drop => {
            drop.accept(Qt.CopyAction)
            if (drop.hasUrls && drop.urls.length > 0)
                AppState.attachUrls(drop.urls)
        }

        Rectangle {
            objectName: "dropOverlay"
            anchors.fill: parent
            anchors.margins: 8
            visible: dropArea.enabled && dropArea.containsDrag
            radius: 14
            color: Qt.rgba(43 / 255, 87 / 255, 151 / 255, 0.12)
            border.width: 2
            border.color: Theme.brand

            PText {
                anchors.centerIn: parent
                text: "Пуснете файловете — прикачват се към чата"
                size: 15
                weight: 600
                color: pane.pc.title
            }
        }
    }

    Toast {
        objectName: "centerToast"
        shown: !AppState.rightOpen
        anchors.top: parent.top
        anchors.topMargin: 58
        anchors.right: parent.right
        anchors.rightMargin: 12
    }
}
