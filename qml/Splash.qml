import QtQuick
import QtQuick.Window

// The start-up splash: a blue card with a grid of nodes, a light wave, a path
// built through the grid and pulses along it while the program loads, and a
// status line with a progress bar. Everything runs from its own clock t (in
// seconds). ready() lets it finish: the bar completes, "Готово" shows, the
// card fades and finished() is emitted once.
Window {
    id: splash

    signal finished()

    property real t: 0
    readonly property real cueBuild: 0.3
    readonly property real cueLoad: 1.7
    readonly property real minDone: 2.2
    property real cueReset: -1
    property bool appReady: false
    readonly property real total: 6
    readonly property int nc: 11
    readonly property int nr: 7
    property var nodes: []
    property var edges: []
    property var pathNodes: []
    property var segLen: []
    property var cum: []
    property real pathLen: 0
    readonly property string titleFont: Qt.fontFamilies().indexOf("Michroma") >= 0 ? "Michroma"
                                                                                   : "Onest"
    readonly property bool _michroma: titleFont === "Michroma"

    readonly property real fadeIn: anim(0, 1, 0, 0.3, easeOutCubic)
    readonly property real fadeOut: cueReset < 0 ? 1
                                   : 1 - anim(0, 1, cueReset + 0.2, cueReset + 0.7, easeOutCubic)
    readonly property real progress: cueReset < 0
                                     ? Math.min(0.9, anim(0, 0.9, 0, minDone, easeInOutCubic))
                                     : 0.9 + 0.1 * anim(0, 1, cueReset, cueReset + 0.2, easeOutCubic)
    readonly property int stage: cueReset >= 0 ? 3 : t >= cueLoad + 0.2 ? 2 : t >= 0.9 ? 1 : 0
    readonly property var statuses: ["Стартиране…", "Свързване с модулите…",
                                     "Зареждане на моделите…", "Готово"]

    width: 640
    height: 400
    x: Math.trunc(Screen.virtualX + (Screen.desktopAvailableWidth - width) / 2)
    y: Math.trunc(Screen.virtualY + (Screen.desktopAvailableHeight - height) / 2)
    visible: true
    color: "transparent"
    flags: Qt.SplashScreen | Qt.FramelessWindowHint
    title: "ZM Office"

    function ready() { appReady = true }

    function easeOutCubic(x) { return 1 - Math.pow(1 - x, 3) }
    function easeInOutCubic(x) { return x < 0.5 ? 4 * x * x * x : 1 - Math.pow(-2 * x + 2, 3) / 2 }
    function easeOutBack(x) {
        const c1 = 1.70158
        const c3 = c1 + 1
        return 1 + c3 * Math.pow(x - 1, 3) + c1 * Math.pow(x - 1, 2)
    }
    function anim(from, to, start, end, ease) {
        if (t <= start)
            return from
        if (t >= end)
            return to
        return from + (to - from) * ease((t - start) / (end - start))
    }
    function css(r, g, b, a) {
        const ch = v => Math.round(v * 255)
        const al = Math.min(1, Math.max(0, a)).toFixed(3)
        return "rgba(" + ch(r) + "," + ch(g) + "," + ch(b) + "," + al + ")"
    }
    function hash(n) {
        const x = Math.sin(n * 127.1 + 311.7) * 43758.5453
        return x - Math.floor(x)
    }
    function tw(h, k) { return Math.max(0, Math.sin(t / total * 2 * Math.PI * k + h * 6.283)) }
    function along(u) {
        const d = u * pathLen
        let k = 0
        while (k < segLen.length - 1 && cum[k + 1] < d)
            ++k
        const a = pathNodes[k]
        const b = pathNodes[k + 1]
        const f = segLen[k] > 0 ? (d - cum[k]) / segLen[k] : 0
        return { x: a.x + (b.x - a.x) * f, y: a.y + (b.y - a.y) * f }
    }

    // The nodes row by row, their links, and the path with its lengths.
    function buildGrid() {
        const ns = []
        for (let j = 0; j < nr; ++j) {
            for (let i = 0; i < nc; ++i) {
                ns.push({ i: i, j: j, h: hash(i * 57 + j * 17 + 3),
                          x: 22 + 60 * i + (hash(13 * i + 101 * j) - 0.5) * 30,
                          y: 26 + 58 * j + (hash(57 * i + 17 * j + 3) - 0.5) * 26 })
            }
        }
        const at = (i, j) => ns[nc * j + i]
        const es = []
        for (const n of ns) {
            const r = hash(7 * n.i + 29 * n.j + 11)
            if (n.i < nc - 1)
                es.push([n, at(n.i + 1, n.j)])
            if (n.j < nr - 1)
                es.push([n, at(n.i, n.j + 1)])
            if (n.i < nc - 1 && n.j < nr - 1 && r < 0.4)
                es.push([n, at(n.i + 1, n.j + 1)])
            if (n.i > 0 && n.j < nr - 1 && r > 0.62)
                es.push([n, at(n.i - 1, n.j + 1)])
        }
        const route = [[0, 4], [2, 4], [3, 3], [5, 3], [6, 4], [8, 3], [9, 2], [10, 1]]
        const pn = route.map(p => at(p[0], p[1]))
        const lens = []
        const sums = [0]
        for (let k = 0; k + 1 < pn.length; ++k) {
            lens.push(Math.hypot(pn[k + 1].x - pn[k].x, pn[k + 1].y - pn[k].y))
            sums.push(sums[k] + lens[k])
        }
        segLen = lens
        cum = sums
        pathLen = sums[sums.length - 1]
        pathNodes = pn
        edges = es
        nodes = ns
    }

    property bool _done: false

    function onTick() {
        if (cueReset < 0 && appReady && t >= minDone)
            cueReset = t
        if (cueReset >= 0 && t >= cueReset + 0.75 && !_done) {
            _done = true
            clock.stop()
            finished()
        }
        net.requestPaint()
    }

    onTChanged: onTick()
    Component.onCompleted: buildGrid()

    NumberAnimation {
        id: clock
        objectName: "clock"
        target: splash
        property: "t"
        from: 0
        to: 600
        duration: 600000
        easing.type: Easing.Linear
        running: true
    }

    Item {
        id: card
        objectName: "card"
        anchors.fill: parent
        opacity: splash.fadeOut
        layer.enabled: true
        layer.smooth: true

        Rectangle {
            anchors.fill: parent
            radius: 16
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.10)
            gradient: Gradient {
                GradientStop { position: 0; color: "#3A6DB5" }
                GradientStop { position: 0.48; color: "#2B5797" }
                GradientStop { position: 1; color: "#1B3C6C" }
            }
        }

        Canvas {
            id: net
            objectName: "net"
            anchors.fill: parent
            renderStrategy: Canvas.Cooperative

            // Brightening near the light wave's position xf.
            function boost(x, xf) { return Math.max(0, 1 - Math.abs(x - xf) / 85) }

            function paintGrid(ctx, xf) {
                ctx.lineWidth = 1.2
                for (let k = 0; k < splash.edges.length; ++k) {
                    const a = splash.edges[k][0]
                    const b = splash.edges[k][1]
                    const al = Math.min(1, 0.09 + 0.04 * splash.tw(splash.hash(k), 2)
                                           + 0.35 * boost((a.x + b.x) / 2, xf))
                    ctx.strokeStyle = splash.css(1, 1, 1, al)
                    ctx.beginPath()
                    ctx.moveTo(a.x, a.y)
                    ctx.lineTo(b.x, b.y)
                    ctx.stroke()
                }
                for (const n of splash.nodes) {
                    const bo = boost(n.x, xf)
                    const tw = splash.tw(n.h, 3)
                    ctx.fillStyle = splash.css(1, 1, 1, Math.min(1, 0.28 + 0.12 * tw + 0.55 * bo))
                    ctx.beginPath()
                    ctx.arc(n.x, n.y, 2.4 + 1.6 * bo + 0.8 * tw, 0, 2 * Math.PI)
                    ctx.fill()
                }
            }

            function paintPath(ctx, pd, pathO) {
                const pn = splash.pathNodes
                ctx.lineCap = "round"
                ctx.lineJoin = "round"
                if (pd <= 0)
                    return
                ctx.strokeStyle = splash.css(0.663, 0.769, 0.918, 0.28 * pd * pathO)
                ctx.lineWidth = 12
                ctx.beginPath()
                ctx.moveTo(pn[0].x, pn[0].y)
                for (let k = 1; k < pn.length; ++k)
                    ctx.lineTo(pn[k].x, pn[k].y)
                ctx.stroke()
                const last = pn[pn.length - 1]
                const grad = ctx.createLinearGradient(pn[0].x, pn[0].y, last.x, last.y)
                grad.addColorStop(0, splash.css(0.890, 0.933, 0.984, pathO))
                grad.addColorStop(1, splash.css(0.616, 0.737, 0.902, pathO))
                ctx.strokeStyle = grad
                ctx.lineWidth = 3.4
                ctx.beginPath()
                ctx.moveTo(pn[0].x, pn[0].y)
                for (let k = 1; k < pn.length && splash.cum[k] <= pd * splash.pathLen; ++k)
                    ctx.lineTo(pn[k].x, pn[k].y)
                const end = splash.along(Math.min(1, pd))
                ctx.lineTo(end.x, end.y)
                ctx.stroke()
            }

            function paintPathNodes(ctx, pathO) {
                const pn = splash.pathNodes
                for (let k = 0; k < pn.length; ++k) {
                    const st = splash.cueBuild + 0.35 + splash.cum[k] / splash.pathLen
                    const sc = Math.max(0, splash.anim(0, 1, st, st + 0.35, splash.easeOutBack)) * pathO
                    if (sc <= 0)
                        continue
                    ctx.fillStyle = "#DCE8F8"
                    ctx.strokeStyle = "#FFFFFF"
                    ctx.lineWidth = 2 * sc
                    ctx.beginPath()
                    ctx.arc(pn[k].x, pn[k].y, 6.5 * sc, 0, 2 * Math.PI)
                    ctx.fill()
                    ctx.stroke()
                }
            }

            function paintPulses(ctx) {
                const t = splash.t
                const lt = t - splash.cueLoad
                const ld = (splash.cueReset < 0 ? t + 1 : splash.cueReset) - splash.cueLoad
                if (!(lt > 0 && lt < ld))
                    return
                for (const offset of [0, 0.5]) {
                    const u = (lt / 1.3 + offset) % 1
                    const p = splash.along(u)
                    const o = Math.sin(u * Math.PI) * Math.min(1, lt / 0.3) * Math.min(1, (ld - lt) / 0.3)
                    const g = ctx.createRadialGradient(p.x, p.y, 0, p.x, p.y, 16)
                    g.addColorStop(0, splash.css(1, 1, 1, o))
                    g.addColorStop(0.35, splash.css(0.788, 0.859, 0.953, 0.7 * o))
                    g.addColorStop(1, splash.css(0.788, 0.859, 0.953, 0))
                    ctx.fillStyle = g
                    ctx.beginPath()
                    ctx.arc(p.x, p.y, 16, 0, 2 * Math.PI)
                    ctx.fill()
                }
            }

            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                if (splash.nodes.length === 0)
                    return
                ctx.beginPath()
                ctx.roundedRect(0, 0, width, height, 16, 16)
                ctx.clip()
                const xf = splash.anim(-90, 740, splash.cueBuild, splash.cueBuild + 1.1,
                                       splash.easeInOutCubic)
                const pd = splash.anim(0, 1, splash.cueBuild + 0.35, splash.cueBuild + 1.35,
                                       splash.easeInOutCubic)
                const pathO = splash.cueReset < 0 ? 1
                    : 1 - splash.anim(0, 1, splash.cueReset, splash.cueReset + 0.6, splash.easeOutCubic)
                paintGrid(ctx, xf)
                paintPath(ctx, pd, pathO)
                paintPathNodes(ctx, pathO)
                paintPulses(ctx)
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 16
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(0.106, 0.235, 0.424, 0.92) }
                GradientStop { position: 0.34; color: Qt.rgba(0.106, 0.235, 0.424, 0.55) }
                GradientStop { position: 0.58; color: Qt.rgba(0.106, 0.235, 0.424, 0) }
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 120
            radius: 16
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0.090, 0.204, 0.369, 0) }
                GradientStop { position: 0.45; color: Qt.rgba(0.090, 0.204, 0.369, 0.6) }
                GradientStop { position: 1; color: Qt.rgba(0.090, 0.204, 0.369, 0.95) }
            }
        }

        Text {
            objectName: "title"
            x: 40
            y: 46
            text: "ZM\nOFFICE"
            color: "#FFFFFF"
            font.family: splash.titleFont
            font.pixelSize: 30
            font.weight: splash._michroma ? Font.Normal : Font.DemiBold
            font.letterSpacing: splash._michroma ? 1.2 : 4
            lineHeight: 1.25
        }

        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 40
            anchors.rightMargin: 40
            anchors.bottomMargin: 34
            height: 34

            Text {
                objectName: "status"
                anchors.left: parent.left
                anchors.bottom: bar.top
                anchors.bottomMargin: 10
                text: splash.statuses[splash.stage]
                color: "#C9DBF3"
                font.family: "Onest"
                font.pixelSize: 13
                opacity: splash.fadeIn
            }

            Text {
                objectName: "percent"
                anchors.right: parent.right
                anchors.bottom: bar.top
                anchors.bottomMargin: 8
                text: Math.round(splash.progress * 100) + "%"
                color: "#FFFFFF"
                font.family: splash.titleFont
                font.pixelSize: 15
                font.letterSpacing: 0.9
                opacity: splash.fadeIn
            }

            Rectangle {
                id: bar
                objectName: "bar"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 4
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.16)

                Rectangle {
                    objectName: "barFill"
                    width: bar.width * splash.progress
                    height: parent.height
                    radius: 2
                    opacity: splash.fadeIn
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "#A9C4EA" }
                        GradientStop { position: 1; color: "#FFFFFF" }
                    }
                }
            }
        }
    }
}
