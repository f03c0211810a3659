import QtQuick
import QtQuick.Layouts
import ZMOffice
import "diagrams.js" as Dg

// One finding of the sequence check: its severity, number, code and
// activities, its text, its status once closed, the action that marks or
// reopens it and, while open for it, the reason editor.
Rectangle {
    id: row
    required property var modelData
    property Item check

    readonly property var f: Dg.mapOf(modelData)
    readonly property int no: Dg.num(f.no)
    readonly property bool closed: Dg.str(f.status) !== ""
    readonly property bool error: f.sev === "error"
    readonly property bool model: f.model === true
    readonly property bool editorOpen: check !== null && check.editing === no

    objectName: "findingRow"
    height: content.implicitHeight + 18
    color: closed ? "#FAFBFC" : "#FFFFFF"

    Rectangle {
        objectName: "stripe"
        width: 3
        height: parent.height
        color: row.closed ? "#9DC7A8" : row.error ? Theme.danger : "#E0A030"
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.lineSoft
    }

    ColumnLayout {
        id: content
        x: 14
        y: 9
        width: row.width - 26
        spacing: 5

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            Icon {
                objectName: "sevIcon"
                name: row.closed ? "check_circle" : row.error ? "error" : "warning"
                size: 16
                color: row.closed ? "#1E6B3A" : row.error ? Theme.danger : "#B45309"
            }
            PText {
                objectName: "noText"
                text: row.no + "."
                size: 11
                color: Theme.faint
            }
            Rectangle {
                objectName: "codeChip"
                implicitWidth: codeText.implicitWidth + 10
                implicitHeight: 18
                radius: 4
                color: row.model ? "#F1EAFB" : "#EEF2F7"
                PText {
                    id: codeText
                    objectName: "codeText"
                    anchors.centerIn: parent
                    text: row.check ? row.check.codeLabel(row.f.code) : ""
                    size: 10
                    weight: 600
                    color: row.model ? "#5B3A8C" : Theme.muted
                }
            }
            Rectangle {
                objectName: "activityChip"
                visible: Dg.num(row.f.n) > 0
                implicitWidth: activityText.implicitWidth + 10
                implicitHeight: 18
                radius: 4
                color: "#E6EDF6"
                PText {
                    id: activityText
                    objectName: "activityText"
                    anchors.centerIn: parent
                    text: "№ " + Dg.num(row.f.n) + (Dg.num(row.f.n2) !== 0 ? " ↔ " + Dg.num(row.f.n2) : "")
                    size: 10
                    weight: 600
                    color: Theme.brandDark
                }
            }
            Item { Layout.fillWidth: true }
            PButton {
                objectName: "actionButton"
                visible: !row.editorOpen
                implicitHeight: 26
                text: row.closed ? "Отново открита" : "Не е проблем"
                icon: row.closed ? "undo" : "check_circle"
                onClicked: row.closed ? row.check.reopen(row.no) : row.check.openEditor(row.no)
            }
        }

        PText {
            objectName: "findingText"
            Layout.fillWidth: true
            text: Dg.str(row.f.text)
            size: 12
            lh: 1.3
            wrapMode: Text.Wrap
            color: row.closed ? Theme.muted : Theme.ink
        }

        PText {
            objectName: "statusText"
            visible: row.closed
            Layout.fillWidth: true
            text: Dg.str(row.f.status)
            size: 11
            color: "#1E6B3A"
            wrapMode: Text.Wrap
        }

        Loader {
            objectName: "editorLoader"
            Layout.fillWidth: true
            active: row.editorOpen
            visible: active
            sourceComponent: RowLayout {
                spacing: 6
                readonly property bool canSave: reason.text.trim() !== ""

                PTextField {
                    id: reason
                    objectName: "reasonField"
                    Layout.fillWidth: true
                    implicitHeight: 30
                    topPadding: 5
                    bottomPadding: 5
                    placeholderText: "Защо не е проблем (напр. „бетон с ускорител“)"
                    Component.onCompleted: forceActiveFocus()
                    onAccepted: if (parent.canSave) row.check.accept(row.no, text)
                }
                PButton {
                    objectName: "saveButton"
                    implicitHeight: 30
                    text: "Запази"
                    variant: "primary"
                    interactive: parent.canSave
                    onClicked: row.check.accept(row.no, reason.text)
                }
                PButton {
                    objectName: "cancelButton"
                    implicitHeight: 30
                    text: "Отказ"
                    onClicked: row.check.closeEditor()
                }
            }
        }
    }
}
