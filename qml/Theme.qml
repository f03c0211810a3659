pragma Singleton
import QtQuick

// The interface's colours and font families, named by role. Constants only:
// there is no switchable theme.
QtObject {
    readonly property string sans: "Onest"
    readonly property string mono: "JetBrains Mono"
    readonly property string serif: "Source Serif Pro"
    readonly property string icons: "Material Symbols Rounded"

    readonly property color brand: "#2B5797"
    readonly property color brandDark: "#1F4478"
    readonly property color brandSoft: "#A9C4EA"
    readonly property color danger: "#BE3E3A"
    readonly property color dangerSoft: "#F2B8B5"
    readonly property color ink: "#1C2433"
    readonly property color ink2: "#3A4558"
    readonly property color muted: "#56627A"
    readonly property color faint: "#8A94A6"
    readonly property color disabled: "#A0A9B8"
    readonly property color ring: "#B7C2D0"
    readonly property color appBg: "#E9EDF3"
    readonly property color sidebarBg: "#F2F7FA"
    readonly property color line: "#D6DDE8"
    readonly property color lineSoft: "#EDF0F5"
    readonly property color headBg: "#F5F7FA"
    readonly property color selBg: "#E0E9F6"
    readonly property color hoverBg: "#E8EFF8"
    readonly property color tabsBg: "#DDE3EC"
    readonly property color paperBg: "#E4E9F0"
    readonly property color dark: "#33383F"
    readonly property color dark2: "#3D434B"
    readonly property color dark3: "#2C3036"
    readonly property color darkCard: "#3B4047"
    readonly property color darkText: "#E6E9EE"
    readonly property color darkSub: "#C4CAD3"
    readonly property color darkMuted: "#AEB5C0"
    readonly property color darkFaint: "#8E96A3"
    readonly property color chatCard: "#F8FAFD"
    readonly property color chatBorder: "#E3E8F0"
    readonly property color chatTile: "#EAF1FA"
    readonly property color chatChip: "#F5F7FB"
    readonly property color userBubble: "#EAF1FB"
    readonly property color userBubbleLine: "#D6E2F3"
    readonly property color ok: "#2F8F5B"
    readonly property color warn: "#B5730A"
    readonly property color warnBg: "#FCF0DB"
    readonly property color dangerBg: "#FDF2F1"
    readonly property color dangerLine: "#F2CDCA"

    // The centre pane's two palettes: the same keys, built once.
    readonly property var pcLight: ({
        bg: "#FFFFFF",
        line: "#E4E9F0",
        icon: "#2B5797",
        accent: "#2B5797",
        title: "#1C2433",
        text: "#56627A",
        sub: "#3A4558",
        muted: "#8A94A6",
        chip: "#ECF2F7",
        dash: Qt.rgba(0x2B / 255, 0x57 / 255, 0x97 / 255, 0.35),
        drop: "#F8FAFC",
        dropHover: "#EEF3F9",
        cmp: "#FFFFFF",
        cmpBorder: "#DCE3EC",
        cmpText: "#1C2433",
        cmpShadow: 0.05,
        attachHover: Qt.rgba(0, 0, 0, 0.05)
    })
    readonly property var pcDark: ({
        bg: "#33383F",
        line: Qt.rgba(1, 1, 1, 0.08),
        icon: "#A9C4EA",
        accent: "#A9C4EA",
        title: "#FFFFFF",
        text: "#AEB5C0",
        sub: "#C4CAD3",
        muted: "#8E96A3",
        chip: Qt.rgba(1, 1, 1, 0.08),
        dash: Qt.rgba(0xA9 / 255, 0xC4 / 255, 0xEA / 255, 0.35),
        drop: Qt.rgba(1, 1, 1, 0.02),
        dropHover: Qt.rgba(0xA9 / 255, 0xC4 / 255, 0xEA / 255, 0.06),
        cmp: "#3D434B",
        cmpBorder: Qt.rgba(1, 1, 1, 0.1),
        cmpText: "#FFFFFF",
        cmpShadow: 0.25,
        attachHover: Qt.rgba(1, 1, 1, 0.08)
    })

    // The colour c with its alpha replaced by a (not multiplied). A tint with
    // transparent turns a colour string into a colour value exactly; lighter()
    // by 1.0 would pass through HSV and shift a channel by a step.
    function alpha(c, a) {
        const v = Qt.tint(c, "transparent")
        return Qt.rgba(v.r, v.g, v.b, a)
    }
}
