import QtQuick
import QtQuick.Layouts
import ZMOffice

// The strip along the window's bottom: the current chat's state and title,
// and pause after the current step or resume. With the demonstration
// sessions on it also carries their run toggle and two counters.
RoundRect {
    id: bar
    objectName: "statusBar"
    property real cornerRadius: 0

    readonly property string status: AppState.chatStatus
    readonly property bool pauseRequested: Chats.pauseRequested === true

    implicitHeight: 34
    color: Theme.sidebarBg
    topLeftRadius: 0
    topRightRadius: 0
    bottomLeftRadius: cornerRadius
    bottomRightRadius: cornerRadius

    // The state word; the centre pane's chip says the same by the same rules.
    function stateWord() {
        if (AppState.chatBusy)
            return "Работи"
        if (status === "awaiting")
            return "Чака отговор"
        if (status === "paused")
            return "Пауза"
        if (AppState.isBase)
            return AppState.running ? "Работи" : "Пауза"
        return "Готов"
    }

    // Part of the first frame: the tooltip comes through LazyTip.
    component BarButton: HoverBase {
        id: button
        property string icon: ""
        property string text: ""
        implicitHeight: 24
        implicitWidth: content.implicitWidth + 18
        radius: 6
        baseColor: "#FFFFFF"
        hoverColor: Theme.hoverBg
        border.width: 1
        border.color: Theme.line
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 5
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.icon
                size: 15
                color: Theme.brand
            }
            PText {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                size: 11.5
                weight: 500
                color: Theme.ink2
            }
        }
        LazyTip { text: button.tip; shown: button.tipWanted }
    }

    component Counter: Row {
        property string label: ""
        property string value: ""
        property color valueColor: Theme.ink
        visible: AppState.isBase
        spacing: 6
        PText {
            text: parent.label
            size: 12
            color: Theme.muted
        }
        PText {
            text: parent.value
            size: 12
            weight: 700
            color: parent.valueColor
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.line
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 7

            StateIcon {
                objectName: "stateIcon"
                kind: AppState.isBase ? "run" : "ready"
                size: 14
                visible: !AppState.chatBusy
            }
            Spinner {
                objectName: "stateSpinner"
                size: 14
                color: Theme.brand
                visible: AppState.chatBusy
            }
            PText {
                objectName: "stateWord"
                text: bar.stateWord()
                size: 12
                weight: 500
                color: Theme.ink
            }
            PText {
                objectName: "stepLabel"
                text: "· " + AppState.stepLabel
                size: 12
                color: Theme.muted
                elide: Text.ElideRight
                // Rounded up and one pixel added: the layout rounds widths
                // down, and a title that fits would otherwise come out elided.
                Layout.fillWidth: !AppState.isBase
                Layout.minimumWidth: 0
                Layout.maximumWidth: Math.ceil(implicitWidth) + 1
            }
            BarButton {
                objectName: "pauseButton"
                readonly property bool paused: bar.status === "paused"
                visible: bar.status === "running" || paused
                interactive: !bar.pauseRequested
                opacity: interactive ? 1 : 0.6
                icon: paused ? "play_arrow" : "pause"
                text: paused ? "Продължи"
                             : bar.pauseRequested ? "Спира след стъпката…" : "Пауза"
                tip: !interactive ? ""
                     : paused ? "Продължава работата от мястото, където спря"
                              : "Спира след текущата стъпка — после може да продължи"
                onClicked: {
                    if (paused)
                        AppState.resumeChat()
                    else
                        AppState.pauseChat()
                }
            }
            BarButton {
                objectName: "runToggle"
                visible: AppState.isBase
                icon: AppState.running ? "pause" : "play_arrow"
                text: AppState.running ? "Пауза" : "Продължи"
                onClicked: AppState.running = !AppState.running
            }
            Item {
                visible: AppState.isBase
                Layout.fillWidth: true
            }
        }

        Counter {
            objectName: "counter1"
            label: AppState.sb1L
            value: AppState.sb1V
        }
        Rectangle {
            visible: AppState.isBase
            implicitWidth: 1
            implicitHeight: 14
            color: Theme.line
        }
        Counter {
            objectName: "counter2"
            label: AppState.sb2L
            value: AppState.sb2V
            valueColor: Theme.brand
        }
    }
}
