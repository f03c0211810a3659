import QtQuick
import QtTest
import ZMOffice

// TestCase itself is never shown: the controls go on a visible stage.
Item {
    id: tc
    width: 500
    height: 200

    TestCase {
        name: "SegmentedTabs"
        when: windowShown

        Component { id: tabs; SegmentedTabs {} }
        Component { id: spy; SignalSpy { signalName: "selected" } }

        readonly property var three: [
            { id: "a", label: "Преглед", icon: "visibility" },
            { id: "b", label: "Код" },
            { id: "c", label: "Проверка на документа", icon: "" },
        ]

        function tabsOf(t) {
            const found = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const c = item.children[i]
                    if (c.objectName === "tab")
                        found.push(c)
                    else
                        walk(c)
                }
            }
            walk(t)
            return found
        }
        function labelOf(tab) { return findChild(tab, "label") }

        function test_emptyTrack() {
            const t = createTemporaryObject(tabs, tc, { model: [] })
            compare(t.width, 6)
            compare(t.height, 36)
            verify(Qt.colorEqual(t.color, Theme.tabsBg))
            compare(t.radius, 9)
        }

        function test_activeLook() {
            const t = createTemporaryObject(tabs, tc, { model: three, current: "b" })
            const all = tabsOf(t)
            compare(all.length, 3)
            const active = labelOf(all[1])
            verify(Qt.colorEqual(active.color, "#1F4478"), String(active.color))
            compare(active.weight, 600)
            compare(active.size, 12.5)
            verify(Qt.colorEqual(all[1].color, "#FFFFFF"))
            for (const i of [0, 2]) {
                verify(Qt.colorEqual(labelOf(all[i]).color, Theme.muted))
                compare(labelOf(all[i]).weight, 500)
                verify(Qt.colorEqual(all[i].color, "transparent"))
            }
            compare(all[1].radius, 7)
            compare(all[1].height, 30)
            compare(t.height, 36)
        }

        function test_activeById_data() {
            return [
                { tag: "no match", model: [{ id: "a", label: "A" }], current: "x", active: [false] },
                { tag: "numeric id never active", model: [{ id: 1, label: "1" }, { id: "1", label: "1" }],
                  current: "1", active: [false, true] },
                { tag: "duplicate ids both active", model: [{ id: "a", label: "A" }, { id: "a", label: "B" }],
                  current: "a", active: [true, true] },
            ]
        }
        function test_activeById(row) {
            const t = createTemporaryObject(tabs, tc, { model: row.model, current: row.current })
            const all = tabsOf(t)
            compare(all.map(x => x.active), row.active)
            compare(all.map(x => labelOf(x).weight), row.active.map(a => a ? 600 : 500))
        }

        // The control keeps no selection: a click only reports the tab's id,
        // also for the tab that is already current.
        function test_clicks() {
            const t = createTemporaryObject(tabs, tc, { model: three, current: "a" })
            const s = createTemporaryObject(spy, tc, { target: t })
            waitForRendering(t)
            const all = tabsOf(t)
            mouseClick(all[2])
            compare(s.count, 1)
            compare(s.signalArguments[0][0], "c")
            compare(t.current, "a")
            verify(all[0].active)
            mouseClick(all[0])
            compare(s.count, 2)
            compare(s.signalArguments[1][0], "a")
        }

        function test_widths() {
            const t = createTemporaryObject(tabs, tc, { model: three })
            waitForRendering(t)
            let all = tabsOf(t)
            const label = labelOf(all[1])
            compare(all[1].width, label.implicitWidth + 28)
            // the icon of 17 px and a gap of 7 px come before the label
            compare(all[0].width, labelOf(all[0]).implicitWidth + 17 + 7 + 28)
            // the layout may round each tab's width up to a whole pixel
            fuzzyCompare(t.implicitWidth, all.reduce((w, x) => w + x.width, 0) + 2 * 2 + 6, 3)

            t.fillWidth = true
            t.width = 400
            waitForRendering(t)
            all = tabsOf(t)
            compare(all[0].width, all[1].width)
            compare(all[1].width, all[2].width)
            fuzzyCompare(all[0].width * 3 + 4, 400 - 6, 0.01)
        }

        function test_compactModelKeepsCurrent() {
            const t = createTemporaryObject(tabs, tc, { model: three, current: "c" })
            t.model = three.map(e => ({ id: e.id, label: e.label.substring(0, 3) }))
            const all = tabsOf(t)
            compare(all.length, 3)
            verify(all[2].active)
            compare(labelOf(all[2]).text, "Про")
        }
    }
}
