.pragma library

// The linear schedule view's pure functions: sizes, the visible rows, the
// link arrows, the selected task's daily labour, the histogram runs and the
// scale labels. ScheduleView binds its properties to these; nothing here
// keeps state or calls the models.

function listOf(v) { return Array.isArray(v) ? v : (v && typeof v.length === "number" ? Array.from(v) : []) }
function mapOf(v) { return v && typeof v === "object" && !Array.isArray(v) ? v : ({}) }
function str(v) { return v === undefined || v === null ? "" : String(v) }
function num(v) { const n = Number(v); return isFinite(n) ? n : 0 }

// Halves up, as the view's sizes and heights are rounded.
function round(x) { return Math.floor(x + 0.5) }

// The activity table's width for a view width.
function leftWidth(viewWidth) { return Math.min(330, Math.max(240, round(viewWidth * 0.34))) }

function dayWidth(scale) { return scale === "day" ? 22 : scale === "month" ? 3 : 7 }
function periodDays(scale) { return scale === "month" ? 30 : 10 }

// The days of the axis: the largest of 1, the term and the finish.
function axisDays(g) { return Math.max(1, num(g.deadline) || 1, num(g.finish) || 1) }

// The check notes: the errors, then the warnings.
function notesOf(g) {
    const out = []
    for (const e of listOf(g.errors))
        out.push({ sev: "error", text: str(e) })
    for (const w of listOf(g.warnings))
        out.push({ sev: "warn", text: str(w) })
    return out
}

// The visible rows: a folded branch hides every following row of a deeper
// level up to the next row of its own level or a shallower one.
function flatRows(rows, closed) {
    const out = []
    let threshold = -1
    for (const r of listOf(rows)) {
        const level = num(r.level)
        if (threshold >= 0) {
            if (level > threshold)
                continue
            threshold = -1
        }
        const folded = closed[r.n] === true
        const e = Object.assign({}, r)
        e.open = !folded
        e.kids = r.kind === "branch"
        out.push(e)
        if (e.kids && folded)
            threshold = level
    }
    return out
}

// Row number → position in the visible rows; the later of two wins.
function rowIndex(flat) {
    const out = {}
    for (let i = 0; i < flat.length; ++i)
        out[flat[i].n] = i
    return out
}

function rowByNumber(rows, n) {
    for (const r of listOf(rows)) {
        if (r.n === n)
            return r
    }
    return null
}

// The polylines of the links between visible rows, without the selection:
// each entry also carries the numbers of its two rows.
function arrowGeometry(flat, rowOf, dw, rowH) {
    const xs = r => (num(r.start) - 1) * dw
    const xe = r => r.kind === "milestone" ? (num(r.end) - 0.5) * dw + 6 : num(r.end) * dw
    const mx = r => (num(r.end) - 0.5) * dw - 6
    const out = []
    for (let i = 0; i < flat.length; ++i) {
        const r = flat[i]
        for (const l of listOf(r.linkList)) {
            const pi = rowOf[l.pred]
            if (pi === undefined)
                continue
            const p = flat[pi]
            if (!num(p.start) || !num(r.start))
                continue
            const y0 = pi * rowH + rowH / 2
            const y1 = i * rowH + rowH / 2
            const down = y1 >= y0 ? 1 : -1
            const into = r.kind === "milestone" ? mx(r) : xs(r)
            let pts, dir = 1
            if (l.type === "SS") {
                const x0 = xs(p), xl = Math.min(x0, into) - 7
                pts = [[x0, y0], [xl, y0], [xl, y1], [into, y1]]
            } else if (l.type === "FF") {
                const x0 = xe(p), x1 = xe(r), xr = Math.max(x0, x1) + 7
                pts = [[x0, y0], [xr, y0], [xr, y1], [x1, y1]]
                dir = -1
            } else {
                const x0 = l.type === "SF" ? xs(p) : xe(p)
                if (into - x0 >= 10) {
                    pts = [[x0, y0], [x0 + 5, y0], [x0 + 5, y1], [into, y1]]
                } else {
                    const ym = y1 - down * rowH / 2
                    pts = [[x0, y0], [x0 + 5, y0], [x0 + 5, ym], [into - 7, ym], [into - 7, y1], [into, y1]]
                }
            }
            const xsOf = pts.map(q => q[0])
            out.push({ pts: pts, dir: dir, from: p.n, to: r.n,
                       left: Math.min.apply(null, xsOf) - 7, right: Math.max.apply(null, xsOf) + 7,
                       top: Math.min(y0, y1) - 4, bottom: Math.max(y0, y1) + 4,
                       crit: r.crit === true && p.crit === true && r.span !== true && p.span !== true })
        }
    }
    return out
}

