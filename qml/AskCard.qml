import QtQuick
import QtQuick.Controls.Basic
import ZMOffice
import "cards.js" as C
import "transcript.js" as T

// A question of the agent to the user. While it waits, the card is tinted
// and offers the proposed answers as buttons and a form of fields with a
// send button; once the answer is recorded it shows the answer instead.
Rectangle {
    id: root
    property var b: ({})
    property real indent: 40

    readonly property bool answered: C.str(b.answer) !== ""
    readonly property var options: C.list(b.options)
    readonly property var fields: C.list(b.fields)

    // Sends the trimmed, non-empty field values; a blank form sends nothing.
    function submit() {
        const values = []
        for (let n = 0; n < fieldsRep.count; ++n)
            values.push(fieldsRep.itemAt(n).value)
        const answer = C.formAnswer(fields, values)
        if (answer !== "")
            AppState.answerChat(answer)
    }

    function focusField(n) {
        if (n < fieldsRep.count)
            fieldsRep.itemAt(n).input.forceActiveFocus()
        else
            submit()
    }

    x: indent
    width: parent ? parent.width - indent : 0
    implicitHeight: content.height + 28
    height: implicitHeight
    radius: 12
    color: answered ? Theme.chatCard : "#F3F7FD"
    border.width: 1
    border.color: answered ? Theme.chatBorder : Qt.rgba(0x2B / 255, 0x57 / 255, 0x97 / 255, 0.35)

    Component.onCompleted: if (!answered && fieldsRep.count > 0) focusField(0)

    Column {
        id: content
        x: 16
        y: 14
        width: root.width - 32
        spacing: 10

        Row {
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "help"
                size: 17
                color: Theme.brand
            }
            PText {
                objectName: "askHeader"
                anchors.verticalCenter: parent.verticalCenter
                text: "Въпрос към вас"
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 0.6
                size: 11
                weight: 600
                color: Theme.brand
            }
        }
        PText {
            objectName: "askQuestion"
            width: parent.width
            text: T.safeMarkdown(C.str(root.b.question))
            textFormat: Text.MarkdownText
            size: 13.5
            wrapMode: Text.Wrap
        }
        Flow {
            objectName: "askOptions"
            width: parent.width
            visible: !root.answered && root.options.length > 0
            spacing: 6
            Repeater {
                model: root.options
                HoverButton {
                    id: option
                    required property var modelData
                    objectName: "askOption"
                    width: Math.min(optionMetrics.advanceWidth + 28, content.width)
                    height: Math.max(32, optionText.height + 14)
                    radius: 8
                    baseColor: "#FFFFFF"
                    hoverColor: Theme.chatTile
                    border.width: 1
                    border.color: hovered ? Qt.rgba(0x2B / 255, 0x57 / 255, 0x97 / 255, 0.45) : Theme.line
                    onClicked: AppState.answerChat(C.str(modelData))
                    TextMetrics {
                        id: optionMetrics
                        font: optionText.font
                        text: C.str(option.modelData)
                    }
                    PText {
                        id: optionText
                        anchors.centerIn: parent
                        width: option.width - 26
                        text: C.str(option.modelData)
                        size: 12.5
                        weight: 500
                        color: option.hovered ? Theme.brand : Theme.ink2
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
        Column {
            objectName: "askForm"
            width: parent.width
            visible: !root.answered && root.fields.length > 0
            spacing: 8
            Repeater {
                id: fieldsRep
                model: root.answered ? [] : root.fields
                Column {
                    id: field
                    required property var modelData
                    required property int index
                    readonly property string value: input.text
                    property alias input: input
                    width: content.width
                    spacing: 4
                    PText {
                        text: C.str(field.modelData && field.modelData.label)
                        size: 11.5
                        color: Theme.ink2
                    }
                    PTextField {
                        id: input
                        objectName: "askField"
                        width: parent.width
                        implicitHeight: contentHeight + topPadding + bottomPadding
                        placeholderText: C.str(field.modelData && field.modelData.placeholder)
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: 7
                        bottomPadding: 7
                        background: Rectangle {
                            radius: 7
                            color: "#FFFFFF"
                            border.width: input.activeFocus ? 1.5 : 1
                            border.color: input.activeFocus ? Theme.brand : Theme.line
                        }
                        onAccepted: root.focusField(field.index + 1)
                    }
                }
            }
            HoverButton {
                objectName: "askSend"
                width: sendText.implicitWidth + 28
                height: 30
                radius: 8
                baseColor: Theme.brand
                hoverColor: Theme.brandDark
                onClicked: root.submit()
                PText {
                    id: sendText
                    anchors.centerIn: parent
                    text: "Изпрати"
                    size: 12.5
                    weight: 600
                    color: "#FFFFFF"
                }
            }
        }
        Row {
            objectName: "askAnswer"
            visible: root.answered
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "check_circle"
                size: 15
                color: Theme.ok
            }
            PText {
                objectName: "askAnswerText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, content.width - 21)
                text: "Отговор: " + C.str(root.b.answer)
                size: 12.5
                color: Theme.ink2
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
