import QtQuick
import QtTest
import ZMOffice

// The path bar and the missing-document notice around a fake view: the
// document chip, the path's labels and widths, the fold buttons, and the
// notice's texts and way back.
Item {
    id: root
    width: 1000
    height: 400

    readonly property var outline: [
        { id: "1.", num: "1.", text: "Организация на строителната площадка и временното строителство", depth: 0, anc: [], children: 1, hidden: 6 },
        { id: "1.1.", num: "1.1.", text: "Подготвителни работи преди започване на основните дейности", depth: 1, anc: ["1."], children: 1, hidden: 3 },
        { id: "1.1.1.", num: "1.1.1.", text: "Временно ограждане на строителната площадка по периметъра", depth: 2, anc: ["1.", "1.1."], children: 1, hidden: 2 },
        { id: "1.1.1.1.", num: "1.1.1.1.", text: "Монтаж на рамково фасадно скеле по източната фасада", depth: 3, anc: ["1.", "1.1.", "1.1.1."], children: 0, hidden: 1 }
    ]

    Component {
        id: viewComponent
        FakeDocView {
            width: 900
            height: 400
            Column {
                width: parent.width
                DocPathBar { objectName: "pathBar"; view: parent.parent; width: parent.width }
                DocMissing { objectName: "notice"; view: parent.parent; width: parent.width; height: 300 }
            }
        }
    }

    TestCase {
        name: "DocPathBar"
        when: windowShown

        property var view: null

        function init() {
            AppState.closeAllDocs()
            AppState.openOrderDoc("tp/glava-01")
            AppState.docMode = "view"
            view = createTemporaryObject(viewComponent, root)
            verify(view)
        }

        function part(name) { return findChild(view, name) }
        function crumbs() {
            const bar = part("pathBar")
            const list = []
            const find = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.objectName === "crumb")
                        list.push(c)
                    find(c)
                }
            }
            find(bar)
            return list
        }
        function settle() {
            const row = part("pathRow")
            tryVerify(() => !isPolishScheduled(row))
        }

        function test_chipLabel_data() {
            return [
                { tag: "chapter", info: { docId: "tp/glava-01", title: "Глава 01", version: 3 }, label: "Глава 01 · в. 3" },
                { tag: "whole", info: { docId: "tp", whole: true, title: "Техническо предложение", version: 4 },
                  label: "Техническо предложение · 4 глави" },
                { tag: "no title or version", info: { docId: "x" }, label: " · в. 0" }
            ]
        }
        function test_chipLabel(data) {
            view.docInfo = data.info
            compare(part("docChipText").text, data.label)
        }

        // Four elements at 900 px share 600 px: 150 each, titles cut.
        function test_pathShares() {
            view.outlineList = root.outline
            view.crumb = ["1.", "1.1.", "1.1.1.", "1.1.1.1."]
            settle()
            const list = crumbs()
            compare(list.length, 4)
            for (const c of list) {
                verify(c.width <= 150.01, c.width)
                verify(c.width > 140, c.width)
            }
            const last = findChild(list[3], "crumbButton")
            compare(last.tip, "1.1.1.1. Монтаж на рамково фасадно скеле по източната фасада")
            verify(!part("docStart").visible)
            mouseClick(last)
            compare(view.calls, [["goSection", "1.1.1.1."]])
        }

        function test_emptyPathAndUnknownId() {
            view.outlineList = root.outline
            verify(part("docStart").visible)
            view.crumb = ["9."]
            compare(findChild(crumbs()[0], "crumbButton").tip, " ")
        }

        function test_foldButtons() {
            verify(!part("foldChapters").visible)
            view.outlineList = root.outline
            settle()
            compare(part("foldChapters").tip, "Сгъни до главите")
            compare(part("unfoldAll").tip, "Разгъни всичко")
            mouseClick(part("foldChapters"))
            mouseClick(part("unfoldAll"))
            compare(view.calls, [["foldTo", 0], ["unfoldAll"]])
            AppState.docMode = "source"
            verify(!part("foldChapters").visible && !part("unfoldAll").visible)
        }

        function test_sample() {
            view.sample = true
            view.orderId = ""
            verify(!part("pathBar").visible)
            view.outlineList = root.outline
            verify(part("pathBar").visible)
            verify(!part("docChip").visible)
            verify(part("foldChapters").visible)
        }

        function test_listView() {
            view.listView = true
            view.outlineList = root.outline
            view.docInfo = { docId: "tp/iziskvania", title: "Изисквания към техническото предложение — " + "дълго заглавие ".repeat(80), version: 2 }
            view.crumb = ["1."]
            settle()
            compare(part("docChip").width, view.width - 60)
            compare(crumbs().length, 0)
            verify(!part("docStart").visible)
            verify(!part("foldChapters").visible)
        }

        function test_missing_data() {
            return [
                { tag: "whole proposal", docId: "tp", text: "Техническото предложение още няма глави — те се пишат от чата." },
                { tag: "other", docId: "tp/glava-07", text: "Документът не е намерен в тази поръчка." }
            ]
        }
        function test_missing(data) {
            verify(!part("notice").visible)
            AppState.openOrderDoc(data.docId)
            view.docId = data.docId
            view.docInfo = {}
            view.missing = true
            verify(!part("pathBar").visible)
            verify(part("notice").visible)
            compare(part("missingText").text, data.text)
            compare(findChild(part("backToOrder"), "label").text, "Към обекта")
            mouseClick(part("backToOrder"))
            compare(AppState.docStack, ["tp/glava-01"])
        }
    }
}
