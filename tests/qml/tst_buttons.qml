import QtQuick
import QtTest
import ZMOffice

// TestCase itself is never shown: the controls go on a visible stage.
Item {
    id: tc
    width: 400
    height: 300

    TestCase {
        name: "Buttons"
        when: windowShown

        Component { id: hoverButton; HoverButton { width: 100; height: 40 } }
        Component { id: pButton; PButton {} }
        Component { id: iconButton; IconButton {} }
        Component { id: spy; SignalSpy { signalName: "clicked" } }

        function clickSpy(target) {
            return createTemporaryObject(spy, tc, { target: target })
        }

        function test_variants_data() {
            return [
                { tag: "primary", variant: "primary", base: "#2B5797", border: 0, fg: "#FFFFFF" },
                { tag: "secondary", variant: "secondary", base: "#FFFFFF", border: 1,
                  borderColor: "#D6DDE8", fg: "#1C2433" },
                { tag: "empty looks secondary", variant: "", base: "#FFFFFF", border: 1,
                  borderColor: "#D6DDE8", fg: "#1C2433" },
                { tag: "misspelt looks secondary", variant: "primray", base: "#FFFFFF", border: 1,
                  borderColor: "#D6DDE8", fg: "#1C2433" },
                { tag: "ghost", variant: "ghost", base: "transparent", border: 0, fg: "#1C2433",
                  hover: "#E8EFF8" },
                { tag: "danger", variant: "danger", base: "#FFFFFF", border: 1,
                  borderColor: "#F0C9C6", fg: "#BE3E3A", hover: "#FBEDEC" },
            ]
        }
        function test_variants(row) {
            const b = createTemporaryObject(pButton, tc, { text: "Запази", variant: row.variant })
            verify(Qt.colorEqual(b.baseColor, row.base), String(b.baseColor))
            verify(Qt.colorEqual(b.color, row.base))
            compare(b.border.width, row.border)
            if (row.borderColor)
                verify(Qt.colorEqual(b.border.color, row.borderColor))
            verify(Qt.colorEqual(b.fg, row.fg))
            verify(Qt.colorEqual(findChild(b, "label").color, row.fg))
            if (row.hover)
                verify(Qt.colorEqual(b.hoverColor, row.hover))
            compare(b.height, 32)
            compare(b.radius, 8)
            compare(b.pressScale, 0.97)
        }

        function test_primaryHoverIsLighter() {
            const b = createTemporaryObject(pButton, tc, { text: "X", variant: "primary" })
            verify(Qt.colorEqual(b.hoverColor, Qt.lighter(Theme.brand, 1.08)))
            verify(b.hoverColor.hslLightness > Theme.brand.hslLightness)
        }

        function test_label() {
            const b = createTemporaryObject(pButton, tc, { text: "Запази" })
            const label = findChild(b, "label")
            compare(label.text, "Запази")
            compare(label.size, 12.5)
            compare(label.weight, 600)
            tryCompare(b, "implicitWidth", label.implicitWidth + 24)
        }

        // Busy adds a 15 px spinner and a 6 px gap to a button without an icon,
        // and swaps it for the 16 px icon of one that has one.
        function test_busyWidth_data() {
            return [
                { tag: "no icon", icon: "", growth: 21 },
                { tag: "with icon", icon: "save", growth: -1 },
            ]
        }
        function test_busyWidth(row) {
            const b = createTemporaryObject(pButton, tc, { text: "X", icon: row.icon })
            waitForRendering(b)
            const before = b.implicitWidth
            b.busy = true
            tryCompare(b, "implicitWidth", before + row.growth)
            b.busy = false
            tryCompare(b, "implicitWidth", before)
        }

        function test_busyStillClicks() {
            const b = createTemporaryObject(pButton, tc, { text: "X", busy: true })
            const clicks = clickSpy(b)
            mouseClick(b)
            compare(clicks.count, 1)
            compare(b.opacity, 1)
        }

        function test_notInteractive() {
            const b = createTemporaryObject(pButton, tc, { text: "X", interactive: false })
            const clicks = clickSpy(b)
            compare(b.opacity, 0.5)
            mouseMove(b)
            verify(!b.hovered)
            mousePress(b)
            compare(b.scale, 1)
            mouseRelease(b)
            mouseClick(b)
            compare(clicks.count, 0)
            b.interactive = true
            compare(b.opacity, 1)
            mouseClick(b)
            compare(clicks.count, 1)
        }

        // Only interactive dims; the item's own enabled stops input at full opacity.
        function test_disabledKeepsOpacity() {
            const b = createTemporaryObject(pButton, tc, { text: "X", enabled: false })
            const clicks = clickSpy(b)
            compare(b.opacity, 1)
            mouseClick(b)
            compare(clicks.count, 0)
        }

        function test_hoverAndPress() {
            const b = createTemporaryObject(hoverButton, tc,
                                            { baseColor: "#FFFFFF", hoverColor: "#E8EFF8", pressScale: 0.9 })
            mouseMove(b)
            verify(b.hovered)
            tryVerify(() => Qt.colorEqual(b.color, "#E8EFF8"), 1000)
            mousePress(b)
            verify(b.pressed)
            tryCompare(b, "scale", 0.9)
            mouseRelease(b)
            tryCompare(b, "scale", 1)
            mouseMove(tc, 390, 290)
            verify(!b.hovered)
            tryVerify(() => Qt.colorEqual(b.color, "#FFFFFF"), 1000)
        }

        function test_onlyLeftButtonClicks() {
            const b = createTemporaryObject(hoverButton, tc)
            const clicks = clickSpy(b)
            mouseClick(b, 10, 10, Qt.RightButton)
            compare(clicks.count, 0)
            mouseClick(b, 10, 10, Qt.LeftButton)
            compare(clicks.count, 1)
            compare(b.cursorShape, Qt.PointingHandCursor)
        }

        // A button inside a button takes the clicks on itself; the outer one gets
        // the clicks everywhere else.
        function test_nestedButton() {
            const outer = createTemporaryQmlObject(
                "import ZMOffice; HoverButton { width: 200; height: 40; "
                + "property alias inner: inner; "
                + "IconButton { id: inner; x: 160; y: 5 } }", tc)
            const outerClicks = clickSpy(outer)
            const innerClicks = clickSpy(outer.inner)
            mouseClick(outer.inner)
            compare(innerClicks.count, 1)
            compare(outerClicks.count, 0)
            mouseClick(outer, 20, 20)
            compare(outerClicks.count, 1)
            compare(innerClicks.count, 1)
        }

        // The tooltip follows the pointer whether or not the button takes input,
        // and an empty tip never shows.
        function test_tooltip_data() {
            return [
                { tag: "not interactive", tip: "Първо изберете поръчка", interactive: false, shown: true },
                { tag: "interactive", tip: "Запази", interactive: true, shown: true },
                { tag: "empty tip", tip: "", interactive: true, shown: false },
            ]
        }
        function test_tooltip(row) {
            // no delay here, so the check does not wait for the 600 ms of the button
            const b = createTemporaryQmlObject(
                "import QtQuick; import QtQuick.Controls; import ZMOffice; "
                + "PButton { text: 'X'; property bool tipShown: ToolTip.visible; "
                + "property string tipText: ToolTip.text; ToolTip.delay: 0 }", tc)
            b.tip = row.tip
            b.interactive = row.interactive
            verify(!b.tipShown)
            mouseMove(b)
            tryCompare(b, "tipShown", row.shown)
            compare(b.tipText, row.tip)
            mouseMove(tc, tc.width - 1, tc.height - 1)
            tryCompare(b, "tipShown", false)
        }

        function test_tooltipDelay() {
            const b = createTemporaryQmlObject(
                "import QtQuick; import QtQuick.Controls; import ZMOffice; "
                + "HoverButton { property int tipDelay: ToolTip.delay }", tc)
            compare(b.tipDelay, 600)
        }

        function test_iconButton() {
            const b = createTemporaryObject(iconButton, tc,
                                            { icon: "close", hoverIconColor: "#BE3E3A", interactive: false })
            compare(b.width, 30)
            compare(b.height, 30)
            compare(b.radius, 7)
            compare(b.opacity, 1)
            const glyph = findChild(b, "glyph")
            compare(glyph.name, "close")
            compare(glyph.size, 18)
            verify(Qt.colorEqual(glyph.color, Theme.muted))
            b.interactive = true
            mouseMove(b)
            verify(Qt.colorEqual(glyph.color, "#BE3E3A"))
            verify(Qt.colorEqual(b.color, "transparent"))
            b.iconRotation = 90
            tryCompare(glyph, "rotation", 90)
        }
    }
}
