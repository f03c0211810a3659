import QtQuick
import QtTest
import ZMOffice

// The splash runs on its own clock; the tests stop it and move t by hand in
// ticks of 50 ms, so nothing waits for real time.
Item {
    id: tc
    width: 100
    height: 100

    TestCase {
        name: "Splash"
        when: windowShown

        Component { id: splashComponent; Splash {} }
        Component { id: spy; SignalSpy { signalName: "finished" } }

        function stopped() {
            const s = createTemporaryObject(splashComponent, tc)
            verify(s)
            findChild(s, "clock").stop()
            return s
        }

        function statusOf(s) { return findChild(s, "status").text }
        function percentOf(s) { return findChild(s, "percent").text }

        // Moves the clock tick by tick up to seconds; calls readyAt's ready()
        // on the way. Returns the time of finished(), or -1.
        function run(s, seconds, readyAt) {
            const finished = createTemporaryObject(spy, tc, { target: s })
            for (let k = Math.round(s.t / 0.05) + 1; k * 0.05 <= seconds + 1e-9; ++k) {
                if (readyAt >= 0 && !s.appReady && k * 0.05 >= readyAt - 1e-9)
                    s.ready()
                s.t = k * 0.05
                if (finished.count > 0)
                    return s.t
            }
            return -1
        }

        function test_window() {
            const s = stopped()
            compare(s.width, 640)
            compare(s.height, 400)
            compare(s.title, "ZM Office")
            verify(s.flags & Qt.FramelessWindowHint)
            verify(s.flags & Qt.SplashScreen)
            verify(s.visible)
            compare(s.nodes.length, 77)
            compare(s.pathNodes.length, 8)
            compare(s.cum.length, 8)
            compare(s.pathLen, s.cum[7])
            compare(statusOf(s), "Стартиране…")
            compare(percentOf(s), "0%")
        }

        function test_status_data() {
            return [
                { tag: "0.5", t: 0.5, status: "Стартиране…" },
                { tag: "1.0", t: 1.0, status: "Свързване с модулите…" },
                { tag: "2.0", t: 2.0, status: "Зареждане на моделите…" },
                { tag: "3.0 without ready", t: 3.0, status: "Зареждане на моделите…", percent: "90%" },
            ]
        }
        function test_status(row) {
            const s = stopped()
            s.t = row.t
            compare(statusOf(s), row.status)
            if (row.percent)
                compare(percentOf(s), row.percent)
        }

        function test_readyEarly() {
            const s = stopped()
            compare(run(s, 2.15, 0.4), -1)
            compare(statusOf(s), "Зареждане на моделите…")
            compare(run(s, 2.2, -1), -1)
            compare(statusOf(s), "Готово")
            fuzzyCompare(s.cueReset, 2.2, 1e-6)
            compare(percentOf(s), "90%")
            compare(run(s, 2.4, -1), -1)
            compare(percentOf(s), "100%")
            const at = run(s, 4, -1)
            fuzzyCompare(at, 2.95, 1e-6)
            compare(percentOf(s), "100%")
            verify(!findChild(s, "clock").running)
            compare(findChild(s, "card").opacity, 0)
        }

        function test_readyLate() {
            const s = stopped()
            compare(run(s, 4.95, -1), -1)
            compare(percentOf(s), "90%")
            compare(statusOf(s), "Зареждане на моделите…")
            const at = run(s, 7, 5)
            fuzzyCompare(s.cueReset, 5, 1e-6)
            fuzzyCompare(at, 5.75, 1e-6)
        }

        function test_finishedOnce() {
            const s = stopped()
            s.ready()
            const finished = createTemporaryObject(spy, tc, { target: s })
            s.t = 2.2
            s.t = 2.95
            s.t = 3.5
            compare(finished.count, 1)
        }

        function test_helpers() {
            const s = stopped()
            compare(s.css(1, 0.5, 0, 1.4), "rgba(255,128,0,1.000)")
            compare(s.css(0.663, 0.769, 0.918, -0.2), "rgba(169,196,234,0.000)")
            compare(s.easeOutCubic(1), 1)
            compare(s.easeInOutCubic(0.5), 0.5)
            fuzzyCompare(s.easeOutBack(1), 1, 1e-9)
            const start = s.along(0)
            compare([start.x, start.y], [s.pathNodes[0].x, s.pathNodes[0].y])
            const end = s.along(1)
            fuzzyCompare(end.x, s.pathNodes[7].x, 1e-9)
            fuzzyCompare(end.y, s.pathNodes[7].y, 1e-9)
        }

        // The painter draws the path's last node in its light fill at the
        // card's right edge, where no shade lies over the grid.
        function test_pathPainted() {
            const s = stopped()
            s.t = 2.0
            const card = findChild(s, "card")
            waitForRendering(card)
            const node = s.pathNodes[7]
            const image = grabImage(card)
            const px = image.pixel(Math.round(node.x), Math.round(node.y))
            verify(px.r > 0.8 && px.g > 0.85, String(px))
        }

        // Left alone, the clock runs from creation.
        function test_runsOnItsOwn() {
            const s = createTemporaryObject(splashComponent, tc)
            verify(findChild(s, "clock").running)
            tryVerify(() => s.t > 0, 2000)
        }
    }
}
