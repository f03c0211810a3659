import QtQuick
import QtTest
import ZMOffice

// The sample chapter as the program draws it without an order, pictured on a
// virtual X server once the page holds its blocks (docview-sample.png in the
// folder ZMO_DOCVIEW_SHOT_DIR).
Item {
    id: root
    width: 900
    height: 760

    DocView {
        id: view
        anchors.fill: parent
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
    }
}
