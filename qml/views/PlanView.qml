import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The work plan of the current demonstration session: a pinned header with
// the counter of done steps and a progress track, and one row per step with
// its state, title, note and badge. A click on a step opens or closes it; an
// open step lists its sub-tasks and a button per item it refers to, which
// shows that item in the session's main view. Everything lives in AppState.
Item {
    id: view
    objectName: "planView"

    readonly property var badges: ({
        "done": ["Готово", "#EAF0F8", "#1F4478"],
        "run": ["В процес", "#2B5797", "#FFFFFF"],
        "pause": ["Пауза", "#E4E9F0", "#3A4558"],
        "pending": ["Предстои", "#F0F3F7", "#56627A"]
    })
    readonly property var subLooks: ({
        "done": ["check", Theme.brand, Theme.ink],
        "run": ["more_horiz", Theme.brand, Theme.ink],
        "pause": ["pause", Theme.disabled, Theme.ink],
        "pending": ["radio_button_unchecked", Theme.disabled, Theme.muted]
    })

    // The shown state: a stored "run" reads "pause" while the work is paused.
    function shown(st) { return st === "run" && !AppState.running ? "pause" : (st === undefined || st === null ? "" : String(st)) }
    function lookOf(table, key, dflt) { return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : dflt }
    // Sub-tasks as records; a plain text stands for a done one.
    function subsOf(subs) {
        const list = Array.isArray(subs) ? subs : subs && typeof subs.length === "number" ? Array.from(subs) : []
        return list.map(e => typeof e === "string" ? { t: e, st: "done" } : (e && typeof e === "object" ? e : { t: "", st: "" }))
    }
    function refsOf(refs) {
        return Array.isArray(refs) ? refs : refs && typeof refs.length === "number" ? Array.from(refs) : []
    }

    component BottomLine: Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.lineSoft
    }

    Card {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12

        ListView {
            id: list
            objectName: "planList"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            headerPositioning: ListView.OverlayHeader
            model: AppState.steps
            ScrollBar.vertical: PScrollBar {}

            header: RoundRect {
                z: 2
                width: list.width
                height: 64
                topLeftRadius: 9
                topRightRadius: 9
                color: "#FFFFFF"
                BottomLine {}
                Column {
                    x: 16
                    y: 14
                    width: parent.width - 32
                    spacing: 10
                    Item {
                        width: parent.width
                        height: 18
                        Row {
                            anchors.bottom: parent.bottom
                            spacing: 10
                            PText {
                                id: heading
                                text: "План за работа"
                                size: 14
                                weight: 600
                            }
                            PText {
                                objectName: "planSub"
                                anchors.baseline: heading.baseline
                                text: AppState.planSub
                                size: 12
                                color: Theme.muted
                            }
                        }
                        PText {
                            objectName: "planCounter"
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            text: AppState.stepsDone + " / " + list.count
                            size: 12.5
                            weight: 600
                            color: Theme.brandDark
                        }
                    }
                    Rectangle {
                        id: track
                        objectName: "planTrack"
                        width: parent.width
                        height: 6
                        radius: 3
                        color: Theme.paperBg
                        Rectangle {
                            objectName: "planFill"
                            height: parent.height
                            radius: 3
                            color: Theme.brand
                            width: track.width * AppState.stepsDone / Math.max(1, list.count)
                            Behavior on width { NumberAnimation { duration: 260 } }
                        }
                    }
                }
            }

            delegate: Rectangle {
                id: step
                required property var modelData
                required property int index
                readonly property var s: modelData && typeof modelData === "object" ? modelData : ({})
                readonly property int n: index + 1
                readonly property bool open: AppState.pOpen[n] === true
                readonly property string stt: view.shown(s.st)
                readonly property var badge: view.lookOf(view.badges, stt, null)
                readonly property bool active: stt === "run" || stt === "pause"
                objectName: "planStep"
                width: list.width
                height: stepCol.implicitHeight + 1
                color: active ? "#F3F7FC" : "#FFFFFF"
                BottomLine {}

                Column {
                    id: stepCol
                    width: parent.width

                    HoverButton {
                        objectName: "stepHead"
                        width: parent.width
                        implicitHeight: Math.max(52, titleCol.implicitHeight + 20)
                        height: implicitHeight
                        hoverColor: Qt.rgba(43 / 255, 87 / 255, 151 / 255, 0.04)
                        onClicked: AppState.toggleStep(step.n)

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 14
                            spacing: 10

                            Item {
                                objectName: "marker"
                                Layout.preferredWidth: 26
                                Layout.preferredHeight: 22
                                Layout.alignment: Qt.AlignVCenter
                                Rectangle {
                                    objectName: "markerDone"
                                    visible: step.stt === "done"
                                    anchors.centerIn: parent
                                    width: 22
                                    height: 22
                                    radius: 11
                                    color: Theme.brand
                                    Icon { anchors.centerIn: parent; name: "check"; size: 15; color: "#FFFFFF" }
                                }
                                Spinner {
                                    objectName: "markerRun"
                                    visible: step.stt === "run"
                                    anchors.centerIn: parent
                                    size: 20
                                    color: Theme.brand
                                }
                                Icon {
                                    objectName: "markerPause"
                                    visible: step.stt === "pause"
                                    anchors.centerIn: parent
                                    name: "pause_circle"
                                    size: 22
                                    color: Theme.muted
                                }
                                Rectangle {
                                    objectName: "markerPending"
                                    visible: step.stt === "pending"
                                    anchors.centerIn: parent
                                    width: 20
                                    height: 20
                                    radius: 10
                                    color: "transparent"
                                    border.width: 1.5
                                    border.color: Theme.ring
                                    PText {
                                        objectName: "markerNumber"
                                        anchors.centerIn: parent
                                        text: String(step.n)
                                        size: 10.5
                                        weight: 600
                                        color: Theme.faint
                                    }
                                }
                            }

                            ColumnLayout {
                                id: titleCol
                                Layout.fillWidth: true
                                Layout.minimumWidth: 0
                                Layout.alignment: Qt.AlignVCenter
                                spacing: 2
                                PText {
                                    objectName: "stepTitle"
                                    Layout.fillWidth: true
                                    text: step.s.t !== undefined && step.s.t !== null ? String(step.s.t) : ""
                                    size: 13
                                    weight: step.active ? 600 : 500
                                    color: step.stt === "pending" ? Theme.ink2 : Theme.ink
                                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                                }
                                PText {
                                    objectName: "stepMeta"
                                    Layout.fillWidth: true
                                    text: step.s.meta !== undefined && step.s.meta !== null ? String(step.s.meta) : ""
                                    size: 11.5
                                    color: Theme.muted
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                            }

                            Rectangle {
                                objectName: "badge"
                                Layout.alignment: Qt.AlignVCenter
                                implicitWidth: badgeText.implicitWidth + 16
                                implicitHeight: badgeText.implicitHeight + 4
                                radius: height / 2
                                color: step.badge !== null ? step.badge[1] : "transparent"
                                PText {
                                    id: badgeText
                                    objectName: "badgeText"
                                    anchors.centerIn: parent
                                    text: step.badge !== null ? step.badge[0] : ""
                                    size: 11
                                    weight: 600
                                    color: step.badge !== null ? step.badge[2] : Theme.ink
                                }
                            }

                            Icon {
                                objectName: "stepChevron"
                                Layout.alignment: Qt.AlignVCenter
                                name: "chevron_right"
                                size: 18
                                color: Theme.faint
                                rotation: step.open ? 90 : 0
                                Behavior on rotation { NumberAnimation { duration: 120 } }
                            }
                        }
                    }

                    Loader {
                        objectName: "stepBody"
                        width: parent.width
                        active: step.open
                        visible: active
                        sourceComponent: Column {
                            id: subs
                            leftPadding: 50
                            rightPadding: 14
                            bottomPadding: 12
                            spacing: 6
                            RiseIn { target: subs; duration: 140 }

                            Repeater {
                                model: view.subsOf(step.s.subs)
                                Row {
                                    id: sub
                                    required property var modelData
                                    readonly property string us: view.shown(modelData.st)
                                    readonly property var look: view.lookOf(view.subLooks, us,
                                                                            ["radio_button_unchecked", Theme.disabled, Theme.ink])
                                    objectName: "subTask"
                                    spacing: 8
                                    Icon {
                                        objectName: "subIcon"
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: sub.look[0]
                                        size: 15
                                        color: sub.look[1]
                                    }
                                    PText {
                                        objectName: "subText"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: sub.modelData.t !== undefined && sub.modelData.t !== null ? String(sub.modelData.t) : ""
                                        size: 12
                                        color: sub.look[2]
                                    }
                                }
                            }

                            Flow {
                                objectName: "refFlow"
                                visible: view.refsOf(step.s.refs).length > 0
                                width: step.width - 64
                                spacing: 5
                                topPadding: 2
                                Repeater {
                                    model: view.refsOf(step.s.refs)
                                    HoverButton {
                                        id: ref
                                        required property var modelData
                                        objectName: "refButton"
                                        implicitHeight: 24
                                        implicitWidth: refText.implicitWidth + 16
                                        radius: 6
                                        baseColor: "#FFFFFF"
                                        hoverColor: "#EAF0F8"
                                        border.width: 1
                                        border.color: Theme.line
                                        tip: AppState.refLabel
                                        onClicked: AppState.showRef(String(ref.modelData))
                                        PText {
                                            id: refText
                                            objectName: "refText"
                                            anchors.centerIn: parent
                                            text: String(ref.modelData)
                                            mono: true
                                            size: 11
                                            color: Theme.brandDark
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
