import QtQuick
import ZMOffice
import "cards.js" as C

// A snapshot of the agent's working plan: a checklist with the count of the
// steps done. Only the chat's newest plan is live: while the chat works, its
// running steps turn a spinner.
Rectangle {
    id: root
    property var b: ({})
    property int i: -1
    property real indent: 40

    readonly property var steps: C.list(b.steps)
    readonly property bool live: AppState.chatBusy && C.newestPlan(AppState.blocks, i)

    x: indent
    width: parent ? parent.width - indent : 0
    implicitHeight: content.height + 24
    height: implicitHeight
    radius: 10
    color: Theme.chatCard
    border.width: 1
    border.color: Theme.chatBorder

    Column {
        id: content
        x: 12
        y: 11
        width: root.width - 24
        spacing: 7

        Row {
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "checklist"
                size: 17
                color: Theme.brand
            }
            PText {
                objectName: "planTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: "План за работа"
                size: 13
                weight: 600
            }
            PText {
                objectName: "planCount"
                anchors.verticalCenter: parent.verticalCenter
                text: C.planCount(root.steps)
                size: 12
                color: Theme.muted
            }
        }
        Repeater {
            model: root.steps
            Row {
                id: step
                required property var modelData
                readonly property string st: C.str(modelData && modelData.st)
                objectName: "planStep"
                x: 4
                spacing: 9
                Item {
                    width: 16
                    height: 18
                    Icon {
                        objectName: "stepGlyph"
                        anchors.centerIn: parent
                        visible: !(step.st === "run" && root.live)
                        name: step.st === "done" ? "check_circle"
                            : step.st === "run" ? "radio_button_checked" : "radio_button_unchecked"
                        size: 15
                        color: step.st === "done" ? Theme.ok : step.st === "run" ? Theme.brand : Theme.faint
                    }
                    Spinner {
                        objectName: "stepSpinner"
                        anchors.centerIn: parent
                        visible: step.st === "run" && root.live
                        size: 14
                        color: Theme.brand
                    }
                }
                PText {
                    objectName: "stepText"
                    width: content.width - 30
                    text: C.str(step.modelData && step.modelData.t)
                    size: 12.5
                    weight: step.st === "run" ? 600 : 400
                    color: step.st === "pending" ? Theme.muted : Theme.ink
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
