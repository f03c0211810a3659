import QtQuick
import QtTest
import ZMOffice

// The drawings view over the fake orders model: the subtitle and strip of
// no, one and several drawings, the selection and the focus request, the
// buttons of a detail, an as-built and a broken drawing, and the zoom steps.
Item {
    id: tc
    width: 1300
    height: 900

    Component {
        id: viewComponent
        ChertezhView {}
    }

    SignalSpy { id: saveSpy; target: AppState; signalName: "saveDrawingRequested" }

    TestCase {
        name: "ChertezhView"
        when: windowShown

        property var view: null

        function drawing(name, more) {
            return Object.assign({ id: "chertezh/" + name, name: name, title: "Цокъл", kind: "Детайл", exec: false,
                                   sheet: "A3 · 420 × 297 mm", scales: "М 1:10", shapes: 4, generated: "",
                                   image: png(), ratio: 420 / 297, st: "ok", issues: [] }, more || {})
        }
        function png() {
            return String(Qt.resolvedUrl("chertezhi/sheet.png"))
        }

        function init() {
            Chats.reset()
            Orders.reset()
            Chats.sessions = [{ id: "n1", title: "Чертежи", orderName: "Жилище", group: "Днес", status: "idle", orderId: "o1" },
                              { id: "n2", title: "Без поръчка", orderName: "", group: "Днес", status: "idle" }]
            AppState.selectSession("n1")
            AppState.chertezhFocus = ""
            saveSpy.clear()
        }
        function make(list, totals) {
            Orders.drawingList = list
            Orders.drawingTotals = totals || {}
            view = createTemporaryObject(viewComponent, tc, { width: 1200, height: 800 })
            verify(view)
            waitForRendering(view)
            return view
        }
        function child(name, root) { return findChild(root || view, name) }

        function test_subtitle_data() {
            return [
                { tag: "no order", session: "n2", list: [], totals: {}, subtitle: "0 чертежа", sel: "" },
                { tag: "none", session: "n1", list: [], totals: { errors: 0, warnings: 0 }, subtitle: "0 чертежа",
                  sel: "" },
                { tag: "one", session: "n1", list: [drawing("a")], totals: {}, subtitle: "1 чертеж", sel: "chertezh/a" },
                { tag: "three with notes", session: "n1",
                  list: [drawing("a"), drawing("b", { st: "warn" }), drawing("c", { st: "error", image: "" })],
                  totals: { errors: 2, warnings: 1 }, subtitle: "3 чертежа · грешки 2 · внимание 1",
                  sel: "chertezh/c" }
            ]
        }
        function test_subtitle(data) {
            AppState.selectSession(data.session)
            make(data.list, data.totals)
            compare(child("subtitle").text, data.subtitle)
            compare(view.sel, data.sel)
            const none = data.list.length === 0 || data.session === "n2"
            compare(child("noDrawings").visible, none)
            compare(child("noDrawings").text, "Още няма чертежи")
            compare(child("pdfButton").visible, !none)
            compare(child("detailButton").visible, !none)
            if (data.tag === "one") {
                compare(child("zoomText").text, "100 %")
                verify(child("sheet").visible)
                tryCompare(child("sheetImage"), "status", Image.Ready)
            }
        }

        function test_asBuilt() {
            make([drawing("e", { kind: "Екзекутив", exec: true, sheet: "p.pdf, стр. 1", scales: "" })])
            verify(child("pdfButton").visible)
            verify(!child("detailButton").visible)
            compare(child("pdfButton").tip, "Листът от проекта с нанесените промени")
            verify(child("execBox").visible)
            compare(child("execText").text, "PDF-ът още не е във входящите")
            compare(child("execIcon").name, "info")
            Orders.drawingList = [drawing("e", { kind: "Екзекутив", exec: true, generated: "Екзекутив – p стр. 1.pdf" })]
            Orders.revision++
            compare(child("execText").text, "Във входящите: Екзекутив – p стр. 1.pdf")
            compare(child("execIcon").name, "check_circle")
            mouseClick(child("pdfButton"))
            compare(saveSpy.count, 1)
            compare(saveSpy.signalArguments[0][2], "pdf")
        }

        function test_brokenDrawing() {
            make([drawing("c", { st: "error", image: "", issues: [{ sev: "error", text: "Ред 3: …" }] })])
            verify(child("pdfButton").visible && !child("pdfButton").interactive)
            verify(child("detailButton").visible && !child("detailButton").interactive)
            verify(!child("sheet").visible)
            verify(!child("zoomBox").visible)
            verify(child("cannotDraw").visible)
            compare(child("cannotDraw").text, "Чертежът е с грешки и не може да се изчертае — виж бележките горе.")
            compare(child("notesCounter").visible, true)
            mouseClick(child("detailButton"))
            compare(saveSpy.count, 0)
        }

        function test_zoomSteps() {
            make([drawing("a")])
            const add = child("zoomIn")
            const steps = ["140 %", "196 %", "274 %", "384 %", "538 %", "753 %", "800 %"]
            for (let i = 0; i < steps.length; ++i) {
                mouseClick(add)
                compare(child("zoomText").text, steps[i])
            }
            verify(!add.enabled)
            view.zoom = 1.2
            mouseClick(child("zoomOut"))
            compare(view.zoom, 1)
            verify(!child("zoomOut").enabled)
            verify(!child("zoomFit").enabled)
        }

        function test_wheel() {
            make([drawing("a")])
            const flick = child("sheetFlick")
            mouseWheel(flick, 200, 200, 0, -120, Qt.NoButton, Qt.ControlModifier)
            compare(view.zoom, 1)
            mouseWheel(flick, 200, 200, 0, 120, Qt.NoButton, Qt.ControlModifier)
            compare(child("zoomText").text, "120 %")
            // Without the key the sheet scrolls and the zoom stays.
            mouseWheel(flick, 200, 200, 0, -120, Qt.NoButton, Qt.NoModifier)
            compare(view.zoom, 1.2)
            tryVerify(() => flick.contentY > 0)
        }

        function test_focus() {
            make([drawing("a"), drawing("b"), drawing("c")])
            compare(view.sel, "chertezh/c")
            mouseClick(child("zoomIn"))
            AppState.chertezhFocus = "chertezh/a"
            compare(view.sel, "chertezh/a")
            compare(AppState.chertezhFocus, "")
            compare(view.zoom, 1)
            // A focus on a drawing not in the list selects nothing until the
            // list changes.
            AppState.chertezhFocus = "chertezh/x"
            compare(view.cur, null)
            verify(!child("pdfButton").visible)
            Orders.drawingList = [drawing("a"), drawing("b")]
            Orders.revision++
            compare(view.sel, "chertezh/b")
        }

        function test_cardWidths() {
            make([drawing("a", { title: "", sheet: "", scales: "" }),
                  drawing("dlag-" + "x".repeat(36), { title: "Много дълго заглавие на чертежа ".repeat(4) })])
            const list = child("drawingCards")
            compare(list.itemAtIndex(0).width, 150)
            compare(list.itemAtIndex(1).width, 240)
            verify(child("cardHead", list.itemAtIndex(1)).truncated)
            mouseClick(list.itemAtIndex(0))
            compare(view.sel, "chertezh/a")
        }
    }
}
