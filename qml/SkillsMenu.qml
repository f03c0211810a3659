import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The "Умения" menu: the built-in skills by section with a search field; a
// choice starts a new chat with the skill's sample task in the composer. To
// the right, while there is room, the flow chart of the pointed skill. The
// host places it, bounds its list and offers the preview's width. Its rows
// are made when it first opens, not with the window.
Popup {
    id: menu
    objectName: "skillsMenu"

    property real maxListHeight: 520
    property real previewW: 0
    readonly property bool showPreview: previewW >= 380 && all.length > 0
    property var previewSkill: null
    readonly property var previewFlow: previewSkill ? Chats.skillFlow(str(previewSkill.id)) : null
    property string query: ""
    readonly property var all: Array.from(Chats.skills || [])
    readonly property var shown: match(all, query)
    readonly property var rows: rowsOf(shown)
    property double closedAt: 0
    property bool everShown: false

    width: showPreview ? 468 + 1 + previewW : 468
    padding: 0
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function str(v) { return v === undefined || v === null ? "" : String(v) }

    function plural(n) { return n === 1 ? "умение" : "умения" }

    // The number of nodes of one kind in the previewed flow.
    function count(kind) {
        const counts = previewFlow ? previewFlow.counts : null
        if (!counts || counts[kind] === undefined)
            return 0
        return Number(counts[kind]) || 0
    }

    // The skills whose name, description, section name and outputs contain
    // the trimmed query as one piece, without regard to case.
    function match(list, q) {
        const needle = q.trim().toLowerCase()
        if (needle === "")
            return list
        return list.filter(s => {
            const outputs = Array.from(s.outputs || []).join(" ")
            const text = [str(s.name), str(s.description), str(s.sectionName), outputs].join(" ")
            return text.toLowerCase().includes(needle)
        })
    }

    // A section-title row before each run of skills of one section.
    function rowsOf(list) {
        const out = []
        let section = ""
        for (const s of list) {
            if (str(s.section) !== section) {
                section = str(s.section)
                out.push({ header: true, title: str(s.sectionName), no: section })
            }
            out.push(s)
        }
        return out
    }

    function pick(skill) {
        close()
        AppState.newSessionWithSkill(skill)
    }

    function openFlowView() { AppState.openFlows(previewSkill ? str(previewSkill.id) : "") }

    // The preview stays on a skill that the search keeps; otherwise it moves
    // to the first one shown.
    onShownChanged: {
        const id = previewSkill ? str(previewSkill.id) : null
        if (id === null || !shown.some(s => str(s.id) === id))
            previewSkill = shown.length > 0 ? shown[0] : null
    }

    onAboutToShow: everShown = true

    onOpened: {
        search.text = AppState.skillsQuery
        AppState.skillsQuery = ""
        search.forceActiveFocus()
        previewSkill = shown.length > 0 ? shown[0] : null
    }

    onClosed: {
        closedAt = Date.now()
        AppState.skillsOpen = false
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120; easing.type: Easing.OutQuad }
        NumberAnimation { property: "scale"; from: 0.98; to: 1; duration: 120; easing.type: Easing.OutQuad }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 90 }
    }

    background: ShadowRect {
        radius: 14
        color: "#FFFFFF"
        borderColor: Theme.line
        borderWidth: 1
        blur: 0.8
        offsetY: 12
        shadowOpacity: 0.18
    }

    contentItem: Item {
        implicitWidth: menu.width
        implicitHeight: side.implicitHeight

        RowLayout {
            anchors.fill: parent
            spacing: 0

            Column {
                id: side
                Layout.preferredWidth: 468
                Layout.maximumWidth: 468
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignTop

                RowLayout {
                    width: parent.width
                    height: 68
                    spacing: 12

                    Rectangle {
                        Layout.leftMargin: 16
                        implicitWidth: 36
                        implicitHeight: 36
                        radius: 10
                        color: Theme.brand

                        PText {
                            anchors.centerIn: parent
                            text: "ZM"
                            size: 12
                            weight: 700
                            color: "#FFFFFF"
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        spacing: 2

                        PText { text: "Умения"; size: 15; weight: 600 }
                        PText {
                            objectName: "skillsCount"
                            Layout.fillWidth: true
                            text: menu.all.length + " " + menu.plural(menu.all.length)
                            size: 11.5
                            color: Theme.muted
                            elide: Text.ElideRight
                        }
                    }
                    IconButton {
                        objectName: "skillsFlowButton"
                        implicitWidth: 30
                        implicitHeight: 30
                        radius: 8
                        icon: "account_tree"
                        iconSize: 18
                        hoverColor: Theme.hoverBg
                        tip: "Как работят уменията — блоксхемите на цял екран (F1)"
                        onClicked: menu.openFlowView()
                    }
                    IconButton {
                        objectName: "skillsClose"
                        Layout.rightMargin: 10
                        implicitWidth: 30
                        implicitHeight: 30
                        radius: 8
                        icon: "close"
                        iconSize: 18
                        hoverColor: Theme.hoverBg
                        tip: "Затвори"
                        onClicked: menu.close()
                    }
                }

                Item {
                    width: parent.width
                    height: 46
                    visible: menu.all.length > 4

                    PTextField {
                        id: search
                        objectName: "skillsSearch"
                        x: 14
                        width: parent.width - 28
                        leftPadding: 36
                        placeholderText: "Търсене — вид работа, документ, Excel…"
                        onTextChanged: menu.query = text
                        // Return chooses the top skill; the keypad's Enter does nothing.
                        Keys.onReturnPressed: event => {
                            event.accepted = true
                            if (menu.shown.length > 0)
                                menu.pick(menu.shown[0])
                        }
                        Keys.onEnterPressed: event => { event.accepted = true }

                        Icon {
                            x: 11
                            anchors.verticalCenter: parent.verticalCenter
                            name: "manage_search"
                            size: 18
                            color: Theme.faint
                        }
                    }
                }

                Rectangle { width: parent.width; height: 1; color: Theme.lineSoft }

                ListView {
                    id: list
                    objectName: "skillsList"
                    width: parent.width
                    height: Math.min(contentHeight + 4 + 8, menu.maxListHeight)
                    visible: menu.rows.length > 0
                    clip: true
                    topMargin: 4
                    bottomMargin: 8
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: PScrollBar {}
                    model: menu.everShown ? menu.rows : []

                    delegate: Loader {
                        required property var modelData
                        readonly property var d: modelData
                        width: ListView.view.width
                        sourceComponent: d.header === true ? headerComp : itemComp
                    }
                }

                Column {
                    objectName: "skillsEmpty"
                    width: parent.width
                    visible: menu.rows.length === 0
                    topPadding: 26
                    bottomPadding: 26
                    spacing: 8

                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "manage_search"
                        size: 28
                        color: Theme.faint
                    }
                    PText {
                        objectName: "skillsEmptyText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "Няма умение за „" + menu.query.trim() + "“"
                        size: 12.5
                        color: Theme.muted
                    }
                }

                Rectangle { width: parent.width; height: 1; color: Theme.lineSoft }

                Item {
                    width: parent.width
                    height: footerText.height + 20

                    Icon {
                        x: 16
                        y: 10
                        name: "info"
                        size: 15
                        color: Theme.faint
                    }
                    PText {
                        id: footerText
                        objectName: "skillsFooter"
                        x: 16 + 15 + 8
                        y: 10
                        width: parent.width - x - 16
                        text: "Отваря се нов чат с примерна задача за умението — променете я и прикачете документите."
                        size: 11.5
                        color: Theme.muted
                        wrapMode: Text.Wrap
                        lh: 1.35
                    }
                }
            }

            Rectangle {
                visible: menu.showPreview
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                color: Theme.lineSoft
            }

            SkillsMenuPreview {
                visible: menu.showPreview
                Layout.preferredWidth: menu.previewW
                Layout.fillHeight: true
                host: menu
            }
        }
    }

    Component {
        id: headerComp

        Item {
            id: sectionRow
            readonly property var d: parent ? parent.d : null
            height: 32

            PText {
                x: 18
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 6
                text: sectionRow.d ? menu.str(sectionRow.d.no) + " · " + menu.str(sectionRow.d.title) : ""
                size: 10.5
                weight: 600
                color: Theme.muted
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 0.7
            }
        }
    }

    Component {
        id: itemComp

        SkillsMenuItem {
            d: parent ? parent.d : null
            host: menu
        }
    }
}
