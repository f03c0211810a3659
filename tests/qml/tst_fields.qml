import QtQuick
import QtTest
import ZMOffice

// TestCase itself is never shown: the controls go on a visible stage.
Item {
    id: tc
    width: 500
    height: 500

    TestCase {
        name: "Fields"
        when: windowShown

        Component { id: combo; PComboBox { width: 220 } }
        Component { id: field; PTextField { width: 200 } }

        readonly property var models: [
            { id: "claude-opus", name: "Claude Opus", contextWindow: 200000, vision: true },
            { id: "deepseek-chat", name: "DeepSeek Chat", contextWindow: 131072, vision: false },
            { id: "book-1", name: "Лист 1" },
        ]

        function entriesOf(box) {
            const list = box.popup.contentItem
            const found = []
            for (let i = 0; i < list.contentItem.children.length; ++i) {
                const c = list.contentItem.children[i]
                if (c.objectName === "entry")
                    found.push(c)
            }
            return found.sort((a, b) => a.index - b.index)
        }

        function test_contextLabel_data() {
            return [
                { tag: "1000000", n: 1000000, label: "1M" },
                { tag: "1048576", n: 1048576, label: "1M" },
                { tag: "1500000", n: 1500000, label: "1.5M" },
                { tag: "2250000", n: 2250000, label: "2.3M" },
                { tag: "128000", n: 128000, label: "128K" },
                { tag: "131072", n: 131072, label: "131K" },
                { tag: "200000", n: 200000, label: "200K" },
                { tag: "999500 rounds to 1000K", n: 999500, label: "1000K" },
                { tag: "999999", n: 999999, label: "1000K" },
                { tag: "1000", n: 1000, label: "1K" },
                { tag: "0", n: 0, label: "" },
                { tag: "missing", n: undefined, label: "" },
                { tag: "512", n: 512, label: "512" },
            ]
        }
        function test_contextLabel(row) {
            const box = createTemporaryObject(combo, tc)
            compare(box.contextLabel(row.n), row.label)
        }

        function test_boxText() {
            const box = createTemporaryObject(combo, tc, { model: models, currentIndex: 1,
                                                          fallbackText: "Стар модел" })
            compare(findChild(box, "boxText").text, "DeepSeek Chat")
            compare(box.currentValue, "deepseek-chat")
            box.currentIndex = -1
            compare(findChild(box, "boxText").text, "Стар модел")
            box.fallbackText = ""
            compare(findChild(box, "boxText").text, "")
        }

        function test_entries() {
            const box = createTemporaryObject(combo, tc, { model: models, currentIndex: 0 })
            compare(entriesOf(box).length, 0)
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            tryVerify(() => entriesOf(box).length === 3)
            const entries = entriesOf(box)
            const details = entries.map(e => findChild(e, "entryDetail").text)
            compare(details, ["claude-opus · 200K контекст · изображения",
                              "deepseek-chat · 131K контекст", "book-1"])
            const first = findChild(entries[0], "entryName")
            compare(first.weight, 600)
            verify(Qt.colorEqual(first.color, Theme.brandDark))
            compare(findChild(entries[1], "entryName").weight, 500)
            compare(findChild(entries[0], "entryDetail").font.family, Theme.mono)
            compare(box.popup.height, Math.min(320, box.popup.contentItem.contentHeight + 8))
            box.popup.close()
            tryCompare(box.popup, "visible", false)
            compare(entriesOf(box).length, 0)
        }

        function test_noCurrentEntryWithoutIndex() {
            const box = createTemporaryObject(combo, tc, { model: models, currentIndex: -1 })
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            tryVerify(() => entriesOf(box).length === 3)
            for (const e of entriesOf(box))
                compare(findChild(e, "entryName").weight, 500)
        }

        function test_longListCapped() {
            const many = []
            for (let i = 0; i < 30; ++i)
                many.push({ id: "m" + i, name: "Модел " + i })
            const box = createTemporaryObject(combo, tc, { model: many, currentIndex: 0 })
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            compare(box.popup.height, 320)
            const list = box.popup.contentItem
            verify(list.contentHeight > list.height)
        }

        // Open or reached by keyboard: a 1.5 px brand border, and the arrow turns.
        function test_boxBorder() {
            const box = createTemporaryObject(combo, tc, { model: models, currentIndex: 0 })
            const bg = findChild(box, "background")
            compare(bg.border.width, 1)
            verify(Qt.colorEqual(bg.border.color, Theme.line))
            box.popup.open()
            tryCompare(box.popup, "opened", true)
            compare(bg.border.width, 1.5)
            verify(Qt.colorEqual(bg.border.color, Theme.brand))
            tryCompare(findChild(box, "indicator"), "rotation", 180)
            box.popup.close()
            tryCompare(box.popup, "visible", false)
            box.forceActiveFocus(Qt.MouseFocusReason)
            compare(bg.border.width, 1)
            tc.forceActiveFocus()
            box.forceActiveFocus(Qt.TabFocusReason)
            compare(bg.border.width, 1.5)
        }

        function test_mouseChoiceActivates() {
            const box = createTemporaryObject(combo, tc, { model: models, currentIndex: 0 })
            const spy = createTemporaryObject(signalSpy, tc, { target: box, signalName: "activated" })
            mouseClick(box)
            tryCompare(box.popup, "opened", true)
            tryVerify(() => entriesOf(box).length === 3)
            const entries = entriesOf(box)
            waitForRendering(entries[1])
            mouseClick(entries[1])
            tryCompare(box.popup, "visible", false)
            compare(spy.count, 1)
            compare(box.currentValue, "deepseek-chat")
            const bg = findChild(box, "background")
            compare(bg.border.width, 1)
            verify(Qt.colorEqual(bg.border.color, Theme.line))
        }

        Component { id: signalSpy; SignalSpy {} }

        function test_field_data() {
            return [
                { tag: "light", dark: false, text: Theme.ink, fill: "#FFFFFF", off: Theme.sidebarBg,
                  placeholder: "#AEB5C0", focus: Theme.brand, idle: Theme.line },
                { tag: "dark", dark: true, text: "#FFFFFF", fill: Theme.pcDark.cmp, off: Theme.dark3,
                  placeholder: Theme.darkFaint, focus: Theme.brandSoft, idle: Theme.pcDark.cmpBorder },
            ]
        }
        function test_field(row) {
            const f = createTemporaryObject(field, tc, { dark: row.dark, text: "x" })
            const bg = findChild(f, "background")
            compare(f.implicitHeight, 36)
            compare([f.leftPadding, f.rightPadding, f.topPadding, f.bottomPadding], [12, 12, 8, 8])
            verify(Qt.colorEqual(f.color, row.text))
            verify(Qt.colorEqual(f.placeholderTextColor, row.placeholder))
            verify(Qt.colorEqual(f.selectionColor, Theme.brand))
            verify(Qt.colorEqual(bg.color, row.fill))
            verify(Qt.colorEqual(bg.border.color, row.idle))
            compare(bg.border.width, 1)
            f.forceActiveFocus()
            compare(bg.border.width, 1.5)
            tryVerify(() => Qt.colorEqual(bg.border.color, row.focus))
            f.focus = false
            f.enabled = false
            verify(Qt.colorEqual(bg.color, row.off))
            verify(Qt.colorEqual(f.color, row.text))
        }

        // The colour animates over 80 ms; the width does not.
        function test_fieldFocusAnimates() {
            const f = createTemporaryObject(field, tc)
            const bg = findChild(f, "background")
            f.forceActiveFocus()
            compare(bg.border.width, 1.5)
            verify(!Qt.colorEqual(bg.border.color, Theme.brand))
            tryVerify(() => Qt.colorEqual(bg.border.color, Theme.brand), 1000)
        }
    }
}
