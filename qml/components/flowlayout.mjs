// The layout of a skill's flow chart: cards on the flow's rows and columns,
// right-angled arrows through the lanes between them, arrow ends spread along
// card sides, and label boxes. Pure arithmetic on the flow's nodes and edges
// and the cards' heights, so that it runs (and is tested) without fonts.

export const nodeW = 284
export const gapX = 112
export const gapY = 56
export const pad = 26

const firstColX = pad + gapX / 2        // 82
const firstRowY = pad + 6               // 32
const ruleGap = 18                      // free rule nodes: spacing and clearance
const cardClear = 7                     // an arrow segment's clearance from a card
const laneDx = 6                        // lane conflict: x closer than this
const laneDy = 10                       // and y ranges closer than this
const lanes = [0, 12, -12, 24, -24, 36, -36]
const same = 0.5                        // two coordinates count as equal
const sideTol = 1                       // an arrow end lies on a card's side
const portStep = 12                     // spacing of arrow ends along a side
const labelH = 17
const backLabelMin = 40
const backLabelAt = [.5, .38, .62, .26, .74, .14, .86]
const frameBelow = 8                    // extra height under every card
const cornerR = 7
const headLen = 7.5
const headHalf = 0.55

function str(v) { return v === undefined || v === null ? "" : String(v) }
function num(v) { const n = Number(v); return Number.isFinite(n) ? n : 0 }
function pt(x, y) { return { x: x, y: y } }
function near(a, b) { return Math.abs(a - b) <= same }

// The attach point of a card on a side: "top", "bottom", "left", else right.
export function port(g, side) {
    if (side === "top")
        return pt(g.cx, g.y)
    if (side === "bottom")
        return pt(g.cx, g.y + g.h)
    if (side === "left")
        return pt(g.x, g.cy)
    return pt(g.x + g.w, g.cy)
}

function gapBelow(L, ri) { return L.rowTop[ri] + L.rowH[ri] + gapY / 2 }
function gapAbove(L, ri) { return L.rowTop[ri] - gapY / 2 }

// ---- Placing the cards --------------------------------------------------

function linkedIds(edges) {
    const linked = new Set()
    for (const e of edges) {
        linked.add(str(e.from))
        linked.add(str(e.to))
    }
    return linked
}

function rowsOf(nodes, free, hOf) {
    const numbers = Array.from(new Set(nodes.map(n => num(n.row)))).sort((a, b) => a - b)
    const index = new Map(numbers.map((r, i) => [r, i]))
    const rowH = numbers.map(() => 0)
    for (const n of nodes) {
        if (!free(n))
            rowH[index.get(num(n.row))] = Math.max(rowH[index.get(num(n.row))], hOf(n))
    }
    const rowTop = []
    for (let i = 0; i < numbers.length; ++i)
        rowTop.push(i === 0 ? firstRowY : rowTop[i - 1] + rowH[i - 1] + gapY)
    return { index: index, rowH: rowH, rowTop: rowTop }
}

function geometry(n, x, y, h, ri) {
    return { x: x, y: y, w: nodeW, h: h, cx: x + nodeW / 2, cy: y + h / 2, row: ri,
             col: num(n.col), kind: str(n.kind) }
}

// Free rule nodes stack down their column from their first one's row top,
// 18 apart, skipping past the working cards of the column.
function placeFreeRules(rules, placed, L, hOf) {
    const lastBottom = new Map()
    const sorted = rules.slice().sort((a, b) => num(a.row) - num(b.row))
    for (const n of sorted) {
        const col = num(n.col), h = hOf(n), ri = L.rows.index.get(num(n.row))
        let y = lastBottom.has(col) ? lastBottom.get(col) + ruleGap : L.rowTop[ri]
        let moved = true
        while (moved) {
            moved = false
            for (const g of placed) {
                if (g.col === col && y < g.y + g.h + ruleGap && y + h + ruleGap > g.y) {
                    y = g.y + g.h + ruleGap
                    moved = true
                }
            }
        }
        lastBottom.set(col, y + h)
        L.G[str(n.id)] = geometry(n, L.colX(col), y, h, ri)
    }
}

function placeCards(nodes, edges, heights) {
    const hById = {}
    nodes.forEach((n, i) => { hById[str(n.id)] = num(heights[i]) })
    const hOf = n => hById[str(n.id)]
    const linked = linkedIds(edges)
    const free = n => str(n.kind) === "rule" && !linked.has(str(n.id))
    const rows = rowsOf(nodes, free, hOf)
    const minC = Math.min(...nodes.map(n => num(n.col)))
    const L = { G: {}, rows: rows, rowTop: rows.rowTop, rowH: rows.rowH, used: [],
                colX: c => firstColX + (c - minC) * (nodeW + gapX) }
    for (const n of nodes) {
        if (free(n))
            continue
        const ri = rows.index.get(num(n.row)), h = hOf(n)
        L.G[str(n.id)] = geometry(n, L.colX(num(n.col)), rows.rowTop[ri] + (rows.rowH[ri] - h) / 2,
                                  h, ri)
    }
    placeFreeRules(nodes.filter(free), Object.values(L.G), L, hOf)
    return L
}

