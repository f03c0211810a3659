import QtQuick
import QtQuick.Controls
import ZMOffice
import "transcript.js" as T

// The conversation of the current chat: its items as a column of blocks,
// the last page of them first and older pages on demand, then the reply
// that is arriving. The list model holds block indexes only, so an appended
// item adds one block and an item changed in place keeps its block, which
// re-reads its map. An older page goes in above while the topmost block is
// held at its place on the screen. The view follows the bottom after a
// rebuild, when new items arrive, and while the agent works and the user left
// the view at its bottom; a change in place does not move a reader who
// scrolled up.
Item {
    id: view
    objectName: "chatView"

    readonly property int indent: 40
    readonly property int kPage: 10
    readonly property int kMaxBlocks: 100
    // The settling, holding and following times; tests stretch them and fire
    // the timers themselves.
    property int readyMs: 500
    property int holdMs: 400
    property int followMs: 400

    property alias flick: flick
    property alias idx: idx
    property alias blocksRep: blocksRep
    property alias readyTimer: readyTimer
    property alias anchorTimer: anchorTimer
    property alias followTimer: followTimer
    property string syncedKey: ""
    property int syncedTo: 0
    property int firstIdx: 0
    property bool animate: false
    property bool ready: false
    property bool loadingOlder: false
    property Item anchorItem: null
    property real anchorOffset: 0
    property bool follow: false
    property bool stick: true
    // The length of the list when the view last decided whether to follow.
    property int seenTo: 0

    function blocks() { return AppState.blocks || [] }

    function pageStart(end) { return T.pageStart(blocks(), end, kPage, kMaxBlocks) }
    function replyEnds(i) { return T.replyEnds(blocks(), i, AppState.chatBusy) }
    function replyText(i) { return T.replyText(blocks(), i) }

    function sync() {
        const list = blocks()
        const key = String(AppState.sid)
        if (key !== syncedKey || list.length < syncedTo) {
            rebuild(list, key)
            return
        }
        for (let i = syncedTo; i < list.length; ++i)
            idx.append({ i: i })
        syncedTo = list.length
    }

    function rebuild(list, key) {
        animate = false
        ready = false
        idx.clear()
        syncedKey = key
        firstIdx = pageStart(list.length)
        for (let i = firstIdx; i < list.length; ++i)
            idx.append({ i: i })
        syncedTo = list.length
        seenTo = list.length
        startFollowing()
        readyTimer.restart()
    }

    function startFollowing() {
        follow = true
        followTimer.restart()
        Qt.callLater(toBottom)
    }

    // After the chat reported changed items: new blocks at the bottom bring
    // the view there; a change in place only keeps a view that was there.
    function followNew() {
        sync()
        const grown = syncedTo > seenTo
        seenTo = syncedTo
        if (grown || stick)
            startFollowing()
    }

    function loadOlder() {
        if (firstIdx <= 0 || loadingOlder)
            return
        loadingOlder = true
        animate = false
        anchorItem = blocksRep.count > 0 ? blocksRep.itemAt(0) : null
        anchorOffset = anchorItem ? col.y + anchorItem.y - flick.contentY : 0
        const start = pageStart(firstIdx)
        for (let k = 0; k < firstIdx - start; ++k)
            idx.insert(k, { i: start + k })
        firstIdx = start
        anchorTimer.restart()
        Qt.callLater(restoreAnchor)
    }

    function restoreAnchor() {
        if (anchorItem)
            flick.contentY = Math.max(0, col.y + anchorItem.y - anchorOffset)
    }

    function toBottom() { flick.contentY = Math.max(0, flick.contentHeight - flick.height) }

    // The component of an item's kind; unknown kinds show as text.
    function componentFor(k) {
        switch (k) {
        case "user": return userComp
        case "head": return headComp
        case "thinking": return thinkingComp
        case "tool": return toolComp
        case "error": return errorComp
        case "note": return noteComp
        case "ask": return askComp
        case "plan": return planComp
        case "files": return filesComp
        default: return textComp
        }
    }

    Component.onCompleted: sync()

    Connections {
        target: AppState
        function onBlocksChanged() { view.sync() }
        function onChatAppended() { Qt.callLater(view.followNew) }
    }

    ListModel { id: idx }

    Timer {
        id: readyTimer
        interval: view.readyMs
        onTriggered: {
            view.ready = true
            view.animate = true
        }
    }
    Timer {
        id: anchorTimer
        interval: view.holdMs
        onTriggered: {
            view.restoreAnchor()
            view.anchorItem = null
            view.loadingOlder = false
            view.animate = true
        }
    }
    Timer {
        id: followTimer
        interval: view.followMs
        onTriggered: view.follow = false
    }

    Flickable {
        id: flick
        objectName: "chatFlick"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: col.implicitHeight + 22 + 8
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: PScrollBar {
            id: bar
            // A drag of the handle is the user's movement too.
            onPressedChanged: if (!pressed) flick.settle()
        }

        function settle() { view.stick = contentY >= contentHeight - height - 48 }

        onContentYChanged: {
            if (view.ready && !view.loadingOlder && view.firstIdx > 0 && contentY < 400)
                view.loadOlder()
        }
        onContentHeightChanged: {
            if (view.anchorItem)
                view.restoreAnchor()
            else if (view.follow || (view.stick && AppState.chatBusy))
                view.toBottom()
        }
        onMovementEnded: settle()

        Column {
            id: col
            objectName: "chatColumn"
            y: 22
            width: Math.min(780, flick.width - 56)
            x: (flick.width - width) / 2
            spacing: 14

            HoverButton {
                objectName: "olderButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: view.firstIdx > 0
                implicitHeight: 30
                implicitWidth: olderRow.implicitWidth + 24
                radius: 15
                baseColor: Theme.chatChip
                hoverColor: Theme.chatTile
                border.width: 1
                border.color: Theme.chatBorder
                onClicked: view.loadOlder()

                Row {
                    id: olderRow
                    anchors.centerIn: parent
                    spacing: 6
                    Spinner {
                        objectName: "olderSpinner"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: view.loadingOlder
                        size: 14
                        color: Theme.brand
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !view.loadingOlder
                        name: "expand_less"
                        size: 17
                        color: Theme.muted
                    }
                    PText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "По-старите съобщения"
                        size: 12
                        color: Theme.muted
                    }
                }
            }

            Repeater {
                id: blocksRep
                objectName: "blocksRep"
                model: idx

                Loader {
                    id: block
                    required property int i
                    readonly property var b: {
                        const list = AppState.blocks || []
                        const item = i >= 0 && i < list.length ? list[i] : null
                        return item && typeof item === "object" ? item : ({})
                    }
                    width: col.width
                    sourceComponent: view.componentFor(typeof b.k === "string" ? b.k : "")
                }
            }

            Loader {
                objectName: "liveLoader"
                width: col.width
                active: AppState.chatBusy
                visible: active
                sourceComponent: liveComp
            }
        }
    }

    Component {
        id: userComp
        UserMessage {
            objectName: "userMessage"
            b: parent ? parent.b : ({})
            animate: view.animate
        }
    }
    Component {
        id: headComp
        Item {
            id: head
            objectName: "replyHeadBlock"
            readonly property var b: parent ? parent.b : ({})
            implicitHeight: 36
            ReplyHead {
                y: 6
                time: head.b.time === undefined || head.b.time === null ? "" : String(head.b.time)
            }
        }
    }
    Component {
        id: textComp
        ReplyText {
            objectName: "replyText"
            b: parent ? parent.b : ({})
            bi: parent ? parent.i : -1
            animate: view.animate
            indent: view.indent
        }
    }
    Component {
        id: thinkingComp
        Item {
            id: thinking
            objectName: "thinkingBlock"
            readonly property var b: parent ? parent.b : ({})
            readonly property string itemId: b.id === undefined || b.id === null ? "" : String(b.id)
            implicitHeight: card.height
            ThinkingCard {
                id: card
                indent: view.indent
                text: thinking.b.text === undefined || thinking.b.text === null ? "" : String(thinking.b.text)
                secs: Number(thinking.b.secs) > 0 ? Math.floor(Number(thinking.b.secs)) : 0
                open: AppState.tOpen[thinking.itemId] === true
                onOpenChanged: {
                    if (open !== (AppState.tOpen[thinking.itemId] === true))
                        AppState.toggleTool(thinking.itemId)
                }
            }
        }
    }
    Component {
        id: toolComp
        ToolStep {
            objectName: "toolStep"
            b: parent ? parent.b : ({})
            indent: view.indent
        }
    }
    Component {
        id: errorComp
        ErrorBlock {
            objectName: "errorBlock"
            b: parent ? parent.b : ({})
            indent: view.indent
        }
    }
    Component {
        id: noteComp
        NoteBlock {
            objectName: "noteBlock"
            b: parent ? parent.b : ({})
            indent: view.indent
        }
    }
    Component {
        id: askComp
        Item {
            objectName: "askBlock"
            readonly property var b: parent ? parent.b : ({})
            implicitHeight: ask.height
            AskCard {
                id: ask
                b: parent.b
                indent: view.indent
            }
        }
    }
    Component {
        id: planComp
        Item {
            objectName: "planBlock"
            readonly property var b: parent ? parent.b : ({})
            readonly property int i: parent ? parent.i : -1
            implicitHeight: plan.height
            PlanCard {
                id: plan
                b: parent.b
                i: parent.i
                indent: view.indent
            }
        }
    }
    Component {
        id: filesComp
        FilesBlock {
            objectName: "filesBlock"
            b: parent ? parent.b : ({})
        }
    }
    Component {
        id: liveComp
        LiveReply {
            indent: view.indent
        }
    }
}
