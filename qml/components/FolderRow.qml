import QtQuick
import QtQuick.Layouts
import ZMOffice

// One attached folder: name and path (or that it is gone), what the price
// library read from it, whether it is being read, its scope and removal.
// Bound to the record alone; the view rebuilds the rows when it changes.
RowLayout {
    id: root
    required property var folder
    property string orderId: ""

    readonly property bool _available: folder.available === true
    readonly property bool _shared: folder.shared === true

    spacing: 12

    Rectangle {
        objectName: "tile"
        implicitWidth: 34
        implicitHeight: 34
        radius: 9
        color: Theme.chatTile

        Icon {
            objectName: "tileIcon"
            anchors.centerIn: parent
            name: root._available ? "folder" : "warning"
            size: 19
            color: Theme.brand
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1

        PText {
            objectName: "name"
            Layout.fillWidth: true
            text: root.folder.name ?? ""
            size: 13
            weight: 500
            elide: Text.ElideMiddle
        }
        PText {
            objectName: "path"
            Layout.fillWidth: true
            text: root._available ? (root.folder.path ?? "")
                                  : "Папката не е намерена — закачете я отново"
            size: 11
            color: root._available ? Theme.faint : Theme.brandDark
            elide: Text.ElideMiddle
        }
        PText {
            objectName: "prices"
            Layout.fillWidth: true
            text: root.folder.prices ?? ""
            size: 11
            color: Theme.muted
            wrapMode: Text.Wrap
            visible: text !== ""
        }
    }

    Spinner {
        objectName: "spinner"
        size: 15
        color: Theme.brand
        visible: root.folder.reading === true
    }

    HoverButton {
        objectName: "scopeBtn"
        implicitHeight: 24
        implicitWidth: scopeText.implicitWidth + 16
        radius: 7
        border.width: 1
        border.color: Theme.line
        baseColor: root._shared ? Theme.selBg : "#FFFFFF"
        hoverColor: Theme.hoverBg
        tip: root._shared ? "Важи за всички обекти — щракнете, за да е само за този"
                          : "Важи само за този обект — щракнете, за да е за всички"
        // A shared folder shown without an order has no order to be bound to.
        onClicked: {
            if (!root._shared || root.orderId !== "")
                Folders.setShared(root.folder.id, !root._shared, root.orderId)
        }

        PText {
            id: scopeText
            objectName: "scopeText"
            anchors.centerIn: parent
            text: root._shared ? "Всички обекти" : "Този обект"
            size: 11
            weight: 600
            color: root._shared ? Theme.brand : Theme.ink2
        }
    }

    IconButton {
        objectName: "removeBtn"
        implicitWidth: 24
        implicitHeight: 24
        icon: "close"
        iconSize: 16
        tip: "Махни от списъка (папката на диска не се пипа)"
        onClicked: Folders.remove(root.folder.id)
    }
}
