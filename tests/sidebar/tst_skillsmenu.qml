import QtQuick
import QtQuick.Controls
import QtTest
import ZMOffice

// The skills menu over the program's real skill table: the list and its
// search, the choice into the composer, and the flow preview.
Item {
    id: root
    width: 1500
    height: 860

    // Stands for the composer's task field: it takes the focus when asked.
    TextArea {
        id: composer
        x: 1000
        y: 700
        width: 300
        height: 100
        Connections {
            target: AppState
            function onComposerFocusRequested() { composer.forceActiveFocus() }
        }
    }

    SignalSpy { id: focusSpy; target: AppState; signalName: "composerFocusRequested" }

    Component { id: menuComponent; SkillsMenu { x: 304; y: 12; maxListHeight: 600 } }

    TestCase {
        name: "SkillsMenu"
        when: windowShown

        property var menu: null

        function init() {
            Chats.reset()
            AppState.draft = "стар текст"
            AppState.skillsQuery = ""
            AppState.flowsOpen = false
            AppState.flowSkill = ""
            focusSpy.clear()
            menu = createTemporaryObject(menuComponent, root, { previewW: 560 })
            verify(menu)
        }

        function cleanup() { AppState.flowsOpen = false }

        function open() {
            menu.open()
            tryVerify(() => menu.opened)
        }

        function search() { return findChild(menu.contentItem, "skillsSearch") }
        // The button of the first skill shown, from the rows now in the list
        // (rows of an earlier search may still await their deletion).
        function firstButton() {
            const list = findChild(menu.contentItem, "skillsList")
            list.forceLayout()
            const row = list.itemAtIndex(1)
            return row ? findChild(row, "skillButton") : null
        }

        function ids(list) { return list.map(s => String(s.id)) }
        function headers(rows) { return rows.filter(r => r.header === true).length }

        function test_wholeTable() {
            open()
            compare(findChild(menu.contentItem, "skillsCount").text, "31 умения")
            compare(menu.shown.length, 31)
            compare(headers(menu.rows), 9)
            compare(menu.rows.length, 40)
            compare(menu.rows[0].no, "01")
            compare(menu.rows[0].title, "Стойностни сметки")
            verify(search().visible)
            verify(findChild(menu.contentItem, "skillsList").visible)
            compare(findChild(menu.contentItem, "skillsFooter").text,
                    "Отваря се нов чат с примерна задача за умението — променете я и прикачете документите.")
            compare(menu.plural(1), "умение")
        }

        function test_search_data() {
            return [
                { tag: "lower", query: "excel", same: "EXCEL" },
                { tag: "padded", query: "  excel\t", same: "excel" },
                { tag: "blank", query: "   ", same: "" },
                { tag: "cyrillic case", query: "ГРАФИК", same: "график" }
            ]
        }

        function test_search(data) {
            open()
            search().text = data.same
            const want = ids(menu.shown)
            search().text = data.query
            compare(ids(menu.shown), want)
        }

        function test_searchMatches() {
            open()
            search().text = "excel"
            const got = ids(menu.shown)
            // Every skill with the output "Excel" is there, in table order.
            const withExcel = ids(menu.all.filter(s => Array.from(s.outputs).indexOf("Excel") >= 0))
            verify(withExcel.every(id => got.indexOf(id) >= 0))
            compare(got, ids(menu.all).filter(id => got.indexOf(id) >= 0))
            // A section's name also brings other sections' skills that name it.
            search().text = "Графици"
            verify(ids(menu.shown).indexOf("mpp") >= 0)
            verify(ids(menu.shown).indexOf("lkg") >= 0)
            const sections = menu.rows.filter(r => r.header === true).map(r => r.no)
            compare(sections, ["02", "06"])
        }

        function test_noMatch() {
            open()
            search().text = "  линеен график "
            compare(menu.shown.length, 0)
            compare(menu.rows.length, 0)
            verify(!findChild(menu.contentItem, "skillsList").visible)
            verify(findChild(menu.contentItem, "skillsEmpty").visible)
            compare(findChild(menu.contentItem, "skillsEmptyText").text, "Няма умение за „линеен график“")
        }

        function test_fewSkillsHideSearch() {
            Chats.skills = skillTable.all.slice(0, 4)
            open()
            compare(findChild(menu.contentItem, "skillsCount").text, "4 умения")
            verify(!search().parent.visible)
        }

        function test_opensWithQuery() {
            AppState.skillsQuery = "Чертежи"
            open()
            compare(search().text, "Чертежи")
            compare(AppState.skillsQuery, "")
            verify(search().activeFocus)
            compare(menu.previewSkill.id, menu.shown[0].id)
            menu.close()
            tryVerify(() => !menu.visible)
            verify(menu.closedAt > 0)
            verify(!AppState.skillsOpen)
        }

        function test_returnPicksFirstShown() {
            open()
            search().text = "excel"
            const first = menu.shown[0]
            menu.previewSkill = menu.shown[2]
            keyClick(Qt.Key_Enter)
            verify(menu.opened)
            compare(AppState.draft, "стар текст")
            keyClick(Qt.Key_Return)
            tryVerify(() => !menu.visible)
            compare(AppState.draft, first.example)
            compare(focusSpy.count, 1)
            verify(composer.activeFocus)
            verify(AppState.picker)
        }

        function test_clickPicks() {
            open()
            search().text = "Деловодител"
            const button = firstButton()
            verify(button)
            mouseClick(button)
            tryVerify(() => !menu.visible)
            compare(AppState.draft, menu.all.find(s => s.id === "delovoditel").example)
            compare(focusSpy.count, 1)
        }

        function test_rowLook_data() {
            return [
                { tag: "no outputs", query: "MS Project файлове", icon: "view_timeline", chips: [] },
                { tag: "outputs", query: "Деловодител", icon: "inventory_2", chips: ["Excel"] },
                { tag: "no icon", query: "Без икона", icon: "bolt", chips: ["PDF", "Word"] }
            ]
        }

        function test_rowLook(data) {
            Chats.skills = Array.from(skillTable.all).concat([{ id: "bare", section: "09", sectionName: "Инфраструктура",
                                                     name: "Без икона", description: "", icon: "",
                                                     example: "", outputs: ["PDF", "Word"] }])
            open()
            search().text = data.query
            const item = firstButton()
            verify(item)
            const chips = []
            const line = findChild(item, "nameLine").children
            for (let i = 0; i < line.length; ++i) {
                if (line[i].objectName === "outputChip")
                    chips.push(line[i].children[0].text)
            }
            compare(chips, data.chips)
            compare(findChild(item, "skillIcon").name, data.icon)
        }

        function test_previewShownFrom380() {
            menu.previewW = 379
            verify(!menu.showPreview)
            compare(menu.width, 468)
            menu.previewW = 380
            verify(menu.showPreview)
            compare(menu.width, 468 + 1 + 380)
            Chats.skills = []
            verify(!menu.showPreview)
        }

        function test_countsLine() {
            Chats.flows = { excel: { id: "excel", title: "", lead: "", nodes: [], edges: [],
                                     counts: { ai: 1, check: 2, start: 1, end: 1, out: 3 }, ok: true },
                            kol: { id: "kol", title: "", lead: "", nodes: [], edges: [],
                                   counts: { app: 2, user: 1, par: 1, check: 1, rule: 1 }, ok: true } }
            open()
            const counts = findChild(menu.contentItem, "previewCounts")
            menu.previewSkill = menu.all.find(s => s.id === "excel")
            compare(counts.text, "1 стъпка · 2 проверки · 0 правила")
            compare(findChild(menu.contentItem, "previewName").text, "Excel файлове")
            menu.previewSkill = menu.all.find(s => s.id === "kol")
            compare(counts.text, "4 стъпки · 1 проверка · 1 правило")
            menu.previewSkill = null
            compare(counts.text, "0 стъпки · 0 проверки · 0 правила")
        }

        function test_searchMovesPreview() {
            open()
            menu.previewSkill = menu.all.find(s => s.id === "fakturi")
            search().text = "excel"
            // Kept while shown, even when it is not the first.
            compare(menu.previewSkill.id, "fakturi")
            verify(menu.shown[0].id !== "fakturi")
            search().text = "Деловодител"
            compare(menu.previewSkill.id, "delovoditel")
            search().text = "линеен график"
            compare(menu.previewSkill, null)
        }

        function test_hoverPreviews() {
            open()
            search().text = "Деловодител"
            const button = firstButton()
            menu.previewSkill = menu.all[0]
            mouseMove(button, 20, 20)
            tryCompare(menu.previewSkill, "id", "delovoditel")
        }

        function test_tapOpensFlowView() {
            open()
            menu.previewSkill = menu.all.find(s => s.id === "lkg")
            const area = findChild(menu.contentItem, "previewArea")
            tryVerify(() => findChild(menu.contentItem, "previewChart").chartW > 0)
            mouseClick(area, area.width / 2, 60)
            compare(AppState.flowSkill, "lkg")
            verify(AppState.flowsOpen)
            verify(!AppState.skillsOpen)
        }

        // A closed menu keeps no chart: its shapes would come back into the
        // window at the next opening, which Qt 6.4's software renderer of
        // shapes does not survive. The menu opened again draws a new chart.
        function test_reopenDrawsNewChart() {
            for (let i = 0; i < 2; ++i) {
                open()
                menu.previewSkill = menu.all.find(s => s.id === "lkg")
                tryVerify(() => findChild(menu.contentItem, "previewChart") !== null
                                && findChild(menu.contentItem, "previewChart").ready)
                waitForRendering(menu.contentItem)
                menu.close()
                tryVerify(() => !menu.visible)
                tryVerify(() => findChild(menu.contentItem, "previewChart") === null)
            }
        }

        function test_dragScrolls() {
            menu.maxListHeight = 220
            open()
            menu.previewSkill = menu.all.find(s => s.id === "lkg")
            const flick = findChild(menu.contentItem, "previewFlick")
            const chart = findChild(menu.contentItem, "previewChart")
            tryVerify(() => chart.chartW > 0)
            verify(flick.contentHeight > flick.height + 4)
            verify(findChild(menu.contentItem, "previewFade").visible)
            // The chart fits the width with 14 px on each side, never enlarged.
            compare(flick.s, Math.min(1, (flick.width - 28) / chart.chartW))
            mouseDrag(flick, flick.width / 2, flick.height - 20, 0, -150)
            tryVerify(() => flick.contentY > 0)
            verify(!AppState.flowsOpen)
        }

        function test_flowButtonsOpenPreviewed() {
            open()
            menu.previewSkill = menu.all.find(s => s.id === "kol")
            mouseClick(findChild(menu.contentItem, "previewFull"))
            compare(AppState.flowSkill, "kol")
            verify(AppState.flowsOpen)
            AppState.flowsOpen = false
            AppState.flowSkill = "tp"
            menu.previewSkill = null
            menu.open()
            tryVerify(() => menu.opened)
            search().text = "линеен график"
            mouseClick(findChild(menu.contentItem, "skillsFlowButton"))
            compare(AppState.flowSkill, "tp")
            verify(AppState.flowsOpen)
        }
    }
}
