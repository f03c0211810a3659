import QtQuick
import QtTest
import ZMOffice

// The work plan over the fixture's nine steps: the header's counter and
// progress, the look of each state, sub-tasks and reference buttons.
Item {
    id: tc
    width: 700
    height: 900

    Component {
        id: viewComponent
        PlanView {}
    }
    Component {
        id: kssComponent
        KssView {}
    }

    TestCase {
        name: "PlanView"
        when: windowShown

        property var view: null
        property var list: null
        property var before: null

        // The application state as the earlier tests left it, given back.
        function initTestCase() {
            before = { proto: AppState.prototypeSwitch, sid: AppState.sid, picker: AppState.picker,
                       rv: AppState.rvMap }
        }
        function cleanupTestCase() {
            AppState.prototypeSwitch = before.proto
            AppState.sid = before.sid
            AppState.picker = before.picker
            AppState.rvMap = before.rv
        }

        function withSteps(steps) {
            const d = JSON.parse(JSON.stringify(MockData.fixture))
            d.steps.b0 = steps
            return d
        }

        function init() {
            failOnWarning(/.*/)
            MockData.data = MockData.fixture
            AppState.prototypeSwitch = true
            AppState.selectSession("b0")
            AppState.extraSteps = []
            AppState.pOpen = {}
            AppState.running = true
            view = createTemporaryObject(viewComponent, tc, { width: 640, height: 880 })
            verify(view)
            list = findChild(view, "planList")
            waitForRendering(view)
        }
        function cleanup() {
            AppState.running = true
            AppState.pOpen = { "3": true }
            MockData.data = MockData.resource
            AppState.kSel = "I03."
            AppState.kOpen = { "root": true, "I": true, "I03.": true }
            AppState.anaOpen = true
        }

        function step(n) { return list.itemAtIndex(n - 1) }
        function inStep(n, name) { return findChild(step(n), name) }
        function header(name) { return findChild(list.headerItem, name) }
        function kids(item) {
            const out = []
            for (let i = 0; i < item.children.length; ++i)
                out.push(item.children[i])
            return out
        }
        function sameColour(a, b) { compare(String(a).toLowerCase(), String(b).toLowerCase()) }
        function open(n) {
            mouseClick(inStep(n, "stepHead"), 40, 20)
            tryCompare(inStep(n, "stepBody"), "status", Loader.Ready)
            return inStep(n, "stepBody").item
        }
        function subs(n) {
            const body = inStep(n, "stepBody").item
            return kids(body).filter(c => c.objectName === "subTask")
        }

        function test_header_data() {
            return [{ tag: "four of nine", steps: null, counter: "4 / 9", share: 4 / 9 },
                    { tag: "empty", steps: [], counter: "0 / 0", share: 0 },
                    { tag: "all done", steps: [{ t: "А", st: "done" }, { t: "Б", st: "done" }], counter: "2 / 2", share: 1 }]
        }
        function test_header(data) {
            if (data.steps !== null)
                MockData.data = withSteps(data.steps)
            compare(header("planCounter").text, data.counter)
            compare(header("planSub").text, "Анализни цени — ЕСМ1")
            tryCompare(header("planFill"), "width", header("planTrack").width * data.share)
        }

        function test_stateLooks_data() {
            return [{ tag: "done", n: 1, marker: "markerDone", badge: "Готово", fill: "#EAF0F8", ink: "#1F4478",
                      row: "#FFFFFF", weight: 500, title: "#1C2433" },
                    { tag: "run", n: 4, marker: "markerRun", badge: "В процес", fill: "#2B5797", ink: "#FFFFFF",
                      row: "#F3F7FC", weight: 600, title: "#1C2433" },
                    { tag: "run while paused", n: 4, paused: true, marker: "markerPause", badge: "Пауза", fill: "#E4E9F0",
                      ink: "#3A4558", row: "#F3F7FC", weight: 600, title: "#1C2433" },
                    { tag: "pending", n: 6, marker: "markerPending", badge: "Предстои", fill: "#F0F3F7", ink: "#56627A",
                      row: "#FFFFFF", weight: 500, title: "#3A4558" },
                    { tag: "unknown", n: 7, marker: "", badge: "", fill: "#00000000", ink: "",
                      row: "#FFFFFF", weight: 500, title: "#1C2433" }]
        }
        function test_stateLooks(data) {
            AppState.running = !data.paused
            for (const m of ["markerDone", "markerRun", "markerPause", "markerPending"])
                compare(inStep(data.n, m).visible, m === data.marker, m)
            compare(inStep(data.n, "badgeText").text, data.badge)
            sameColour(inStep(data.n, "badge").color, data.fill)
            if (data.ink !== "")
                sameColour(inStep(data.n, "badgeText").color, data.ink)
            sameColour(step(data.n).color, data.row)
            compare(inStep(data.n, "stepTitle").weight, data.weight)
            sameColour(inStep(data.n, "stepTitle").color, data.title)
            compare(header("planCounter").text, "4 / 9")
            if (data.marker === "markerPending")
                compare(inStep(data.n, "markerNumber").text, "6")
            if (data.tag === "unknown")
                compare(inStep(data.n, "badge").width, 16)
        }

        function test_longTitleWraps() {
            const title = inStep(8, "stepTitle")
            verify(title.lineCount > 1)
            const head = inStep(8, "stepHead")
            compare(head.height, title.parent.implicitHeight + 20)
            verify(head.height > 52)
            const shortCol = inStep(9, "stepTitle").parent
            compare(inStep(9, "stepHead").height, Math.max(52, shortCol.implicitHeight + 20))
        }

        function test_subTasks_data() {
            return [{ tag: "plain text", n: 1, at: 0, icon: "check", colour: Theme.brand },
                    { tag: "run", n: 4, at: 0, icon: "more_horiz", colour: Theme.brand },
                    { tag: "run while paused", n: 4, at: 0, paused: true, icon: "pause", colour: Theme.disabled },
                    { tag: "unknown", n: 4, at: 1, icon: "radio_button_unchecked", colour: Theme.disabled }]
        }
        function test_subTasks(data) {
            AppState.running = !data.paused
            open(data.n)
            const row = subs(data.n)[data.at]
            compare(findChild(row, "subIcon").name, data.icon)
            sameColour(findChild(row, "subIcon").color, data.colour)
        }

        function test_emptyStepOpens() {
            const before = step(2).height
            const chevron = inStep(2, "stepChevron")
            open(2)
            compare(AppState.pOpen[2], true)
            compare(subs(2).length, 0)
            verify(!findChild(inStep(2, "stepBody").item, "refFlow").visible)
            tryCompare(step(2), "height", before + 12)
            tryCompare(chevron, "rotation", 90)
            mouseClick(inStep(2, "stepHead"), 40, 20)
            compare(inStep(2, "stepBody").item, null)
            tryCompare(step(2), "height", before)
        }

        function test_referenceShowsItem() {
            const body = open(3)
            const refs = kids(findChild(body, "refFlow")).filter(c => c.objectName === "refButton")
            compare(refs.map(b => findChild(b, "refText").text), ["I02.", "I03."])
            compare(refs[0].tip, "Покажи в КСС")
            AppState.setRv("plan")
            AppState.anaOpen = false
            mouseClick(refs[0])
            compare(AppState.pOpen[3], true)
            compare(AppState.rv, "kss")
            compare(AppState.kSel, "I02.")
            const kss = createTemporaryObject(kssComponent, tc, { width: 640, height: 700 })
            tryCompare(kss, "ready", true)
            compare(kss.selItem.id, "I02.")
            const panel = findChild(kss, "analysisPanel")
            verify(panel.visible)
            compare(findChild(panel, "panelId").text, "I02.")
        }
    }
}
