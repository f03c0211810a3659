pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZMOffice

// The drop-down tree of the document's headings. A click on a row jumps to
// its section and closes the panel; a click on a row's arrow only opens or
// closes that node. The row of the section at the top of the text is marked.
// In the sample it also shows each chapter's state and the chapters still to
// be written. The item fills the card's content area and takes no input of
// its own; the panel stands 8 px from its left and 44 px from its top.
Item {
    id: root
    // The document view: outlineList, tocOpen, crumb, mockSt, sample,
    // missing, listView, width, height and tocShown(anc, open),
    // toggleToc(id), tocAll(open), goSection(id).
    property Item view: null
    readonly property alias panel: panel

    readonly property var rows: view && view.outlineList ? view.outlineList : []
    readonly property var tocOpen: view && view.tocOpen ? view.tocOpen : ({})
    readonly property var crumb: view && view.crumb ? view.crumb : []
    readonly property string currentId: crumb.length > 0 ? crumb[crumb.length - 1] : ""
    readonly property bool sample: view ? view.sample : false
    readonly property var pending: sample && AppState.db && AppState.db.doc && AppState.db.doc.pending
                                   ? AppState.db.doc.pending : []

    Item {
        id: panel
        objectName: "outlinePanel"
        x: 8
        y: 44
        width: Math.min(360, (root.view ? root.view.width : 400) - 40)
        height: Math.min((root.view ? root.view.height : 400) - 64, tocCol.height + 12)
        visible: AppState.outline && root.view !== null && !root.view.missing && !root.view.listView
        onVisibleChanged: if (visible) outRise.restart()

        RiseIn {
            id: outRise
            target: panel
            duration: 120
            autoStart: false
        }

        ShadowRect {
            anchors.fill: parent
            radius: 12
            borderColor: Theme.line
            borderWidth: 1
            blur: 1
            offsetY: 16
            shadowOpacity: 0.2
        }

        Flickable {
            anchors.fill: parent
            anchors.margins: 6
            clip: true
            contentWidth: width
            contentHeight: tocCol.height
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            ScrollBar.vertical: PScrollBar {}

            Column {
                id: tocCol
                objectName: "tocCol"
                width: parent.width

                Row {
                    spacing: 2
                    TableHeader {
                        width: tocCol.width - 2 * 24 - 2 * 2
                        text: "Съдържание"
                        font.letterSpacing: 0.63
                        leftPadding: 10
                        topPadding: 6
                        bottomPadding: 8
                    }
                    IconButton {
                        objectName: "tocCollapse"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 24
                        radius: 6
                        icon: "unfold_less"
                        iconSize: 16
                        hoverColor: Theme.hoverBg
                        tip: "Само главите"
                        onClicked: root.view.tocAll(false)
                    }
                    IconButton {
                        objectName: "tocExpand"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 24
                        radius: 6
                        icon: "unfold_more"
                        iconSize: 16
                        hoverColor: Theme.hoverBg
                        tip: "Всички нива"
                        onClicked: root.view.tocAll(true)
                    }
                }

                Repeater {
                    model: root.rows

                    delegate: HoverButton {
                        id: row
                        required property var modelData
                        readonly property string entryId: modelData.id || ""
                        readonly property int depth: Number(modelData.depth || 0)
                        readonly property bool open: root.tocOpen[entryId] === true
                        readonly property bool current: root.currentId !== "" && root.currentId === entryId
                        readonly property real indent: 4 + 16 * depth

                        objectName: "tocRow"
                        visible: root.view.tocShown(modelData.anc, root.tocOpen)
                        width: tocCol.width
                        height: Math.max(30, tocTitle.height + 12)
                        radius: 7
                        baseColor: current ? Theme.selBg : "transparent"
                        hoverColor: Theme.sidebarBg
                        onClicked: root.view.goSection(entryId)

                        Repeater {
                            model: row.depth
                            delegate: Rectangle {
                                required property int index
                                x: 13 + 16 * index
                                width: 1
                                height: row.height
                                color: Theme.lineSoft
                            }
                        }
                        IconButton {
                            objectName: "tocArrow"
                            x: row.indent
                            anchors.verticalCenter: parent.verticalCenter
                            visible: Number(row.modelData.children || 0) > 0
                            width: 20
                            height: 20
                            radius: 5
                            icon: row.open ? "expand_more" : "chevron_right"
                            iconSize: 16
                            hoverColor: Theme.tabsBg
                            onClicked: root.view.toggleToc(row.entryId)
                        }
                        PText {
                            id: tocNum
                            objectName: "tocNum"
                            x: row.indent + 24
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.num || ""
                            mono: true
                            size: 11
                            color: Theme.faint
                        }
                        PText {
                            id: tocTitle
                            objectName: "tocTitle"
                            x: tocNum.x + tocNum.implicitWidth + 8
                            width: row.width - x - 26
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.modelData.text || ""
                            size: row.depth === 0 ? 12.5 : 12
                            weight: row.depth === 0 ? 600 : 400
                            wrapMode: Text.WordWrap
                        }
                        PulseDot {
                            objectName: "stateDot"
                            readonly property string st: root.view.mockSt && root.view.mockSt[row.entryId]
                                                         ? root.view.mockSt[row.entryId] : "done"
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            visible: root.sample && row.depth === 0
                            state_: st === "done" ? "ready" : st
                        }
                    }
                }

                Repeater {
                    model: root.pending

                    delegate: Item {
                        id: pend
                        required property var modelData
                        objectName: "tocPending"
                        width: tocCol.width
                        height: 30

                        PText {
                            x: 28
                            anchors.verticalCenter: parent.verticalCenter
                            text: pend.modelData.num || ""
                            mono: true
                            size: 11
                            color: Theme.faint
                        }
                        PText {
                            x: 56
                            width: pend.width - 86
                            anchors.verticalCenter: parent.verticalCenter
                            text: pend.modelData.title || ""
                            size: 12.5
                            color: Theme.faint
                            elide: Text.ElideRight
                        }
                        PulseDot {
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            state_: "pending"
                        }
                    }
                }
            }
        }
    }
}
