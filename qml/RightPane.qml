import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The right-hand column: the current chat's order, as its hub or as the
// preview of one document (the document view switch below the header row),
// and the notice that follows every save. While a preview is open the
// header row is gone, since every preview carries its own bar. Without a
// current chat the row belongs to the demonstration sessions.
Rectangle {
    id: pane
    objectName: "rightPane"
    color: Theme.sidebarBg

    readonly property var cur: AppState.cur
    readonly property bool demo: cur === null
    readonly property bool xlsZmOn: AppState.mode !== "b2" && AppState.mode !== "b4"
    readonly property bool wordOn: !xlsZmOn

    function orderTitle(c) {
        if (c === null)
            return ""
        const name = c.orderName ? String(c.orderName) : ""
        const title = c.title ? String(c.title) : ""
        return name !== "" ? name : title !== "" ? title : "Обект"
    }

    component SaveButton: HoverButton {
        implicitHeight: 30
        radius: 7
        pressScale: 0.96
        baseColor: Theme.brand
        hoverColor: Qt.lighter(Theme.brand, 1.08)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The hub's header row. The chat's elements are anchored rather than
        // laid out: they change visibility with the current chat, and a row
        // layout changed while the window is hidden keeps stale positions.
        Item {
            objectName: "paneHeader"
            visible: pane.demo || AppState.openDoc === ""
            Layout.fillWidth: true
            Layout.preferredHeight: 52

            Icon {
                id: orderIcon
                visible: !pane.demo
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "folder_open"
                size: 20
                color: Theme.brand
            }
            PText {
                id: orderTitle
                objectName: "orderTitle"
                visible: !pane.demo
                anchors.left: orderIcon.right
                anchors.leftMargin: 10
                anchors.right: hideButton.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: pane.orderTitle(pane.cur)
                size: 14
                weight: 600
                elide: Text.ElideRight

                HoverHandler {
                    id: titleHover
                    enabled: orderTitle.truncated
                }
                ToolTip.visible: titleHover.enabled && titleHover.hovered
                ToolTip.text: text
                ToolTip.delay: 600
            }

            // The demonstration sessions' elements.
            RowLayout {
                visible: pane.demo
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.right: hideButton.left
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                Row {
                    visible: pane.demo && AppState.full
                    spacing: 8
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: AppState.fullIcon
                        size: 19
                        color: Theme.brand
                    }
                    PText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: AppState.fullName
                        size: 14
                        weight: 600
                    }
                }
                SegmentedTabs {
                    visible: pane.demo && !AppState.full
                    model: AppState.tabs
                    current: AppState.rv
                    onSelected: id => AppState.setRv(id)
                }
                Item {
                    visible: pane.demo
                    Layout.fillWidth: true
                }
                Row {
                    objectName: "saveButtons"
                    visible: pane.demo
                    spacing: 6

                    HoverButton {
                        objectName: "excelButton"
                        visible: pane.xlsZmOn
                        implicitHeight: 30
                        implicitWidth: excelRow.implicitWidth + 20
                        radius: 7
                        pressScale: 0.96
                        baseColor: "#FFFFFF"
                        hoverColor: "#EAF0F8"
                        border.width: 1
                        border.color: Theme.line
                        tip: "Запази в Excel"
                        onClicked: AppState.saveXls()
                        Row {
                            id: excelRow
                            anchors.centerIn: parent
                            spacing: 6
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "download"
                                size: 17
                                color: Theme.brand
                            }
                            PText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Excel"
                                size: 12
                                weight: 600
                            }
                        }
                    }
                    SaveButton {
                        objectName: "zamrikButton"
                        visible: pane.xlsZmOn && AppState.mode !== "b5"
                        implicitWidth: zmRow.implicitWidth + 16
                        tip: "Запази в Zamrik"
                        onClicked: AppState.saveZm()
                        Row {
                            id: zmRow
                            x: 6
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 7
                            Rectangle {
                                width: 20
                                height: 20
                                radius: 5
                                color: "#FFFFFF"
                                PText {
                                    anchors.centerIn: parent
                                    text: "ZM"
                                    size: 9.5
                                    weight: 700
                                    color: Theme.brand
                                }
                            }
                            PText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Запази"
                                size: 12
                                weight: 600
                                color: "#FFFFFF"
                            }
                        }
                    }
                    SaveButton {
                        objectName: "wordButton"
                        visible: pane.wordOn
                        implicitWidth: wordRow.implicitWidth + 20
                        tip: "Запази в Word"
                        onClicked: AppState.saveWord()
                        Row {
                            id: wordRow
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 7
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "description"
                                size: 18
                                color: "#FFFFFF"
                            }
                            PText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Запази в Word"
                                size: 12
                                weight: 600
                                color: "#FFFFFF"
                            }
                        }
                    }
                }
                IconButton {
                    objectName: "fullToggle"
                    visible: pane.demo && AppState.rv !== "plan"
                    icon: AppState.full ? "close_fullscreen" : "open_in_full"
                    tip: AppState.full ? "Нормален изглед" : "Цял екран"
                    hoverColor: Theme.tabsBg
                    onClicked: AppState.toggleFull()
                }
            }

            IconButton {
                id: hideButton
                objectName: "hideButton"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                icon: "close"
                iconSize: 19
                tip: "Скрий"
                hoverColor: Theme.tabsBg
                onClicked: AppState.toggleRight()
            }
        }

        DocSwitch {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    Toast {
        anchors.top: parent.top
        anchors.topMargin: 58
        anchors.right: parent.right
        anchors.rightMargin: 12
    }
}
