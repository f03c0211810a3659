import QtQuick
import QtTest
import ZMOffice

// The diagrams view over the fake orders model: the bar with its subtitle,
// notes, tabs and buttons, and each tab's figures, texts and canvases, whose
// pixels are probed in the grabbed picture (one colour and one geometry
// probe per painted layer).
Item {
    id: root
    width: 1300
    height: 900

    Component { id: viewComp; DiagramsView { height: 800 } }
    Component { id: spyComp; SignalSpy { signalName: "painted" } }

    TestCase {
        name: "DiagramsView"
        when: windowShown

        function init() {
            Orders.reset()
            Orders.diagramsMap = Orders.cannedDiagrams()
            Chats.reset()
            Chats.sessions = [{ id: "n1", title: "Обект", orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.closeAllDocs()
        }

        function show(width, map, tab) {
            if (map !== undefined)
                Orders.diagramsMap = map
            const v = createTemporaryObject(viewComp, root, { width: width })
            verify(v)
            if (tab)
                v.tab = tab
            waitForRendering(v)
            return v
        }
        function kids(item, name) {
            const list = []
            const walk = it => {
                for (let i = 0; i < it.children.length; ++i) {
                    if (it.children[i].objectName === name)
                        list.push(it.children[i])
                    walk(it.children[i])
                }
            }
            walk(item)
            return list
        }
        function one(item, name) {
            const list = kids(item, name)
            verify(list.length > 0, "no " + name)
            return list[0]
        }
        // The canvas painted again at its final size, in the window's
        // picture: pixel(x, y) in the canvas's own coordinates.
        // (TestCase.grabImage of a nested item misplaces it in Qt 6.4, and
        // a grabToImage result is gone once its callback returns.)
        function picture(canvas) {
            const spy = createTemporaryObject(spyComp, root, { target: canvas })
            canvas.requestPaint()
            tryVerify(() => spy.count > 0)
            waitForRendering(canvas)
            const img = grabImage(root)
            const at = canvas.mapToItem(root, 0, 0)
            return { pixel: (x, y) => img.pixel(Math.round(at.x) + x, Math.round(at.y) + y) }
        }
        function is(img, x, y, colour) {
            return Qt.colorEqual(img.pixel(x, y), colour)
        }
        function white(img, x, y) { return is(img, x, y, "#FFFFFF") || img.pixel(x, y).a === 0 }
        // Centres of the runs of painted pixels in column x between y0 and y1.
        function inkRuns(img, x, y0, y1) {
            const runs = []
            let start = -1
            for (let y = y0; y <= y1; ++y) {
                const ink = y < y1 && !white(img, x, y)
                if (ink && start < 0)
                    start = y
                else if (!ink && start >= 0) {
                    runs.push((start + y - 1) / 2)
                    start = -1
                }
            }
            return runs
        }
        function series(days, f) {
            const a = []
            for (let d = 1; d <= days; ++d)
                a.push(f(d))
            return a
        }
        // A diagrams map with only the labour tab's data.
        function labourMap(days, specs, rMax, rAvg) {
            return { exists: true, days: days, labour: { specs: specs, rMax: rMax, rAvg: rAvg, k1: "0,5", k2: "0,4" } }
        }

        // ---- Frame ----------------------------------------------------------

        function test_subtitle_data() {
            return [
                { tag: "from analyses with a start", map: { exists: true, days: 120, startDate: "02.06.2025", fromAnalyses: true },
                  want: "120 дни от 02.06.2025 · ресурсите — от анализите на единичните цени" },
                { tag: "schedule columns without a date", map: { exists: true, days: 45, fromAnalyses: false },
                  want: "45 дни · ресурсите — от колоните на графика" },
                { tag: "no schedule", map: { exists: false }, want: "1 дни · ресурсите — от колоните на графика" },
            ]
        }
        function test_subtitle(data) {
            const v = show(1200, data.map)
            compare(one(v, "previewBar").subtitle, data.want)
        }

        function test_emptyFrame() {
            AppState.picker = true
            const v = show(1200, Orders.cannedDiagrams())
            compare(v.orderId, "")
            compare(one(v, "subtitle").text, "1 дни · ресурсите — от колоните на графика")
            compare(["chipRMax", "chipRAvg", "chipK1", "chipK2"].map(n => one(v, n).value), ["—", "0", "—", "—"])
            compare(kids(v, "specRow").length, 0)
            verify(!one(v, "excelButton").interactive)
        }

        function test_notesAndCompactTabs() {
            const map = Orders.cannedDiagrams()
            map.notes = ["Цените са от анализите.", "Няма КСС."]
            const v = show(1160, map)
            const bar = one(v, "previewBar")
            verify(!bar.compact)
            verify(one(v, "notesCounter").visible)
            compare(one(v, "notesText").text, "2 бележки")
            compare(one(v, "sevIcon").name, "info")
            compare(bar.notes.map(n => n.sev + ":" + n.text), ["info:Цените са от анализите.", "info:Няма КСС."])
            compare(one(v, "diagramTabs").model.map(t => t.icon), ["groups", "construction", "inventory_2", "request_quote"])
            v.width = 1159
            verify(bar.compact)
            compare(one(v, "diagramTabs").model.map(t => t.icon), [undefined, undefined, undefined, undefined])
            compare(one(v, "diagramTabs").model.map(t => t.label), ["Работна ръка", "Механизация", "Материали", "Плащания"])
        }

        function test_scheduleAndExcelButtons() {
            const saves = createTemporaryObject(spyComp, root, { target: AppState, signalName: "saveScheduleRequested" })
            const v = show(1200, { exists: false })
            mouseClick(one(v, "excelButton"))
            compare(saves.count, 0)
            // The agent writes the schedule: the button comes alive in place.
            Orders.diagramsMap = Orders.cannedDiagrams()
            Orders.revision += 1
            verify(one(v, "excelButton").interactive)
            mouseClick(one(v, "excelButton"))
            compare(saves.count, 1)
            compare([saves.signalArguments[0][0], saves.signalArguments[0][1]], ["o1", "xlsx"])
            mouseClick(one(v, "scheduleButton"))
            compare(AppState.openDoc, "lkg")
        }

        function test_tabSwitchRebuildsAtTop() {
            const specs = series(30, k => ({ name: "Специалност " + k, peak: 1, daily: [] }))
            const v = show(1200, labourMap(120, specs, 9, 0))
            const first = one(v, "labFlick")
            verify(first.contentHeight > first.height)
            first.contentY = 200
            const tabs = one(v, "diagramTabs")
            mouseClick(kids(tabs, "tab")[1])
            compare(v.tab, "meh")
            verify(one(v, "mehList"))
            mouseClick(kids(tabs, "tab")[0])
            compare(v.tab, "lab")
            const again = one(v, "labFlick")
            verify(again !== first)
            compare(again.contentY, 0)
        }

        // ---- Labour ---------------------------------------------------------

        // 25 trades, trade k working alone on day k + 1: the 15th and the
        // 25th take the palette's 3rd and 1st colours again.
        function test_paletteWraps() {
            const specs = series(25, k => ({ name: "С" + k, peak: 1, daily: series(100, d => d === k ? 1 : 0) }))
            const v = show(1050, labourMap(100, specs, 1, 0))
            const swatches = kids(v, "swatch")
            compare(swatches.length, 25)
            verify(Qt.colorEqual(swatches[14].color, "#70AD47"))
            verify(Qt.colorEqual(swatches[24].color, "#2B5797"))
            const canvas = one(v, "labCanvas")
            compare(canvas.width, 1000)
            const img = picture(canvas)
            // Days of 10 px: day 15 spans x 140–149, day 25 x 240–249.
            verify(is(img, 145, 205, "#70AD47"), String(img.pixel(145, 205)))
            verify(is(img, 245, 205, "#2B5797"), String(img.pixel(245, 205)))
            compare(String(one(v, "specPeak").text), "1 раб.")
        }

        function test_guideLines_data() {
            return [
                { tag: "peak 9: every worker", peak: 9, levels: [1, 2, 3, 4, 5, 6, 7, 8, 9] },
                { tag: "peak 23: multiples of five", peak: 23, levels: [5, 10, 15, 20] },
            ]
        }
        function test_guideLines(data) {
            const v = show(1050, labourMap(100, [], data.peak, 0))
            const img = picture(one(v, "labCanvas"))
            // h = 212, 14 px kept above the peak.
            const sy = 198 / data.peak
            const runs = inkRuns(img, 500, 0, 212)
            compare(runs.length, data.levels.length, JSON.stringify(runs))
            for (let i = 0; i < runs.length; ++i)
                verify(Math.abs(runs[runs.length - 1 - i] - (212 - data.levels[i] * sy)) <= 1, JSON.stringify(runs))
            verify(is(img, 500, Math.round(212 - data.levels[0] * sy), "#EDF0F5") || data.peak === 23)
        }

        function test_barWidths_data() {
            return [
                { tag: "250 days: 4 px without gaps", days: 250, slot: 4, bar: 4 },
                { tag: "200 days: 4 px in 5 px slots", days: 200, slot: 5, bar: 4 },
            ]
        }
        function test_barWidths(data) {
            const specs = [{ name: "Общ работник", peak: 1, daily: series(data.days, () => 1) }]
            const v = show(1050, labourMap(data.days, specs, 1, 0))
            const img = picture(one(v, "labCanvas"))
            for (const slot of [0, 7, 100, data.days - 1]) {
                const x0 = slot * data.slot
                for (let x = x0; x < x0 + data.bar; ++x)
                    verify(is(img, x, 150, "#2B5797"), "x " + x + ": " + img.pixel(x, 150))
                if (data.bar < data.slot)
                    verify(white(img, x0 + data.bar, 150), "gap at " + (x0 + data.bar))
            }
        }

        // A day of the third trade alone stands on the baseline in its colour.
        function test_stackSkipsIdleTrades() {
            const specs = [
                { name: "А", peak: 2, daily: series(100, d => d === 1 ? 2 : 0) },
                { name: "Б", peak: 2, daily: series(100, d => d === 1 ? 2 : 0) },
                { name: "В", peak: 3, daily: series(100, d => d === 1 || d === 50 ? 3 : 0) }
            ]
            const v = show(1050, labourMap(100, specs, 7, 0))
            const img = picture(one(v, "labCanvas"))
            // sy = 198 / 7; day 50 spans x 490–498.
            const top = 212 - 3 * 198 / 7
            verify(is(img, 494, 211, "#70AD47"))
            verify(is(img, 494, Math.ceil(top) + 1, "#70AD47"))
            verify(white(img, 494, Math.floor(top) - 2))
            // Day 1: the first trade at the bottom, the third on top.
            verify(is(img, 4, 211, "#2B5797"))
            verify(is(img, 4, Math.round(212 - 5.5 * 198 / 7), "#70AD47"))
        }

        function test_meanLine_data() {
            return [
                { tag: "6,25", mean: 6.25, chip: "6,25", label: "R_ср = 6,25" },
                { tag: "none", mean: 0, chip: "0", label: "" },
            ]
        }
        function test_meanLine(data) {
            const v = show(1050, labourMap(100, [], 10, data.mean))
            compare(one(v, "chipRAvg").value, data.chip)
            const canvas = one(v, "labCanvas")
            compare(canvas.meanLabel, data.label)
            const img = picture(canvas)
            // sy = 19.8: the mean of 6,25 lies at y 88,25.
            let red = 0
            for (let x = 100; x < 300; ++x)
                for (let y = 0; y < 212; ++y)
                    if (img.pixel(x, y).r > 0.6 && img.pixel(x, y).g < 0.3)
                        ++red
            if (data.mean > 0) {
                verify(red > 50, red)
                const runs = inkRuns(img, 98, 0, 212).filter(y => Math.abs(y - 88.25) < 2)
                compare(runs.length, 1)
            } else {
                compare(red, 0)
            }
        }

        // ---- Machinery and materials ---------------------------------------

        // 100 days in a strip of 800 px: 8 px per day.
        function test_machineStrip() {
            const map = Orders.cannedDiagrams()
            map.days = 100
            const v = show(1018, map, "meh")
            const list = one(v, "mehList")
            compare(list.tw, 800)
            compare(list.dw, 8)
            const strips = kids(v, "strip")
            compare(strips.length, 2)
            const img = picture(strips[0])
            // Hire periods [2, 4] and [9, 9]: x 8–32 and 64–72 tinted.
            verify(is(img, 8, 1, "#FBE9DD") && is(img, 31, 1, "#FBE9DD"))
            verify(white(img, 7, 1) && white(img, 32, 1))
            verify(is(img, 64, 1, "#FBE9DD") && is(img, 71, 1, "#FBE9DD") && white(img, 72, 1))
            // Day 3 at the group's peak: x 16, 7 px wide, up to 4 px under the top.
            const h = strips[0].height
            verify(is(img, 16, h - 1, "#ED7D31") && is(img, 22, h - 1, "#ED7D31"))
            verify(is(img, 23, h - 1, "#FBE9DD"))
            verify(is(img, 18, 4, "#ED7D31") && is(img, 18, 3, "#FBE9DD"))
            // The crane, peak 1, reaches as high on its own scale.
            const crane = picture(strips[1])
            verify(is(crane, 3, 4, "#ED7D31") && is(crane, 3, 3, "#FBE9DD"))
        }

        function test_machineTexts() {
            const v = show(1200, undefined, "meh")
            compare(kids(v, "summaryText").map(t => t.text),
                    ["макс. 3 бр. · 41 машинодни · 12,5 мсм", "макс. 1 бр. · 20 машинодни"])
            compare(kids(v, "nameCol").map(c => c.tipText), ["Багер JCB; Багер CAT", ""])
        }

        function test_materialStrip() {
            const map = Orders.cannedDiagrams()
            map.days = 100
            const v = show(1018, map, "mat")
            const strips = kids(v, "strip")
            const img = picture(strips[0])
            // The delivery on day 12: a triangle centred at x 92.
            verify(is(img, 92, 4, "#C00000"))
            verify(!is(img, 86, 4, "#C00000") && !is(img, 98, 4, "#C00000"))
            // Use on days 12–13 as a band from 0,45 h to 0,9 h: x 88–104.
            const h = strips[0].height
            verify(is(img, 90, Math.round(0.7 * h), "#C6EFCE") && is(img, 103, Math.round(0.7 * h), "#C6EFCE"))
            verify(white(img, 105, Math.round(0.7 * h)) && white(img, 90, Math.round(0.38 * h)))
        }

        function test_materialTexts() {
            const v = show(1200, undefined, "mat")
            compare(kids(v, "summaryText").map(t => t.text),
                    ["— м3 · поръчка 7 дни · 2 доставки", "1200 · поръчка 3 дни · 1 доставки"])
            compare(kids(v, "nameCol").map(c => c.tipText),
                    ["Бетонов възел · в деня на влагането · КСС поз. 2.1, 2.4 · дни на доставка: 12, 20",
                     "Склад · еднократно · дни на доставка: 40"])
            compare(one(v, "dayAxis").x, 180)
        }

        function test_counts_data() {
            const three = { group: "Г", names: "Г", peak: 1, machineDays: 1, msm: "", daily: [], periods: [] }
            return [
                { tag: "three groups", tab: "meh", key: "machines", list: [three, three, three], want: "3 групи машини" },
                { tag: "one material", tab: "mat", key: "materials", list: [{ name: "Пясък", deliveries: [] }], want: "1 материала" },
                { tag: "no groups", tab: "meh", key: "machines", list: undefined, want: "0 групи машини" },
            ]
        }
        function test_counts(data) {
            const map = { exists: true, days: 30 }
            map[data.key] = data.list
            const v = show(1200, map, data.tab)
            compare(one(v, "countText").text, data.want)
        }

        function test_dayAxis() {
            const map = Orders.cannedDiagrams()
            map.days = 100
            const v = show(1018, map, "meh")
            const labels = kids(v, "dayLabel")
            compare(labels.map(l => l.text), ["1", "11", "21", "31", "41", "51", "61", "71", "81", "91"])
            compare(labels.map(l => l.x), [0, 80, 160, 240, 320, 400, 480, 560, 640, 720])
        }

        // ---- Payments -------------------------------------------------------

        function test_monthRows() {
            const map = Orders.cannedDiagrams()
            map.days = 50
            map.pay.monthDays = 20
            const v = show(1200, map, "pay")
            compare(kids(v, "monthLabel").map(t => t.text),
                    ["Месец 1 (дни 1–20)", "Месец 2 (дни 21–40)", "Месец 3 (дни 41–50)"])
            compare(kids(v, "monthCum")[0].text, "натрупано 400,00 € · 40 %")
            compare(kids(v, "monthValue")[1].text, "500,00 €")
            compare(kids(v, "groupMonths").map(t => t.text), ["400,00 · 300,00 · 0,00", "0,00 · 200,00 · 100,00"])
            compare(kids(v, "groupTotal")[0].text, "700,00 €")
            compare(["chipTotal", "chipVat", "chipSource"].map(n => one(v, n).label + " " + one(v, n).value),
                    ["Общо без ДДС 1 000,00 €", "С ДДС 20 % 1 200,00 €", "По остойностената КСС"])
            verify(!one(v, "noPrices").visible)
        }

        function test_withoutPrices() {
            const map = Orders.cannedDiagrams()
            map.pay.source = ""
            const v = show(1200, map, "pay")
            verify(one(v, "noPrices").visible)
            compare(one(v, "noPrices").text,
                    "Няма цени — графикът на плащанията се строи от остойностената КСС или от анализите на единичните цени.")
            for (const name of ["payChips", "payCanvas", "groupsHeading"])
                verify(!one(v, name).visible, name)
            compare(kids(v, "monthRow").length + kids(v, "groupRow").length, 0)
        }

        function test_vatMissing() {
            const map = Orders.cannedDiagrams()
            map.pay.vat = ""
            const v = show(1200, map, "pay")
            compare(one(v, "chipVat").label, "С ДДС 20 %")
        }

        // One month: a bar over the slot's middle 60 % up to 16 px under the
        // top, and the curve a single red disc on it.
        function test_oneMonthChart() {
            const map = Orders.cannedDiagrams()
            map.days = 30
            map.pay.months = [{ value: 500, text: "500,00", cum: 500, cumText: "500,00", pct: "100" }]
            const v = show(1050, map, "pay")
            const canvas = one(v, "payCanvas")
            compare(canvas.width, 1000)
            const img = picture(canvas)
            verify(is(img, 201, 100, "#4472C4") && is(img, 798, 100, "#4472C4"))
            verify(white(img, 198, 100) && white(img, 802, 100))
            verify(is(img, 300, 18, "#4472C4") && white(img, 300, 14))
            verify(is(img, 500, 16, "#C00000"))
            let red = 0
            for (let x = 0; x < 1000; ++x)
                for (let y = 0; y < 190; ++y)
                    if (img.pixel(x, y).r > 0.6 && img.pixel(x, y).g < 0.3)
                        ++red
            verify(red > 10 && red < 40, red)
        }
    }
}
