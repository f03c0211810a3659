import QtQuick
import QtTest
import ZMOffice

TestCase {
    name: "Theme"

    function test_colours_data() {
        return [
            { tag: "brand", value: Theme.brand, hex: "#2B5797" },
            { tag: "ink", value: Theme.ink, hex: "#1C2433" },
            { tag: "sidebarBg", value: Theme.sidebarBg, hex: "#F2F7FA" },
            { tag: "dangerLine", value: Theme.dangerLine, hex: "#F2CDCA" },
        ]
    }
    function test_colours(row) {
        verify(Qt.colorEqual(row.value, row.hex), row.value + " is not " + row.hex)
    }

    function test_families() {
        compare(Theme.sans, "Onest")
        compare(Theme.mono, "JetBrains Mono")
        compare(Theme.serif, "Source Serif Pro")
        compare(Theme.icons, "Material Symbols Rounded")
    }

    function test_alpha() {
        verify(Qt.colorEqual(Theme.alpha("#2B5797", 0.35), Theme.pcLight.dash))
        verify(Qt.colorEqual(Theme.alpha("#A9C4EA", 0.35), Theme.pcDark.dash))
        // an alpha the colour already had is replaced, not multiplied
        const c = Theme.alpha(Qt.rgba(1, 0, 0, 0.5), 0.2)
        fuzzyCompare(c.a, 0.2, 0.005)
        compare(c.r, 1)
        fuzzyCompare(Theme.alpha("#80FF0000", 1).a, 1, 0.005)
    }

    function test_palettes() {
        const light = Object.keys(Theme.pcLight).sort()
        compare(light.length, 17)
        compare(Object.keys(Theme.pcDark).sort(), light)
        verify(Qt.colorEqual(Theme.pcLight.bg, "#FFFFFF"))
        verify(Qt.colorEqual(Theme.pcDark.cmpBorder, Qt.rgba(1, 1, 1, 0.1)))
        compare(Theme.pcLight.cmpShadow, 0.05)
        compare(Theme.pcDark.cmpShadow, 0.25)
    }

    function test_fontsRegistered() {
        const families = Qt.fontFamilies()
        for (const f of ["Onest", "JetBrains Mono", "Source Serif Pro", "Michroma",
                         "Material Symbols Rounded"])
            verify(families.indexOf(f) >= 0, f + " is not registered")
    }
}
