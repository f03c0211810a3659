import QtQuick
import ZMOffice
import "transcript.js" as T

// The reply arriving now, under the last block while the chat's agent runs:
// the head "сега", the phase line, the live thinking and the streamed text.
// It reads the chat engine's live values, which change at most every 33 ms.
Column {
    id: root
    property real indent: 40

    readonly property string phase: str(Chats.phase)

    function str(v) { return v === undefined || v === null ? "" : String(v) }

    spacing: 12

    Item {
        width: root.width
        height: 36
        ReplyHead {
            y: 6
            time: "сега"
        }
    }

    Row {
        objectName: "phaseRow"
        x: root.indent
        spacing: 8
        visible: T.phaseShown(root.phase, AppState.running)
        Spinner {
            objectName: "phaseSpinner"
            anchors.verticalCenter: parent.verticalCenter
            size: 15
            color: root.phase === "retry" ? "#D08A0B" : Theme.brand
        }
        PText {
            objectName: "phaseText"
            anchors.verticalCenter: parent.verticalCenter
            text: T.phaseLine(root.phase, Chats.liveTool)
            size: 12.5
            color: Theme.muted
        }
    }

    Item {
        objectName: "liveThinking"
        width: root.width
        visible: root.str(Chats.streamThinking) !== ""
        height: visible ? card.height : 0
        ThinkingCard {
            id: card
            indent: root.indent
            text: root.str(Chats.streamThinking)
            live: root.phase === "thinking"
        }
    }

    PText {
        objectName: "liveText"
        x: root.indent
        width: root.width - root.indent
        visible: text !== ""
        text: T.safeMarkdown(root.str(Chats.streamText))
        textFormat: Text.MarkdownText
        size: 13.5
        color: Theme.ink
        linkColor: Theme.brand
        wrapMode: Text.Wrap
    }
}