// ---- Blocking and lane tests --------------------------------------------

export function segBlocked(L, a, b, skip) {
    const left = Math.min(a.x, b.x), right = Math.max(a.x, b.x)
    const top = Math.min(a.y, b.y), bottom = Math.max(a.y, b.y)
    for (const id in L.G) {
        if (skip.indexOf(id) >= 0)
            continue
        const g = L.G[id]
        if (right > g.x - cardClear && left < g.x + g.w + cardClear
                && bottom > g.y - cardClear && top < g.y + g.h + cardClear)
            return true
    }
    return false
}

export function pathBlocked(L, pts, from, to) {
    for (let i = 0; i + 1 < pts.length; ++i) {
        const skip = []
        if (i === 0)
            skip.push(from)
        if (i === pts.length - 2)
            skip.push(to)
        if (segBlocked(L, pts[i], pts[i + 1], skip))
            return true
    }
    return false
}

function verticals(pts) {
    const out = []
    for (let i = 0; i + 1 < pts.length; ++i) {
        const a = pts[i], b = pts[i + 1]
        if (near(a.x, b.x))
            out.push({ x: a.x, lo: Math.min(a.y, b.y), hi: Math.max(a.y, b.y) })
    }
    return out
}

export function laneFree(L, pts) {
    for (const s of verticals(pts)) {
        for (const u of L.used) {
            if (Math.abs(s.x - u.x) < laneDx && s.hi > u.lo - laneDy && s.lo < u.hi + laneDy)
                return false
        }
    }
    return true
}

export function remember(L, pts) {
    for (const s of verticals(pts))
        L.used.push(s)
}

// ---- Routing ------------------------------------------------------------

// The ready paths and detours of one edge by its case (down, same row, up;
// same or other column). A detour makes its path for a lane x.
function candidates(e, A, B, L) {
    const dr = B.row - A.row, dc = B.col - A.col
    const toward = dc > 0 ? "right" : "left", towardA = dc > 0 ? "left" : "right"
    const sides = str(e.side) === "l" ? ["left", "right"] : ["right", "left"]
    const P = port
    const around = (col, s) => ({ col: col, side: s,
        make: gx => [P(A, s), pt(gx, A.cy), pt(gx, B.cy), P(B, s)] })
    if (dr > 0 && dc === 0)
        return { fixed: [[P(A, "bottom"), P(B, "top")]], gutters: sides.map(s => around(A.col, s)) }
    if (dr > 0) {
        const yb = gapBelow(L, A.row), ya = gapAbove(L, B.row)
        const bus = [P(A, "bottom"), pt(A.cx, yb), pt(B.cx, yb), P(B, "top")]
        const sideDown = [P(A, toward), pt(B.cx, A.cy), P(B, "top")]
        const first = A.kind === "check" || str(e.label) !== "" ? [sideDown, bus] : [bus, sideDown]
        return { fixed: first.concat([[P(A, "bottom"), pt(A.cx, B.cy), P(B, towardA)],
                                      [P(A, "bottom"), pt(A.cx, ya), pt(B.cx, ya), P(B, "top")]]),
                 gutters: sides.map(s => ({ col: A.col, side: s,
                     make: gx => [P(A, s), pt(gx, A.cy), pt(gx, ya), pt(B.cx, ya), P(B, "top")] })) }
    }
    if (dr === 0) {
        const yb = gapBelow(L, A.row)
        return { fixed: [[P(A, toward), P(B, towardA)],
                         [P(A, "bottom"), pt(A.cx, yb), pt(B.cx, yb), P(B, "bottom")]],
                 gutters: [] }
    }
    if (dc === 0)
        return { fixed: [], gutters: sides.map(s => around(A.col, s)) }
    return { fixed: [[P(A, "top"), pt(A.cx, B.cy), P(B, towardA)]],
             gutters: [around(B.col, towardA)].concat(
                 sides.map(s => around(s === "right" ? Math.max(A.col, B.col)
                                                     : Math.min(A.col, B.col), s))) }
}

function laneBase(L, g) {
    return g.side === "right" ? L.colX(g.col) + nodeW + gapX / 2 : L.colX(g.col) - gapX / 2
}

function choosePath(c, L, from, to) {
    for (const pts of c.fixed) {
        if (!pathBlocked(L, pts, from, to))
            return pts
    }
    for (const g of c.gutters) {
        const base = laneBase(L, g)
        for (const off of lanes) {
            const pts = g.make(base + off)
            if (!pathBlocked(L, pts, from, to) && laneFree(L, pts))
                return pts
        }
    }
    return c.fixed.length > 0 ? c.fixed[0] : c.gutters[0].make(laneBase(L, c.gutters[0]))
}

