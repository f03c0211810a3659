import QtQuick
import QtTest
import ZMOffice

// TestCase itself is never shown: the controls go on a visible stage.
Item {
    id: tc
    width: 200
    height: 200

    TestCase {
        name: "Indicators"
        when: windowShown

        Component { id: spinner; Spinner {} }
        Component { id: pulseDot; PulseDot {} }
        Component { id: stateIcon; StateIcon {} }

        // The run/pause switch lives in the application state; these cases need it.
        function requireAppState() {
            if (typeof AppState === "undefined" || AppState === null)
                skip("AppState is not part of this module yet")
            AppState.running = true
        }
        function cleanup() {
            if (typeof AppState !== "undefined" && AppState !== null)
                AppState.running = true
        }

        function dotOf(d) { return findChild(d, "dot") }
        function glyphOf(s) { return findChild(s, "glyph") }

        function test_spinner() {
            const s = createTemporaryObject(spinner, tc)
            compare(s.text, Ui.icon("progress_activity"))
            compare(s.width, 18)
            verify(Ui.icon("progress_activity") !== "")
        }


        function test_dotSize() {
            const d = createTemporaryObject(pulseDot, tc, { dotSize: 9 })
            compare(d.implicitWidth, 9)
            compare(d.implicitHeight, 9)
            compare(d.width, 9)
            compare(dotOf(d).width, 9)
            compare(dotOf(d).height, 9)
            compare(dotOf(d).radius, 4.5)
        }

        function test_dotLook_data() {
            return [
                { tag: "ready", state: "ready", fill: "#2B5797", border: 0 },
                { tag: "done draws like ready", state: "done", fill: "#2B5797", border: 0 },
                { tag: "unknown draws like ready", state: "", fill: "#2B5797", border: 0 },
                { tag: "pending is a ring", state: "pending", fill: "transparent", border: 1.5 },
            ]
        }
        function test_dotLook(row) {
            const d = createTemporaryObject(pulseDot, tc, { state_: row.state })
            verify(Qt.colorEqual(dotOf(d).color, row.fill), String(dotOf(d).color))
            compare(dotOf(d).border.width, row.border)
            verify(Qt.colorEqual(dotOf(d).border.color, Theme.ring))
            verify(!d.pulsing)
        }

        function test_pendingIgnoresColour() {
            const d = createTemporaryObject(pulseDot, tc, { state_: "pending", color: "red" })
            verify(Qt.colorEqual(dotOf(d).color, "transparent"))
            verify(Qt.colorEqual(dotOf(d).border.color, Theme.ring))
        }

        // Stopping in mid-pulse snaps the dot back to full size and strength.
        function test_stopSnapsBack() {
            const d = createTemporaryObject(pulseDot, tc, { state_: "pending", pulsing: true })
            const dot = dotOf(d)
            tryVerify(() => dot.scale < 1, 2000)
            d.pulsing = false
            compare(dot.opacity, 1)
            compare(dot.scale, 1)
        }

        function test_runPulsesWithTheSwitch() {
            requireAppState()
            const d = createTemporaryObject(pulseDot, tc, { state_: "run" })
            verify(d.pulsing)
            AppState.running = false
            verify(!d.pulsing)
            compare(dotOf(d).opacity, 1)
            compare(dotOf(d).scale, 1)
            AppState.running = true
            verify(d.pulsing)
        }

        function test_stateIcon_data() {
            return [
                { tag: "done", kind: "done", glyph: "check_circle", colour: "#123456" },
                { tag: "error", kind: "error", glyph: "error", colour: "#BE3E3A" },
                { tag: "ready", kind: "ready", glyph: "radio_button_checked", colour: "#123456" },
                { tag: "empty", kind: "", glyph: "radio_button_checked", colour: "#123456" },
                { tag: "unknown", kind: "weird", glyph: "radio_button_checked", colour: "#123456" },
            ]
        }
        function test_stateIcon(row) {
            const s = createTemporaryObject(stateIcon, tc, { kind: row.kind, color: "#123456" })
            const g = glyphOf(s)
            verify(g.visible)
            verify(!findChild(s, "spinner").visible)
            compare(g.name, row.glyph)
            verify(Qt.colorEqual(g.color, row.colour), String(g.color))
            compare(s.implicitWidth, 14)
            compare(g.size, 14)
        }

        function test_stateIconErrorIgnoresColour() {
            const s = createTemporaryObject(stateIcon, tc, { kind: "error" })
            for (const c of ["#2B5797", "green", "#000000"]) {
                s.color = c
                verify(Qt.colorEqual(glyphOf(s).color, "#BE3E3A"))
            }
        }

        function test_stateIconRunAndPause() {
            requireAppState()
            const s = createTemporaryObject(stateIcon, tc, { kind: "run", size: 16, color: "#123456" })
            const spin = findChild(s, "spinner")
            verify(spin.visible)
            verify(!glyphOf(s).visible)
            verify(Qt.colorEqual(spin.color, "#123456"))
            compare(spin.size, 16)
            AppState.running = false
            verify(!spin.visible)
            verify(glyphOf(s).visible)
            compare(glyphOf(s).name, "pause_circle")
            verify(Qt.colorEqual(glyphOf(s).color, Theme.faint))
            s.pauseColor = Theme.warn
            verify(Qt.colorEqual(glyphOf(s).color, Theme.warn))
            AppState.running = true
            verify(spin.visible)
        }
    }
}
