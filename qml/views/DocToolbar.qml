pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "orderhub.js" as Hub

// The document view's toolbar: back, outline, mode, notes, the chapter
// control chip, the whole-proposal check, Word, zoom and close. It keeps no
// state: it reads the view and AppState, and writes only AppState.outline,
// AppState.docMode, the zoom (through view.zoom) and view.issuesOpen.
RoundRect {
    id: root
    // The document view: sample, missing, listView, narrow, docId, orderId,
    // docInfo, issues, errorCount, warnCount, issuesOpen and zoom(step).
    property Item view: null

    readonly property bool sample: view ? view.sample : true
    readonly property bool missing: view ? view.missing : false
    readonly property bool narrow: view ? view.narrow : false
    readonly property string docId: view ? view.docId : ""
    readonly property bool hasIssues: view ? (view.issues || []).length > 0 : false
    readonly property bool orderDoc: !sample && !missing

    // The chip's text for a control record: the volume (or the characters
    // of a chapter without base), the markers and "готова"; narrow views
    // keep the percentage and the markers only.
    function chipText(c, narrow) {
        if (!c)
            return ""
        const n = Number(c.markers || 0)
        const markers = n === 0 ? "" : n === 1 ? "1 маркер" : n + " маркера"
        const percent = Number(c.percent || 0)
        const parts = narrow
            ? [percent >= 0 ? percent + " %" : "", markers]
            : [percent >= 0 ? "обем " + percent + " %" : Hub.num(Number(c.chars || 0), "знак", "знака"), markers,
               c.ready ? "готова" : ""]
        return parts.filter(p => p !== "").join(" · ")
    }

    implicitHeight: 40
    color: Theme.headBg
    topLeftRadius: 9
    topRightRadius: 9

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.line
    }

    component Separator: Rectangle {
        Layout.alignment: Qt.AlignVCenter
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        implicitWidth: 1
        implicitHeight: 18
        color: Theme.line
    }

    RowLayout {
        objectName: "toolbarRow"
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4

        IconButton {
            objectName: "backButton"
            visible: !root.sample && AppState.docStack.length > 1
            implicitWidth: 28
            implicitHeight: 28
            radius: 7
            icon: "arrow_back"
            iconSize: 18
            hoverColor: Theme.hoverBg
            tip: "Назад към предишния преглед"
            onClicked: AppState.closeDoc()
        }

        HoverButton {
            objectName: "outlineToggle"
            visible: !(root.view && root.view.listView) && !root.missing
            implicitHeight: 28
            implicitWidth: outRow.implicitWidth + 16
            radius: 7
            baseColor: AppState.outline ? Theme.selBg : "transparent"
            hoverColor: Theme.hoverBg
            tip: "Съдържание — йерархията на заглавията"
            onClicked: AppState.outline = !AppState.outline

            Row {
                id: outRow
                x: 7
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "toc"
                    size: 18
                    color: Theme.brand
                }
                PText {
                    objectName: "outlineLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !root.narrow
                    text: "Съдържание"
                    size: 12
                    weight: 500
                }
            }
        }

        Separator {
            objectName: "modeSeparator"
            visible: !root.missing
        }

        SegmentedTabs {
            objectName: "modeSwitch"
            Layout.alignment: Qt.AlignVCenter
            visible: !root.missing
            model: [
                { id: "view", label: "Изглед", icon: root.narrow ? "" : "visibility" },
                { id: "source", label: "Източник", icon: root.narrow ? "" : "code" }
            ]
            current: AppState.docMode
            itemHeight: 24
            itemPadding: 10
            fontSize: 11.5
            pad: 2
            onSelected: id => AppState.docMode = id
        }

        HoverButton {
            id: notesButton
            objectName: "notesButton"
            visible: !root.missing
            implicitHeight: 28
            implicitWidth: chipRow.implicitWidth + 16
            radius: 7
            baseColor: root.hasIssues && root.view.issuesOpen ? Theme.selBg : "transparent"
            hoverColor: root.hasIssues ? Theme.hoverBg : "transparent"
            cursorShape: root.hasIssues ? Qt.PointingHandCursor : Qt.ArrowCursor
            tip: root.hasIssues ? "Забележки: грешки в синтаксиса и маркери за решаване"
                                : "Без грешки и без маркери за решаване"
            onClicked: {
                if (root.hasIssues)
                    root.view.issuesOpen = !root.view.issuesOpen
            }

            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 9

                Icon {
                    objectName: "notesClean"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !root.hasIssues
                    name: "check_circle"
                    fill: 1
                    size: 16
                    color: Theme.brand
                }
                Row {
                    objectName: "notesErrors"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.view !== null && root.view.errorCount > 0
                    spacing: 3
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "error"
                        fill: 1
                        size: 16
                        color: Theme.brandDark
                    }
                    PText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.view ? String(root.view.errorCount) : ""
                        size: 12
                        weight: 600
                        color: Theme.brandDark
                    }
                }
                Row {
                    objectName: "notesWarnings"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.view !== null && root.view.warnCount > 0
                    spacing: 3
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "warning"
                        fill: 1
                        size: 16
                        color: Theme.brand
                    }
                    PText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.view ? String(root.view.warnCount) : ""
                        size: 12
                        weight: 600
                        color: Theme.brandDark
                    }
                }
            }
        }

        // Not a button: no click, no hover colour; its tooltip shows at once.
        Rectangle {
            id: ctrlChip
            objectName: "ctrlChip"
            readonly property var c: root.view && root.view.docInfo && root.view.docInfo.control
                                     ? root.view.docInfo.control : null
            readonly property bool ready: c !== null && c.ready === true
            readonly property string tipText: !c ? "" : "Контрол на главата: " + (c.summary || "")
                + (Number(c.baseChars || 0) > 0
                   ? "\n" + Number(c.chars || 0) + " от " + Hub.num(Number(c.baseChars), "знак", "знака") + " от основата" : "")
            visible: c !== null
            Layout.alignment: Qt.AlignVCenter
            implicitHeight: 24
            implicitWidth: ctrlRow.implicitWidth + 16
            radius: 12
            color: ready ? Theme.chatTile : Theme.selBg

            readonly property alias hovered: chipHover.hovered
            HoverHandler { id: chipHover }
            ToolTip.visible: hovered
            ToolTip.delay: 0
            ToolTip.text: tipText

            Row {
                id: ctrlRow
                anchors.centerIn: parent
                spacing: 5
                Icon {
                    objectName: "ctrlIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: ctrlChip.ready ? "verified" : "fact_check"
                    fill: 1
                    size: 15
                    color: Theme.brand
                }
                PText {
                    objectName: "ctrlText"
                    readonly property var c: ctrlChip.c
                    readonly property string markers: {
                        const n = c ? Number(c.markers || 0) : 0
                        return n === 0 ? "" : n === 1 ? "1 маркер" : n + " маркера"
                    }
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text !== ""
                    text: root.chipText(c, root.narrow)
                    size: 11.5
                    weight: 600
                    color: ctrlChip.ready ? Theme.brand : Theme.brandDark
                }
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: 1
        }

        HoverButton {
            objectName: "checkButton"
            visible: root.orderDoc && root.docId === "tp"
            implicitHeight: 28
            implicitWidth: tpChkRow.implicitWidth + 16
            radius: 7
            hoverColor: Theme.hoverBg
            tip: "Сверява цялото ТП по СТОП-листа"
            // The check runs to its end inside the click; the check panel
            // then opens over this view with the result just stored.
            onClicked: {
                Orders.runCheck(root.view.orderId)
                AppState.openOrderDoc("proverka")
            }

            Row {
                id: tpChkRow
                anchors.centerIn: parent
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "fact_check"
                    size: 17
                    color: Theme.brand
                }
                PText {
                    objectName: "checkLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !root.narrow
                    text: "Провери"
                    size: 12
                    weight: 500
                }
            }
        }

        HoverButton {
            id: wordButton
            objectName: "wordButton"
            visible: root.orderDoc && (root.docId === "tp" || root.docId.startsWith("tp/glava-"))
            implicitHeight: 28
            implicitWidth: tpWordRow.implicitWidth + 18
            radius: 7
            baseColor: Theme.brand
            hoverColor: Qt.lighter(Theme.brand, 1.08)
            tip: "Запази цялото техническо предложение в Word… (по шаблона от настройките)"
            // Always the whole proposal, also from a chapter.
            onClicked: AppState.saveDocx(root.view.orderId)

            Row {
                id: tpWordRow
                anchors.centerIn: parent
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "description"
                    size: 16
                    color: "#FFFFFF"
                }
                PText {
                    objectName: "wordLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Word…"
                    size: 12
                    weight: 600
                    color: "#FFFFFF"
                }
            }
        }

        Separator {
            objectName: "wordSeparator"
            visible: wordButton.visible
        }

        IconButton {
            objectName: "zoomOut"
            implicitWidth: 26
            implicitHeight: 26
            radius: 6
            icon: "remove"
            iconSize: 17
            hoverColor: Theme.hoverBg
            tip: "Намали"
            onClicked: root.view.zoom(-1)
        }

        PText {
            objectName: "zoomValue"
            Layout.alignment: Qt.AlignVCenter
            Layout.minimumWidth: 40
            horizontalAlignment: Text.AlignHCenter
            text: AppState.docZ + "%"
            size: 11.5
            color: Theme.ink2
        }

        IconButton {
            objectName: "zoomIn"
            implicitWidth: 26
            implicitHeight: 26
            radius: 6
            icon: "add"
            iconSize: 17
            hoverColor: Theme.hoverBg
            tip: "Увеличи"
            onClicked: root.view.zoom(1)
        }

        Separator {
            objectName: "closeSeparator"
            visible: !root.sample
            Layout.leftMargin: 6
            Layout.rightMargin: 2
        }

        IconButton {
            objectName: "closeButton"
            visible: !root.sample
            implicitWidth: 28
            implicitHeight: 28
            radius: 7
            icon: "close"
            iconSize: 18
            hoverColor: Theme.hoverBg
            tip: "Затвори прегледа (Esc)"
            onClicked: AppState.closeAllDocs()
        }
    }
}
