import QtQuick
import ZMOffice

// The busy indicator: the activity glyph turning once a second while it is
// (effectively) visible. An animator, so the turn goes on while the GUI
// thread is busy; each showing starts again from 0 degrees.
Icon {
    id: root
    name: "progress_activity"

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        easing.type: Easing.Linear
        loops: Animation.Infinite
        running: root.visible
    }
}
