import QtQuick
import QtQuick.Controls.Basic
import ZMOffice

// The drop-down list. Entries are maps with id and name; language models add
// contextWindow and vision, shown in a small monospaced line under the name.
// The popup's list holds delegates only while it is open.
ComboBox {
    id: root
    property string fallbackText: ""

    // A context-window size in tokens as a short label: 1M, 1.5M, 128K, 512.
    function contextLabel(n) {
        if (!n)
            return ""
        if (n >= 1000000)
            return String(Math.round(n / 100000) / 10) + "M"
        if (n >= 1000)
            return String(Math.round(n / 1000)) + "K"
        return String(n)
    }

    function detailOf(entry) {
        let text = String(entry.id ?? "")
        if (entry.contextWindow)
            text += " · " + contextLabel(entry.contextWindow) + " контекст"
        if (entry.vision === true)
            text += " · изображения"
        return text
    }

    textRole: "name"
    valueRole: "id"
    implicitHeight: 36
    font.family: Theme.sans
    font.pointSize: 13 * Ui.ptPerPx
    rightPadding: 34

    background: Rectangle {
        objectName: "background"
        radius: 8
        color: root.hovered ? "#FAFBFC" : "#FFFFFF"
        border.width: root.popup.visible || root.visualFocus ? 1.5 : 1
        border.color: root.popup.visible || root.visualFocus ? Theme.brand : Theme.line
    }

    contentItem: Item {
        PText {
            objectName: "boxText"
            x: 12
            width: parent.width - 12
            anchors.verticalCenter: parent.verticalCenter
            size: 13
            weight: 500
            elide: Text.ElideRight
            text: root.currentIndex < 0 ? root.fallbackText : root.displayText
        }
    }

    indicator: Icon {
        objectName: "indicator"
        name: "expand_more"
        size: 18
        color: Theme.muted
        x: root.width - 18 - 10
        y: (root.height - height) / 2
        rotation: root.popup.visible ? 180 : 0
        Behavior on rotation { NumberAnimation { duration: 120 } }
    }

    delegate: ItemDelegate {
        id: entry
        required property var modelData
        required property int index
        readonly property bool current: String(modelData.id ?? "") === String(root.currentValue ?? "")
                                        && root.currentIndex >= 0

        objectName: "entry"
        width: ListView.view ? ListView.view.width : root.width
        highlighted: index === root.highlightedIndex
        padding: 0
        implicitHeight: col.implicitHeight + 14

        background: Rectangle {
            radius: 6
            color: entry.highlighted ? Theme.selBg : entry.hovered ? Theme.sidebarBg : "transparent"
        }
        contentItem: Item {
            Column {
                id: col
                x: 10
                width: entry.width - 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                PText {
                    objectName: "entryName"
                    width: parent.width
                    elide: Text.ElideRight
                    text: String(entry.modelData.name ?? "")
                    size: 13
                    weight: entry.current ? 600 : 500
                    color: entry.current ? Theme.brandDark : Theme.ink
                }
                PText {
                    objectName: "entryDetail"
                    width: parent.width
                    elide: Text.ElideRight
                    text: root.detailOf(entry.modelData)
                    size: 11
                    mono: true
                    color: Theme.faint
                }
            }
        }
    }

    popup: Popup {
        objectName: "popup"
        y: root.height + 4
        width: root.width
        padding: 4
        implicitHeight: Math.min(320, list.contentHeight + 8)

        contentItem: ListView {
            id: list
            objectName: "list"
            clip: true
            implicitHeight: contentHeight
            model: root.popup.visible ? root.delegateModel : null
            currentIndex: root.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: PScrollBar {}
        }

        background: ShadowRect {
            radius: 10
            borderColor: Theme.line
            borderWidth: 1
            blur: 0.7
            offsetY: 8
            shadowOpacity: 0.14
        }
    }
}
