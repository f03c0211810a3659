import QtQuick
import QtTest
import ZMOffice

// The linear schedule view over the fake orders model: its sizes, the
// derived lists as data tables, and each look of the bar, the table, the
// chart and the labour panel once.
Item {
    id: tc
    width: 1300
    height: 800

    Component {
        id: viewComponent
        ScheduleView {}
    }

    SignalSpy { id: saveSpy; target: AppState; signalName: "saveScheduleRequested" }

    TestCase {
        name: "ScheduleView"
        when: windowShown

        property var view: null

        function init() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "График", orderName: "Училище", group: "Днес",
                                status: "idle", orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.closeAllDocs()
            AppState.lkgScale = "dek"
            saveSpy.clear()
            view = createTemporaryObject(viewComponent, tc, { width: 1200, height: 700 })
            verify(view)
        }

        function cleanup() { AppState.lkgScale = "dek" }

        // A row map with the fields the view reads.
        function row(n, kind, start, end, more) {
            return Object.assign({ n: n, level: 1, kind: kind, name: "Р" + n, start: start, end: end,
                                   days: end - start + 1, linkList: [], crit: false, span: false,
                                   itr: false, labor: 0, hora: 0 }, more || {})
        }
        function schedule(rows, more) {
            Orders.scheduleMap = Object.assign({ exists: true, deadline: 20, finish: 20, rows: rows }, more || {})
        }

        // The visible items of that name under an item, in tree order.
        function items(name, under) {
            const out = []
            const walk = it => {
                for (let i = 0; i < it.children.length; ++i) {
                    const c = it.children[i]
                    if (!c.visible)
                        continue
                    if (c.objectName === name)
                        out.push(c)
                    walk(c)
                }
            }
            walk(under || view)
            return out
        }
        function item(name) { return items(name)[0] }
        function slotOf(name, n) { return items(name).find(s => s.row && s.row.n === n) }
        function names() { return view.flat.map(r => r.name) }
        function rounded(pts) { return pts.map(p => [Math.round(p[0] * 10) / 10, Math.round(p[1] * 10) / 10]) }

        function test_leftWidth_data() {
            return [{ tag: "700", w: 700, left: 240 }, { tag: "900", w: 900, left: 306 },
                    { tag: "1200", w: 1200, left: 330 }]
        }
        function test_leftWidth(data) {
            view.width = data.w
            compare(view.leftW, data.left)
            compare(item("activityTable").width, data.left)
            compare(item("labourLeft").width, data.left)
        }

        function test_scale_data() {
            return [{ tag: "day", scale: "day", dw: 22, per: 10 }, { tag: "dek", scale: "dek", dw: 7, per: 10 },
                    { tag: "month", scale: "month", dw: 3, per: 30 }]
        }
        function test_scale(data) {
            schedule([], { deadline: 60, finish: 75 })
            AppState.lkgScale = data.scale
            compare(view.days, 75)
            compare(view.dw, data.dw)
            compare(view.per, data.per)
            compare(view.gW, 75 * data.dw + 40)
            compare(item("body").contentWidth, view.gW)
            compare(item("histCanvas").width, view.gW)
            compare(item("scaleStrip").width, view.gW)
        }

        // No order, an order the model does not know, and an order without
        // a schedule: an empty axis, no lists, and the exports inert.
        function test_empty_data() {
            return [{ tag: "no order", order: false, map: { exists: true, deadline: 9, rows: [row(1, "task", 1, 2)] } },
                    { tag: "unknown order", order: true, map: {} },
                    { tag: "no schedule", order: true, map: { exists: false } }]
        }
        function test_empty(data) {
            if (!data.order)
                Chats.sessions = [{ id: "n1", title: "График", group: "Днес", status: "idle" }]
            Orders.scheduleMap = data.map
            compare(view.days, 1)
            compare(view.peak, 1)
            compare(view.flat, [])
            compare(view.arrows, [])
            compare(view.hBars, [])
            compare(view.notes, [])
            compare(items("periodLabel").map(l => l.text), ["1–1"])
            compare(items("tableRow").length, 0)
            compare(items("taskBar").length, 0)
            compare(item("subtitle").text, "Срок 0 кал. дни · начало — · 7 дни/седм. ·  · Нвр по норми")
            compare(findChild(item("zmButton"), "label").text, "Zamrik (.zmgantt)…")
            for (const name of ["diagramsButton", "mspButton", "xlsxButton", "zmButton"])
                mouseClick(item(name))
            compare(saveSpy.count, 0)
            compare(AppState.openDoc, "")
            compare(item("seqCheckButton"), undefined)
            compare(items("statValue").map(s => s.text), ["0", "0", "0", "0"])
            compare(items("guideLine").length, 0)
            compare(item("meanLabel").text, "ср. 0")
            const plate = item("meanPlate")
            compare(plate.y + plate.height, 134)
            compare(item("meanLine").y, 137)
            AppState.lkgScale = "month"
            compare(items("periodLabel").map(l => l.text), ["М1"])
            AppState.lkgScale = "day"
            compare(items("dayLabel").map(l => l.text), ["1"])
        }

        // Folds: P (1), Q (2), R (branch 2), S (3), T (3), U (branch 1).
        function test_flat() {
            schedule([row(1, "branch", 1, 9, { name: "P" }), row(2, "task", 1, 2, { name: "Q", level: 2 }),
                      row(3, "branch", 3, 9, { name: "R", level: 2 }), row(4, "task", 3, 4, { name: "S", level: 3 }),
                      row(5, "task", 5, 9, { name: "T", level: 3 }), row(6, "branch", 10, 12, { name: "U" })])
            compare(names(), ["P", "Q", "R", "S", "T", "U"])
            compare(view.flat.map(r => r.kids), [true, false, true, false, false, true])
            view.toggle(3)
            compare(names(), ["P", "Q", "R", "U"])
            compare(view.flat[2].open, false)
            view.toggle(1)
            compare(names(), ["P", "U"])
            view.toggle(1)
            compare(names(), ["P", "Q", "R", "U"])
            compare(items("tableRow").length, 4)
            compare(items("band").length, 4)
            // The fold button folds without touching the selection.
            view.sel = 2
            const fold = findChild(slotOf("tableRow", 3), "foldButton")
            tryCompare(findChild(fold, "glyph"), "rotation", 0)
            mouseClick(fold)
            compare(names(), ["P", "Q", "R", "S", "T", "U"])
            compare(view.sel, 2)
        }

        function test_rowOfLaterWins() {
            schedule([row(1, "task", 1, 2), row(7, "task", 1, 2), row(7, "task", 3, 4)])
            compare(view.rowOf[7], 2)
            compare(view.rowOf[1], 0)
        }

        function test_arrows_data() {
            return [
                { tag: "FS with room", scale: "dek",
                  rows: [row(1, "task", 1, 6), row(2, "task", 12, 14, { linkList: [{ pred: 1, type: "FS" }] })],
                  pts: [[42, 15], [47, 15], [47, 45], [77, 45]], dir: 1 },
                { tag: "SS upwards", scale: "dek",
                  rows: [row(1, "task", 5, 8, { linkList: [{ pred: 2, type: "SS" }] }), row(2, "task", 2, 3)],
                  pts: [[7, 45], [0, 45], [0, 15], [28, 15]], dir: 1 },
                { tag: "FF into a milestone", scale: "dek",
                  rows: [row(1, "milestone", 6, 6, { linkList: [{ pred: 3, type: "FF" }] }), row(2, "task", 1, 2),
                         row(3, "task", 1, 4)],
                  pts: [[28, 75], [51.5, 75], [51.5, 15], [44.5, 15]], dir: -1 },
                { tag: "FS without room", scale: "day",
                  rows: [row(1, "task", 1, 3), row(2, "task", 4, 6, { linkList: [{ pred: 1, type: "FS" }] })],
                  pts: [[66, 15], [71, 15], [71, 30], [59, 30], [59, 45], [66, 45]], dir: 1 },
                { tag: "SF from the start", scale: "dek",
                  rows: [row(1, "task", 3, 6), row(2, "task", 8, 9, { linkList: [{ pred: 1, type: "SF" }] })],
                  pts: [[14, 15], [19, 15], [19, 45], [49, 45]], dir: 1 },
            ]
        }
        function test_arrows(data) {
            AppState.lkgScale = data.scale
            schedule(data.rows)
            compare(view.arrows.length, 1)
            compare(rounded(view.arrows[0].pts), data.pts)
            compare(view.arrows[0].dir, data.dir)
            compare(items("arrow").length, 1)
        }

        // Links that draw no arrow, the selection's hot links and the red
        // ones between critical activities.
        function test_arrowRules() {
            schedule([row(1, "branch", 1, 10), row(2, "task", 1, 3, { level: 2, crit: true }),
                      row(3, "task", 4, 6, { crit: true, linkList: [{ pred: 2, type: "FS" }] }),
                      row(4, "task", 7, 8, { crit: true, linkList: [{ pred: 3, type: "FS" }] }),
                      row(5, "task", 0, 0, { linkList: [{ pred: 4, type: "FS" }] }),
                      row(6, "task", 1, 20, { crit: true, span: true, linkList: [{ pred: 4, type: "SS" }] })])
            compare(view.arrows.map(a => [a.crit, a.hot]), [[true, false], [true, false], [false, false]])
            view.toggle(1)
            compare(view.arrows.length, 2)
            view.toggle(1)
            mouseClick(findChild(slotOf("band", 3), "barArea"))
            compare(view.sel, 3)
            compare(view.arrows.map(a => a.hot), [true, true, false])
            const hot = items("arrow").filter(a => a.hot)
            compare(hot.length, 2)
            compare(hot[0].z, 3)
            verify(Qt.colorEqual(hot[0].c, Theme.brandDark))
            const cold = items("arrow").filter(a => !a.hot)
            verify(Qt.colorEqual(cold[0].c, "#9AA9BE"))
            view.sel = 0
            verify(Qt.colorEqual(items("arrow")[0].c, "#C0504D"))
        }

        function test_hBars() {
            AppState.lkgScale = "month"
            schedule([row(1, "task", 4, 5, { labor: 2 }), row(2, "task", 4, 5, { hora: 2, labor: 0, itr: true })],
                     { daily: [1, 1, 3, 3, 3, 0, 2], stats: { rMax: 3 } })
            compare(view.peak, 3)
            const plain = [{ x: 0, w: 6, v: 1, h: 35, sh: 0, tip: "Дни 1–2 · 1 работници" },
                           { x: 6, w: 9, v: 3, h: 104, sh: 0, tip: "Дни 3–5 · 3 работници" },
                           { x: 18, w: 3, v: 2, h: 69, sh: 0, tip: "Ден 7 · 2 работници" }]
            compare(view.hBars, plain)
            view.sel = 1
            compare(view.hBars, [plain[0], { x: 6, w: 3, v: 3, h: 104, sh: 0, tip: "Ден 3 · 3 работници" },
                                 { x: 9, w: 6, v: 3, h: 104, sh: 69, tip: "Дни 4–5 · 3 работници" }, plain[2]])
            const share = findChild(items("histBar").find(b => b.bar.x === 9), "histShare")
            tryCompare(share, "height", 69)
            verify(Qt.colorEqual(share.color, Theme.brand))
            // A staff task has no workers of its own to show.
            view.sel = 2
            compare(view.hBars, plain)
            // The peak's segments are drawn darker.
            const fills = items("histBar").map(b => findChild(b, "histBarFill"))
            verify(Qt.colorEqual(fills[1].color, "#8FA7C8"))
            verify(Qt.colorEqual(fills[0].color, "#B7C7DD"))
            compare(items("histBar")[1].y, 137 - 104)
        }

        function test_wheelDelta_data() {
            return [{ tag: "notch", w: { angleDelta: Qt.point(0, 120), pixelDelta: Qt.point(0, 0) }, x: 0, y: -40 },
                    { tag: "touchpad", w: { angleDelta: Qt.point(0, 120), pixelDelta: Qt.point(0, 12) }, x: 0, y: -12 },
                    { tag: "sideways", w: { angleDelta: Qt.point(-240, 0), pixelDelta: Qt.point(0, 0) }, x: 80, y: 0 }]
        }
        function test_wheelDelta(data) {
            const d = view.wheelDelta(data.w)
            compare(d.x, data.x)
            compare(d.y, data.y)
        }

        function test_scaleLabel() {
            schedule([], { deadline: 47, finish: 0 })
            compare(view.days, 47)
            compare([0, 1, 2, 3, 4].map(i => view.scaleLabel(i)), ["1–10", "11–20", "21–30", "31–40", "41–47"])
            compare(items("periodLabel").map(l => l.text), ["1–10", "11–20", "21–30", "31–40", "41–47"])
            AppState.lkgScale = "month"
            compare([0, 1].map(i => view.scaleLabel(i)), ["М1", "М2"])
            compare(items("periodLabel").map(l => l.text), ["М1", "М2"])
        }

        // The bar: subtitle, the Zamrik suffix, notes and the sequence check
        // that appears with a new revision.
        function test_previewBar() {
            Orders.scheduleMap = Orders.scheduleSample
            compare(item("subtitle").text, "Срок 20 кал. дни · начало 14.04.2025 · 6 дни/седм. · с възлагателно писмо · Нвр от анализите")
            Orders.scheduleMap = Object.assign({}, Orders.scheduleSample, { deadline: 210 })
            compare(item("subtitle").text, "Срок 210 кал. дни · начало 14.04.2025 · 6 дни/седм. · с възлагателно писмо · Нвр от анализите")
            compare(findChild(item("zmButton"), "label").text, "Zamrik (.zm7)…")
            compare(view.notes, [{ sev: "error", text: "№ 5 „Насип“: връзка към себе си" },
                                 { sev: "warn", text: "Срокът е достигнат" }])
            mouseClick(item("zmButton"))
            compare(saveSpy.count, 1)
            compare([saveSpy.signalArguments[0][0], saveSpy.signalArguments[0][1]], ["o1", "zm"])
            mouseClick(item("diagramsButton"))
            compare(AppState.openDoc, "lkd")
            compare(item("seqCheckButton"), undefined)
            Orders.sequenceMap = { exists: true }
            Orders.revision += 1
            verify(item("seqCheckButton"))
        }

        // The table's cells and the chart's bars over the sample schedule.
        function test_tableAndChart() {
            Orders.scheduleMap = Orders.scheduleSample
            const name = n => findChild(slotOf("tableRow", n), "nameText")
            const cell = n => findChild(slotOf("tableRow", n), "nameCell")
            compare(name(1).mapToItem(cell(1), 0, 0).x, 25)
            compare(name(2).mapToItem(cell(2), 0, 0).x, 20)
            compare(name(5).mapToItem(cell(5), 0, 0).x, 32)
            compare(name(1).font.weight, 700)
            compare(name(4).font.weight, 600)
            compare(name(2).font.weight, 400)
            verify(name(10).font.italic)
            const text = (n, what) => findChild(slotOf("tableRow", n), what).text
            compare([1, 2, 6, 9, 10].map(n => text(n, "daysText")), ["10", "3", "0", "20", ""])
            compare([1, 2, 6, 9, 10].map(n => text(n, "peopleText")), ["", "4", "", "1", ""])
            verify(Qt.colorEqual(findChild(slotOf("tableRow", 9), "peopleText").color, Theme.faint))
            verify(Qt.colorEqual(findChild(slotOf("tableRow", 2), "critDot").color, Theme.danger))
            verify(Qt.colorEqual(findChild(slotOf("tableRow", 9), "critDot").color, Theme.brand))

            const bar = n => findChild(slotOf("band", n), "taskBar")
            compare([bar(5).x, bar(5).width], [50, 19])
            compare(findChild(slotOf("band", 5), "workersLabel").text, "3 раб.")
            const diamond = findChild(slotOf("band", 6), "milestone")
            compare([diamond.x, diamond.y], [53.5, 9])
            const look = n => findChild(bar(n), "barBody")
            verify(Qt.colorEqual(look(9).gradient.stops[0].color, "#A9B4C4"))
            verify(Qt.colorEqual(look(2).gradient.stops[0].color, "#CF4E48"))
            verify(Qt.colorEqual(look(5).gradient.stops[1].color, "#2B5797"))
            compare(look(9).opacity, 0.55)
            compare(findChild(slotOf("band", 1), "summaryBar").width, 70)
            compare(item("termLine").x, 139)
            AppState.lkgScale = "month"
            compare([bar(5).x, bar(5).width], [21, 9])
            compare(findChild(slotOf("band", 5), "workersLabel").visible, false)
            AppState.lkgScale = "day"
            compare([bar(5).x, bar(5).width], [155, 64])

            // Selecting from a bar, then clearing it from the same bar.
            mouseClick(findChild(bar(5), "barArea"))
            compare(view.sel, 5)
            verify(findChild(bar(5), "barHalo").visible)
            verify(Qt.colorEqual(findChild(slotOf("tableRow", 5), "rowFill").color, Theme.selBg))
            mouseClick(findChild(bar(5), "barArea"))
            compare(view.sel, 0)
            mouseClick(slotOf("tableRow", 8))
            compare(view.sel, 8)
        }

        // The term line marks the deadline even when the finish runs past it.
        function test_termLine_data() {
            return [{ tag: "overrun", deadline: 10, finish: 14, x: 69 },
                    { tag: "no deadline", deadline: 0, finish: 14, x: 97 }]
        }
        function test_termLine(data) {
            schedule([], { deadline: data.deadline, finish: data.finish })
            compare(item("termLine").x, data.x)
        }

        // A hundred years at the day scale: the lines and cells drawn are
        // those of the visible window, in their places after a scroll; the
        // arrows too are made only near the window.
        function test_longAxis() {
            AppState.lkgScale = "day"
            schedule([row(1, "task", 1, 3), row(2, "task", 36490, 36495, { linkList: [{ pred: 1, type: "FS" }] }),
                      row(3, "task", 36496, 36500, { linkList: [{ pred: 2, type: "FS" }] })],
                     { deadline: 36500, finish: 36500 })
            compare(view.arrows.length, 2)
            verify(items("dayLine").length < 60)
            verify(items("dayCell").length < 60)
            compare(items("arrow").length, 1)
            view.scrollBy(1e9, 0)
            const body = item("body")
            compare(body.contentX, 36500 * 22 + 40 - body.width)
            verify(items("dayLabel").some(l => l.text === "36500" && l.parent.x === 36499 * 22))
            verify(items("dayLine").some(l => l.x === 36500 * 22 - 1))
            verify(items("periodLabel").some(l => l.text === "36491–36500"))
            // The first link's long run to the far successor crosses it too.
            compare(items("arrow").map(a => a.modelData.to), [2, 3])
        }

        // Names with markup are shown as written, in the table and the tip.
        function test_plainNames() {
            schedule([row(1, "task", 1, 3, { name: "<img src=\"http://127.0.0.1:9/x.png\">Изкоп", labor: 2 })])
            const text = findChild(slotOf("tableRow", 1), "nameText")
            compare(text.textFormat, Text.PlainText)
            compare(text.text, "<img src=\"http://127.0.0.1:9/x.png\">Изкоп")
            mouseMove(findChild(slotOf("band", 1), "barArea"))
            const tip = findChild(view, "scheduleTip")
            tryCompare(tip, "opened", true)
            compare(tip.contentItem.textFormat, Text.PlainText)
            verify(tip.text.startsWith("1. <img"))
        }

        function test_labourPanel() {
            schedule([], { stats: { rMax: 27, rAvg: "12,5", rAvgValue: 12.5, k1: "0,46", k2: "0,5" } })
            compare(items("statValue").map(s => s.text), ["27", "12,5", "0,46", "0,5"])
            const guides = items("guideLine")
            compare(guides.map(l => l.workers), [5, 10, 15, 20, 25])
            fuzzyCompare(guides[1].y, 98.48, 0.01)
            compare(item("meanLabel").text, "ср. 12,5")
            mouseClick(items("tab").find(t => findChild(t, "label").text === "Месеци"))
            compare(AppState.lkgScale, "month")
            compare(view.dw, 3)
            compare(item("scaleStrip").width, 20 * 3 + 40)
            compare(item("histCanvas").width, 20 * 3 + 40)
        }

        // The wheel over the histogram moves the axis, never the rows; the
        // table's wheel moves the rows only.
        function test_wheels() {
            AppState.lkgScale = "day"
            const rows = []
            for (let i = 1; i <= 40; ++i)
                rows.push(row(i, "task", i, i + 2))
            schedule(rows, { deadline: 200, finish: 200 })
            const body = item("body")
            const strip = item("histStrip")
            mouseWheel(strip, 50, 50, 0, -120)
            compare(body.contentX, 40)
            compare(body.contentY, 0)
            compare(item("histCanvas").x, -40)
            compare(item("scaleStrip").x, -40)
            mouseWheel(strip, 50, 50, 0, 120)
            mouseWheel(strip, 50, 50, 0, 120)
            compare(body.contentX, 0)
            view.scrollBy(1e6, 0)
            compare(body.contentX, body.contentWidth - body.width)
            mouseWheel(item("tableWheel"), 50, 50, 0, -120)
            compare(body.contentY, 40)
            compare(body.contentX, body.contentWidth - body.width)
            // A coarser scale brings the position back within the axis.
            AppState.lkgScale = "dek"
            tryCompare(body, "contentX", body.contentWidth - body.width)
            AppState.lkgScale = "day"
            // The rows follow: the one at the top of the table is the second.
            const top = items("tableRow").filter(r => r.mapToItem(item("tableWheel"), 0, 0).y > -view.rowH
                                                     && r.mapToItem(item("tableWheel"), 0, 0).y <= 0)
            compare(top.map(r => r.row.n), [2])
        }
    }
}
