import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice

// The page shown in place of the conversation while there is none: what the
// user can ask for, the skill sections as chips that open the skills menu on
// one section, the documents already attached to the chat's order, and a
// zone that opens the file dialog.
Flickable {
    id: page
    objectName: "welcomeView"

    readonly property var pc: AppState.pc
    readonly property var cur: AppState.cur
    readonly property var order: cur !== null && cur.orderId
                                 ? (Orders.info(String(cur.orderId), Orders.revision) || {}) : ({})
    readonly property var chips: sections(Chats.skills)
    readonly property var inputs: order.inputs ? Array.from(order.inputs) : []

    clip: true
    contentWidth: width
    contentHeight: Math.max(height, col.implicitHeight + 70)
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: PScrollBar { dark: !AppState.lightCenter }

    // The distinct section names of the skills, in the order of their first
    // appearance.
    function sections(skills) {
        const list = []
        for (const skill of Array.from(skills || [])) {
            const name = skill && skill.sectionName !== undefined ? String(skill.sectionName) : ""
            if (list.indexOf(name) < 0)
                list.push(name)
        }
        return list
    }

    function filesLine(list) {
        const names = list.slice(0, 4).map(i => String(i.name))
        const more = list.length > 4 ? " и още " + (list.length - 4) : ""
        return "Прикачени: " + names.join(", ") + more
    }

    function openSection(name) {
        AppState.skillsQuery = name
        AppState.skillsOpen = true
    }

    // One line of all chips, unseen: its width is the chips' width together.
    Row {
        id: measure
        opacity: 0
        enabled: false
        spacing: 6
        Repeater {
            model: page.chips
            PText {
                required property string modelData
                text: modelData
                size: 12
                width: implicitWidth + 20
            }
        }
    }

    ColumnLayout {
        id: col
        objectName: "welcomeColumn"
        width: Math.min(620, page.width - 48)
        x: (page.width - width) / 2
        y: Math.max(42, (page.contentHeight - implicitHeight) / 2)
        spacing: 14

        RiseIn {
            target: col
            duration: 200
        }

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "chat"
            size: 76
            wght: 300
            color: page.pc.icon
        }
        PText {
            objectName: "welcomeTitle"
            Layout.fillWidth: true
            text: page.cur !== null ? String(page.cur.title || "") : "Нов чат"
            size: 24
            weight: 600
            color: page.pc.title
            font.letterSpacing: -0.24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        PText {
            objectName: "welcomeText"
            Layout.fillWidth: true
            text: "Опишете задачата — например анализни цени по КСС, линеен график или техническо предложение — и прикачете документите. Името на обекта чатът задава сам, щом разбере кой е."
            size: 13.5
            lh: 1.55
            color: page.pc.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Flow {
            id: chipFlow
            objectName: "chips"
            Layout.topMargin: 2
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(col.width, measure.implicitWidth)
            spacing: 6

            Repeater {
                model: page.chips
                HoverButton {
                    id: chip
                    required property string modelData
                    implicitHeight: 26
                    implicitWidth: chipText.implicitWidth + 20
                    radius: 13
                    baseColor: page.pc.chip
                    hoverColor: Theme.chatTile
                    tip: "Уменията за „" + modelData + "“"
                    onClicked: page.openSection(modelData)
                    PText {
                        id: chipText
                        anchors.centerIn: parent
                        text: chip.modelData
                        size: 12
                        color: chip.hovered ? Theme.brand : page.pc.sub
                    }
                }
            }
        }
        PText {
            objectName: "filesLine"
            visible: page.inputs.length > 0
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: page.filesLine(page.inputs)
            size: 12.5
            color: page.pc.sub
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item {
            id: drop
            objectName: "attachZone"
            readonly property bool hovered: zoneArea.containsMouse
            Layout.fillWidth: true
            Layout.topMargin: 10
            implicitHeight: dropCol.implicitHeight + 44

            Rectangle {
                anchors.fill: parent
                radius: 14
                color: drop.hovered ? page.pc.dropHover : page.pc.drop
                Behavior on color { ColorAnimation { duration: 100 } }
            }
            DashedRect {
                anchors.fill: parent
                radius: 14
                strokeWidth: 1.5
                strokeColor: drop.hovered ? page.pc.accent : page.pc.dash
            }
            Column {
                id: dropCol
                anchors.centerIn: parent
                width: drop.width - 44
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "upload_file"
                    size: 26
                    color: page.pc.accent
                }
                PText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Прикачете документите"
                    size: 13
                    weight: 500
                    color: page.pc.title
                }
                PText {
                    width: parent.width
                    text: "PDF, Word, Excel, текст — щракнете или пуснете файловете върху прозореца. Копират се към чата на този компютър."
                    size: 12
                    color: page.pc.muted
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }
            MouseArea {
                id: zoneArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: AppState.attachRequested()
            }
        }
    }
}
