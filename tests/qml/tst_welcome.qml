import QtQuick
import QtTest
import ZMOffice

// The welcome page: its title, the skill-section chips, the line of attached
// documents, the attach zone and the column's width and place.
Item {
    id: tc
    width: 900
    height: 700

    Component {
        id: pageComponent
        WelcomeView {}
    }

    SignalSpy {
        id: attachSpy
        target: AppState
        signalName: "attachRequested"
    }

    TestCase {
        name: "WelcomeView"
        when: windowShown

        property var page: null

        function init() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "Склад в Русе", group: "Днес", status: "idle",
                                orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.skillsOpen = false
            AppState.skillsQuery = ""
            attachSpy.clear()
            page = createTemporaryObject(pageComponent, tc, { width: 900, height: 700 })
            verify(page)
            waitForRendering(page)
        }

        function item(name) { return findChild(page, name) }

        function inputs(n) {
            const list = []
            for (let i = 0; i < n; ++i)
                list.push({ name: String.fromCharCode(97 + i) })
            Orders.infos = { "o1": { id: "o1", inputs: list } }
            Orders.revision += 1
        }

        function chipsOf(flow) {
            return Array.from(flow.children).filter(c => c.implicitHeight === 26)
        }

        function test_titles() {
            compare(item("welcomeTitle").text, "Склад в Русе")
            AppState.newSession()
            compare(item("welcomeTitle").text, "Нов чат")
            compare(item("filesLine").visible, false)
            compare(item("welcomeText").text, "Опишете задачата — например анализни цени по КСС,"
                    + " линеен график или техническо предложение — и прикачете документите."
                    + " Името на обекта чатът задава сам, щом разбере кой е.")
        }

        function test_filesLine_data() {
            return [
                { tag: "none", n: 0, shown: false },
                { tag: "three", n: 3, shown: true, text: "Прикачени: a, b, c" },
                { tag: "four", n: 4, shown: true, text: "Прикачени: a, b, c, d" },
                { tag: "five", n: 5, shown: true, text: "Прикачени: a, b, c, d и още 1" },
                { tag: "six", n: 6, shown: true, text: "Прикачени: a, b, c, d и още 2" },
            ]
        }

        function test_filesLine(data) {
            inputs(data.n)
            compare(item("filesLine").visible, data.shown)
            if (data.shown)
                compare(item("filesLine").text, data.text)
        }

        function test_unknownOrderHidesTheLine() {
            inputs(2)
            Chats.sessions = [{ id: "n1", title: "Склад", group: "Днес", status: "idle",
                                orderId: "o9" }]
            compare(item("filesLine").visible, false)
        }

        function test_chips() {
            Chats.skills = [
                { id: "a", sectionName: "Графици" },
                { id: "b", sectionName: "Стойностни сметки" },
                { id: "c", sectionName: "Графици" },
                { id: "d", sectionName: "Наредби" },
            ]
            compare(page.chips, ["Графици", "Стойностни сметки", "Наредби"])
            waitForRendering(page)
            const flow = item("chips")
            const chips = chipsOf(flow)
            compare(chips.length, 3)
            const sum = chips.reduce((a, c) => a + c.width, 0)
            compare(flow.width, sum + 6 * 2)
            fuzzyCompare(flow.x + flow.width / 2, item("welcomeColumn").width / 2, 1)
            compare(chips[0].tip, "Уменията за „Графици“")
        }

        function test_chipsWrap() {
            const many = []
            for (let i = 0; i < 12; ++i)
                many.push({ id: "s" + i, sectionName: "Раздел с дълго име " + i })
            Chats.skills = many
            waitForRendering(page)
            const flow = item("chips")
            compare(flow.width, item("welcomeColumn").width)
            verify(flow.height > 26)
        }

        // The menu finds its filter already set when it opens.
        function test_chipOpensTheMenu() {
            Chats.skills = [{ id: "a", sectionName: "Графици" }]
            waitForRendering(page)
            let queryAtOpen = null
            const watch = () => queryAtOpen = AppState.skillsQuery
            AppState.skillsOpenChanged.connect(watch)
            mouseClick(chipsOf(item("chips"))[0])
            AppState.skillsOpenChanged.disconnect(watch)
            compare(AppState.skillsOpen, true)
            compare(queryAtOpen, "Графици")
        }

        function test_columnWidth_data() {
            return [
                { tag: "600", width: 600, column: 552 },
                { tag: "668", width: 668, column: 620 },
                { tag: "1200", width: 1200, column: 620 },
            ]
        }

        function test_columnWidth(data) {
            page.width = data.width
            const col = item("welcomeColumn")
            compare(col.width, data.column)
            compare(col.x, (data.width - data.column) / 2)
        }

        function test_columnPlace() {
            const col = item("welcomeColumn")
            const h = col.implicitHeight
            page.height = h + 200
            compare(col.y, 100)
            page.height = h + 40
            compare(page.contentHeight, h + 70)
            compare(col.y, 42)
        }

        function test_attachZone() {
            const zone = item("attachZone")
            const fill = zone.children[0]
            const frame = zone.children[1]
            verify(Qt.colorEqual(fill.color, AppState.pc.drop))
            verify(Qt.colorEqual(frame.strokeColor, AppState.pc.dash))
            mouseMove(zone, 20, 20)
            verify(zone.hovered)
            verify(Qt.colorEqual(frame.strokeColor, AppState.pc.accent))
            tryVerify(() => Qt.colorEqual(fill.color, AppState.pc.dropHover))
            mouseClick(zone, 20, 20)
            compare(attachSpy.count, 1)
            mouseMove(page, 2, 2)
            verify(Qt.colorEqual(frame.strokeColor, AppState.pc.dash))
        }

        function test_attachZoneInPicker() {
            AppState.newSession()
            waitForRendering(page)
            mouseClick(item("attachZone"), 20, 20)
            compare(attachSpy.count, 1)
        }
    }
}
