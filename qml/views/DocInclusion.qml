import QtQuick
import ZMOffice

// The blocks of another text file of the order that the chapter includes,
// each drawn by its own block component at scale 1; a file that is not
// there yet shows a notice.
Column {
    id: inc
    property var view: null
    readonly property var b: parent && parent.b ? parent.b : ({})
    readonly property bool missing: b.missing === true

    topPadding: 4
    bottomPadding: 6
    spacing: 2

    Rectangle {
        objectName: "inclMissing"
        visible: inc.missing
        width: inc.width
        height: 50
        radius: 6
        color: "#F7F9FC"
        border.color: Theme.line

        Row {
            anchors.centerIn: parent
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "description"
                size: 20
                color: "#6F8CAD"
            }
            PText {
                objectName: "inclMissingText"
                anchors.verticalCenter: parent.verticalCenter
                size: 12
                color: Theme.muted
                text: "„" + (inc.b.target === undefined || inc.b.target === null ? "" : String(inc.b.target))
                      + "“ — генерира се от графика"
            }
        }
    }

    Repeater {
        model: !inc.missing && Array.isArray(inc.b.children) ? inc.b.children : []

        Loader {
            required property var modelData
            property var b: modelData
            property real k: 1
            width: inc.width
            sourceComponent: inc.view ? inc.view.comp(modelData.k) : null
        }
    }
}
