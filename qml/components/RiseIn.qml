import QtQuick

// The entrance animation: the target fades in while it moves up into place.
// On completion the animation puts its own translation on the target
// (dropping the target's other transforms) and, with autoStart, plays once.
ParallelAnimation {
    id: root
    property Item target: null
    property real distance: 6
    property int duration: 160
    property bool autoStart: true
    property Translate shift: Translate {}

    NumberAnimation {
        target: root.target
        property: "opacity"
        from: 0
        to: 1
        duration: root.duration
        easing.type: Easing.OutQuad
    }
    NumberAnimation {
        target: root.shift
        property: "y"
        from: root.distance
        to: 0
        duration: root.duration
        easing.type: Easing.OutQuad
    }

    Component.onCompleted: {
        if (!target)
            return
        target.transform = [shift]
        if (autoStart)
            start()
    }
}
