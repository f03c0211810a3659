import QtQuick
import QtTest
import ZMOffice

// Boxes and positions, the source chips, the requirements list with its
// marks and the map page with its approval, over a fake bridge and orders
// model.
Item {
    id: root
    width: 1100
    height: 800

    Component { id: viewComponent; DocView {} }

    // A source chip alone, as the map loads it.
    Component {
        id: chipHost
        Loader {
            property var src: ({})
            sourceComponent: Component { DocSourceChip {} }
        }
    }

    SignalSpy { id: scrollSpy; target: AppState; signalName: "docScrollRequested" }

    TestCase {
        name: "DocMarks"
        when: windowShown

        function show(docId, record) {
            Tp.put("o1", docId, Object.assign({ docId: docId, title: docId, version: 1, source: "" }, record))
            const v = createTemporaryObject(viewComponent, root, { orderId: "o1", docId: docId, width: 1026, height: 760 })
            verify(v)
            waitForRendering(v)
            return v
        }
        function chapter(blocks) {
            return show("tp/glava-01", { viewer: "tp", parsed: { blocks: blocks, outline: [], issues: [] } })
        }
        function blockOf(v, i) { return findChild(findChild(v, "blockRep").itemAt(i), "blockLoader").item }
        function para(text) { return { k: "p", line: 2, text: text } }

        function init() {
            Tp.reset()
            Orders.reset()
            AppState.docZ = 100
            AppState.docMode = "view"
            AppState.toast = ""
            AppState.closeAllDocs()
            scrollSpy.clear()
        }

        function test_boxKinds_data() {
            return [
                { tag: "measure", kind: "мярка", fill: "#FFFFFF", border: "#C9D6EA", accent: true,
                  chip: "Мярка", chipFill: Theme.selBg, chipColor: Theme.brand },
                { tag: "plain box", kind: "каре", fill: "#F3F7FC", border: "#D3DFEE", accent: false,
                  chip: "Каре", chipFill: Theme.selBg, chipColor: Theme.brand },
                { tag: "other kind", kind: "бележка", fill: "#F3F7FC", border: Theme.danger, accent: false,
                  chip: "бележка", chipFill: "#FBEDEC", chipColor: Theme.danger },
            ]
        }
        function test_boxKinds(data) {
            const v = chapter([{ k: "box", line: 1, kind: data.kind, title: "Ежедневен контрол",
                                 children: [para("текст в карето"), { k: "list", line: 3, items: [{ level: 0, label: "•", text: "точка" }] }] }])
            const box = blockOf(v, 0)
            const card = findChild(box, "boxCard")
            verify(Qt.colorEqual(card.color, data.fill))
            verify(Qt.colorEqual(card.border.color, data.border))
            compare(findChild(box, "accent").visible, data.accent)
            if (data.accent) {
                compare(findChild(box, "accent").width, 4)
                verify(Qt.colorEqual(findChild(box, "accent").color, Theme.brand))
            }
            const chip = findChild(box, "chipText")
            compare(chip.text, data.chip)
            compare(chip.font.capitalization, Font.AllUppercase)
            verify(Qt.colorEqual(chip.color, data.chipColor))
            verify(Qt.colorEqual(findChild(box, "kindChip").color, data.chipFill))
            // The title at the page's size, the contents at 0.94 of it.
            fuzzyCompare(findChild(box, "boxTitle").size, 13.5, 1e-9)
            fuzzyCompare(findChild(box, "pText").size, 0.94 * 13.5, 1e-9)
            fuzzyCompare(findChild(box, "liText").size, 0.94 * 13.5, 1e-9)
            compare(box.height, card.height + 20)
        }

        function test_boxWithoutTitleAndInclusion() {
            const v = chapter([{ k: "box", line: 1, kind: "мярка", title: "",
                                 children: [{ k: "incl", line: 1, target: "a.md", children: [para("включено")] },
                                            { k: "img", line: 1, missing: true, path: "x.png" }] }])
            const box = blockOf(v, 0)
            verify(!findChild(box, "boxTitle").visible)
            // An inclusion in a box draws at scale 1; a picture keeps the
            // box's full inner width.
            fuzzyCompare(findChild(box, "pText").size, 13.5, 1e-9)
            compare(findChild(box, "imgArea").width, findChild(box, "boxCard").width - 34)
        }

        function test_positionsAtZoom() {
            AppState.docZ = 130
            const v = chapter([{ k: "pos", line: 1, items: ["Поз. 12 — скеле", "Поз. 13 — <b>мрежа</b>"] }])
            const pos = blockOf(v, 0)
            const header = findChild(pos, "posHeader")
            fuzzyCompare(header.size, 12.285, 1e-9)
            compare(header.font.capitalization, Font.AllUppercase)
            const text = findChild(pos, "posText")
            fuzzyCompare(text.size, 16.146, 1e-9)
            fuzzyCompare(text.x, 26.4275, 1e-9)
            fuzzyCompare(findChild(pos, "posIcon").size, 18.4275, 1e-9)
        }

        function test_sourceChips_data() {
            return [
                { tag: "base with section", src: { kind: "основа", ref: "tp/osnova-03 › 3.3", docId: "tp/osnova-03", section: "3.3." },
                  tip: "Отвори tp/osnova-03 › 3.3.", opens: "tp/osnova-03", scroll: "3.3.", fill: "#E3ECF8" },
                { tag: "base without section", src: { kind: "основа", ref: "tp/osnova-01", docId: "tp/osnova-01", section: "" },
                  tip: "Отвори tp/osnova-01", opens: "tp/osnova-01", scroll: "", fill: "#E3ECF8" },
                { tag: "ready texts", src: { kind: "база", ref: "12", docId: "", section: "" },
                  tip: "", opens: "", scroll: "", fill: "#E3F4F1" },
                { tag: "schedule", src: { kind: "график", ref: "etap-1.json" }, tip: "", opens: "", scroll: "", fill: "#EEE7FB" },
            ]
        }
        function test_sourceChips(data) {
            const host = createTemporaryObject(chipHost, root, { src: data.src })
            const chip = host.item
            compare(chip.tip, data.tip)
            compare(chip.interactive, data.opens !== "")
            verify(Qt.colorEqual(chip.baseColor, data.fill))
            compare(findChild(chip, "chipText").text, data.src.kind + " · " + data.src.ref)
            mouseClick(chip)
            compare(AppState.openDoc, data.opens)
            compare(scrollSpy.count, data.scroll !== "" ? 1 : 0)
            if (data.scroll !== "")
                compare(scrollSpy.signalArguments[0][0], data.scroll)
        }

        function requirement(title, extra) {
            return Object.assign({ title: title, line: 1, checked: true, found: "", attributes: [], risks: [],
                                   aspects: [], notes: [], subpoints: [] }, extra || {})
        }

        function test_requirementsSummary_data() {
            return [
                { tag: "23 of 24", rec: { verbatimChecked: true, verbatimOk: 23, verbatimTotal: 24 }, icon: "warning",
                  color: "#D08A0B", text: "Дословно от входящите документи: 23 от 24" },
                { tag: "all found", rec: { verbatimChecked: true, verbatimOk: 0, verbatimTotal: 0 }, icon: "check_circle",
                  color: "#2F8F5B", text: "Дословно от входящите документи: 0 от 0" },
                { tag: "no input text", rec: {}, icon: "info", color: Theme.faint,
                  text: "Дословността не е проверена — няма входящи документи с текст." },
            ]
        }
        function test_requirementsSummary(data) {
            const v = show("tp/iziskvania", { viewer: "tp-req", parsed: data.rec })
            verify(v.reqView && v.listView)
            compare(findChild(v, "blockRep").count, 0)
            compare(findChild(v, "reqHeading").text, "Изисквания на методиката")
            compare(findChild(v, "summaryText").text, data.text)
            compare(findChild(v, "summaryIcon").name, data.icon)
            verify(Qt.colorEqual(findChild(v, "summaryIcon").color, data.color))
        }

        function test_requirementsList() {
            const items = []
            for (let i = 0; i < 12; ++i)
                items.push(requirement("Изискване " + (i + 1)))
            items[11].subpoints = [requirement("а"), requirement("б"), requirement("в")]
            items[0] = requirement("Организация", {
                found: "Методика.pdf",
                attributes: [{ t: "Срок за изпълнение", ok: false }, { t: "Екип", ok: true }],
                aspects: [{ t: "Качество", ok: true }], notes: ["Бележка към изискването"] })
            items[1] = requirement("Без проверка", { checked: false, found: "Методика.pdf" })
            const v = show("tp/iziskvania", { viewer: "tp-req", parsed: { items: items, verbatimChecked: true,
                                                                           verbatimOk: 20, verbatimTotal: 21 } })
            const reqs = findChild(v, "requirements").item
            const first = findChild(reqs, "requirement")
            compare(findChild(first, "reqNum").text, "1.")
            compare(findChild(first, "verbatimText").text, "дословно · Методика.pdf")
            // Groups in their fixed order, risks left out.
            const groups = []
            const chips = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.objectName === "keyGroup")
                        groups.push(c.text)
                    if (c.objectName === "keyChip")
                        chips.push(c)
                    walk(c)
                }
            }
            walk(first)
            compare(groups, ["Атрибути:", "Аспекти:"])
            const missing = chips[0]
            verify(!missing.ok)
            compare(missing.width, findChild(missing, "keyText").implicitWidth + 14 + 18)
            verify(Qt.colorEqual(missing.color, "#FFF3E0"))
            compare(chips[1].width, findChild(chips[1], "keyText").implicitWidth + 14)
            // Only a key that was not found explains itself on hover.
            mouseMove(chips[1], 5, 5)
            mouseMove(chips[1], 6, 6)
            verify(!findChild(chips[1], "keyTip").active)
            mouseMove(missing, 5, 5)
            mouseMove(missing, 6, 6)
            const tip = findChild(missing, "keyTip")
            tryVerify(() => tip.item !== null)
            compare(tip.item.delay, 300)
            compare(tip.item.text, "Не е намерено дословно във входящите документи")
            // The twelfth requirement's third sub-point.
            let twelfth = null
            for (let i = 0; i < reqs.children.length; ++i) {
                if (reqs.children[i].objectName === "requirement" && reqs.children[i].index === 11)
                    twelfth = reqs.children[i]
            }
            const subs = []
            for (let i = 0; i < twelfth.children.length; ++i) {
                if (twelfth.children[i].objectName === "subpoint")
                    subs.push(twelfth.children[i])
            }
            compare(subs.length, 3)
            compare(findChild(subs[2], "subNum").text, "12.3.")
            fuzzyCompare(findChild(subs[2], "subNum").size, 0.98 * 13.5, 1e-9)
        }

        function test_verbatimHiddenWhenNotChecked() {
            const v = show("tp/iziskvania", { viewer: "tp-req", parsed: { items: [requirement("А", { checked: false, found: "x.pdf" })] } })
            const mark = findChild(findChild(v, "requirements").item, "verbatimText")
            verify(!mark || !mark.visible || !mark.parent.visible)
        }

        function map(extra, chapters) {
            return Object.assign({ viewer: "tp-map", version: 1, approved: false, approvedVersion: 0, approvedTime: "",
                                   parsed: { chapters: chapters || [], issues: [], errors: 0, warnings: 0 } }, extra || {})
        }

        function test_mapNeverApproved() {
            const v = show("tp/karta", map())
            const strip = findChild(v, "approvalStrip")
            compare(findChild(v, "approvalText").text, "Чака одобрение — главите се пишат само по одобрена карта.")
            verify(Qt.colorEqual(strip.color, "#FFF6E5"))
            const button = findChild(v, "approveButton")
            verify(button.visible)
            verify(button.interactive)
            compare(button.tip, "Записва одобрението на текущата версия")
        }

        function test_mapWithErrorsCannotBeApproved() {
            const rec = map()
            rec.parsed.errors = 1
            rec.parsed.issues = [{ line: 3, sev: "error", message: "Грешка" }]
            const v = show("tp/karta", rec)
            const button = findChild(v, "approveButton")
            verify(!button.interactive)
            compare(button.opacity, 0.5)
            compare(button.tip, "Картата има грешки — първо се поправят")
            mouseClick(button)
            compare(Orders.calls.length, 0)
        }

        function test_mapApprovalFollowsVersions() {
            const v = show("tp/karta", map())
            mouseClick(findChild(v, "approveButton"))
            compare(Orders.calls, [["approve", "o1", "tp/karta", 1]])
            compare(AppState.toast, "Картата е одобрена")
            Tp.put("o1", "tp/karta", Object.assign({ docId: "tp/karta" },
                   map({ approved: true, approvedVersion: 1, approvedTime: "2026-03-05T14:07:09" })))
            Orders.bump()
            compare(findChild(v, "approvalText").text, "Одобрена от потребителя · версия 1 · 05.03.2026 14:07")
            verify(!findChild(v, "approveButton").visible)
            verify(Qt.colorEqual(findChild(v, "approvalStrip").color, "#EAF6EF"))
            Tp.put("o1", "tp/karta", Object.assign({ docId: "tp/karta" },
                   map({ version: 2, approved: false, approvedVersion: 1, approvedTime: "2026-03-05T14:07:09" })))
            Orders.bump()
            compare(findChild(v, "approvalText").text,
                    "Одобрена беше версия 1 — картата е променена, нужно е ново одобрение. Главите са спрени.")
            verify(findChild(v, "approveButton").visible)
            // An approval refused because another version was written since.
            Orders.approveAnswer = "Документът е променен междувременно (текуща версия 3, показана 2) — одобрението не е записано."
            mouseClick(findChild(v, "approveButton"))
            compare(Orders.calls[1], ["approve", "o1", "tp/karta", 2])
            compare(AppState.toast, Orders.approveAnswer)
        }

        function test_mapChapters() {
            const v = show("tp/karta", map({}, [
                { title: "Организация", requirement: 7, requirementTitle: "", topics: [], notes: [] },
                { title: "Технология", requirement: 2, requirementTitle: "Технология на изпълнение",
                  base: { kind: "основа", ref: "tp/osnova-03 › 3.3", docId: "tp/osnova-03", section: "3.3." },
                  topics: [{ text: "Скеле", level: 0, sources: [{ kind: "база", ref: "4" }] },
                           { text: "Анкериране", level: 1, sources: [] },
                           { text: "Проверка", level: 2, sources: [] }],
                  notes: ["само за фасадата"] }]))
            const chapters = []
            const mapCol = findChild(v, "map").item
            for (let i = 0; i < mapCol.children.length; ++i) {
                if (mapCol.children[i].objectName === "mapChapter")
                    chapters.push(mapCol.children[i])
            }
            compare(chapters.length, 2)
            const missingReq = findChild(chapters[0], "reqChip")
            compare(missingReq.text, "Изискване 7")
            verify(Qt.colorEqual(missingReq.color, Theme.danger))
            verify(Qt.colorEqual(findChild(chapters[0], "reqChipBox").color, "#FBEDEC"))
            verify(!findChild(chapters[0], "reqTitle").visible)
            verify(!findChild(chapters[0], "baseChip").active)
            compare(findChild(chapters[1], "mcNum").text, "2.")
            verify(Qt.colorEqual(findChild(chapters[1], "reqChip").color, Theme.brand))
            compare(findChild(chapters[1], "reqTitle").text, "„Технология на изпълнение“")
            compare(findChild(chapters[1], "baseChip").item.tip, "Отвори tp/osnova-03 › 3.3.")
            const cols = []
            const guides = []
            for (let i = 0; i < chapters[1].children.length; ++i) {
                const c = chapters[1].children[i]
                if (c.objectName === "topic") {
                    cols.push(findChild(c, "tpcCol").x)
                    guides.push(findChild(c, "guide").visible ? findChild(c, "guide").x : -1)
                }
            }
            compare(cols, [4, 24, 44])
            compare(guides, [-1, 6, 26])
        }
    }
}
