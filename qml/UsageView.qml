import QtQuick
import ZMOffice

// Stands for the full-window token-usage view.
FullView {
    objectName: "usageView"
    property string period: "30"
    color: Theme.appBg
    shown: AppState.usageOpen
}
