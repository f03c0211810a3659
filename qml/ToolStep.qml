import QtQuick
import QtQuick.Layouts
import ZMOffice
import "cards.js" as C

// One tool call of the agent: its icon, title and detail line, how it stands
// (a pill while its job runs, else a done or error mark), the tool's result
// card and action buttons, and on demand its details. It opens only when it
// has details to show; the open state lives in AppState.tOpen by the step's
// id, so a rebuilt card comes back as it was. The details exist only while
// open.
Item {
    id: root
    property var b: ({})
    property real indent: 40

    readonly property string itemId: C.str(b.id)
    readonly property string detail: C.str(b.detail)
    readonly property var lines: C.list(b.lines)
    readonly property string ref: C.str(b.ref)
    readonly property var actions: C.list(b.actions)
    readonly property bool hasCard: b.card !== undefined && b.card !== null && typeof b.card === "object"
    readonly property bool isRun: b.st === "run"
    property bool detailCut: false
    readonly property bool expandable: lines.length > 0 || ref !== "" || detailCut
    readonly property bool open: expandable && AppState.tOpen[itemId] === true

    implicitHeight: frame.height

    Rectangle {
        id: frame
        objectName: "toolFrame"
        x: root.indent
        width: root.width - root.indent
        height: sections.height + 2
        radius: 10
        color: Theme.chatCard
        border.width: 1
        border.color: Theme.chatBorder
        clip: true

        Column {
            id: sections
            x: 1
            y: 1
            width: frame.width - 2

            HoverButton {
                id: header
                objectName: "toolHeader"
                width: parent.width
                height: 46
                radius: 9
                baseColor: "transparent"
                hoverColor: Qt.rgba(0x2B / 255, 0x57 / 255, 0x97 / 255, 0.04)
                interactive: root.expandable
                onClicked: AppState.toggleTool(root.itemId)

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 10

                    Rectangle {
                        implicitWidth: 30
                        implicitHeight: 30
                        radius: 8
                        color: Theme.chatTile
                        Layout.alignment: Qt.AlignVCenter
                        Icon {
                            objectName: "toolIcon"
                            anchors.centerIn: parent
                            name: C.str(root.b.icon)
                            size: 17
                            color: Theme.brand
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        Layout.alignment: Qt.AlignVCenter
                        implicitHeight: textCol.height
                        Column {
                            id: textCol
                            width: parent.width
                            spacing: 2
                            PText {
                                objectName: "toolTitle"
                                width: parent.width
                                text: C.str(root.b.title)
                                size: 13
                                weight: 500
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            PText {
                                objectName: "toolDetail"
                                width: parent.width
                                visible: root.detail !== ""
                                text: root.detail
                                mono: true
                                size: 11
                                color: Theme.muted
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                onTruncatedChanged: root.detailCut = truncated
                                Component.onCompleted: root.detailCut = truncated
                            }
                        }
                    }
                    Rectangle {
                        objectName: "toolPill"
                        visible: root.isRun
                        implicitWidth: pillRow.implicitWidth + 18
                        implicitHeight: 24
                        radius: 12
                        color: AppState.running ? Theme.chatTile : Theme.warnBg
                        Layout.alignment: Qt.AlignVCenter
                        Row {
                            id: pillRow
                            anchors.centerIn: parent
                            spacing: 5
                            StateIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                kind: "run"
                                size: 13
                                color: Theme.brand
                                pauseColor: Theme.warn
                            }
                            PText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: AppState.running ? "работи" : "пауза"
                                size: 11.5
                                weight: 500
                                color: AppState.running ? Theme.brand : Theme.warn
                            }
                        }
                    }
                    StateIcon {
                        objectName: "toolMark"
                        visible: !root.isRun
                        kind: root.b.st === "error" ? "error" : "done"
                        size: 16
                        color: Theme.ok
                        Layout.alignment: Qt.AlignVCenter
                    }
                    Icon {
                        objectName: "toolChevron"
                        visible: root.expandable
                        name: "chevron_right"
                        size: 18
                        color: Theme.faint
                        rotation: root.open ? 90 : 0
                        Behavior on rotation { NumberAnimation { duration: 120 } }
                        Layout.alignment: Qt.AlignVCenter
                    }
                }
            }

            Loader {
                objectName: "resultCardLoader"
                width: parent.width
                active: root.hasCard
                visible: active
                sourceComponent: ResultCard {
                    card: root.hasCard ? root.b.card : ({})
                }
            }

            Item {
                objectName: "actionRow"
                width: parent.width
                visible: root.actions.length > 0
                height: visible ? actionFlow.height + 12 : 0
                Flow {
                    id: actionFlow
                    x: 48
                    y: 2
                    width: parent.width - 60
                    spacing: 8
                    Repeater {
                        model: root.actions
                        PButton {
                            required property var modelData
                            readonly property var act: C.action(modelData)
                            objectName: "action"
                            text: act.label
                            icon: act.icon
                            variant: act.variant
                            onClicked: C.runAction(modelData, AppState, Chats.orderOf(AppState.sid))
                        }
                    }
                }
            }

            Loader {
                id: details
                objectName: "toolDetails"
                width: parent.width
                active: root.open
                visible: active
                sourceComponent: detailsComp
            }
        }
    }

    Component {
        id: detailsComp
        Item {
            implicitHeight: detailCol.height + 18
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.chatBorder
            }
            Column {
                id: detailCol
                x: 48
                y: 8
                width: parent.width - 60
                spacing: 4
                PText {
                    objectName: "wholeDetail"
                    width: parent.width
                    visible: root.detailCut
                    text: root.detail
                    size: 11.5
                    lh: 1.4
                    color: Theme.ink2
                    wrapMode: Text.Wrap
                }
                Repeater {
                    model: root.lines
                    PText {
                        required property var modelData
                        objectName: "toolLine"
                        width: parent.width
                        text: C.str(modelData)
                        mono: true
                        size: 11.5
                        color: Theme.ink2
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                HoverButton {
                    objectName: "refButton"
                    visible: root.ref !== ""
                    width: refRow.implicitWidth + 20
                    height: 26
                    radius: 7
                    baseColor: "#FFFFFF"
                    hoverColor: Theme.chatTile
                    border.width: 1
                    border.color: Theme.line
                    onClicked: AppState.showRef(root.ref)
                    Row {
                        id: refRow
                        anchors.centerIn: parent
                        spacing: 6
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "open_in_new"
                            size: 15
                            color: Theme.brand
                        }
                        PText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: AppState.refLabel
                            size: 11.5
                            color: Theme.brand
                        }
                    }
                }
            }
        }
    }
}
