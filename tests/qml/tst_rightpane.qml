import QtQuick
import QtTest
import ZMOffice

// The right pane: its header row, the notice box, and the document view
// switch with the instances it keeps or replaces.
Item {
    id: tc
    width: 1000
    height: 700

    Component {
        id: paneComponent
        RightPane {}
    }

    TestCase {
        name: "RightPane"
        when: windowShown

        property var pane: null

        function init() {
            Chats.reset()
            Chats.sessions = [{ id: "n1", title: "Склад", orderName: "Училище", group: "Днес",
                                status: "idle", orderId: "o1" }]
            AppState.selectSession("n1")
            AppState.closeAllDocs()
            AppState.rOpen = true
            AppState.showToast("")
            pane = createTemporaryObject(paneComponent, tc, { width: 600, height: 700 })
            verify(pane)
            waitForRendering(pane)
        }

        function item(name) { return findChild(pane, name) }
        function view() { return item("docSwitch").view }

        function test_orderTitle_data() {
            return [
                { tag: "order name", title: "Склад", order: "Училище", text: "Училище" },
                { tag: "chat title", title: "Склад", order: "", text: "Склад" },
                { tag: "neither", title: "", order: "", text: "Обект" },
            ]
        }

        function test_orderTitle(data) {
            Chats.sessions = [{ id: "n1", title: data.title, orderName: data.order,
                                group: "Днес", status: "idle", orderId: "o1" }]
            compare(item("orderTitle").text, data.text)
        }

        function test_headerFollowsThePreview() {
            const header = item("paneHeader")
            verify(header.visible)
            compare(item("saveButtons").visible, false)
            AppState.openOrderDoc("lkg")
            compare(header.visible, false)
            AppState.closeDoc()
            verify(header.visible)
            mouseClick(item("hideButton"))
            compare(AppState.rOpen, false)
        }

        function test_toast() {
            AppState.showToast("Записано: /tmp/a.xlsx")
            const toast = item("toast")
            verify(toast.visible)
            compare(findChild(toast, "toastText").text, "Записано: /tmp/a.xlsx")
            verify(Qt.colorEqual(findChild(toast, "toastText").color, "#FFFFFF"))
            verify(Qt.colorEqual(findChild(toast, "box").color, "#1C2433"))
            compare(toast.y, 58)
            compare(toast.x + toast.width, pane.width - 12)
            compare(toast.height, 36)
            compare(AppState.toastTimer.interval, 1800)
            verify(AppState.toastTimer.running)
            AppState.toastTimer.triggered()
            compare(AppState.toast, "")
            compare(toast.visible, false)
        }

        // A second notice replaces the first without rising in again; a
        // notice pending while the pane is hidden rises in when it shows.
        function test_toastRise() {
            const toast = item("toast")
            AppState.showToast("Първо")
            verify(toast.opacity < 1)
            tryCompare(toast, "opacity", 1)
            AppState.showToast("Второ")
            compare(toast.opacity, 1)
            compare(findChild(toast, "toastText").text, "Второ")
            pane.visible = false
            compare(toast.visible, false)
            pane.visible = true
            verify(toast.visible)
            verify(toast.opacity < 1)
            tryCompare(toast, "opacity", 1)
            AppState.showToast("")
            compare(toast.visible, false)
        }

        function test_switch_data() {
            return [
                { tag: "hub", id: "", name: "orderView" },
                { tag: "check", id: "proverka", name: "checkView" },
                { tag: "params", id: "params", name: "paramsView" },
                { tag: "analyses", id: "ksa", name: "analysesView" },
                { tag: "priced bill", id: "ksc", name: "kscView" },
                { tag: "engineering", id: "ing", name: "kscView" },
                { tag: "compare", id: "srv", name: "compareView" },
                { tag: "schedule", id: "lkg", name: "scheduleView" },
                { tag: "diagrams", id: "lkd", name: "diagramsView" },
                { tag: "sequence", id: "ptg", name: "seqCheckView" },
                { tag: "kol", id: "kol", name: "kolView", part: "kol" },
                { tag: "kola", id: "kola", name: "kolView", part: "kola" },
                { tag: "kold", id: "kold", name: "kolView", part: "kold" },
                { tag: "kolm", id: "kolm", name: "kolView", part: "kolm" },
                { tag: "vik", id: "vik", name: "kolView", part: "vik" },
                { tag: "an act", id: "akt/3", name: "aktView", open: "aktove" },
                { tag: "site data", id: "akt-danni", name: "aktView", open: "aktove" },
                { tag: "a drawing", id: "chertezh/d1", name: "chertezhView", open: "chertezhi" },
                { tag: "a montage", id: "sglobka/m", name: "sglobkaView", open: "sglobki" },
                { tag: "a scan", id: "skanpdf/s", name: "scanPdfView", open: "skanove" },
                { tag: "a workbook", id: "tablica/t", name: "tablicaView", open: "tablici" },
                { tag: "workbooks", id: "tablici", name: "tablicaView" },
                { tag: "invoices", id: "fak", name: "fakView" },
                { tag: "distribution", id: "raz", name: "razView" },
                { tag: "proposal", id: "tp", name: "docView", doc: "tp" },
                { tag: "chapter", id: "tp/glava-03", name: "docView", doc: "tp/glava-03" },
                { tag: "inquiry", id: "zapitvane/бетон", name: "docView", doc: "zapitvane/бетон" },
                { tag: "unknown", id: "nyama", name: "docView", doc: "nyama" },
            ]
        }

        function test_switch(data) {
            AppState.openOrderDoc(data.id)
            compare(AppState.openDoc, data.open || data.id)
            const v = view()
            compare(v.objectName, data.name)
            if (data.part)
                compare(v.part, data.part)
            if (data.doc) {
                compare(v.docId, data.doc)
                compare(v.orderId, "o1")
            }
        }

        function test_instances() {
            AppState.openOrderDoc("ksc")
            const ksc = view()
            AppState.openOrderDoc("ing")
            verify(view() === ksc)
            AppState.openOrderDoc("kol")
            const kol = view()
            AppState.openOrderDoc("kola")
            verify(view() !== kol)
            compare(view().part, "kola")
            AppState.openOrderDoc("tp/glava-01")
            const doc = view()
            AppState.openOrderDoc("tp/glava-02")
            verify(view() === doc)
            compare(doc.docId, "tp/glava-02")
        }

        function test_otherChat() {
            Chats.sessions = Chats.sessions.concat([{ id: "n2", title: "Мост", orderName: "",
                                                      group: "Днес", status: "idle", orderId: "o2" }])
            AppState.openOrderDoc("tp/karta")
            AppState.selectSession("n2")
            compare(view().objectName, "orderView")
            AppState.openOrderDoc("tp/karta")
            const doc = view()
            compare(doc.orderId, "o2")
            AppState.selectSession("n1")
            verify(view() === doc)
            compare(doc.docId, "tp/karta")
            compare(doc.orderId, "o1")
        }

        function test_noChatNoView() {
            AppState.newSession()
            compare(view(), null)
        }
    }
}
