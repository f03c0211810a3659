import QtQuick
import QtTest
import ZMOffice
import "qrc:/qt/qml/ZMOffice/transcript.js" as T

// The message and reply blocks in a real transcript: where the reply's copy
// button stands and what it copies, the user's bubble and its chips, the
// reply head and the reply indent, and the Markdown guard of model texts.
Item {
    id: tc
    width: 900
    height: 700

    Component {
        id: viewComponent
        ChatView {}
    }

    TestCase {
        name: "TranscriptBlocks"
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

        function block(row) { return view.blocksRep.itemAt(row).item }
        function copyOf(row) { return findChild(block(row), "replyCopy") }
        function col() { return findChild(view, "chatColumn") }

        function init() {
            Chats.reset()
            Chats.sessions = [{ id: "n1", title: "Склад", group: "Днес", status: "idle", orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.showToast("")
        }

        function test_copyButton_data() {
            const reply = [{ k: "user", text: "Въпрос" }, { k: "head", time: "10:00" },
                           { k: "text", text: "A", md: true }, { k: "tool", title: "Изчисление" },
                           { k: "text", text: "B", md: true }]
            return [
                { tag: "idle reply", blocks: reply, busy: false, shown: [false, true], copies: "A\n\nB" },
                { tag: "busy: the last text waits", blocks: reply, busy: true, shown: [false, false] },
                { tag: "busy, a head follows", busy: true, shown: [true, false], copies: "A",
                  blocks: [{ k: "head" }, { k: "text", text: "A" }, { k: "head" }, { k: "text", text: "B" }] },
                { tag: "other kinds inside the reply", busy: false, shown: [false, true], copies: "A\n\nC",
                  blocks: [{ k: "head" }, { k: "text", text: "A" }, { k: "files", names: ["x.pdf"] },
                           { k: "note", text: "бележка" }, { k: "thinking", id: "t", text: "мисъл" },
                           { k: "error", text: "грешка" }, { k: "ask", id: "q" }, { k: "plan", id: "p" },
                           { k: "text", text: "C" }] },
                { tag: "empty texts skipped", busy: false, shown: [false, false, true], copies: "A\n\nB",
                  blocks: [{ k: "head" }, { k: "text", text: "" }, { k: "text", text: "A" },
                           { k: "text", text: "B" }] },
                { tag: "only an empty text", busy: false, shown: [true], copies: "",
                  blocks: [{ k: "user", text: "x" }, { k: "text", text: "" }] },
            ]
        }

        function test_copyButton(data) {
            Chats.busy = data.busy
            open(data.blocks)
            const texts = []
            for (let r = 0; r < view.idx.count; ++r) {
                if (block(r).objectName === "replyText" && data.blocks[r].k === "text")
                    texts.push(r)
            }
            compare(texts.length, data.shown.length)
            for (let n = 0; n < texts.length; ++n) {
                const copy = copyOf(texts[n])
                compare(copy.visible, data.shown[n], "text " + n)
                compare(copy.copyText, data.shown[n] ? data.copies : "")
                compare(block(texts[n]).implicitHeight,
                        findChild(block(texts[n]), "replyBody").height + (data.shown[n] ? 30 : 0))
            }
        }

        // The button comes when the run ends, and copies formatted text with
        // a notice.
        function test_copyAfterRun() {
            Chats.busy = true
            open([{ k: "head" }, { k: "text", text: "**A**", md: true }])
            verify(!copyOf(1).visible)
            Chats.busy = false
            verify(copyOf(1).visible)
            compare(copyOf(1).markdown, true)
            compare(copyOf(1).x, 36)
            compare(copyOf(1).tip, "")
            mouseClick(copyOf(1))
            compare(AppState.toast, "Копирано")
        }

        function test_userBubble_data() {
            return [
                { tag: "one word", text: "Здравей", wraps: false },
                { tag: "long", text: "Изготви количествено-стойностна сметка ".repeat(12), wraps: true },
            ]
        }

        function test_userBubble(data) {
            open([{ k: "user", text: data.text, time: "09:41", files: [] }])
            const b = block(0)
            const bubble = findChild(b, "userBubble")
            const msg = findChild(b, "userText")
            const w = col().width
            compare(bubble.x + bubble.width, w)
            compare(bubble.width, msg.width + 30)
            compare(bubble.height, msg.height + 22)
            compare(msg.x, 15)
            compare(msg.y, 11)
            if (data.wraps) {
                compare(msg.width, 0.78 * w - 30)
                verify(msg.height > 40)
            } else {
                verify(msg.width < 100)
                compare(msg.width, msg.implicitWidth)
            }
            verify(Qt.colorEqual(bubble.color, "#EAF1FB"))
            verify(Qt.colorEqual(bubble.border.color, "#D6E2F3"))
            compare(bubble.bottomRightRadius, 4)
            compare(bubble.topLeftRadius, 14)
            compare(findChild(b, "userTime").text, "09:41")
            const copy = findChild(b, "userCopy")
            compare(copy.copyText, data.text)
            compare(copy.markdown, false)
            compare(copy.tip, "Копирай")
            const footer = findChild(b, "userFooter")
            compare(footer.x + footer.width, w - 4)
            compare(b.implicitHeight, findChild(b, "userFooter").parent.height + 10)
        }

        // Line breaks and repeated spaces stay as typed; markup shows as text.
        function test_userTextAsTyped() {
            open([{ k: "user", text: "a  b\n<b>в</b>" }])
            const msg = findChild(block(0), "userText")
            compare(msg.getText(0, msg.length).replace(/[\u2028\u2029]/g, "\n"), "a  b\n<b>в</b>")
            verify(!findChild(block(0), "userTime").visible)
        }

        function test_fileChips_data() {
            return [
                { tag: "none", files: [] },
                { tag: "missing", files: undefined },
                { tag: "three", files: ["КСС.xlsx", "Обяснителна записка.docx",
                                        "Много дълго име на файл с количествена сметка ".repeat(4) + ".xlsx"] },
            ]
        }

        function test_fileChips(data) {
            open([{ k: "user", text: "Файлове", files: data.files }])
            const b = block(0)
            const chips = []
            const column = findChild(b, "userFooter").parent
            for (let n = 0; n < column.children.length; ++n) {
                if (column.children[n].objectName === "fileChip")
                    chips.push(column.children[n])
            }
            const names = data.files || []
            compare(chips.length, names.length)
            for (let n = 0; n < chips.length; ++n) {
                const name = findChild(chips[n], "fileName")
                compare(name.text, names[n])
                compare(chips[n].x + chips[n].width, col().width)
                compare(chips[n].height, 28)
                verify(name.width <= 0.78 * col().width - 50)
            }
            if (names.length === 3)
                verify(findChild(chips[2], "fileName").truncated)
        }

        function test_head_data() {
            return [
                { tag: "with time", time: "14:05", shown: true },
                { tag: "without time", time: undefined, shown: false },
            ]
        }

        // The badge and its spacing make the reply indent: the text starts
        // under the name, 40 px in.
        function test_head(data) {
            open([{ k: "head", time: data.time }, { k: "text", text: "Отговор", md: true }])
            const head = block(0)
            compare(head.implicitHeight, 36)
            const badge = findChild(head, "replyBadge")
            compare(badge.width, 28)
            compare(badge.height, 28)
            compare(badge.radius, 8)
            compare(badge.parent.y, 6)
            compare(findChild(head, "replyName").text, "ZM Office")
            compare(findChild(head, "replyTime").visible, data.shown)
            const name = findChild(head, "replyName")
            const body = findChild(block(1), "replyBody")
            compare(body.mapToItem(col(), 0, 0).x, 40)
            compare(name.mapToItem(col(), 0, 0).x, 40)
            compare(body.width, col().width - 40)
        }

        function test_plainText() {
            open([{ k: "head" }, { k: "text", text: "ред 1\nред 2" }])
            const body = findChild(block(1), "replyBody")
            compare(body.markdown, false)
            compare(body.lh, 1.6)
        }

        function test_safeMarkdown_data() {
            return [
                { tag: "inline image", text: "виж ![план](https://x.bg/p.png)", out: "виж [план](https://x.bg/p.png)" },
                { tag: "reference image", text: "![a][r]\n\n[r]: http://x/y.png", out: "[a][r]\n\n[r]: http://x/y.png" },
                { tag: "html image", text: "<img src=\"http://x/y.png\">", out: "&lt;img src=\"http://x/y.png\">" },
                { tag: "tag with attributes", text: "<b style=\"background:url(http://x)\">т</b>",
                  out: "&lt;b style=\"background:url(http://x)\">т</b>" },
                { tag: "plain tags kept", text: "a<br>b<br/>m<sup>3</sup>", out: "a<br>b<br/>m<sup>3</sup>" },
                { tag: "autolink kept", text: "<https://x.bg> и <a@b.bg>", out: "<https://x.bg> и <a@b.bg>" },
                { tag: "code span guarded too", text: "`` ![a](b) ` и ![c](d)", out: "`` [a](b) ` и [c](d)" },
                { tag: "fenced code", text: "```\n![a](b)\n<img>\n```\n![c](d)", out: "```\n![a](b)\n<img>\n```\n[c](d)" },
                { tag: "indented fence", text: "- a\n  ```\nб\n![c](d)", out: "- a\n  ```\nб\n[c](d)" },
                { tag: "fence-like table row", text: "~~~ | a\n![c](d)", out: "~~~ | a\n[c](d)" },
                { tag: "fence as a link's address", text: "[a]:\n```x\n![c](d)", out: "[a]:\n```x\n[c](d)" },
                { tag: "tag opening a line", text: "<b>\n\n```\n![c](d)", out: "&lt;b>\n\n```\n![c](d)" },
                { tag: "indented in a list", text: "- a\n\n    ![b](http://x/c.png)", out: "- a\n\n    [b](http://x/c.png)" },
                { tag: "after backslashes", text: "\\\\![a](b) 2 < 3", out: "\\\\[a](b) 2 < 3" },
            ]
        }

        function test_safeMarkdown(data) {
            compare(T.safeMarkdown(data.text), data.out)
        }

        // A reply's picture is never loaded: its address becomes a link.
        function test_noImage() {
            open([{ k: "head" }, { k: "text", text: "![план](http://127.0.0.1:9/p.png)", md: true }])
            const body = findChild(block(1), "replyBody")
            const shown = body.getText(0, body.length)
            verify(shown.indexOf("план") >= 0, shown)
            verify(shown.indexOf("\uFFFC") < 0, "no picture in the text")
        }
    }
}