export function route(e, A, B, L) {
    const from = str(e.from), to = str(e.to)
    let pts = choosePath(candidates(e, A, B, L), L, from, to).map(p => pt(p.x, p.y))
    // A straight horizontal arrow gets a zero-height step at its middle, so
    // that its two ends are stubs that can be spread apart.
    if (pts.length === 2 && near(pts[0].y, pts[1].y)) {
        const mx = (pts[0].x + pts[1].x) / 2
        pts = [pts[0], pt(mx, pts[0].y), pt(mx, pts[1].y), pts[1]]
    }
    remember(L, pts)
    const dr = B.row - A.row, dc = B.col - A.col
    return { pts: pts, e: e, from: from, to: to,
             back: dr < 0 || (dr === 0 && dc < 0 && str(e.style) === "") }
}

// ---- Later passes -------------------------------------------------------

function sideOf(p, q, g) {
    if (!g || !near(p.y, q.y))
        return ""
    if (Math.abs(p.x - g.x) <= sideTol)
        return "left"
    if (Math.abs(p.x - (g.x + g.w)) <= sideTol)
        return "right"
    return ""
}

// Horizontal arrow ends that meet one side of a card lie 12 apart, centred
// on the card's centre line; ends on a top or bottom are left alone.
export function spreadPorts(rs, G) {
    const groups = new Map()
    const add = (key, p, q) => {
        if (!groups.has(key))
            groups.set(key, [])
        groups.get(key).push([p, q])
    }
    for (const r of rs) {
        const n = r.pts.length
        const s1 = sideOf(r.pts[0], r.pts[1], G[r.from])
        if (s1 !== "")
            add(r.from + "\u0000" + s1, r.pts[0], r.pts[1])
        const s2 = sideOf(r.pts[n - 1], r.pts[n - 2], G[r.to])
        if (s2 !== "")
            add(r.to + "\u0000" + s2, r.pts[n - 1], r.pts[n - 2])
    }
    for (const ends of groups.values()) {
        const m = ends.length
        if (m < 2)
            continue
        ends.forEach((pq, i) => {
            const d = (i - (m - 1) / 2) * portStep
            pq[0].y += d
            pq[1].y += d
        })
    }
}

function hitsCard(G, x, y, w) {
    for (const id in G) {
        const g = G[id]
        if (x + w > g.x - 4 && x < g.x + g.w + 4 && y + labelH > g.y - 4 && y < g.y + g.h + 4)
            return true
    }
    return false
}

function hitsPlaced(placed, x, y, w) {
    return placed.some(q => x < q.x + q.w + 16 && x + w > q.x - 16 && y < q.y + 21 && y + 21 > q.y)
}

function longestVertical(pts) {
    let best = null
    for (let i = 0; i + 1 < pts.length; ++i) {
        const a = pts[i], b = pts[i + 1]
        const len = Math.abs(b.y - a.y)
        if (near(a.x, b.x) && (best === null || len > best.len))
            best = { a: a, b: b, len: len }
    }
    return best
}

// A back arrow's label sits on its longest vertical stretch where it meets
// no card and no placed label; every other label beside the arrow's start.
export function placeLabel(r, G, placed) {
    r.lx = 0; r.ly = 0; r.lw = 0; r.al = "l"
    const label = str(r.e.label)
    if (label === "")
        return
    r.lw = label.length * 6.1 + 14
    const v = r.back ? longestVertical(r.pts) : null
    if (v !== null && v.len > backLabelMin) {
        r.lx = v.a.x - r.lw / 2
        r.al = "c"
        for (const t of backLabelAt) {
            r.ly = v.a.y + (v.b.y - v.a.y) * t - labelH / 2
            if (!hitsCard(G, r.lx, r.ly, r.lw) && !hitsPlaced(placed, r.lx, r.ly, r.lw))
                break
        }
    } else {
        const a = r.pts[0], b = r.pts[1]
        if (near(a.x, b.x)) {
            r.lx = a.x + 7
            r.ly = b.y > a.y ? a.y + 5 : a.y - 21
        } else {
            r.ly = a.y - 21
            r.lx = b.x > a.x ? a.x + 9 : a.x - 9 - r.lw
            r.al = b.x > a.x ? "l" : "r"
        }
    }
    placed.push({ x: r.lx, y: r.ly, w: r.lw })
}

function n2(v) { return String(Math.round(v * 100) / 100) }

