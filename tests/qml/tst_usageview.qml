import QtQuick
import QtQuick.Controls
import QtTest
import ZMOffice

// The token-usage view over the fake usage summary: number formats, the empty
// log, the chart's bars and labels, the tables and the clearing.
Item {
    id: tc
    width: 1080
    height: 1500

    UsageView {
        id: view
        width: 1080
        height: 1500
    }

    TestCase {
        name: "UsageView"
        when: windowShown

        function init() {
            Usage.reset()
            view.period = "30"
            view.allTasks = false
            view.confirmClear = false
            AppState.usageOpen = true
            tryVerify(() => view.visible)
        }

        function cleanup() { AppState.usageOpen = false }

        function all(parent, name) {
            let found = []
            const children = parent.children || []
            for (let i = 0; i < children.length; ++i) {
                if (children[i].objectName === name)
                    found.push(children[i])
                found = found.concat(all(children[i], name))
            }
            return found
        }
        function shown(name) { return all(view, name).filter(i => i.visible) }
        // Clicks an item once its row or column has placed it: an item just
        // shown, or beside one just shown or resized, keeps its old place
        // (where a sibling may lie on top of it) until that layout's polish.
        function clickPlaced(item) {
            waitForItemPolished(item.parent)
            mouseClick(item)
        }
        function one(name) { return findChild(view, name) }

        function counts(extra) {
            const c = { requests: 0, input: 0, output: 0, cacheRead: 0, cacheWrite: 0, total: 0, cacheShare: 0 }
            for (const key in extra)
                c[key] = extra[key]
            c.total = c.input + c.output + c.cacheRead + c.cacheWrite
            return c
        }

        function day(i, extra) {
            const d = counts(extra)
            d.label = String(i).padStart(2, "0") + ".03"
            d.tip = d.label + ".2025"
            d.inPeriod = true
            return d
        }

        function task(i, extra) {
            const t = counts({ input: 1000 - i })
            t.chat = "n" + i; t.title = "Задача " + i; t.note = ""; t.last = "днес"; t.share = 0.05
            for (const key in extra)
                t[key] = extra[key]
            return t
        }

        // A log with requests: the given days (14 quiet ones when none),
        // tasks and models.
        function summary(days, tasks, models) {
            const list = days || Array.from({ length: 14 }, (_, i) => day(i + 1, {}))
            return { total: counts({ requests: 21, input: 5 }), days: list, tasks: tasks || [],
                     models: models || [], empty: false, since: "01.03.2025" }
        }

        function test_formats_data() {
            return [
                { tag: "full 999", fn: "full", arg: 999, text: "999" },
                { tag: "full 1234567", fn: "full", arg: 1234567, text: "1\u00A0234\u00A0567" },
                { tag: "full 2.5", fn: "full", arg: 2.5, text: "3" },
                { tag: "compact 9999", fn: "compact", arg: 9999, text: "9\u00A0999" },
                { tag: "compact 10000", fn: "compact", arg: 10000, text: "10,0 хил." },
                { tag: "compact 123456", fn: "compact", arg: 123456, text: "123,5 хил." },
                { tag: "compact 999999", fn: "compact", arg: 999999, text: "1000,0 хил." },
                { tag: "compact 1234567", fn: "compact", arg: 1234567, text: "1,23 млн." },
                { tag: "compact 2500000000", fn: "compact", arg: 2500000000, text: "2,50 млрд." },
                { tag: "percent 0", fn: "percent", arg: 0, text: "0 %" },
                { tag: "percent 0.0005", fn: "percent", arg: 0.0004, text: "0,0 %" },
                { tag: "percent 0.045", fn: "percent", arg: 0.045, text: "4,5 %" },
                { tag: "percent 0.0999", fn: "percent", arg: 0.0999, text: "10,0 %" },
                { tag: "percent 0.1", fn: "percent", arg: 0.1, text: "10 %" },
                { tag: "percent 0.374", fn: "percent", arg: 0.374, text: "37 %" },
                { tag: "percent 0.456", fn: "percent", arg: 0.456, text: "46 %" },
                { tag: "percent 1", fn: "percent", arg: 1, text: "100 %" },
            ]
        }

        function test_formats(row) {
            compare(view[row.fn](row.arg), row.text)
        }

        function test_emptyLog() {
            view.period = "7"
            compare(one("usageSubtitle").text,
                    "Броят се заявките към моделите, направени през ZM Office на този компютър.")
            compare(one("chartTitle").text, "По дни")
            compare(all(view, "bar").length, 14)
            compare(all(view, "bar").filter(b => b.opacity < 1).length, 7)
            verify(one("chartEmpty").visible)
            compare(one("chartEmpty").text, "Още няма заявки към модел.")
            compare(shown("axisLabel").length, 0)
            compare(all(view, "statValue").map(t => t.text), ["0", "0", "0", "0", "0"])
            compare(all(view, "statNote")[0].text, "0 заявки")
            compare(all(view, "statNote")[2].text, "0 % от целия вход")
            const empties = shown("tableEmpty")
            compare(empties.length, 2)
            for (const e of empties)
                compare(e.text, "Статистиката започва от първата заявка след това обновление.")
            compare(one("taskCount").text, "")
            verify(!one("showAllTasks").visible)
            verify(!one("clearButton").visible)
            verify(!one("cancelClear").visible)
            view.period = "30"
            compare(all(view, "bar").length, 30)
        }

        function test_periodSwitch() {
            const tabs = one("usagePeriod")
            mouseClick(all(tabs, "tab").find(t => t.modelData.label === "Всичко"))
            compare(view.period, "0")
            compare(tabs.current, "0")
        }

        function test_withRequests() {
            Usage.setAnswer(summary(null, [], []))
            compare(one("usageSubtitle").text, "Заявките към моделите през ZM Office на този компютър — от 01.03.2025 г.")
            compare(all(view, "statNote")[0].text, "21 заявки")
            for (const e of shown("tableEmpty"))
                compare(e.text, "Няма заявки за избрания период.")
            verify(one("clearButton").visible)
            const s = summary(null, [], [])
            s.total.requests = 1
            Usage.setAnswer(s)
            compare(all(view, "statNote")[0].text, "1 заявка")
        }

        function test_byMonth() {
            const months = ["яну", "фев", "мар"].map((m, i) => {
                const d = day(i + 1, { input: 10 })
                d.label = m
                d.tip = m + " 2025 г."
                return d
            })
            Usage.setAnswer(summary(months))
            compare(one("chartTitle").text, "По месеци")
        }

        // 63 slots on a 936-wide row are about 14.9 px: every fourth bar,
        // the leftmost first, carries its label.
        function test_labelsEveryFourth() {
            const days = Array.from({ length: 63 }, (_, i) => day(i + 1, { input: i }))
            Usage.setAnswer(summary(days))
            compare(one("barsRow").width, 936)
            const bars = all(view, "bar")
            compare(bars.length, 63)
            const labelled = bars.filter(b => b.labelled).map(b => b.index)
            compare(labelled.length, 16)
            verify(labelled.every(i => i % 4 === 0))
            compare(shown("barLabel").length, 16)
            compare(bars[0].barW, 936 / 63 * 0.62)
        }

        function test_stackAndAxis() {
            const days = [day(1, { input: 100, cacheRead: 50, output: 50 }), day(2, {})]
            Usage.setAnswer(summary(days))
            compare(view.barMax, 200)
            verify(!one("chartEmpty").visible)
            compare(shown("axisLabel").map(t => t.text), ["200", "150", "100", "50"])
            const bar = all(view, "bar")[0]
            const plotH = one("plot").height - 22
            compare(findChild(bar, "segment_input").height, Math.round(100 * plotH * 0.96 / 200))
            compare(findChild(bar, "segment_output").height, Math.round(50 * plotH * 0.96 / 200))
            compare(findChild(bar, "segment_cacheWrite").height, 0)
            compare(bar.barW, 34)
            verify(bar.ToolTip.text.startsWith("01.03.2025 — 200 токена\nВход: 100\n"))
        }

        function test_clearAsksTwice() {
            Usage.setAnswer(summary())
            const clear = one("clearButton")
            compare(clear.text, "Изчисти статистиката")
            clickPlaced(clear)
            compare(clear.text, "Изтрий всичко")
            compare(clear.variant, "danger")
            verify(one("cancelClear").visible)
            clickPlaced(one("cancelClear"))
            compare(clear.text, "Изчисти статистиката")
            compare(Usage.clears, 0)
            clickPlaced(clear)
            // Closing the view forgets the first click.
            AppState.usageOpen = false
            tryVerify(() => !view.visible)
            AppState.usageOpen = true
            tryVerify(() => view.visible)
            compare(clear.text, "Изчисти статистиката")
            clickPlaced(clear)
            clickPlaced(clear)
            compare(Usage.clears, 1)
            verify(!view.confirmClear)
            verify(!one("clearButton").visible)
        }

        function test_taskRows() {
            Usage.setAnswer(summary(null, [
                task(1, { chat: "n7", title: "Склад" }),
                task(2, { chat: "n8", title: "Изтрит чат", note: "чатът е изтрит" }),
                task(3, { chat: "", title: "По-ранни заявки", note: "преди разбивката по задачи" })]))
            compare(one("taskCount").text, "· 3 чата")
            const rows = all(view, "taskRow")
            compare(rows.map(r => r.live), [true, false, false])
            // The rows are placed at the next frame.
            waitForRendering(view)
            mouseClick(rows[1])
            verify(AppState.usageOpen)
            mouseClick(rows[2])
            verify(AppState.usageOpen)
            mouseClick(rows[0])
            compare(AppState.sid, "n7")
            verify(!AppState.usageOpen)
        }

        function test_showAll() {
            Usage.setAnswer(summary(null, [task(1, {})]))
            compare(one("taskCount").text, "· 1 чат")
            Usage.setAnswer(summary(null, Array.from({ length: 10 }, (_, i) => task(i, {}))))
            verify(!one("showAllTasks").visible)
            Usage.setAnswer(summary(null, Array.from({ length: 11 }, (_, i) => task(i, {}))))
            compare(all(view, "taskRow").length, 10)
            compare(one("showAllText").text, "Покажи всички 11")
            clickPlaced(one("showAllTasks"))
            compare(all(view, "taskRow").length, 11)
            compare(one("showAllText").text, "Само първите 10")
            clickPlaced(one("showAllTasks"))
            compare(all(view, "taskRow").length, 10)
        }

        function test_shareAndModels() {
            Usage.setAnswer(summary(null, [task(1, { share: 0.0004 })],
                [Object.assign(counts({ input: 5 }), { name: "m-x", provider: "acme", cacheShare: 0 })]))
            compare(findChild(view, "shareFill").width, 2)
            compare(findChild(view, "shareText").text, "0,0 %")
            compare(all(view, "modelRow").length, 1)
            compare(findChild(view, "cacheShare").text, "0 %")
            compare(shown("tableEmpty").length, 0)
        }
    }
}