// The arrows whose box meets the area from one window before to two windows
// after (x0, y0), the window being w by h.
function arrowsNear(geometry, x0, y0, w, h) {
    return geometry.filter(a => a.right >= x0 - w && a.left <= x0 + 2 * w && a.bottom >= y0 - h && a.top <= y0 + 2 * h)
}

function withSelection(geometry, sel) {
    return geometry.map(a => ({ pts: a.pts, dir: a.dir, crit: a.crit, hot: a.to === sel || a.from === sel }))
}

// The selected task's workers by day number (index 0 unused).
function selectedDaily(selRow, days) {
    const out = new Array(days + 1).fill(0)
    if (selRow && selRow.kind === "task" && num(selRow.labor) > 0) {
        const last = Math.min(days, num(selRow.end))
        for (let d = Math.max(1, num(selRow.start)); d <= last; ++d)
            out[d] = num(selRow.labor)
    }
    return out
}

// The histogram bars: runs of days with the same load and the same share of
// the selected task; a run without workers gives no bar.
function histogramBars(daily, sd, dw, peak, histH) {
    const list = listOf(daily)
    const n = list.length
    const share = i => num(sd[i])
    const m = dw > 4 ? 1 : 0
    const out = []
    let d = 0
    while (d < n) {
        const v = num(list[d]), sv = share(d + 1)
        let e = d
        while (e + 1 < n && num(list[e + 1]) === v && share(e + 2) === sv)
            ++e
        if (v > 0) {
            out.push({ x: d * dw + m, w: Math.max(1, (e - d + 1) * dw - 2 * m), v: v,
                       h: round(v / peak * histH), sh: round(sv / peak * histH),
                       tip: (d === e ? "Ден " + (d + 1) : "Дни " + (d + 1) + "–" + (e + 1))
                            + " · " + v + " работници" })
        }
        d = e + 1
    }
    return out
}

function scaleLabel(i, scale, days) {
    return scale === "month" ? "М" + (i + 1) : (i * 10 + 1) + "–" + Math.min(days, i * 10 + 10)
}

// A wheel event as a scroll distance: the pixel delta where there is one,
// else a third of the angle delta, each turned towards the start.
function wheelDelta(w) {
    const px = w.pixelDelta || { x: 0, y: 0 }, an = w.angleDelta || { x: 0, y: 0 }
    return { x: px.x !== 0 ? -px.x : -an.x / 3, y: px.y !== 0 ? -px.y : -an.y / 3 }
}

function clamp(v, lo, hi) { return hi <= lo ? 0 : Math.max(lo, Math.min(hi, v)) }

function subtitle(g) {
    const start = str(g.start)
    return "Срок " + (num(g.deadline)) + " кал. дни · начало " + (start !== "" ? start : "—")
           + " · " + (num(g.mode) || 7) + " дни/седм. · " + str(g.frame)
           + " · Нвр " + (g.fromAnalyses === true ? "от анализите" : "по норми")
}

// The first of the sorted bars whose right end lies past x.
function firstBarAfter(bars, x) {
    let lo = 0, hi = bars.length
    while (lo < hi) {
        const mid = (lo + hi) >> 1
        if (bars[mid].x + bars[mid].w <= x)
            lo = mid + 1
        else
            hi = mid
    }
    return lo
}
