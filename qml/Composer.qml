import QtQuick
import QtQuick.Controls
import ZMOffice

// The task box under every chat: the task field over a row with the "+"
// button, the pinned-folders chip, the model chip and the send control, and
// a notice under the box. The text is the application state's draft: the
// field shows it and writes every change back.
Item {
    id: root
    objectName: "composer"
    readonly property var pc: AppState.pc

    implicitHeight: box.height + 24 + hint.implicitHeight + 4

    ShadowRect {
        objectName: "composerPlate"
        x: box.x
        y: box.y
        width: box.width
        height: box.height
        radius: 14
        color: root.pc.cmp
        blur: 0.9
        offsetY: 10
        shadowOpacity: root.pc.cmpShadow
    }

    PText {
        id: hint
        objectName: "composerHint"
        anchors.top: box.bottom
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        text: "ZM Office е изкуствен интелект и може да греши — проверявайте резултатите."
        size: 11
        color: root.pc.muted
    }

    Rectangle {
        id: box
        objectName: "composerBox"
        y: 10
        width: Math.min(740, root.width - 48)
        x: (root.width - width) / 2
        height: boxCol.implicitHeight
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: root.pc.cmpBorder

        Column {
            id: boxCol
            width: box.width

            ScrollView {
                id: sv
                objectName: "composerScroll"
                width: boxCol.width
                height: Math.min(Math.max(ta.implicitHeight, 58), 130)
                ScrollBar.vertical: PScrollBar { dark: !AppState.lightCenter }

                ComposerField {
                    id: ta
                    pc: root.pc
                }
            }

            Flow {
                id: bottomRow
                objectName: "composerRow"
                width: boxCol.width
                leftPadding: 8
                topPadding: 6
                bottomPadding: 8
                rightPadding: 78 + (modelChip.visible ? modelChip.width + 8 : 0)
                spacing: 6

                ComposerAddButton {
                    pc: root.pc
                }
                ComposerFolderChip {
                    pc: root.pc
                }
                // Command-word chips of the demonstration sessions only.
                Repeater {
                    model: AppState.isBase ? AppState.db.skills : []
                    delegate: ComposerSkillChip {}
                }
            }
        }

        ComposerModelChip {
            id: modelChip
            pc: root.pc
            anchors.right: sendBtn.left
            anchors.rightMargin: 8
            anchors.verticalCenter: sendBtn.verticalCenter
        }

        ComposerSend {
            id: sendBtn
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 8
            anchors.bottomMargin: 8
        }
    }

    Connections {
        target: AppState
        // Deferred: the request comes while a new chat is being started,
        // before the views have settled.
        function onComposerFocusRequested() {
            Qt.callLater(ta.takeFocus)
        }
    }
}
