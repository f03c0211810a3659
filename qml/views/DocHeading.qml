import QtQuick
import ZMOffice

// A heading of the chapter: its number and title sized by level, the fold
// arrow in the page's margin and, while folded, a pill with the number of
// hidden elements. A tap folds or opens its section when there is anything
// to fold. It registers itself with the view so that jumps can find it.
Item {
    id: h
    property var view: null
    readonly property var b: parent && parent.b ? parent.b : ({})
    readonly property real k: parent && parent.k ? parent.k : 1

    readonly property string secId: b.id === undefined || b.id === null ? "" : String(b.id)
    readonly property var info: view && view.titles[secId] ? view.titles[secId] : ({})
    readonly property int hiddenCount: info.hidden || 0
    readonly property bool canFold: hiddenCount > 0
    readonly property bool isFolded: !!(view && view.folded[secId])
    readonly property int level: b.level || 0
    readonly property bool known: level >= 1 && level <= 5
    readonly property real em: (known ? [1.22, 1.1, 1.0, 0.96, 0.93][level - 1] : 1) * k
    readonly property real topPad: (known ? [24, 18, 14, 10, 8][level - 1] : 10) * (view ? view.fs : 13.5) / 13.5
    readonly property bool strong: level <= 2
    readonly property int weight: strong ? 700 : 600
    readonly property color numColor: strong ? Theme.brandDark : Theme.ink2

    implicitHeight: row.height + topPad + (isFolded ? 4 : 6)

    MouseArea {
        id: area
        objectName: "headArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: h.canFold ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (h.canFold) h.view.toggleFold(h.secId)
    }

    // Made only while hovered: a popup for every heading would slow down
    // the opening of a long chapter.
    Loader {
        objectName: "headTip"
        active: h.canFold && area.containsMouse
        sourceComponent: DocTip {
            delay: 900
            visible: true
            text: h.isFolded ? "Разгъни раздела (" + h.hiddenCount + " скрити елемента)" : "Сгъни раздела"
        }
    }

    Icon {
        objectName: "foldArrow"
        x: -24
        y: h.topPad + (hNum.height - 18) / 2
        size: 18
        visible: h.canFold && (area.containsMouse || h.isFolded)
        name: h.isFolded ? "chevron_right" : "expand_more"
        color: h.isFolded ? Theme.brand : Theme.faint
    }

    Row {
        id: row
        y: h.topPad
        width: h.width
        spacing: 9

        Px {
            id: hNum
            objectName: "hNum"
            em: h.em
            weight: h.weight
            color: h.numColor
            text: h.b.num === undefined || h.b.num === null ? "" : String(h.b.num)
        }

        Px {
            id: hText
            objectName: "hText"
            width: row.width - hNum.width - 9 - (foldPill.visible ? foldPill.width + 9 : 0)
            em: h.em
            weight: h.weight
            lh: 1.3
            color: h.level === 3 ? Theme.ink : h.numColor
            font.italic: h.level === 5
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
            text: h.view ? h.view.rich(h.b.text) : ""
        }

        Rectangle {
            id: foldPill
            objectName: "foldPill"
            visible: h.isFolded
            y: (hNum.height - height) / 2
            width: pillText.implicitWidth + 16
            height: 20
            radius: 10
            color: Theme.selBg

            PText {
                id: pillText
                anchors.centerIn: parent
                size: 11
                weight: 600
                color: Theme.brand
                text: "+" + h.hiddenCount
            }
        }
    }

    Component.onCompleted: if (view && secId !== "") view.secItems[secId] = h
    Component.onDestruction: {
        if (view && secId !== "" && view.secItems[secId] === h)
            delete view.secItems[secId]
    }
}
