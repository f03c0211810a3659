import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The header of a document preview: back, glyph, title and subtitle, the
// check notes as a counter with a list that opens under the bar, the view's
// own actions and close. Back and close act through AppState.
ColumnLayout {
    id: root
    objectName: "previewBar"

    property string icon: ""
    property string title: ""
    property string subtitle: ""
    property var notes: []
    property bool notesOpen: false
    property real sideMargin: 12
    default property alias actions: actionsRow.data

    readonly property bool compact: width < 1160
    readonly property int noteCount: notes ? notes.length : 0
    readonly property int errorCount: countOf("error")
    readonly property int warnCount: countOf("warn")
    readonly property string notesLabel: labelFor(errorCount, warnCount, noteCount)
    readonly property bool _solid: errorCount > 0

    function countOf(sev) {
        let n = 0
        for (let i = 0; i < noteCount; ++i) {
            if (notes[i] && notes[i].sev === sev)
                ++n
        }
        return n
    }

    function labelFor(errors, warns, all) {
        const warnPart = warns + " за внимание"
        if (errors > 0) {
            const head = errors === 1 ? "1 грешка" : errors + " грешки"
            return warns > 0 ? head + " · " + warnPart : head
        }
        if (warns > 0)
            return warnPart
        return all === 1 ? "1 бележка" : all + " бележки"
    }

    Layout.fillWidth: true
    spacing: 0

    Item {
        id: header
        Layout.fillWidth: true
        implicitHeight: 48

        IconButton {
            id: closeBtn
            objectName: "closeBtn"
            z: 2
            anchors.right: parent.right
            anchors.rightMargin: Math.max(0, root.sideMargin - 4)
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            radius: 7
            icon: "close"
            iconSize: 19
            baseColor: Theme.sidebarBg
            hoverColor: Theme.tabsBg
            tip: "Затвори прегледа (Esc)"
            onClicked: AppState.closeAllDocs()
        }

        RowLayout {
            id: mainRow
            anchors.left: parent.left
            anchors.leftMargin: root.sideMargin
            anchors.right: closeBtn.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            IconButton {
                objectName: "backBtn"
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                radius: 7
                icon: "arrow_back"
                hoverColor: Theme.tabsBg
                tip: "Назад към предишния преглед"
                visible: AppState.docStack.length > 1
                onClicked: AppState.closeDoc()
            }

            Icon {
                objectName: "docIcon"
                name: root.icon
                size: 20
                color: Theme.brand
            }

            PText {
                id: titleText
                objectName: "title"
                text: root.title
                size: 14
                weight: 600
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.minimumWidth: 110
                Layout.maximumWidth: Math.ceil(implicitWidth) + 1

                HoverHandler { id: titleHover; enabled: titleText.truncated }
                // Titles may come from order data: shown as plain text.
                DocTip {
                    objectName: "titleTip"
                    visible: titleHover.hovered && titleText.truncated
                    text: root.title
                    delay: 600
                }
            }

            PText {
                id: subtitleText
                objectName: "subtitle"
                text: root.subtitle
                size: 11.5
                color: Theme.faint
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                Layout.minimumWidth: 0
                Layout.leftMargin: 2

                HoverHandler { id: subtitleHover; enabled: subtitleText.truncated }
                DocTip {
                    objectName: "subtitleTip"
                    visible: subtitleHover.hovered && subtitleText.truncated
                    text: root.subtitle
                    delay: 600
                }
            }

            HoverButton {
                id: counter
                objectName: "notesCounter"
                visible: root.noteCount > 0
                implicitHeight: 28
                implicitWidth: notesRow.implicitWidth + 18
                radius: 14
                baseColor: root._solid ? Theme.brand : Theme.selBg
                hoverColor: root._solid ? Qt.lighter(Theme.brand, 1.12) : "#D2DFF2"
                tip: (root.notesOpen ? "Скрий бележките" : "Покажи бележките от проверката")
                     + (root.compact ? " — " + root.notesLabel : "")
                onClicked: root.notesOpen = !root.notesOpen

                Row {
                    id: notesRow
                    objectName: "notesRow"
                    anchors.centerIn: parent
                    spacing: 5

                    Icon {
                        objectName: "sevIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        name: root.errorCount > 0 ? "error" : root.warnCount > 0 ? "warning" : "info"
                        size: 15
                        fill: 1
                        color: root._solid ? "#FFFFFF" : Theme.brand
                    }
                    PText {
                        objectName: "notesText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.compact ? String(root.noteCount) : root.notesLabel
                        size: 12
                        weight: 600
                        color: root._solid ? "#FFFFFF" : Theme.brandDark
                    }
                    Icon {
                        objectName: "arrowIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        name: root.notesOpen ? "expand_less" : "expand_more"
                        size: 16
                        color: root._solid ? "#FFFFFF" : Theme.brandDark
                    }
                }
            }

            RowLayout {
                id: actionsRow
                objectName: "actionsRow"
                spacing: 8
            }
        }
    }

    Rectangle {
        id: notesList
        objectName: "notesList"
        visible: root.notesOpen && root.noteCount > 0
        Layout.fillWidth: true
        Layout.leftMargin: root.sideMargin
        Layout.rightMargin: root.sideMargin
        Layout.bottomMargin: 8
        implicitHeight: Math.min(138, notesCol.implicitHeight + 16)
        radius: 9
        color: "#FFFFFF"
        border.color: Theme.line
        clip: true

        Flickable {
            id: notesFlick
            objectName: "notesFlick"
            anchors.fill: parent
            anchors.margins: 8
            contentWidth: width
            contentHeight: notesCol.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: PScrollBar {}

            Column {
                id: notesCol
                objectName: "notesCol"
                width: notesFlick.width
                spacing: 4

                Repeater {
                    model: root.notes
                    delegate: RowLayout {
                        id: noteRow
                        required property var modelData
                        readonly property string sev: modelData ? String(modelData.sev) : ""
                        objectName: "noteRow"
                        width: notesCol.width
                        spacing: 6

                        Icon {
                            objectName: "noteIcon"
                            Layout.alignment: Qt.AlignTop
                            Layout.topMargin: 1
                            name: noteRow.sev === "error" ? "error"
                                : noteRow.sev === "info" ? "info" : "warning"
                            size: 14
                            fill: 1
                            color: noteRow.sev === "error" ? Theme.brandDark : Theme.brand
                        }
                        PText {
                            objectName: "noteText"
                            Layout.fillWidth: true
                            text: noteRow.modelData ? String(noteRow.modelData.text ?? "") : ""
                            size: 11.5
                            lh: 1.4
                            color: Theme.ink2
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
    }
}