function linePath(pts) {
    let d = "M " + n2(pts[0].x) + " " + n2(pts[0].y)
    for (let i = 1; i + 1 < pts.length; ++i) {
        const a = pts[i - 1], p = pts[i], b = pts[i + 1]
        const l1 = Math.hypot(p.x - a.x, p.y - a.y), l2 = Math.hypot(b.x - p.x, b.y - p.y)
        const k = Math.min(cornerR, l1 / 2, l2 / 2)
        if (k < 0.5) {
            d += " L " + n2(p.x) + " " + n2(p.y)
            continue
        }
        d += " L " + n2(p.x + (a.x - p.x) / l1 * k) + " " + n2(p.y + (a.y - p.y) / l1 * k)
        d += " Q " + n2(p.x) + " " + n2(p.y) + " " + n2(p.x + (b.x - p.x) / l2 * k) + " "
             + n2(p.y + (b.y - p.y) / l2 * k)
    }
    const z = pts[pts.length - 1]
    return d + " L " + n2(z.x) + " " + n2(z.y)
}

function headPath(pts) {
    const z = pts[pts.length - 1], a = pts[pts.length - 2]
    const len = Math.hypot(z.x - a.x, z.y - a.y) || 1
    const ux = (z.x - a.x) / len, uy = (z.y - a.y) / len
    const bx = z.x - ux * headLen, by = z.y - uy * headLen
    const px = -uy * headLen * headHalf, py = ux * headLen * headHalf
    return "M " + n2(z.x) + " " + n2(z.y) + " L " + n2(bx + px) + " " + n2(by + py)
         + " L " + n2(bx - px) + " " + n2(by - py) + " Z"
}

export function decorate(r) {
    const style = str(r.e.style)
    return { d: linePath(r.pts), arrow: style === "rule" ? "" : headPath(r.pts),
             from: r.from, to: r.to, style: style, back: r.back, label: str(r.e.label),
             lx: r.lx, ly: r.ly, lw: r.lw, al: r.al, pts: r.pts }
}

// ---- The whole layout ---------------------------------------------------

function routeAll(edges, L) {
    const drawn = edges.map((e, i) => ({ e: e, i: i, A: L.G[str(e.from)], B: L.G[str(e.to)] }))
                       .filter(x => x.A !== undefined && x.B !== undefined)
    const up = x => x.B.row < x.A.row
    const byIndex = new Map()
    for (const x of drawn.filter(x => !up(x)).concat(drawn.filter(up)))
        byIndex.set(x.i, route(x.e, x.A, x.B, L))
    return drawn.map(x => byIndex.get(x.i))
}

function frameOf(G, rs) {
    const f = { left: 1e9, top: 1e9, right: -1e9, bottom: -1e9 }
    const grow = (x1, y1, x2, y2) => {
        f.left = Math.min(f.left, x1); f.top = Math.min(f.top, y1)
        f.right = Math.max(f.right, x2); f.bottom = Math.max(f.bottom, y2)
    }
    for (const id in G)
        grow(G[id].x, G[id].y, G[id].x + G[id].w, G[id].y + G[id].h + frameBelow)
    for (const r of rs) {
        for (const p of r.pts)
            grow(p.x, p.y, p.x, p.y)
        if (str(r.e.label) !== "")
            grow(r.lx, r.ly, r.lx + r.lw, r.ly + labelH)
    }
    return f
}

function shift(G, rs, dx, dy) {
    for (const id in G) {
        const g = G[id]
        g.x += dx; g.cx += dx; g.y += dy; g.cy += dy
    }
    for (const r of rs) {
        for (const p of r.pts) {
            p.x += dx; p.y += dy
        }
        if (str(r.e.label) !== "") {
            r.lx += dx; r.ly += dy
        }
    }
}

// Lays out nodes and edges with the cards' heights (one per node, in order).
// Returns { geo, routes, chartW, chartH }: empty with a zero size when there
// is nothing to lay out or the heights do not match the nodes; null when a
// card has no height yet (the previous layout should stand).
export function layout(nodesIn, edgesIn, heightsIn) {
    const nodes = Array.from(nodesIn || []), edges = Array.from(edgesIn || [])
    const heights = Array.from(heightsIn || [])
    if (nodes.length === 0 || heights.length !== nodes.length)
        return { geo: {}, routes: [], chartW: 0, chartH: 0 }
    if (heights.some(h => !(Number(h) > 0)))
        return null
    const L = placeCards(nodes, edges, heights)
    const rs = routeAll(edges, L)
    spreadPorts(rs, L.G)
    const placed = []
    rs.filter(r => !r.back).forEach(r => placeLabel(r, L.G, placed))
    rs.filter(r => r.back).forEach(r => placeLabel(r, L.G, placed))
    const f = frameOf(L.G, rs)
    shift(L.G, rs, pad - f.left, pad - f.top)
    return { geo: L.G, routes: rs.map(decorate), chartW: f.right - f.left + 2 * pad,
             chartH: f.bottom - f.top + 2 * pad }
}
