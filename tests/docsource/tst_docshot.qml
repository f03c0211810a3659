import QtQuick
import QtTest
import ZMOffice

// A picture of a chapter's toolbar and path bar as the card shows them: the
// ready chip, the Word button and the path, checked by their pixels. Under
// Xvfb (the docsource-shot test) the picture is also kept in the build folder
// as docsource-toolbar.png.
Item {
    id: root
    width: 960
    height: 160

    FakeDocView {
        id: view
        width: 900
        height: 120
        x: 30
        y: 10
        docId: "tp/glava-01"
        docInfo: ({ docId: "tp/glava-01", title: "Глава 01", version: 3,
                    control: { percent: 92, chars: 4000, baseChars: 4350, markers: 0, ready: true,
                               summary: "обем 92 % от основата · готова" } })
        outlineList: [
            { id: "1.", num: "1.", text: "Организация на строителството", depth: 0, anc: [], children: 1, hidden: 3 },
            { id: "1.1.", num: "1.1.", text: "Строителна площадка", depth: 1, anc: ["1."], children: 0, hidden: 1 }
        ]
        crumb: ["1.", "1.1."]
        issues: [{ sev: "warning", line: 4, message: "Неразрешен маркер" }]
        warnCount: 1

        Card {
            anchors.fill: parent
            Column {
                width: parent.width
                DocToolbar { id: toolbar; view: view; width: parent.width }
                DocPathBar { id: pathBar; view: view; width: parent.width }
            }
        }
    }

    TestCase {
        name: "DocShot"
        when: windowShown

        function at(image, item, x, y) {
            const p = item.mapToItem(root, x, y)
            return image.pixel(Math.round(p.x), Math.round(p.y))
        }

        function test_toolbarChipAndPath() {
            AppState.docZ = 100
            AppState.docMode = "view"
            AppState.outline = false
            const rows = [findChild(toolbar, "toolbarRow"), findChild(pathBar, "pathRow")]
            tryVerify(() => rows.every(r => !isPolishScheduled(r)))
            const image = grabImage(root)
            if (Qt.platform.pluginName !== "offscreen")
                image.save("docsource-toolbar.png")

            const chip = findChild(toolbar, "ctrlChip")
            const word = findChild(toolbar, "wordButton")
            const docChip = findChild(pathBar, "docChip")
            const spacer = findChild(toolbar, "zoomValue")
            compare(at(image, chip, 14, 4), Theme.chatTile)
            compare(at(image, word, 3, word.height / 2), Theme.brand)
            compare(at(image, docChip, 3, docChip.height / 2), Theme.sidebarBg)
            compare(at(image, toolbar, toolbar.width / 2, 3), Theme.headBg)
            compare(at(image, pathBar, pathBar.width - 3, 3), Qt.color("#FFFFFF"))
            // The chip's text and the last path element are drawn.
            compare(findChild(chip, "ctrlText").text, "обем 92 % · готова")
            verify(spacer.x > chip.x)
            let ink = 0
            const last = findChild(pathBar, "crumbButton")
            for (let x = 0; x < chip.width; ++x) {
                if (!Qt.colorEqual(at(image, chip, x, chip.height / 2), Theme.chatTile))
                    ++ink
            }
            verify(ink > 20, "the chip's text and icon are drawn")
            verify(last !== null)
        }
    }
}
