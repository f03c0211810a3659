import QtQuick
import QtTest
import ZMOffice

// A gallery of the controls on the application's background, checked by its
// pixels. It runs offscreen (software rendering) and again under a virtual X
// server with OpenGL; the shadows are pictures, drawn by both.
Item {
    id: gallery
    width: 420
    height: 300

    Rectangle {
        anchors.fill: parent
        color: "#E9EDF3"
    }
    PButton { id: primary; x: 20; y: 20; text: "Запази"; variant: "primary" }
    PButton { id: secondary; x: 140; y: 20; text: "Отказ" }
    PButton { id: danger; x: 260; y: 20; text: "Изтрий"; variant: "danger" }
    ShadowRect { id: shadow; x: 40; y: 100; width: 120; height: 60 }
    Card { id: card; x: 240; y: 100; width: 120; height: 60 }
    DashedRect { id: dashed; x: 40; y: 220; width: 100; height: 40 }
    SegmentedTabs {
        id: tabs
        x: 200; y: 220
        model: [{ id: "a", label: "Преглед" }, { id: "b", label: "Код" }]
        current: "a"
    }

    TestCase {
        name: "Gallery"
        when: windowShown

        property var image: null

        function initTestCase() {
            waitForRendering(gallery)
            image = grabImage(gallery)
        }

        function px(item, x, y) {
            const p = item.mapToItem(gallery, x, y)
            return image.pixel(Math.floor(p.x), Math.floor(p.y))
        }
        function same(c, hex, tolerance) {
            const e = Qt.color(hex)
            const t = (tolerance || 1) / 255
            return Math.abs(c.r - e.r) <= t && Math.abs(c.g - e.g) <= t && Math.abs(c.b - e.b) <= t
        }
        function brightness(c) { return c.r + c.g + c.b }
        // The pixel of an item's area that comes closest to a colour.
        function closest(item, hex) {
            const e = Qt.color(hex)
            let best = null, bestD = 99
            for (let y = 0; y < item.height; ++y) {
                for (let x = 0; x < item.width; ++x) {
                    const c = px(item, x, y)
                    const d = Math.abs(c.r - e.r) + Math.abs(c.g - e.g) + Math.abs(c.b - e.b)
                    if (d < bestD) {
                        bestD = d
                        best = c
                    }
                }
            }
            return best
        }

        function test_buttonsAre32High() {
            for (const b of [primary, secondary, danger])
                compare(b.height, 32)
        }

        function test_primary() {
            verify(same(px(primary, 4, 16), "#2B5797"), String(px(primary, 4, 16)))
            const label = findChild(primary, "label")
            verify(same(closest(label, "#FFFFFF"), "#FFFFFF", 8), "the label is white")
        }

        function test_secondary() {
            verify(same(px(secondary, 0, 16), "#D6DDE8"), String(px(secondary, 0, 16)))
            verify(same(px(secondary, 4, 16), "#FFFFFF"))
        }

        function test_danger() {
            verify(same(px(danger, 4, 16), "#FFFFFF"))
            verify(same(px(danger, 0, 16), "#F0C9C6"))
            const label = findChild(danger, "label")
            const c = closest(label, "#BE3E3A")
            verify(same(c, "#BE3E3A", 10), "the label is #BE3E3A, closest " + c)
        }

        function test_activeTabLabel() {
            const label = findChild(tabs, "label")
            const c = closest(label, "#1F4478")
            verify(same(c, "#1F4478", 10), "closest " + c)
        }

        // Below the box its shadow, darkest near the box and fading out
        // within the blur; above it only the blur's thin edge.
        function test_shadow() {
            verify(same(px(shadow, 60, 30), "#FFFFFF"))
            const background = px(gallery, 5, gallery.height - 5)
            verify(same(background, "#E9EDF3"))
            const near = px(shadow, 60, shadow.height + 2)
            const far = px(shadow, 60, shadow.height + 14)
            verify(brightness(near) < brightness(background) - 0.02,
                   "3 px below the box " + near + " is not darker than " + background)
            verify(brightness(near) < brightness(far) && brightness(far) < brightness(background),
                   "the shadow fades: " + near + ", " + far + ", " + background)
            verify(same(px(shadow, 60, shadow.height + 6 + 20), "#E9EDF3"), "past the blur")
            const above = px(shadow, 60, -2)
            verify(brightness(above) > brightness(near), "above " + above + ", below " + near)
        }

        // Rounded at the top, square at the bottom, outlined in Theme.line.
        function test_cardCorners() {
            verify(same(px(card, 0, 0), "#E9EDF3"), String(px(card, 0, 0)))
            verify(same(px(card, card.width - 1, 0), "#E9EDF3"))
            verify(same(px(card, 0, card.height - 1), "#D6DDE8"), String(px(card, 0, card.height - 1)))
            verify(same(px(card, card.width - 1, card.height - 1), "#D6DDE8"))
            verify(same(px(card, 5, 30), "#FFFFFF"))
        }

        // Dashes and gaps along the top edge; nothing filled inside.
        function test_dashes() {
            let dash = 0, gap = 0
            for (let x = 3; x < 90; ++x) {
                const c = px(dashed, x, 0.75)
                if (same(c, "#2B5797", 40))
                    ++dash
                else if (same(c, "#E9EDF3", 40))
                    ++gap
            }
            verify(dash > 20 && gap > 10, "dashes " + dash + ", gaps " + gap)
            verify(same(px(dashed, 50, 20), "#E9EDF3"))
        }
    }
}
