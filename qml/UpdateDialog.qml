pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The offer of a new version: the running and the offered version, the
// release notes, the download's progress and, after a failure, its reason
// and a retry. Everything comes from Updater, and both buttons call it.
// While the installer downloads nothing closes it; closing it otherwise
// postpones the update.
Popup {
    id: dlg
    objectName: "updateDialog"
    // Over everything in the window, whoever loads it.
    parent: Overlay.overlay
    modal: true
    focus: true
    padding: 0
    anchors.centerIn: parent
    width: Math.min(520, (parent ? parent.width : 600) - 48)
    closePolicy: busy ? Popup.NoAutoClose : Popup.CloseOnEscape

    readonly property bool busy: Updater.state === "downloading"
    readonly property bool failed: Updater.state === "error"

    onClosed: {
        if (!busy)
            Updater.later()
    }

    Overlay.modal: Rectangle { color: Qt.rgba(16 / 255, 32 / 255, 64 / 255, 0.35) }

    background: ShadowRect {
        radius: 14
        color: Theme.appBg
        blur: 1
        offsetY: 20
        shadowOpacity: 0.28
    }

    contentItem: ColumnLayout {
        spacing: 0

        RoundRect {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: "#FFFFFF"
            topLeftRadius: 14
            topRightRadius: 14
            bottomLeftRadius: 0
            bottomRightRadius: 0

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.line
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 12
                spacing: 10

                Icon {
                    name: "refresh"
                    size: 20
                    color: Theme.brand
                }
                PText {
                    objectName: "updateTitle"
                    Layout.fillWidth: true
                    text: "Нова версия на ZM Office"
                    size: 16
                    weight: 600
                    elide: Text.ElideRight
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 20
            spacing: 12

            RowLayout {
                spacing: 24

                ColumnLayout {
                    spacing: 2
                    PText { text: "Текуща версия"; size: 11.5; weight: 600; color: Theme.muted }
                    PText { objectName: "currentVersionText"; text: Updater.currentVersion; size: 14; mono: true }
                }
                ColumnLayout {
                    spacing: 2
                    PText { text: "Нова версия"; size: 11.5; weight: 600; color: Theme.muted }
                    PText {
                        objectName: "newVersionText"
                        text: Updater.newVersion
                        size: 14
                        mono: true
                        weight: 600
                        color: Theme.brandDark
                    }
                }
            }

            PText { text: "Какво е новото"; size: 11.5; weight: 600; color: Theme.muted }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(220, notesText.implicitHeight + 24)
                radius: 8
                color: "#FFFFFF"
                border.width: 1
                border.color: Theme.line

                Flickable {
                    anchors.fill: parent
                    anchors.margins: 12
                    clip: true
                    contentWidth: width
                    contentHeight: notesText.implicitHeight
                    flickableDirection: Flickable.VerticalFlick
                    boundsBehavior: Flickable.StopAtBounds

                    PText {
                        id: notesText
                        objectName: "notesText"
                        width: parent.width
                        text: Updater.notes !== "" ? Updater.notes : "Подобрения и поправки."
                        size: 12.5
                        color: Theme.ink2
                        wrapMode: Text.Wrap
                    }
                }
            }

            ColumnLayout {
                objectName: "progressBlock"
                Layout.fillWidth: true
                visible: dlg.busy
                spacing: 6

                Rectangle {
                    id: track
                    Layout.fillWidth: true
                    Layout.preferredHeight: 6
                    radius: 3
                    color: Theme.line

                    Rectangle {
                        objectName: "progressFill"
                        height: parent.height
                        radius: 3
                        color: Theme.brand
                        width: track.width * Math.max(0, Math.min(1, Updater.progress))
                    }
                }
                PText {
                    objectName: "progressText"
                    text: Updater.progressText
                    size: 12
                    color: Theme.muted
                }
            }

            PText {
                objectName: "errorText"
                Layout.fillWidth: true
                visible: dlg.failed
                text: Updater.message
                size: 12
                color: Theme.danger
                wrapMode: Text.Wrap
            }

            PText {
                objectName: "hintText"
                Layout.fillWidth: true
                text: Qt.platform.os === "windows"
                      ? "Програмата ще се затвори и ще се пусне инсталаторът."
                      : Qt.platform.os === "osx" || Qt.platform.os === "macos"
                        ? "Програмата ще се затвори и ще се отвори пакетът — плъзнете ZM Office в Applications и потвърдете замяната."
                        : "Програмата ще се затвори и ще се отвори пакетът за инсталиране."
                size: 11.5
                color: Theme.faint
                wrapMode: Text.Wrap
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 8

                Item { Layout.fillWidth: true }
                PButton {
                    objectName: "laterButton"
                    text: "По-късно"
                    variant: "ghost"
                    interactive: !dlg.busy
                    onClicked: dlg.close()
                }
                PButton {
                    objectName: "installButton"
                    text: dlg.failed ? "Опитай отново" : "Инсталирай"
                    variant: "primary"
                    busy: dlg.busy
                    interactive: !dlg.busy
                    onClicked: Updater.install()
                }
            }
        }
    }
}
