import QtQuick
import ZMOffice

// Whether a requirement or sub-point occurs word for word in the order's
// input documents; shown only when that was checked.
Row {
    id: vm
    property var view: null
    readonly property var r: parent && parent.r ? parent.r : ({})
    readonly property string found: r.found === undefined || r.found === null ? "" : String(r.found)
    readonly property real fs: view ? view.fs : 13.5

    visible: r.checked === true
    spacing: 5

    Icon {
        anchors.verticalCenter: parent.verticalCenter
        name: vm.found !== "" ? "check_circle" : "warning"
        size: 14
        fill: 1
        color: vm.found !== "" ? "#2F8F5B" : "#D08A0B"
    }
    PText {
        objectName: "verbatimText"
        anchors.verticalCenter: parent.verticalCenter
        size: vm.fs * 0.76
        color: vm.found !== "" ? "#2F8F5B" : "#B45309"
        text: vm.found !== "" ? "дословно · " + vm.found : "не е намерено дословно във входящите документи"
    }
}
