import QtQuick
import QtQuick.Layouts
import ZMOffice

// The dark panel docked at the bottom of a view: a header row over a clipped
// body, with its shadow falling upwards. It rises in on creation and every
// time it is shown again.
Item {
    id: root
    default property alias content: body.data
    property alias headerData: hdr.data

    ShadowRect {
        anchors.fill: parent
        radius: 12
        squareBottom: true
        color: Theme.dark
        blur: 0.65
        shadowOpacity: 0.14
        offsetY: -8
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RoundRect {
            id: header
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            implicitHeight: 42
            topLeftRadius: 12
            topRightRadius: 12
            color: Theme.dark2

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Qt.rgba(1, 1, 1, 0.1)
            }
            RowLayout {
                id: hdr
                objectName: "hdr"
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 8
                spacing: 10
            }
        }

        Item {
            id: body
            objectName: "body"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
        }
    }

    RiseIn {
        id: rise
        target: root
        duration: 140
    }

    onVisibleChanged: {
        if (visible)
            rise.restart()
    }
}
