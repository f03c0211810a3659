import QtQuick
import ZMOffice

// Stands for the full-window skill-flow view.
FullView {
    objectName: "skillFlowView"
    property real zoom: 1
    property bool hover: true
    color: "#FFFFFF"
    shown: AppState.flowsOpen
}
