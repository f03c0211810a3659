import QtQuick
import QtTest
import ZMOffice

// TestCase itself is never shown: the controls go on a visible stage.
Item {
    id: tc
    width: 460
    height: 300

    TestCase {
        name: "FolderRowAndTableHeader"
        when: windowShown

        Component { id: row; FolderRow { width: 460 } }
        Component { id: header; TableHeader {} }

        function recordOf(fields) {
            const base = { id: "f1", name: "Оферти 2024", path: "/home/u/Оферти 2024",
                           shared: false, available: true, reading: false, prices: "" }
            return Object.assign(base, fields)
        }

        function init() { Folders.reset() }

        function test_available_data() {
            return [
                { tag: "available", available: true, glyph: "folder",
                  path: "/home/u/Оферти 2024", colour: Theme.faint },
                { tag: "gone", available: false, glyph: "warning",
                  path: "Папката не е намерена — закачете я отново", colour: Theme.brandDark },
            ]
        }
        function test_available(r) {
            const f = createTemporaryObject(row, tc, { folder: recordOf({ available: r.available }) })
            compare(findChild(f, "tileIcon").name, r.glyph)
            const path = findChild(f, "path")
            compare(path.text, r.path)
            verify(Qt.colorEqual(path.color, r.colour))
            compare(path.elide, Text.ElideMiddle)
            compare(findChild(f, "name").elide, Text.ElideMiddle)
            verify(findChild(f, "scopeBtn").visible)
            verify(findChild(f, "removeBtn").visible)
        }

        function test_pricesAndReading() {
            const f = createTemporaryObject(row, tc, { folder: recordOf({}) })
            const prices = findChild(f, "prices")
            verify(!prices.visible)
            verify(!findChild(f, "spinner").visible)
            const shortHeight = f.implicitHeight
            f.folder = recordOf({ reading: true, prices: Array(30).fill("412 цени от 9 сметки").join(" ") })
            verify(findChild(f, "spinner").visible)
            verify(prices.visible)
            tryVerify(() => prices.lineCount > 1)
            tryVerify(() => f.implicitHeight > shortHeight)
        }

        function test_scope_data() {
            return [
                { tag: "own folder becomes shared", shared: false, orderId: "o1",
                  label: "Този обект", call: [["setShared", "f1", true, "o1"]] },
                { tag: "own folder without order", shared: false, orderId: "",
                  label: "Този обект", call: [["setShared", "f1", true, ""]] },
                { tag: "shared folder bound to the order", shared: true, orderId: "o1",
                  label: "Всички обекти", call: [["setShared", "f1", false, "o1"]] },
                { tag: "shared folder without order stays", shared: true, orderId: "",
                  label: "Всички обекти", call: [] },
            ]
        }
        function test_scope(r) {
            const f = createTemporaryObject(row, tc,
                { folder: recordOf({ shared: r.shared }), orderId: r.orderId })
            const btn = findChild(f, "scopeBtn")
            const label = findChild(f, "scopeText")
            compare(label.text, r.label)
            verify(Qt.colorEqual(btn.baseColor, r.shared ? Theme.selBg : "#FFFFFF"))
            verify(Qt.colorEqual(label.color, r.shared ? Theme.brand : Theme.ink2))
            compare(btn.tip, r.shared ? "Важи за всички обекти — щракнете, за да е само за този"
                                      : "Важи само за този обект — щракнете, за да е за всички")
            waitForRendering(f)
            mouseClick(btn)
            compare(Folders.calls, r.call)
        }

        function test_remove() {
            const f = createTemporaryObject(row, tc, { folder: recordOf({ id: "f9" }), orderId: "o1" })
            const btn = findChild(f, "removeBtn")
            compare(btn.tip, "Махни от списъка (папката на диска не се пипа)")
            compare(btn.icon, "close")
            compare(btn.iconSize, 16)
            waitForRendering(f)
            mouseClick(btn)
            compare(Folders.calls, [["remove", "f9"]])
        }

        // The font keeps letter spacing in 1/64 px steps.
        function test_tableHeader() {
            const h = createTemporaryObject(header, tc, { text: "цена", height: 40 })
            compare(h.text, "цена")
            compare(h.font.capitalization, Font.AllUppercase)
            fuzzyCompare(h.font.letterSpacing, 0.42, 1 / 64)
            compare(h.weight, 600)
            compare(h.font.weight, 600)
            compare(h.size, 10.5)
            compare(h.verticalAlignment, Text.AlignVCenter)
            verify(Qt.colorEqual(h.color, Theme.muted))
            h.dark = true
            verify(Qt.colorEqual(h.color, Theme.darkMuted))
            const lower = createTemporaryObject(header, tc, { text: "цена" })
            const upper = createTemporaryObject(header, tc, { text: "ЦЕНА" })
            compare(lower.implicitWidth, upper.implicitWidth)
        }

        function test_tableHeaderOwnSpacing() {
            const h = createTemporaryObject(header, tc, { text: "група", "font.letterSpacing": 0.63 })
            fuzzyCompare(h.font.letterSpacing, 0.63, 1 / 64)
        }
    }
}
