import QtQuick
import ZMOffice

// The short notice of the application: the text of AppState.toast in a small
// dark box, the same for confirmations and errors. The holder places it and
// says with shown whether it may show there; it rises in each time it comes
// into view and goes at once.
Item {
    id: toast
    objectName: "toast"
    property bool shown: true

    visible: shown && AppState.toast !== ""
    z: 5
    width: content.implicitWidth + 28
    height: 36

    onVisibleChanged: if (visible) rise.restart()
    Component.onCompleted: if (visible) rise.restart()

    RiseIn {
        id: rise
        target: toast
        autoStart: false
    }

    ShadowRect {
        anchors.fill: parent
        radius: 10
        color: Theme.ink
        blur: 0.9
        offsetY: 10
        shadowOpacity: 0.3
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "check_circle"
            size: 17
            color: Theme.brandSoft
        }
        PText {
            objectName: "toastText"
            anchors.verticalCenter: parent.verticalCenter
            text: AppState.toast
            size: 12.5
            color: "#FFFFFF"
        }
    }
}
