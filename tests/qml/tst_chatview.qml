import QtQuick
import QtTest
import ZMOffice

// The transcript's frame: the page shown when a chat opens, how the list of
// blocks follows the chat's items, older pages on scrolling up with the view
// held still, and following the bottom. Timers are fired by hand.
Item {
    id: tc
    width: 900
    height: 600

    Component {
        id: viewComponent
        ChatView {}
    }

    TestCase {
        name: "ChatView"
        when: windowShown

        property var view: null

        // Blocks of the given kinds, a text for each.
        function make(kinds) {
            return kinds.map((k, n) => ({ k: k, text: k + " " + n, time: "10:0" + (n % 10) }))
        }
        function repeat(kinds, times) {
            let out = []
            for (let n = 0; n < times; ++n)
                out = out.concat(kinds)
            return out
        }
        // 260 notes, then ten groups of a message start and three other blocks.
        function longChat() {
            return make(repeat(["note"], 260).concat(repeat(["user", "text", "note", "text"], 10)))
        }

        function put(chatId, list) {
            const t = Object.assign({}, Chats.transcripts)
            t[chatId] = list.slice()
            Chats.transcripts = t
            Chats.messagesRevision += 1
            Chats.messagesChanged(chatId)
        }

        function open(list) {
            put("n1", list)
            view = createTemporaryObject(viewComponent, tc, { width: 900, height: 600, readyMs: 1e8,
                                                                holdMs: 1e8, followMs: 1e8 })
            verify(view)
            wait(0)
            waitForRendering(view)
        }

        function settle() {
            view.readyTimer.stop()
            view.readyTimer.triggered()
            view.followTimer.stop()
            view.followTimer.triggered()
            wait(0)
        }

        function flick() { return view.flick }
        function block(row) { return view.blocksRep.itemAt(row) }
        function button() { return findChild(view, "olderButton") }
        function lowest() { return Math.max(0, flick().contentHeight - flick().height) }

        function init() {
            Chats.reset()
            Chats.sessions = [{ id: "n1", title: "Склад", group: "Днес", status: "idle", orderId: "o1" },
                              { id: "n2", title: "Училище", group: "Днес", status: "idle", orderId: "o2" }]
            AppState.selectSession("n1")
        }

        function test_pageStart_data() {
            const files10 = make(["files"].concat(repeat(["user", "text", "head", "text"], 5)))
            return [
                { tag: "empty", blocks: [], end: 0, start: 0 },
                { tag: "one block", blocks: make(["text"]), end: 1, start: 0 },
                { tag: "300 blocks, 10th-last start at 260", blocks: longChat(), end: 300, start: 260 },
                { tag: "the page before it", blocks: longChat(), end: 260, start: 160 },
                { tag: "80 blocks with 3 starts", blocks: make(["user", "head"].concat(repeat(["note"], 77))
                                                             .concat(["head"])), end: 80, start: 0 },
                { tag: "files block before 10 starts", blocks: files10, end: files10.length, start: 1 },
                { tag: "then that block", blocks: files10, end: 1, start: 0 },
            ]
        }

        function test_pageStart(data) {
            open(data.blocks)
            compare(view.pageStart(data.end), data.start)
        }

        function test_open_data() {
            return [
                { tag: "long chat", blocks: longChat(), first: 260, rows: 40, button: true, kind: "user" },
                { tag: "whole", blocks: make(["user", "head", "text"]), first: 0, rows: 3, button: false,
                  kind: "user" },
                { tag: "files first", blocks: make(["files"].concat(repeat(["user", "head"], 5))),
                  first: 1, rows: 10, button: true, kind: "user" },
                { tag: "without starts", blocks: make(repeat(["note"], 150)), first: 50, rows: 100,
                  button: true, kind: "note" },
            ]
        }

        function test_open(data) {
            open(data.blocks)
            compare(view.firstIdx, data.first)
            compare(view.idx.count, data.rows)
            compare(view.idx.get(0).i, data.first)
            compare(view.syncedTo, data.blocks.length)
            compare(button().visible, data.button)
            compare(block(0).b.k, data.kind)
            verify(!view.ready)
            verify(!view.animate)
            compare(flick().contentY, lowest())
        }

        // The button loads one older page at any time, also before the view
        // is ready, and disappears at the chat's first block.
        function test_button() {
            open(make(["files"].concat(repeat(["user", "head"], 5))))
            flick().contentY = 0
            compare(view.firstIdx, 1, "scrolling loads nothing before the view is ready")
            mouseClick(button())
            compare(view.firstIdx, 0)
            compare(view.idx.count, 11)
            compare(view.idx.get(0).i, 0)
            compare(view.idx.get(1).i, 1)
            verify(view.loadingOlder)
            view.anchorTimer.stop()
            view.anchorTimer.triggered()
            verify(!view.loadingOlder)
            verify(view.animate)
            verify(!button().visible)
        }

        function test_scrollLoads() {
            open(longChat().concat(make(repeat(["user", "text"], 20))))
            const first = view.firstIdx
            verify(first > 0)
            flick().contentY = 0
            compare(view.firstIdx, first, "nothing loads before the view is ready")
            settle()
            flick().contentY = 400
            compare(view.firstIdx, first)
            const top = block(0)
            // One pixel lower once the view is at 399.
            const offset = tc.mapFromItem(top, 0, 0).y + 1
            flick().contentY = 399
            verify(view.firstIdx < first)
            verify(view.loadingOlder)
            verify(findChild(view, "olderSpinner").visible)
            const before = view.firstIdx
            flick().contentY = 10
            mouseClick(button())
            compare(view.firstIdx, before, "no second page while the view is held")
            flick().contentY = 399
            wait(0)
            waitForRendering(view)
            fuzzyCompare(tc.mapFromItem(top, 0, 0).y, offset, 1)
            view.anchorTimer.stop()
            view.anchorTimer.triggered()
            fuzzyCompare(tc.mapFromItem(top, 0, 0).y, offset, 1)
            verify(view.anchorItem === null)
        }

        // Appends add rows and keep the blocks shown; a change in place keeps
        // the block unless the kind changes; other chats add nothing.
        function test_sync() {
            const list = make(["user", "head", "text"])
            open(list)
            const kept = block(2).item
            put("n1", list.concat(make(["user"])))
            compare(view.idx.count, 4)
            verify(block(2).item === kept)
            const changed = list.concat(make(["user"]))
            changed[2] = { k: "text", text: "нов текст" }
            put("n1", changed)
            verify(block(2).item === kept)
            compare(block(2).item.b.text, "нов текст")
            changed[2] = { k: "thinking", id: "t1", text: "мисля", secs: 3 }
            put("n1", changed)
            verify(block(2).item !== kept)
            put("n2", make(["user", "head"]))
            compare(view.idx.count, 4)
            compare(view.syncedKey, "n1")
        }

        function test_rebuild_data() {
            return [
                { tag: "shorter list", chat: "n1", list: [], rows: 0, first: 0 },
                { tag: "other chat with more items", chat: "n2",
                  list: make(repeat(["user", "text"], 30)), rows: 20, first: 40 },
            ]
        }

        function test_rebuild(data) {
            open(make(repeat(["user", "text"], 3)))
            settle()
            put(data.chat, data.list)
            AppState.selectSession(data.chat)
            wait(0)
            compare(view.syncedKey, data.chat)
            compare(view.idx.count, data.rows)
            compare(view.firstIdx, data.first)
            compare(button().visible, data.first > 0)
            verify(!view.ready)
            verify(view.follow)
            compare(flick().contentY, lowest())
        }

        // Unknown kinds and items without a kind are drawn as reply text.
        function test_unknownKind() {
            open([{ k: "user", text: "a" }, { k: "чудо", text: "б" }, { text: "в" }])
            compare(block(1).item.objectName, "replyText")
            compare(block(2).item.objectName, "replyText")
        }

        // New items bring a reader back to the bottom; a change in place does
        // not, unless the reader was there.
        function test_follow() {
            const list = make(repeat(["user", "text", "note", "text"], 9))
            const last = list.length - 1
            open(list)
            settle()
            verify(lowest() > 300)
            flick().contentY = 200
            flick().movementEnded()
            verify(!view.stick)
            const changed = list.slice()
            changed[last] = { k: "text", text: "по-дълъг текст\n\nс още един абзац\n\nи още" }
            put("n1", changed)
            wait(0)
            compare(flick().contentY, 200)
            put("n1", changed.concat(make(["user"])))
            wait(0)
            waitForRendering(view)
            compare(flick().contentY, lowest())
            flick().movementEnded()
            verify(view.stick)
            const taller = changed.concat(make(["user"]))
            taller[taller.length - 1] = { k: "user", text: "ред\nред\nред\nред\nред\nред" }
            put("n1", taller)
            wait(0)
            waitForRendering(view)
            compare(flick().contentY, lowest())
        }

        function test_stick_data() {
            return [
                { tag: "48 px above the bottom", above: 48, follows: true },
                { tag: "49 px above the bottom", above: 49, follows: false },
            ]
        }

        // While the agent works, the growing live reply keeps a reader who
        // stopped near the bottom there.
        function test_stick(data) {
            open(make(repeat(["user", "text", "note", "text"], 9)))
            settle()
            Chats.busy = true
            Chats.phase = "writing"
            wait(0)
            view.toBottom()
            const at = lowest() - data.above
            flick().contentY = at
            flick().movementEnded()
            compare(view.stick, data.follows)
            Chats.streamText = "Първи ред\n\nВтори ред\n\nТрети ред\n\nЧетвърти ред"
            waitForRendering(view)
            compare(flick().contentY, data.follows ? lowest() : at)
        }

        // Only messages and texts that arrive after the chat opened rise in.
        function test_riseIn() {
            open(make(["user", "text"]))
            compare(findChild(block(0).item, "userFooter").parent.opacity, 1)
            compare(findChild(block(1).item, "replyBody").opacity, 1)
            settle()
            put("n1", make(["user", "text", "user", "head", "text"]))
            compare(findChild(block(2).item, "userFooter").parent.opacity, 0)
            compare(block(3).item.opacity, 1)
            compare(findChild(block(4).item, "replyBody").opacity, 0)
        }

        function test_toBottom_short() {
            open(make(["user"]))
            view.toBottom()
            compare(flick().contentY, 0)
        }
    }
}
