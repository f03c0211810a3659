import QtQuick
import QtTest
import ZMOffice

// Document previews with their back stack per chat, the focus properties,
// the order hub's memory and the rows swap.
TestCase {
    name: "AppStatePreviews"

    function init() {
        Chats.reset()
        Chats.sessions = [{ id: "n1", title: "a", orderId: "o1" },
                          { id: "n2", title: "b", orderId: "o2" }]
        AppState.selectSession("n1")
        AppState.closeAllDocs()
        AppState.aktFocus = ""
        AppState.tablicaFocus = ""
    }

    function test_backStack() {
        AppState.openOrderDoc("lkg")
        AppState.openOrderDoc("lkd")
        compare(AppState.docStack, ["lkg", "lkd"])
        compare(AppState.openDoc, "lkd")
        AppState.closeDoc()
        compare(AppState.openDoc, "lkg")
        compare(AppState.docStack, ["lkg"])
        AppState.closeDoc()
        compare(AppState.openDoc, "")
        compare(AppState.docStack, [])
    }

    function test_openCutsBack_data() {
        return [
            { tag: "first", open: "tp", stack: ["tp"] },
            { tag: "middle", open: "proverka", stack: ["tp", "proverka"] },
            { tag: "new", open: "params", stack: ["tp", "proverka", "tp/glava-01", "params"] },
        ]
    }
    function test_openCutsBack(row) {
        for (const id of ["tp", "proverka", "tp/glava-01"])
            AppState.openOrderDoc(id)
        AppState.openOrderDoc(row.open)
        compare(AppState.docStack, row.stack)
        compare(AppState.openDoc, row.open)
    }

    function test_fromHubStartsNewStack() {
        AppState.openOrderDoc("tp")
        AppState.openOrderDoc("proverka")
        AppState.openDoc = ""
        AppState.openOrderDoc("lkg")
        compare(AppState.docStack, ["lkg"])
    }

    function test_families_data() {
        return [
            { tag: "act", id: "akt/3", open: "aktove", focus: "aktFocus" },
            { tag: "site data", id: "akt-danni", open: "aktove", focus: "aktFocus" },
            { tag: "drawing", id: "chertezh/n12", open: "chertezhi", focus: "chertezhFocus" },
            { tag: "workbook", id: "tablica/smetka", open: "tablici", focus: "tablicaFocus" },
            { tag: "montage", id: "sglobka/s1", open: "sglobki", focus: "sglobkaFocus" },
            { tag: "scans", id: "skanpdf/k1", open: "skanove", focus: "skanFocus" },
            { tag: "plain", id: "akt", open: "akt", focus: "" },
        ]
    }
    function test_families(row) {
        AppState.openOrderDoc(row.id)
        compare(AppState.openDoc, row.open)
        if (row.focus !== "")
            compare(AppState[row.focus], row.id)
    }

    function test_actWhileActsOpenKeepsStack() {
        AppState.openOrderDoc("aktove")
        AppState.openOrderDoc("akt/7")
        compare(AppState.docStack, ["aktove"])
        compare(AppState.aktFocus, "akt/7")
    }

    function test_openingResetsOutlineAndOpensPane() {
        AppState.rOpen = false
        AppState.outline = true
        AppState.openOrderDocAt("tp", 42)
        compare(AppState.docLine, 42)
        compare(AppState.rOpen, true)
        compare(AppState.outline, false)
        AppState.openEstimate("kola")
        compare(AppState.kolFocus, "kola")
        compare(AppState.openDoc, "kola")
        AppState.docLine = 0
        AppState.kolFocus = ""
    }

    function test_perChatStacks() {
        AppState.openOrderDoc("lkg")
        AppState.openOrderDoc("lkd")
        AppState.selectSession("n2")
        compare(AppState.openDoc, "")
        compare(AppState.docStack, [])
        AppState.openOrderDoc("tp")
        AppState.selectSession("n1")
        compare(AppState.openDoc, "lkd")
        compare(AppState.docStack, ["lkg", "lkd"])
        AppState.selectSession("n2")
        compare(AppState.openDoc, "tp")
        AppState.closeAllDocs()
    }

    function test_tabTitle_data() {
        return [
            { tag: "check", id: "proverka", title: "Проверка" },
            { tag: "acts", id: "aktove", title: "Актове (Наредба № 3)" },
            { tag: "scans", id: "skanove", title: "Сканове в PDF" },
            { tag: "kind", id: "lkg", title: "Линеен график" },
            { tag: "unknown", id: "constructor", title: "constructor" },
        ]
    }
    function test_tabTitle(row) {
        compare(AppState.tabTitle(row.id), row.title)
    }

    SignalSpy {
        id: scrollSpy
        target: AppState
        signalName: "docScrollRequested"
    }

    function test_goDoc() {
        AppState.outline = true
        AppState.goDoc("2.")
        compare(scrollSpy.count, 1)
        compare(scrollSpy.signalArguments[0][0], "2.")
        compare(AppState.outline, false)
        compare(AppState.rvMap["n1"], "doc")
    }

    function test_hub() {
        AppState.setHubTab("gotovi")
        compare(AppState.hubTab, "gotovi")
        AppState.selectSession("n2")
        compare(AppState.hubTab, "")
        AppState.markHubSeen(3)
        const seen = AppState.hubSeen
        AppState.markHubSeen(3)
        verify(AppState.hubSeen === seen, "an equal count assigns nothing")
        compare(seen["n2"], 3)
        compare(AppState.foldedGroups, { "osnova": true, "tablici": true, "planove": true })
        AppState.toggleFold("osnova")
        AppState.toggleFold("pred")
        compare(AppState.foldedGroups["osnova"], false)
        compare(AppState.foldedGroups["pred"], true)
    }

    function test_remainToggles() {
        AppState.toggleRemain("o1|Подпис")
        compare(AppState.remainDone["o1|Подпис"], true)
        compare(JSON.parse(AppState.taskStore.remainDone)["o1|Подпис"], true)
        AppState.toggleRemain("o1|Подпис")
        verify(!("o1|Подпис" in AppState.remainDone))
    }

    function test_parseRemain_data() {
        return [
            { tag: "map", text: "{\"o|a\":true}", map: { "o|a": true } },
            { tag: "damaged", text: "{bad", map: {} },
            { tag: "list", text: "[1]", map: {} },
            { tag: "null", text: "null", map: {} },
        ]
    }
    function test_parseRemain(row) {
        compare(AppState.parseRemain(row.text), row.map)
    }

    Component {
        id: listComponent
        ListView {
            width: 200
            height: 100
            delegate: Rectangle {
                required property var modelData
                width: 200
                height: 20
            }
        }
    }

    function rowsOf(ids) { return ids.map(i => ({ id: i })) }

    function test_swapRows() {
        const list = createTemporaryObject(listComponent, this)
        const ids = []
        for (let i = 0; i < 30; ++i)
            ids.push("r" + i)
        AppState.swapRows(list, rowsOf(ids), "")
        list.contentY = 100
        // five rows folded away above the anchor: it stays where it was
        AppState.swapRows(list, rowsOf(ids.slice(0, 2).concat(ids.slice(7))), "r8")
        compare(list.itemAtIndex(3).y - list.contentY, 60)
        // no anchor: the first visible row keeps its place
        list.contentY = 200
        const top = list.indexAt(5, list.contentY + 1)
        const topId = list.model[top].id
        AppState.swapRows(list, rowsOf(["x", "y"].concat(ids)), "")
        const again = list.indexAt(5, list.contentY + 1)
        compare(list.model[again].id, topId)
    }

    function test_swapRowsAtTopOrAnchorGone() {
        const list = createTemporaryObject(listComponent, this)
        const ids = []
        for (let i = 0; i < 30; ++i)
            ids.push("r" + i)
        AppState.swapRows(list, rowsOf(ids), "")
        AppState.swapRows(list, rowsOf(["a", "b"].concat(ids)), "r1")
        compare(list.contentY, list.originY)
        list.contentY = 100
        AppState.swapRows(list, rowsOf(["z"]), "r6")
        compare(list.model.length, 1)
        compare(list.contentY, list.originY)
    }
}
