import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import QtTest
import ZMOffice

// TestCase itself is never shown: the controls go on a visible stage.
Item {
    id: tc
    width: 400
    height: 400

    TestCase {
        name: "Frames"
        when: windowShown

        Component { id: shadowRect; ShadowRect { width: 100; height: 60 } }
        Component { id: dashedRect; DashedRect {} }
        Component { id: dashedLine; DashedLine {} }
        Component { id: scrollBar; PScrollBar { orientation: Qt.Vertical; height: 100 } }
        Component { id: box; Rectangle { width: 50; height: 50; opacity: 0.3 } }
        Component { id: riseIn; RiseIn {} }

        // The shadow lies under the box, offset down, blurred by up to 32 px.
        function test_shadowDefaults() {
            const s = createTemporaryObject(shadowRect, tc)
            const effect = findChild(s, "effect")
            const visibleBox = findChild(s, "box")
            fuzzyCompare(effect.blur, 0.6 * 32, 0.001)
            compare([effect.x, effect.y, effect.width, effect.height], [0, 6, 100, 60])
            compare(effect.radius, 0)
            verify(!effect.squareBottom)
            verify(Qt.colorEqual(effect.color, Qt.rgba(0x10 / 255, 0x20 / 255, 0x40 / 255, 0.15)))
            verify(Qt.colorEqual(visibleBox.color, "#FFFFFF"))
            compare(visibleBox.border.width, 0)
            compare(visibleBox.topLeftRadius, 0)
            compare(visibleBox.bottomRightRadius, 0)
        }

        function test_squareBottom() {
            const s = createTemporaryObject(shadowRect, tc, { radius: 12, squareBottom: true })
            const r = findChild(s, "box")
            compare([r.topLeftRadius, r.topRightRadius, r.bottomLeftRadius, r.bottomRightRadius],
                    [12, 12, 0, 0])
            const effect = findChild(s, "effect")
            compare(effect.radius, 12)
            verify(effect.squareBottom)
            s.squareBottom = false
            compare(findChild(s, "box").bottomLeftRadius, 12)
            verify(!effect.squareBottom)
        }

        // A half-transparent box casts a shadow of half the strength.
        function test_shadowFollowsProperties() {
            const s = createTemporaryObject(shadowRect, tc,
                { offsetY: -8, blur: 0, shadowColor: "#000000", shadowOpacity: 0.5,
                  color: "#33383F", borderColor: "#D6DDE8", borderWidth: 1 })
            const effect = findChild(s, "effect")
            compare(effect.y, -8)
            compare(effect.blur, 0)
            verify(Qt.colorEqual(effect.color, Qt.rgba(0, 0, 0, 0.5)))
            const b = findChild(s, "box")
            verify(Qt.colorEqual(b.color, "#33383F"))
            verify(Qt.colorEqual(b.border.color, "#D6DDE8"))
            compare(b.border.width, 1)
            s.color = Qt.rgba(1, 1, 1, 0.5)
            verify(Qt.colorEqual(effect.color, Qt.rgba(0, 0, 0, 0.25)))
            s.width = 140
            compare(effect.width, 140)
        }

        function test_childAboveBox() {
            const s = createTemporaryQmlObject(
                "import QtQuick; import ZMOffice; ShadowRect { width: 50; height: 50; "
                + "property alias child: c; Rectangle { id: c } }", tc)
            const kids = Array.from({ length: s.children.length }, (_, i) => s.children[i])
            verify(kids.indexOf(s.child) > kids.indexOf(findChild(s, "box")))
        }

        function test_card() {
            const c = createTemporaryQmlObject(
                "import QtQuick; import ZMOffice; Card { width: 200; height: 100; "
                + "property alias child: c; Rectangle { id: c; anchors.fill: parent } }", tc)
            verify(Qt.colorEqual(c.color, "#FFFFFF"))
            verify(Qt.colorEqual(c.border.color, Theme.line))
            compare(c.border.width, 1)
            compare([c.topLeftRadius, c.topRightRadius, c.bottomLeftRadius, c.bottomRightRadius],
                    [10, 10, 0, 0])
            const inner = findChild(c, "inner")
            compare(c.child.parent, inner)
            verify(inner.clip)
            const r = c.child.mapToItem(c, 0, 0, c.child.width, c.child.height)
            compare([r.x, r.y, r.width, r.height], [1, 1, 198, 99])
        }

        function test_darkPanelHeaderData_data() {
            return [
                { tag: "one item", header: "headerData: PText { text: 'a' }", count: 1 },
                { tag: "a list", header: "headerData: [PText { text: 'a' }, PText { text: 'b' }]", count: 2 },
            ]
        }
        function test_darkPanelHeaderData(row) {
            const p = createTemporaryQmlObject(
                "import QtQuick; import ZMOffice; DarkPanel { width: 300; height: 200; "
                + row.header + "\n Rectangle { objectName: 'content'; anchors.fill: parent } }", tc)
            const hdr = findChild(p, "hdr")
            compare(hdr.children.length, row.count)
            compare(hdr.children[0].text, "a")
            if (row.count === 2)
                compare(hdr.children[1].text, "b")
            const content = findChild(p, "content")
            compare(content.parent, findChild(p, "body"))
            waitForRendering(p)
            compare(content.height, 200 - 42)
            verify(content.parent.clip)
        }

        // The panel rises in when created and on every showing after that.
        function test_darkPanelRisesOnShow() {
            const p = createTemporaryQmlObject(
                "import QtQuick; import ZMOffice; DarkPanel { width: 300; height: 100; visible: false; "
                + "transform: Rotation { angle: 10 } }", tc)
            compare(p.transform.length, 1)
            verify(p.transform[0] instanceof Translate)
            tryCompare(p, "opacity", 1)
            p.visible = true
            verify(p.opacity < 1)
            tryCompare(p, "opacity", 1)
            p.visible = false
            compare(p.opacity, 1)
            p.visible = true
            verify(p.opacity < 1)
        }

        function test_riseInPlays() {
            const target = createTemporaryObject(box, tc)
            const r = createTemporaryObject(riseIn, tc, { target: target })
            compare(target.transform.length, 1)
            compare(target.transform[0], r.shift)
            verify(r.running)
            verify(target.opacity < 0.3)
            verify(r.shift.y > 0 && r.shift.y <= 6)
            tryCompare(r, "running", false)
            compare(target.opacity, 1)
            compare(r.shift.y, 0)
        }

        function test_riseInOnDemand() {
            const target = createTemporaryObject(box, tc)
            const r = createTemporaryObject(riseIn, tc, { target: target, autoStart: false, distance: -10 })
            verify(!r.running)
            compare(target.transform[0], r.shift)
            compare(r.shift.y, 0)
            compare(target.opacity, 0.3)
            r.restart()
            verify(r.shift.y < 0 && r.shift.y >= -10)
            tryCompare(r, "running", false)
            compare(r.shift.y, 0)
        }

        function test_riseInWithoutTarget() {
            const r = createTemporaryObject(riseIn, tc)
            verify(!r.running)
            const target = createTemporaryObject(box, tc)
            r.target = target
            r.start()
            compare(target.transform.length, 0)
            tryCompare(target, "opacity", 1)
        }

        function listOf(v) {
            const a = []
            for (let i = 0; i < v.length; ++i)
                a.push(v[i])
            return a
        }

        function pathBox(shape) {
            let path = null
            for (let i = 0; i < shape.data.length; ++i) {
                if (shape.data[i] instanceof ShapePath)
                    path = shape.data[i]
            }
            const xs = [path.startX], ys = [path.startY]
            for (let i = 0; i < path.pathElements.length; ++i) {
                xs.push(path.pathElements[i].x)
                ys.push(path.pathElements[i].y)
            }
            const x = Math.min(...xs), y = Math.min(...ys)
            return { path: path, x: x, y: y, w: Math.max(...xs) - x, h: Math.max(...ys) - y }
        }

        function test_dashedRect_data() {
            return [
                { tag: "100x40", w: 100, h: 40, box: [0.75, 0.75, 98.5, 38.5] },
                { tag: "1x1", w: 1, h: 1, box: [0.75, 0.75, 0, 0] },
                { tag: "thin", w: 50, h: 1, box: [0.75, 0.75, 48.5, 0] },
            ]
        }
        function test_dashedRect(row) {
            const d = createTemporaryObject(dashedRect, tc, { width: row.w, height: row.h })
            const b = pathBox(d)
            compare([b.x, b.y, b.w, b.h], row.box)
            verify(Qt.colorEqual(b.path.strokeColor, "#2B5797"))
            compare(b.path.strokeWidth, 1.5)
            compare(b.path.strokeStyle, ShapePath.DashLine)
            compare(listOf(b.path.dashPattern), [3, 2])
            verify(Qt.colorEqual(b.path.fillColor, "transparent"))
        }

        function test_dashedRectRestyles() {
            const d = createTemporaryObject(dashedRect, tc, { width: 100, height: 40, radius: 8 })
            d.strokeColor = "#BE3E3A"
            d.strokeWidth = 2
            d.dashPattern = [4, 3]
            d.fillColor = "#EEF3F9"
            const b = pathBox(d)
            verify(Qt.colorEqual(b.path.strokeColor, "#BE3E3A"))
            compare(listOf(b.path.dashPattern), [4, 3])
            verify(Qt.colorEqual(b.path.fillColor, "#EEF3F9"))
            compare([b.x, b.y, b.w, b.h], [1, 1, 98, 38])
            // a rounded corner starts the top edge one radius in
            compare(b.path.startX, 1 + 8)
        }

        function test_dashedLine() {
            const l = createTemporaryObject(dashedLine, tc, { width: 120, lineWidth: 1.5, dashPattern: [1, 2] })
            compare(l.height, 1.5)
            const b = pathBox(l)
            compare([b.x, b.y, b.w, b.h], [0, 0.75, 120, 0])
            compare(b.path.capStyle, ShapePath.FlatCap)
            compare(listOf(b.path.dashPattern), [1, 2])
            verify(Qt.colorEqual(b.path.strokeColor, "#E1E6EE"))
            const d = createTemporaryObject(dashedLine, tc)
            compare(d.height, 1)
            compare(pathBox(d).w, 0)
        }

        function test_scrollBar_data() {
            return [
                { tag: "content fits", size: 1, policy: ScrollBar.AsNeeded, shown: false },
                { tag: "content larger", size: 0.99, policy: ScrollBar.AsNeeded, shown: true },
                { tag: "always on", size: 1, policy: ScrollBar.AlwaysOn, shown: true },
            ]
        }
        function test_scrollBar(row) {
            const s = createTemporaryObject(scrollBar, tc, { size: row.size, policy: row.policy })
            compare(s.contentItem.opacity, row.shown ? 1 : 0)
            verify(Qt.colorEqual(s.contentItem.color, "#C9D2DF"))
            s.dark = true
            verify(Qt.colorEqual(s.contentItem.color, "#4A5059"))
            compare(s.background, null)
            compare(s.padding, 2)
            compare(s.contentItem.radius, 3)
            compare(s.implicitWidth, 10)
        }
    }
}
