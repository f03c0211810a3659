pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZMOffice
import "orderhub.js" as Hub

// The drop-down list of the document's notes: syntax errors and markers still
// to be resolved, with severity, line and message. A click on a note jumps
// to its place and closes the panel. The item fills the card's content area
// and takes no input of its own; the panel stands 8 px from its right and
// 44 px from its top.
Item {
    id: root
    // The document view: issues, errorCount, warnCount, issuesOpen, width,
    // height and goIssue(line).
    property Item view: null
    readonly property alias panel: panel

    readonly property var issues: view && view.issues ? view.issues : []
    readonly property int errorCount: view ? Number(view.errorCount || 0) : 0
    readonly property int warnCount: view ? Number(view.warnCount || 0) : 0

    Item {
        id: panel
        objectName: "notesPanel"
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 44
        width: Math.min(440, (root.view ? root.view.width : 480) - 40)
        height: Math.min((root.view ? root.view.height : 400) - 64, issCol.height + 12)
        visible: root.view !== null && root.view.issuesOpen && root.issues.length > 0
        onVisibleChanged: if (visible) issRise.restart()

        RiseIn {
            id: issRise
            target: panel
            duration: 120
            autoStart: false
        }

        ShadowRect {
            anchors.fill: parent
            radius: 12
            borderColor: Theme.line
            borderWidth: 1
            blur: 1
            offsetY: 16
            shadowOpacity: 0.2
        }

        Flickable {
            anchors.fill: parent
            anchors.margins: 6
            clip: true
            contentWidth: width
            contentHeight: issCol.height
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            ScrollBar.vertical: PScrollBar {}

            Column {
                id: issCol
                objectName: "issCol"
                width: parent.width

                TableHeader {
                    objectName: "notesHeader"
                    width: issCol.width
                    // The counts are the document's own, not recounted here.
                    text: "Забележки · " + (root.errorCount !== 0 ? Hub.num(root.errorCount, "грешка", "грешки") + " · " : "")
                          + root.warnCount + " за решаване"
                    font.letterSpacing: 0.4
                    leftPadding: 10
                    topPadding: 6
                    bottomPadding: 8
                }

                Repeater {
                    model: root.issues

                    delegate: HoverButton {
                        id: note
                        required property var modelData
                        readonly property bool error: modelData.sev === "error"

                        objectName: "noteRow"
                        width: issCol.width
                        height: Math.max(32, msg.height + 14)
                        radius: 7
                        hoverColor: Theme.sidebarBg
                        onClicked: root.view.goIssue(Number(modelData.line || 0))

                        Icon {
                            x: 8
                            y: 8
                            name: note.error ? "error" : "warning"
                            fill: 1
                            size: 16
                            color: note.error ? Theme.danger : "#D08A0B"
                        }
                        PText {
                            x: 30
                            y: 8
                            text: "ред " + Number(note.modelData.line || 0)
                            mono: true
                            size: 10.5
                            color: Theme.faint
                        }
                        PText {
                            id: msg
                            objectName: "msg"
                            x: 86
                            y: 7
                            width: note.width - 94
                            text: note.modelData.message || ""
                            size: 12
                            lh: 1.35
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
        }
    }
}
