import QtQuick
import QtTest
import ZMOffice

// Pictures on a virtual X server, taken once the page holds what it shows,
// into the folder ZMO_DOCVIEW_SHOT_DIR: the sample chapter as the program
// draws it without an order (docview-sample.png), and the map of an order
// approved from its page, then written anew (docview-map-approved.png,
// docview-map-changed.png).
Item {
    id: root
    width: 900
    height: 760

    DocView {
        id: view
        anchors.fill: parent
    }

    Component {
        id: mapComponent
        DocView { orderId: "o1"; docId: "tp/karta"; width: root.width; height: root.height; z: 1 }
    }

    TestCase {
        name: "DocViewShot"
        when: windowShown

        function test_sample() {
            verify(shotDir !== "", "ZMO_DOCVIEW_SHOT_DIR is not set")
            AppState.running = true
            Tp.sampleText = "# Организация\n"
            Tp.sampleRecord = {
                outline: [{ id: "3.", num: "3.", text: "Организация на работата", depth: 0, anc: [], hidden: 2, children: 0, line: 1 }],
                blocks: [
                    { k: "h", line: 1, id: "3.", num: "3.", level: 1, text: "Организация на работата", secs: [] },
                    { k: "p", line: 3, secs: ["3."], label: "Ръководство",
                      text: "Ръководството на обекта се осъществява от технически ръководител с опит в сходни обекти." },
                    { k: "list", line: 5, secs: ["3."], items: [
                        { level: 0, label: "1.", text: "Земни работи" },
                        { level: 0, label: "2.", text: "Конструкция <b>и</b> покрив" },
                        { level: 1, label: "•", text: "Фасада" }] },
                    { k: "table", line: 9, secs: ["3."], cols: 2, widths: [0.6, 0.4], minChars: [12, 9],
                      header: ["Етап", "Продължителност"],
                      rows: [{ cells: ["Груб строеж", "96 дни"], bold: false },
                             { cells: ["Довършителни работи", "80 дни"], bold: false }] },
                    { k: "img", line: 14, secs: ["3."], missing: true, path: "snimki/ploshtadka.png", caption: "" },
                    { k: "rule", line: 16, secs: ["3."] },
                    { k: "bad", line: 17, secs: ["3."], text: "::: &lt;незатворено&gt;", err: "Незатворено каре." }
                ]
            }
            const text = findChild(view, "writingText")
            verify(text)
            compare(text.text, "ZM Office пише раздел 3.3…")
            // Wait for the laid-out page, then for a frame that shows it.
            tryVerify(() => findChild(view, "blockRep").count === 7 && findChild(view, "flick").contentHeight > 700)
            // The end of the page, where the preview of the section being
            // written stands.
            const f = findChild(view, "flick")
            f.contentY = f.contentHeight - f.height
            waitForRendering(view)
            const image = grabImage(root)
            image.save(shotDir + "/docview-sample.png")
            // Something is drawn besides the paper: the shadowed sheet is white.
            compare(image.pixel(100, 300), Qt.rgba(1, 1, 1, 1))
        }

        function mapRecord(version, approvedVersion, approved) {
            return { docId: "tp/karta", viewer: "tp-map", title: "Карта на ТП", version: version, source: "",
                     approved: approved, approvedVersion: approvedVersion,
                     approvedTime: approvedVersion > 0 ? "2026-03-05T14:07:09" : "", approvedBy: "потребителят",
                     parsed: { errors: 0, warnings: 0, issues: [], requirements: 5, chapters: [
                         { title: "Организация на работата", requirement: 2, requirementTitle: "Организация на изпълнението",
                           base: { kind: "основа", ref: "tp/osnova-03 › 3.3", docId: "tp/osnova-03", section: "3.3." },
                           topics: [{ text: "Ръководство на обекта", level: 0, sources: [{ kind: "база", ref: "12" }] },
                                    { text: "Комуникация с възложителя", level: 1, sources: [{ kind: "ново", ref: "" }] }],
                           notes: ["само за основния етап"] },
                         { title: "Мерки за качество", requirement: 7, requirementTitle: "", topics: [], notes: [] }] } }
        }

        function test_mapApproval() {
            verify(shotDir !== "", "ZMO_DOCVIEW_SHOT_DIR is not set")
            Tp.put("o1", "tp/karta", mapRecord(1, 0, false))
            const v = createTemporaryObject(mapComponent, root)
            verify(v)
            waitForRendering(v)
            const button = findChild(v, "approveButton")
            verify(button.visible)
            mouseClick(button)
            compare(Orders.calls, [["approve", "o1", "tp/karta", 1]])
            compare(AppState.toast, "Картата е одобрена")
            // The orders model stores the approval and moves on.
            Tp.put("o1", "tp/karta", mapRecord(1, 1, true))
            Orders.bump()
            const text = findChild(v, "approvalText")
            compare(text.text, "Одобрена от потребителя · версия 1 · 05.03.2026 14:07")
            verify(!button.visible)
            waitForRendering(v)
            grabImage(root).save(shotDir + "/docview-map-approved.png")
            // A new version of the map is written.
            Tp.put("o1", "tp/karta", mapRecord(2, 1, false))
            Orders.bump()
            compare(text.text, "Одобрена беше версия 1 — картата е променена, нужно е ново одобрение. Главите са спрени.")
            verify(button.visible)
            waitForRendering(v)
            grabImage(root).save(shotDir + "/docview-map-changed.png")
        }
    }
}
