import QtQuick
import QtTest
import ZMOffice

// TestCase itself is never shown: the bar goes on a visible stage.
Item {
    id: tc
    width: 1400
    height: 400

    TestCase {
        name: "PreviewBar"
        when: windowShown

        Component { id: bar; PreviewBar { width: 1300 } }
        Component {
            id: barWithAction
            PreviewBar {
                width: 1300
                PButton { objectName: "saveAction"; text: "Запази" }
            }
        }

        function init() {
            Chats.reset()
            Chats.sessions = [{ id: "n1", title: "a", orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.closeAllDocs()
        }

        function notesOf(counts) {
            const list = []
            for (const [sev, n] of counts)
                for (let i = 0; i < n; ++i)
                    list.push({ sev: sev, text: sev + " " + i })
            return list
        }

        // A cut title or subtitle from order data shows in full, as plain
        // text, when hovered.
        function test_plainTips_data() {
            return [{ tag: "title", text: "title", tip: "titleTip" },
                    { tag: "subtitle", text: "subtitle", tip: "subtitleTip" }]
        }
        function test_plainTips(data) {
            const longText = "<b>Книга</b> <img src='x.png'> " + "много дълго заглавие ".repeat(20)
            const b = createTemporaryObject(bar, tc, { width: 500, title: data.tip === "titleTip" ? longText : "Таблица",
                                                       subtitle: longText })
            waitForRendering(b)
            const label = findChild(b, data.text)
            verify(label.truncated)
            const tip = findChild(label, data.tip)
            verify(tip)
            compare(tip.visible, false)
            verify(label.width > 4)
            mouseMove(label, label.width / 2, label.height / 2)
            tryCompare(tip, "visible", true)
            compare(tip.text, longText)
            compare(tip.contentItem.textFormat, Text.PlainText)
        }

        function test_counter_data() {
            return [
                { tag: "error and two warnings", notes: [["error", 1], ["warn", 2]],
                  errors: 1, warns: 2, label: "1 грешка · 2 за внимание", glyph: "error" },
                { tag: "three errors and an info", notes: [["error", 3], ["info", 1]],
                  errors: 3, warns: 0, label: "3 грешки", glyph: "error" },
                { tag: "two warnings and four infos", notes: [["warn", 2], ["info", 4]],
                  errors: 0, warns: 2, label: "2 за внимание", glyph: "warning" },
                { tag: "one warning", notes: [["warn", 1]],
                  errors: 0, warns: 1, label: "1 за внимание", glyph: "warning" },
                { tag: "five infos", notes: [["info", 5]],
                  errors: 0, warns: 0, label: "5 бележки", glyph: "info" },
                { tag: "one info", notes: [["info", 1]],
                  errors: 0, warns: 0, label: "1 бележка", glyph: "info" },
                { tag: "unknown severity counts only in all", notes: [["Error", 1], ["note", 1]],
                  errors: 0, warns: 0, label: "2 бележки", glyph: "info" },
            ]
        }
        function test_counter(row) {
            const b = createTemporaryObject(bar, tc, { notes: notesOf(row.notes) })
            compare(b.errorCount, row.errors)
            compare(b.warnCount, row.warns)
            compare(b.notesLabel, row.label)
            verify(!b.compact)
            compare(findChild(b, "notesText").text, row.label)
            const glyph = findChild(b, "sevIcon")
            compare(glyph.name, row.glyph)
            compare(glyph.fill, 1)
            const counter = findChild(b, "notesCounter")
            verify(counter.visible)
            const solid = row.errors > 0
            verify(Qt.colorEqual(counter.baseColor, solid ? Theme.brand : Theme.selBg))
            verify(Qt.colorEqual(counter.hoverColor,
                                 solid ? Qt.lighter(Theme.brand, 1.12) : "#D2DFF2"))
            verify(Qt.colorEqual(glyph.color, solid ? "#FFFFFF" : Theme.brand))
            verify(Qt.colorEqual(findChild(b, "notesText").color,
                                 solid ? "#FFFFFF" : Theme.brandDark))
            compare(counter.implicitWidth, findChild(b, "notesRow").implicitWidth + 18)
        }

        function test_compactAtBarWidth_data() {
            return [
                { tag: "1159", width: 1159, compact: true },
                { tag: "1160", width: 1160, compact: false },
            ]
        }
        function test_compactAtBarWidth(row) {
            const b = createTemporaryObject(bar, tc,
                { width: row.width, notes: notesOf([["error", 2], ["info", 1]]) })
            compare(b.compact, row.compact)
            const counter = findChild(b, "notesCounter")
            compare(findChild(b, "notesText").text, row.compact ? "3" : "2 грешки")
            compare(counter.tip, row.compact ? "Покажи бележките от проверката — 2 грешки"
                                             : "Покажи бележките от проверката")
            b.notesOpen = true
            compare(counter.tip, row.compact ? "Скрий бележките — 2 грешки" : "Скрий бележките")
        }

        function test_notesList() {
            const b = createTemporaryObject(bar, tc, { notes: notesOf([["warn", 1]]) })
            const counter = findChild(b, "notesCounter")
            const list = findChild(b, "notesList")
            verify(!list.visible)
            compare(findChild(b, "arrowIcon").name, "expand_more")
            const closedHeight = b.height
            mouseClick(counter)
            verify(b.notesOpen)
            verify(list.visible)
            compare(findChild(b, "arrowIcon").name, "expand_less")
            const col = findChild(b, "notesCol")
            tryVerify(() => col.implicitHeight > 0)
            tryCompare(list, "height", col.implicitHeight + 16)
            tryCompare(b, "height", closedHeight + list.height + 8)
            mouseClick(counter)
            verify(!b.notesOpen)
            verify(!list.visible)
        }

        // Emptied notes hide counter and list; the open state survives them.
        function test_emptyNotes() {
            const b = createTemporaryObject(bar, tc, { notesOpen: true })
            verify(!findChild(b, "notesCounter").visible)
            verify(!findChild(b, "notesList").visible)
            b.notes = notesOf([["info", 2]])
            verify(findChild(b, "notesList").visible)
            b.notes = []
            verify(!findChild(b, "notesCounter").visible)
            verify(!findChild(b, "notesList").visible)
            verify(b.notesOpen)
        }

        function test_noteRows() {
            const b = createTemporaryObject(bar, tc,
                { notesOpen: true, notes: [{ sev: "warn", text: "б" }, { sev: "error", text: "а" },
                                           { sev: "info", text: "в" }, { sev: "other", text: "г" }] })
            const col = findChild(b, "notesCol")
            const rows = []
            for (let i = 0; i < col.children.length; ++i)
                if (col.children[i].objectName === "noteRow")
                    rows.push(col.children[i])
            compare(rows.length, 4)
            const expected = [["warning", Theme.brand, "б"], ["error", Theme.brandDark, "а"],
                              ["info", Theme.brand, "в"], ["warning", Theme.brand, "г"]]
            for (let i = 0; i < 4; ++i) {
                const icon = findChild(rows[i], "noteIcon")
                compare(icon.name, expected[i][0])
                verify(Qt.colorEqual(icon.color, expected[i][1]))
                compare(findChild(rows[i], "noteText").text, expected[i][2])
            }
        }

        function test_longListScrolls() {
            const b = createTemporaryObject(bar, tc,
                { notesOpen: true, notes: notesOf([["warn", 20]]) })
            const list = findChild(b, "notesList")
            tryCompare(list, "height", 138)
            const flick = findChild(b, "notesFlick")
            verify(flick.contentHeight > flick.height)
            compare(flick.boundsBehavior, Flickable.StopAtBounds)
        }

        function test_backButton() {
            const b = createTemporaryObject(bar, tc, {})
            const back = findChild(b, "backBtn")
            AppState.openOrderDoc("lkg")
            verify(!back.visible)
            AppState.openOrderDoc("lkd")
            verify(back.visible)
            compare(back.tip, "Назад към предишния преглед")
            waitForRendering(b)
            mouseClick(back)
            compare(AppState.docStack, ["lkg"])
            compare(AppState.openDoc, "lkg")
            verify(!back.visible)
        }

        function test_closeButton() {
            const b = createTemporaryObject(bar, tc, {})
            const close = findChild(b, "closeBtn")
            compare(close.tip, "Затвори прегледа (Esc)")
            compare(close.icon, "close")
            AppState.openOrderDoc("lkg")
            AppState.openOrderDoc("lkd")
            mouseClick(close)
            compare(AppState.docStack, [])
            compare(AppState.openDoc, "")
        }

        function test_sideMargin_data() {
            return [
                { tag: "12", margin: 12, closeGap: 8 },
                { tag: "0", margin: 0, closeGap: 0 },
            ]
        }
        function test_sideMargin(row) {
            const b = createTemporaryObject(bar, tc, { icon: "description", title: "КСС",
                                                     sideMargin: row.margin })
            waitForRendering(b)
            const icon = findChild(b, "docIcon")
            compare(icon.mapToItem(b, 0, 0).x, row.margin)
            const close = findChild(b, "closeBtn")
            compare(b.width - (close.mapToItem(b, 0, 0).x + close.width), row.closeGap)
        }

        // The subtitle gives way first; the title elides but keeps 110 px.
        function test_titleShortenedLast() {
            const b = createTemporaryObject(bar, tc,
                { width: 700, title: "Техническо предложение за изпълнение на строителството",
                  subtitle: "12 глави · 3 приложения" })
            const title = findChild(b, "title")
            const subtitle = findChild(b, "subtitle")
            waitForRendering(b)
            compare(title.width, Math.ceil(title.implicitWidth) + 1)
            verify(subtitle.width > 0)
            verify(!title.truncated)
            b.width = 330
            tryVerify(() => subtitle.width === 0)
            verify(title.truncated)
            verify(title.width >= 110 && title.width < title.implicitWidth)
        }

        function test_actionsGoIntoTheRow() {
            const b = createTemporaryObject(barWithAction, tc, {})
            const action = findChild(b, "saveAction")
            verify(action)
            compare(action.parent, findChild(b, "actionsRow"))
            compare(b.objectName, "previewBar")
        }
    }
}
