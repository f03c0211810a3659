import QtQuick
import QtTest
import ZMOffice

// The acts view over the fake orders model: the strip and the bar by the
// answer, the selection by focus and by changing data, the card looks, the
// rich-text escaping and the printed page with every kind of form block.
Item {
    id: tc
    width: 1300
    height: 900

    Component {
        id: viewComponent
        AktView {}
    }
    // The pictures of the drawing regions, painted here as PNG data.
    Canvas {
        id: wide
        width: 160
        height: 80
        onPaint: { const c = getContext("2d"); c.fillStyle = "#3060A0"; c.fillRect(0, 0, width, height) }
    }
    Canvas {
        id: tall
        width: 80
        height: 160
        onPaint: { const c = getContext("2d"); c.fillStyle = "#A03060"; c.fillRect(0, 0, width, height) }
    }

    SignalSpy { id: saveSpy; target: AppState; signalName: "saveActsRequested" }

    TestCase {
        name: "AktView"
        when: windowShown

        property var view: null
        property string wideUrl: ""
        property string tallUrl: ""

        function initTestCase() {
            tryVerify(() => wide.available && tall.available)
            wide.requestPaint()
            tall.requestPaint()
            tryVerify(() => { wideUrl = wide.toDataURL("image/png"); return wideUrl.length > 100 })
            tryVerify(() => { tallUrl = tall.toDataURL("image/png"); return tallUrl.length > 100 })
        }

        function init() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "Актове", orderName: "Жилище", group: "Днес", status: "idle", orderId: "o1" },
                              { id: "n2", title: "Без поръчка", orderName: "", group: "Днес", status: "idle" }]
            AppState.selectSession("n1")
            AppState.closeAllDocs()
            AppState.aktFocus = ""
            saveSpy.clear()
        }
        function cleanup() { AppState.aktFocus = "" }

        // ---- Fixtures ------------------------------------------------------

        function site() {
            const keys = ["Строеж", "Местонахождение", "Категория", "Възложител", "Строител", "Проектант",
                          "Консултант (строителен надзор)", "Технически ръководител",
                          "Технически контрол за част \"Конструктивна\"", "Изпълнител на монтажни работи",
                          "Разрешение за строеж №", "Разрешение за строеж от дата", "Разрешение за строеж издадено от"]
            return {
                exists: true,
                fields: keys.map((k, i) => ({ k: k, v: i === 3 ? "" : "Стойност " + (i + 1) })),
                persons: [{ role: "Възложител", name: "Иван Петров", note: "" },
                          { role: "Строител", name: "Строй ООД", note: "управител Г. Георгиев" },
                          { role: "Проектант", name: "инж. Мария Иванова", note: "" },
                          { role: "Надзор", name: "Надзор ЕООД", note: "" }]
            }
        }
        function blk(k, more) {
            return Object.assign({ k: k, runs: [], cols: [], rows: [], caption: "", label: "", signers: [] }, more || {})
        }
        function plain(t) { return [{ t: t, v: false, e: false }] }
        // One act holding every kind of block.
        function everyBlock(img) {
            return [
                blk("right", { runs: plain("Приложение № 14 към чл. 7, ал. 3, т. 14") }),
                blk("title", { runs: plain("АКТ") }),
                blk("center", { runs: plain("за приемане на конструкцията") }),
                blk("hint", { runs: plain("(име, адрес)") }),
                blk("heading", { runs: plain("1. Участници") }),
                blk("para", { runs: [{ t: "Днес, ", v: false, e: false }, { t: "12.05.2025", v: true, e: false },
                                     { t: " в <гр.> ", v: false, e: false }, { t: "............................", v: false, e: true }] }),
                blk("table", { cols: ["№ по ред", "Наименование на машините и съоръженията", "Количество", "Вид на опаковката"] }),
                blk("table", { cols: ["№", "Конструкции", "Бележка"], rows: [["1", "Плоча", "без"], ["2", "Колони", ""]] }),
                blk("sketch", { caption: "(окомерна скица на площадката)" }),
                blk("sketch", { caption: "(скица на разреза)", label: "Разрез А-А", img: img || "", file: "K-01.pdf, стр. 2" }),
                blk("sigs", { label: "Съставили", signers: [{ l: "А", n: "Иван Петров" }, { l: "Б", n: "" }, { l: "В", n: "Мария Иванова" }] }),
                blk("sig", { runs: plain("(подпис и печат)") }),
                blk("ahead", { runs: plain("Приложения:") }),
                blk("item", { runs: plain("1. План на етажа") }),
                blk("page"),
                blk("center", { runs: plain("Приложение 1") }),
                blk("image", { caption: "План на етажа", img: img || "", file: "A-02.pdf, стр. 1" })
            ]
        }
        function act(form, no, st, more) {
            const title = "Акт обр. " + form + " № " + no
            return Object.assign({
                id: "akt/" + form + "-" + (no < 10 ? "0" : "") + no, form: String(form), no: no, title: title, name: "",
                short: "Приемане на конструкцията", date: "12.05.2025", annex: "", blocks: [],
                issues: st === "ok" ? [] : [{ sev: st, text: title + ": няма дата" }], st: st, version: 1
            }, more || {})
        }
        function answer(acts, more) {
            return Object.assign({ exists: true, data: site(), acts: acts, issues: [{ sev: "warn", text: "Липсва обр. 2" }],
                                   errors: 0, warnings: 0 }, more || {})
        }
        function threeActs() {
            return answer([act(2, 1, "ok"), act(3, 1, "warn"), act(14, 2, "error", { blocks: everyBlock(wideUrl) })],
                          { errors: 1, warnings: 1 })
        }
        function feed(map) {
            Orders.actsMap = map
            Orders.revision += 1
        }

        // ---- Helpers -------------------------------------------------------

        function open(w, h) {
            view = createTemporaryObject(viewComponent, tc, { width: w || 1200, height: h || 800 })
            verify(view)
            waitForRendering(view)
            return view
        }
        function child(name, root) { return findChild(root || view, name) }
        function all(item, name) {
            const out = []
            const walk = it => {
                for (let i = 0; i < it.children.length; ++i) {
                    const c = it.children[i]
                    if (c.objectName === name && c.visible)
                        out.push(c)
                    walk(c)
                }
            }
            walk(item)
            return out
        }
        function texts(item) {
            const out = []
            const walk = it => {
                if (it.visible === false)
                    return
                if (it.text !== undefined && typeof it.text === "string" && it.font !== undefined)
                    out.push(it)
                for (let i = 0; i < it.children.length; ++i)
                    walk(it.children[i])
            }
            walk(item)
            return out
        }
        function textOf(item, s) { return texts(item).find(t => t.text === s) }
        function cardAt(i) {
            const list = child("cards")
            list.positionViewAtIndex(i, ListView.Contain)
            return list.itemAtIndex(i)
        }
        function lines(card) { return texts(card).filter(t => t.objectName !== "stateIcon").map(t => t.text) }
        function bar() { return child("previewBar") }
        function flick() { return child("flick") }
        function blockItem(i) { return child("blocks").itemAt(i).item }

        // ---- Frame ---------------------------------------------------------

        function test_withoutOrder() {
            AppState.selectSession("n2")
            Orders.actsMap = threeActs()
            open()
            compare(child("cards").count, 1)
            const card = cardAt(0)
            compare(lines(card).slice(0, 3), ["Строеж и участници", "още няма", " "])
            compare(child("stateIcon", card).name, "edit_note")
            verify(Qt.colorEqual(child("stateIcon", card).color, Theme.faint))
            compare(bar().subtitle, "0 акта")
            compare(view.sel, "akt-danni")
            verify(!child("wordButton").visible)
            verify(!child("zamrikButton").enabled)
            verify(!child("allWordButton").enabled)
            verify(child("siteEmpty").visible)
            compare(child("siteEmpty").text, "Още няма данни — помолете асистента да ги извлече от документите на поръчката (разрешение за строеж, договори, проект).")
        }

        function test_siteOnly() {
            Orders.actsMap = answer([])
            open()
            compare(child("cards").count, 1)
            const card = cardAt(0)
            compare(lines(card).slice(0, 2), ["Строеж и участници", "13 данни · 4 лица"])
            compare(card.width, 168)
            compare(child("stateIcon", card).name, "check_circle")
            verify(Qt.colorEqual(child("stateIcon", card).color, Theme.brand))
            compare(view.sel, "akt-danni")
            verify(Qt.colorEqual(child("frame", card).border.color, Theme.brand))
            compare(bar().subtitle, "0 акта")
            compare(view.notes, [{ sev: "warn", text: "Липсва обр. 2" }])
            // Every field and person as a row; a person's note in parentheses.
            const page = child("siteData")
            verify(!child("siteEmpty").visible)
            verify(textOf(page, "Разрешение за строеж издадено от"))
            verify(textOf(page, "Лица"))
            verify(textOf(page, "Строй ООД (управител Г. Георгиев)"))
            verify(textOf(page, "Иван Петров"))
            verify(texts(page).every(t => t.textFormat === Text.PlainText))
        }

        function test_subtitle_data() {
            return [{ tag: "two acts, warnings", acts: 2, errors: 0, warnings: 3, sub: "2 акта · внимание 3" },
                    { tag: "one act, no findings", acts: 1, errors: 0, warnings: 0, sub: "1 акта" },
                    { tag: "errors and warnings", acts: 3, errors: 2, warnings: 1, sub: "3 акта · грешки 2 · внимание 1" },
                    { tag: "no counts", acts: 1, errors: undefined, warnings: undefined, sub: "1 акта" }]
        }
        function test_subtitle(data) {
            const acts = []
            for (let i = 1; i <= data.acts; ++i)
                acts.push(act(3, i, "ok"))
            Orders.actsMap = answer(acts, { errors: data.errors, warnings: data.warnings })
            open()
            compare(bar().subtitle, data.sub)
            compare(child("cards").count, data.acts + 1)
            verify(child("wordButton").visible)
            verify(child("zamrikButton").enabled)
        }

        function test_saves() {
            Orders.actsMap = threeActs()
            open()
            mouseClick(child("wordButton"))
            mouseClick(child("zamrikButton"))
            mouseClick(child("allWordButton"))
            compare(saveSpy.count, 3)
            compare(Array.from(saveSpy.signalArguments[0]), ["o1", "akt/14-02", ""])
            compare(Array.from(saveSpy.signalArguments[1]), ["o1", "", "act"])
            compare(Array.from(saveSpy.signalArguments[2]), ["o1", "", ""])
        }

        function test_esc_data() {
            return [{ tag: "amp, break, lt", s: "a&b\nc<d", out: "a&amp;b<br>c&lt;d" },
                    { tag: "already escaped", s: "&lt;", out: "&amp;lt;" },
                    { tag: "gt and quotes", s: "x>\"y\"", out: "x&gt;\"y\"" },
                    { tag: "markup", s: "<img src=\"http://h/x.png\">", out: "&lt;img src=\"http://h/x.png\"&gt;" }]
        }
        function test_esc(data) {
            open()
            compare(view.esc(data.s), data.out)
        }

        function test_rich() {
            open()
            compare(view.rich([{ t: "a<b ", v: false, e: false }, { t: "Иван & сие", v: true, e: false },
                               { t: "....", v: false, e: true }]),
                    "a&lt;b <span style=\"color:#1F4E9E\">Иван &amp; сие</span><span style=\"color:#B4BBC6\">....</span>")
            compare(view.rich([{ t: "x", v: true, e: true }]), "<span style=\"color:#1F4E9E\">x</span>")
            compare(view.rich([]), "")
            compare(view.rich(undefined), "")
        }

        // ---- Selection -----------------------------------------------------

        function test_opensOnLastAct() {
            Orders.actsMap = threeActs()
            open()
            compare(view.sel, "akt/14-02")
            verify(!view.showData)
            compare(view.notes.map(n => n.text), ["Акт обр. 14 № 2: няма дата", "Липсва обр. 2"])
        }

        function test_focusListed() {
            Orders.actsMap = threeActs()
            AppState.aktFocus = "akt/3-01"
            open()
            compare(view.sel, "akt/3-01")
            compare(AppState.aktFocus, "")
            compare(view.notes.map(n => n.text), ["Акт обр. 3 № 1: няма дата", "Липсва обр. 2"])
            // A request while open jumps there and is cleared.
            AppState.aktFocus = "akt-danni"
            compare(view.sel, "akt-danni")
            compare(AppState.aktFocus, "")
            verify(view.showData)
        }

        function test_focusUnknown() {
            Orders.actsMap = threeActs()
            AppState.aktFocus = "akt/9-01"
            open()
            compare(view.sel, "akt/9-01")
            verify(view.showData)
            verify(child("siteData").visible)
            for (let i = 0; i < child("cards").count; ++i)
                verify(!cardAt(i).selected)
            feed(threeActs())
            compare(view.sel, "akt/14-02")
        }

        function test_deleted_data() {
            return [{ tag: "acts left", left: 2, sel: "akt/3-01" }, { tag: "none left", left: 0, sel: "akt-danni" }]
        }
        function test_deleted(data) {
            Orders.actsMap = threeActs()
            open()
            compare(view.sel, "akt/14-02")
            feed(answer(threeActs().acts.slice(0, data.left)))
            compare(view.sel, data.sel)
        }

        function test_siteSelectionStays() {
            Orders.actsMap = answer([act(2, 1, "ok")])
            open()
            mouseClick(cardAt(0))
            compare(view.sel, "akt-danni")
            feed(answer([act(2, 1, "ok"), act(3, 1, "ok")]))
            compare(view.sel, "akt-danni")
            mouseClick(cardAt(2))
            compare(view.sel, "akt/3-01")
        }

        function test_cardLooks_data() {
            return [{ tag: "warn selected", st: "warn", selected: true, icon: "warning", iconColor: "#B45309", border: Theme.brand },
                    { tag: "error selected", st: "error", selected: true, icon: "error", iconColor: Theme.danger, border: Theme.danger },
                    { tag: "error unselected", st: "error", selected: false, icon: "error", iconColor: Theme.danger, border: "#F0C9C6" },
                    { tag: "ok unselected", st: "ok", selected: false, icon: "check_circle", iconColor: Theme.brand, border: Theme.line }]
        }
        function test_cardLooks(data) {
            Orders.actsMap = answer([act(2, 1, data.st)])
            AppState.aktFocus = data.selected ? "akt/2-01" : "akt-danni"
            open()
            mouseMove(view, 2, 2)
            const card = cardAt(1)
            compare(card.selected, data.selected)
            compare(child("stateIcon", card).name, data.icon)
            verify(Qt.colorEqual(child("stateIcon", card).color, data.iconColor))
            verify(Qt.colorEqual(child("frame", card).border.color, data.border))
            verify(Qt.colorEqual(child("frame", card).color, data.selected ? "#FFFFFF" : "#FAFBFC"))
        }

        function test_cardWidth_data() {
            return [{ tag: "long short name", short: "Приемане на изпълнените работи по конструкцията на сградата и фундаментите",
                      line: 180, card: 200 },
                    { tag: "short name", short: "Оглед", line: -1, card: 130 }]
        }
        function test_cardWidth(data) {
            Orders.actsMap = answer([act(2, 1, "ok", { short: data.short })])
            open()
            const card = cardAt(1)
            compare(card.width, data.card)
            if (data.line > 0)
                compare(card.secondLine.width, data.line)
            compare(card.secondLine.text, data.short)
        }

        // ---- Page ----------------------------------------------------------

        function test_pageGeometry_data() {
            return [{ tag: "500", w: 500, page: 468, x: 16, cw: 380 },
                    { tag: "732", w: 732, page: 700, x: 16, cw: 612 },
                    { tag: "1000", w: 1000, page: 700, x: 150, cw: 612 }]
        }
        function test_pageGeometry(data) {
            Orders.actsMap = threeActs()
            // The card stands 12 in from each side and its content 1 more.
            open(data.w + 26)
            compare(flick().width, data.w)
            const body = child("pageBody")
            compare(body.width, data.page)
            compare(body.x, data.x)
            compare(child("page").cw, data.cw)
            compare(blockItem(0).width, data.cw)
        }

        function test_blockKinds() {
            Orders.actsMap = threeActs()
            open(758)
            const rich = { right: 0, title: 1, center: 2, heading: 4, para: 5, ahead: 12, item: 13 }
            for (const k in rich) {
                const t = blockItem(rich[k])
                compare(t.textFormat, Text.RichText, k)
            }
            compare(blockItem(5).text, "Днес, <span style=\"color:#1F4E9E\">12.05.2025</span> в &lt;гр.&gt; "
                                       + "<span style=\"color:#B4BBC6\">............................</span>")
            compare(blockItem(5).horizontalAlignment, Text.AlignJustify)
            compare(blockItem(3).textFormat, Text.PlainText)
            compare(blockItem(3).text, "(име, адрес)")
            compare(blockItem(0).horizontalAlignment, Text.AlignRight)
            compare(blockItem(1).horizontalAlignment, Text.AlignHCenter)
            // The single signature line and its caption.
            verify(textOf(blockItem(11), ".".repeat(88)))
            verify(textOf(blockItem(11), "(подпис и печат)"))
            compare(blockItem(14).objectName, "pageBreak")
            verify(textOf(blockItem(14), "нова страница"))
            compare(blockItem(14).height, 26)
            // A kind the page does not know is a paragraph.
            feed(answer([act(2, 1, "ok", { blocks: [blk("odd", { runs: plain("x") }), { runs: plain("y") }] })]))
            compare(blockItem(0).text, "x")
            compare(blockItem(1).horizontalAlignment, Text.AlignJustify)
        }

        function test_tables() {
            Orders.actsMap = threeActs()
            open(758)
            const empty = blockItem(6)
            const rows = all(empty, "tableRow")
            compare(rows.length, 3)
            const head = all(rows[0], "cell")
            compare(head.map(c => Math.round(c.width * 100) / 100), [68, 296.73, 123.64, 123.64])
            compare(textOf(rows[0], "Количество").font.weight, 600)
            for (const r of rows.slice(1)) {
                compare(all(r, "cell").length, 4)
                compare(r.h, 24)
                verify(texts(r).every(t => t.text === ""))
            }
            const filled = all(blockItem(7), "tableRow")
            compare(filled.length, 3)
            verify(textOf(filled[2], "Колони"))
            verify(Qt.colorEqual(textOf(filled[2], "Колони").color, "#1F4E9E"))
        }

        function test_wrappingRowGrows() {
            const longText = "Бетон C25/30 за плочата над първия етаж, положен с помпа и уплътнен с иглен вибратор на пластове"
            Orders.actsMap = answer([act(2, 1, "ok", { blocks: [blk("table", { cols: ["№", "Наименование", "Мярка"],
                                                                              rows: [["1", longText, "м3"], ["2", "Кофраж", "м2"]] })] })])
            open(526)
            const rows = all(blockItem(0), "tableRow")
            const grown = rows[1].h
            verify(grown > 40, "the wrapped row is " + grown)
            compare(rows[2].h, 24)
            view.width = 1200
            waitForRendering(view)
            verify(textOf(rows[1], longText).implicitHeight + 8 < grown)
            compare(rows[1].h, grown)
        }

        function test_pictures_data() {
            return [{ tag: "landscape", canvas: "wide", src: 1600, frame: 306, painted: 604 },
                    { tag: "portrait", canvas: "tall", src: 800, frame: 420, painted: 208 }]
        }
        function test_pictures(data) {
            const url = data.canvas === "wide" ? wideUrl : tallUrl
            Orders.actsMap = answer([act(2, 1, "ok", { blocks: [blk("image", { caption: "План", img: url, file: "A-02.pdf, стр. 1" })] })])
            open(758)
            const sc = blockItem(0)
            const frame = child("sketchFrame", sc)
            const img = child("sketchImage", sc)
            tryCompare(img, "status", Image.Ready)
            // The pictures painted here are a tenth of the model's size.
            compare(frame.width, 612)
            compare(frame.height, data.frame)
            fuzzyCompare(img.paintedWidth, data.painted, 1)
            compare(child("sketchCaption", sc).text, "План — A-02.pdf, стр. 1")
        }

        function test_sketches() {
            Orders.actsMap = threeActs()
            open(758)
            const bare = blockItem(8)
            verify(!child("sketchFrame", bare).visible)
            compare(child("sketchPlace", bare).height, 120)
            verify(textOf(bare, "(място за скица)"))
            compare(child("sketchCaption", bare).text, "(окомерна скица на площадката)")
            compare(child("sketchCaption", blockItem(9)).text, "Разрез А-А — K-01.pdf, стр. 2")
            compare(child("sketchCaption", blockItem(9)).textFormat, Text.PlainText)
            // Until its picture arrives a frame is 260 high; a picture that
            // does not load keeps it so, without the placeholder text.
            feed(answer([act(2, 1, "ok", { blocks: [blk("sketch", { caption: "(скица)", img: "file:///nowhere/x.png", file: "x.pdf, стр. 1" })] })]))
            const lost = blockItem(0)
            tryCompare(child("sketchImage", lost), "status", Image.Error)
            compare(child("sketchFrame", lost).height, 260)
            verify(!child("sketchPlace", lost).visible)
            compare(child("sketchCaption", lost).text, "(скица) — x.pdf, стр. 1")
        }

        function test_signers() {
            Orders.actsMap = threeActs()
            open(758)
            const sg = blockItem(10)
            verify(textOf(sg, "Съставили:"))
            const s = all(sg, "signer")
            compare(s.length, 3)
            compare(s[0].y, s[1].y)
            verify(s[1].x > s[0].x)
            verify(s[2].y > s[0].y)
            compare(s[2].x, s[0].x)
            compare(s[0].width, (612 - 14) / 2)
            verify(textOf(s[0], "А. " + ".".repeat(40)))
            const named = child("signerName", s[0])
            compare(named.text, "(Иван Петров)")
            verify(Qt.colorEqual(named.color, "#1F4E9E"))
            const blank = child("signerName", s[1])
            compare(blank.text, "(" + " ".repeat(16) + ")")
            verify(Qt.colorEqual(blank.color, Theme.faint))
            // A block without a label has no label line.
            feed(answer([act(2, 1, "ok", { blocks: [blk("sigs", { signers: [{ l: "1", n: "Петър" }] })] })]))
            verify(!texts(blockItem(0)).some(t => t.text.endsWith(":")))
        }
    }
}
