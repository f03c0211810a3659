import QtQuick
import QtTest
import ZMOffice

// The live reply under the transcript while the agent works, and the
// thinking card in its three states, as a transcript block and live.
Item {
    id: tc
    width: 900
    height: 700

    Component {
        id: viewComponent
        ChatView {}
    }
    Component {
        id: cardComponent
        Item {
            width: 700
            property alias card: card
            ThinkingCard { id: card }
        }
    }

    TestCase {
        name: "LiveReply"
        when: windowShown

        property var view: null

        function open(list) {
            Chats.transcripts = { "n1": list.slice() }
            Chats.messagesRevision += 1
            view = createTemporaryObject(viewComponent, tc, { width: 900, height: 700, readyMs: 1e8,
                                                                holdMs: 1e8, followMs: 1e8 })
            verify(view)
            waitForRendering(view)
        }

        function live() { return findChild(view, "liveLoader").item }

        function init() {
            Chats.reset()
            Chats.sessions = [{ id: "n1", title: "Склад", group: "Днес", status: "running", orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.running = true
            AppState.tOpen = {}
        }

        function test_phase_data() {
            return [
                { tag: "waiting", phase: "waiting", tool: "", line: "Свързване с модела…", color: Theme.brand },
                { tag: "tool", phase: "tool", tool: "Изчисление", line: "Подготвя: Изчисление…",
                  color: Theme.brand },
                { tag: "tool without a title", phase: "tool", tool: "", line: "Подготвя: …", color: Theme.brand },
                { tag: "retry", phase: "retry", tool: "нов опит 2 от 5",
                  line: "Временна грешка на модела — нов опит 2 от 5…", color: "#D08A0B" },
                { tag: "retry without interruption", phase: "retry", tool: "нов опит 3 от 12",
                  line: "Временна грешка на модела — нов опит 3 от 12…", color: "#D08A0B" },
                { tag: "job", phase: "job", tool: "Подагенти: 2 работят, 1 чака",
                  line: "Подагенти: 2 работят, 1 чака", color: Theme.brand },
                { tag: "job while the demo is stopped", phase: "job", tool: "Подагенти: 1", running: false },
                { tag: "thinking", phase: "thinking", tool: "" },
                { tag: "writing", phase: "writing", tool: "" },
                { tag: "cleared", phase: "", tool: "" },
                { tag: "unknown", phase: "Waiting", tool: "" },
            ]
        }

        function test_phase(data) {
            Chats.busy = true
            Chats.phase = data.phase
            Chats.liveTool = data.tool
            if (data.running === false)
                AppState.running = false
            open([{ k: "user", text: "Смятай" }])
            const row = findChild(live(), "phaseRow")
            compare(row.visible, data.line !== undefined)
            if (data.line === undefined)
                return
            compare(findChild(row, "phaseText").text, data.line)
            verify(Qt.colorEqual(findChild(row, "phaseSpinner").color, data.color))
            compare(row.x, 40)
        }

        // Only the head "сега" and the phase line while waiting; the streams
        // show when they hold text.
        function test_parts() {
            Chats.busy = true
            Chats.phase = "waiting"
            open([{ k: "user", text: "Смятай" }])
            compare(findChild(live(), "replyTime").text, "сега")
            verify(!findChild(live(), "liveThinking").visible)
            compare(findChild(live(), "liveThinking").height, 0)
            verify(!findChild(live(), "liveText").visible)
            Chats.phase = "thinking"
            Chats.streamThinking = "Първо колоните."
            const card = findChild(live(), "liveThinking").children[0]
            verify(card.live)
            compare(card.height, 188)
            compare(findChild(card, "thinkingTitle").text, "Обмисля…")
            Chats.phase = "writing"
            Chats.streamText = "Сумата е **42** ![x](http://127.0.0.1:9/a.png)"
            verify(!card.live)
            compare(card.height, 38)
            const text = findChild(live(), "liveText")
            verify(text.visible)
            compare(text.x, 40)
            compare(text.textFormat, Text.MarkdownText)
            verify(text.text.indexOf("![") < 0)
        }

        function test_onlyWhileBusy_data() {
            return [
                { tag: "running", busy: true, shown: true },
                { tag: "idle with stale values", busy: false, shown: false },
            ]
        }

        function test_onlyWhileBusy(data) {
            Chats.busy = data.busy
            Chats.phase = "waiting"
            Chats.streamText = "текст"
            open([{ k: "user", text: "Смятай" }])
            compare(findChild(view, "liveLoader").item !== null, data.shown)
            Chats.busy = !data.busy
            compare(findChild(view, "liveLoader").item !== null, !data.shown)
        }

        function test_title_data() {
            return [
                { tag: "12 s", secs: 12, live: false, title: "Обмисляне · 12 сек." },
                { tag: "1 s", secs: 1, live: false, title: "Обмисляне · 1 сек." },
                { tag: "0 s", secs: 0, live: false, title: "Обмисляне" },
                { tag: "live", secs: 12, live: true, title: "Обмисля…" },
            ]
        }

        function test_title(data) {
            const holder = createTemporaryObject(cardComponent, tc)
            holder.card.secs = data.secs
            holder.card.live = data.live
            compare(findChild(holder.card, "thinkingTitle").text, data.title)
        }

        function test_cardStates() {
            const holder = createTemporaryObject(cardComponent, tc)
            const card = holder.card
            card.text = "Кратък текст."
            compare(card.x, 40)
            compare(card.width, 660)
            compare(card.height, 38)
            verify(findChild(card, "thinkingBody").item === null)
            mouseClick(findChild(card, "thinkingHeader"))
            verify(card.open)
            const text = findChild(card, "thinkingText")
            compare(text.textFormat, Text.MarkdownText)
            compare(card.height, 38 + text.height + 12)
            card.text = "ред\n\n".repeat(60)
            compare(card.height, 38 + 360)
            mouseClick(findChild(card, "thinkingHeader"))
            verify(!card.open)
            compare(card.height, 38)
            card.live = true
            compare(card.height, 188)
            mouseClick(findChild(card, "thinkingHeader"))
            verify(!card.open, "a live card cannot be opened")
            verify(!findChild(card, "thinkingHeader").interactive)
        }

        // While live the box keeps the end in view until the user scrolls
        // up; the finished thinking shows from its start.
        function test_liveFollow() {
            const holder = createTemporaryObject(cardComponent, tc)
            const card = holder.card
            card.live = true
            card.text = "кратко"
            const area = findChild(card, "thinkingArea")
            compare(area.contentY, 0)
            card.text = "ред\n".repeat(40)
            compare(area.contentY, area.contentHeight - area.height)
            area.contentY = area.contentHeight - area.height - 5
            area.movementEnded()
            verify(!area.follow)
            const kept = area.contentY
            card.text += "още\n"
            compare(area.contentY, kept)
            area.contentY = area.contentHeight - area.height - 4
            area.movementEnded()
            verify(area.follow)
            card.open = true
            card.live = false
            compare(area.contentY, 0)
            verify(area.follow)
        }

        // A thinking block keeps its open state in AppState.tOpen, so a card
        // made again for it starts open.
        function test_blockOpenState() {
            const list = [{ k: "head" }, { k: "thinking", id: "c0a8", text: "мисъл", secs: 4 }]
            open(list)
            const card = view.blocksRep.itemAt(1).item.children[0]
            compare(findChild(card, "thinkingTitle").text, "Обмисляне · 4 сек.")
            compare(view.blocksRep.itemAt(1).item.implicitHeight, 38)
            mouseClick(findChild(card, "thinkingHeader"))
            compare(AppState.tOpen["c0a8"], true)
            view.destroy()
            open(list)
            const again = view.blocksRep.itemAt(1).item.children[0]
            verify(again.open)
            mouseClick(findChild(again, "thinkingHeader"))
            compare(AppState.tOpen["c0a8"], false)
        }
    }
}
