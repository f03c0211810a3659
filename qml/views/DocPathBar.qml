pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import ZMOffice
import "orderhub.js" as Hub

// The thin bar under the document toolbar: the document chip, the path to
// the section at the top of the text (each element jumps to its section)
// and, in the page view, folding down to the chapters or unfolding all.
Rectangle {
    id: root
    // The document view: sample, missing, listView, sourceMode, docInfo,
    // outlineList, titles, crumb, width, goSection(id), foldTo(depth) and
    // unfoldAll().
    property Item view: null

    readonly property bool sample: view ? view.sample : true
    readonly property bool listView: view ? view.listView : false
    readonly property var info: view && view.docInfo ? view.docInfo : ({})
    readonly property var crumb: view && view.crumb ? view.crumb : []
    readonly property bool hasOutline: view !== null && (view.outlineList || []).length > 0
    // The width each element of the path may take: the free width shared
    // equally, never below 70 px.
    readonly property real maxW: Math.max(70, ((view ? view.width : width) - (sample ? 160 : 300))
                                              / Math.max(1, crumb.length))

    function chipLabel(info) {
        const title = info.title || ""
        const version = Number(info.version || 0)
        return info.whole ? title + " · " + Hub.num(version, "глава", "глави") : title + " · в. " + version
    }
    // "3.2. Title" of an outline id; a single blank for an id the outline lacks.
    function crumbLabel(id) {
        const o = view && view.titles ? view.titles[id] : undefined
        return o ? (o.num || "") + " " + (o.text || "") : " "
    }

    implicitHeight: 30
    color: "#FFFFFF"
    visible: view !== null && !view.missing && (!sample || hasOutline)

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.lineSoft
    }

    RowLayout {
        objectName: "pathRow"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        spacing: 2

        Rectangle {
            id: docChip
            objectName: "docChip"
            visible: !root.sample
            Layout.alignment: Qt.AlignVCenter
            Layout.rightMargin: 6
            implicitHeight: 22
            implicitWidth: Math.min(chipText.implicitWidth + 14,
                                    root.listView ? (root.view ? root.view.width : root.width) - 60 : 150)
            radius: 6
            color: Theme.sidebarBg
            border.color: Theme.lineSoft

            PText {
                id: chipText
                objectName: "docChipText"
                x: 7
                width: parent.width - 14
                anchors.verticalCenter: parent.verticalCenter
                text: root.chipLabel(root.info)
                size: 11
                weight: 600
                color: Theme.ink2
                elide: Text.ElideRight
            }
            HoverButton {
                anchors.fill: parent
                cursorShape: Qt.ArrowCursor
                tip: (root.info.title || "") + " · версия " + Number(root.info.version || 0)
            }
        }

        Icon {
            visible: !root.listView
            Layout.alignment: Qt.AlignVCenter
            Layout.rightMargin: 4
            name: "account_tree"
            size: 15
            color: Theme.faint
        }

        PText {
            objectName: "docStart"
            visible: !root.listView && root.crumb.length === 0
            Layout.alignment: Qt.AlignVCenter
            text: "Начало на документа"
            size: 11.5
            color: Theme.faint
        }

        Repeater {
            model: root.listView ? [] : root.crumb

            delegate: Row {
                id: crumbEl
                required property var modelData
                required property int index
                readonly property bool last: index === root.crumb.length - 1
                readonly property string label: root.crumbLabel(modelData)

                objectName: "crumb"
                Layout.alignment: Qt.AlignVCenter
                Layout.maximumWidth: root.maxW
                spacing: 2

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: crumbEl.index > 0
                    name: "chevron_right"
                    size: 14
                    color: Theme.ring
                }
                HoverButton {
                    objectName: "crumbButton"
                    anchors.verticalCenter: parent.verticalCenter
                    height: 22
                    width: Math.min(crumbText.implicitWidth + 12,
                                    root.maxW - (crumbEl.index > 0 ? 16 : 0))
                    radius: 5
                    hoverColor: Theme.hoverBg
                    tip: crumbEl.label
                    onClicked: root.view.goSection(crumbEl.modelData)

                    PText {
                        id: crumbText
                        x: 6
                        width: parent.width - 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: crumbEl.label
                        size: 11.5
                        weight: crumbEl.last ? 600 : 400
                        color: crumbEl.last ? Theme.ink : Theme.muted
                        elide: Text.ElideRight
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: 1
        }

        IconButton {
            objectName: "foldChapters"
            visible: root.foldable
            implicitWidth: 24
            implicitHeight: 24
            radius: 6
            icon: "unfold_less"
            iconSize: 17
            hoverColor: Theme.hoverBg
            tip: "Сгъни до главите"
            onClicked: root.view.foldTo(0)
        }
        IconButton {
            objectName: "unfoldAll"
            visible: root.foldable
            implicitWidth: 24
            implicitHeight: 24
            radius: 6
            icon: "unfold_more"
            iconSize: 17
            hoverColor: Theme.hoverBg
            tip: "Разгъни всичко"
            onClicked: root.view.unfoldAll()
        }
    }

    readonly property bool foldable: view !== null && !view.sourceMode && !listView && hasOutline
}
