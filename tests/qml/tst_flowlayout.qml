import QtQuick
import QtTest
import "qrc:/qt/qml/ZMOffice/flowlayout.mjs" as FlowLayout

// The flow chart's layout as arithmetic: card heights in, card places,
// arrow points, labels and the picture's size out. No fonts involved.
TestCase {
    name: "FlowLayout"

    function node(id, row, col, kind) { return { id: id, row: row, col: col, kind: kind || "ai" } }
    function edge(from, to, extra) { return Object.assign({ from: from, to: to, label: "", style: "", side: "" }, extra || {}) }
    function pts(r) { return r.pts.map(p => [p.x, p.y]) }
    function at(g) { return [g.x, g.y] }
    function lay(nodes, edges, heights) { return FlowLayout.layout(nodes, edges, heights) }

    // A column of three cards, rows 0 to 2, heights 100, 80 and 60.
    function column3(edges) {
        return lay([node("a", 0, 0), node("b", 1, 0), node("c", 2, 0)], edges, [100, 80, 60])
    }

    function test_oneCard() {
        const r = lay([node("a", 0, 0)], [], [100])
        compare(at(r.geo.a), [26, 26])
        compare([r.chartW, r.chartH], [336, 160])
        compare(r.routes, [])
    }

    function test_twoCardsOneEdge() {
        const r = lay([node("a", 0, 0), node("b", 1, 0)], [edge("a", "b")], [100, 80])
        compare(at(r.geo.a), [26, 26])
        compare(at(r.geo.b), [26, 182])
        compare(r.routes.length, 1)
        compare(pts(r.routes[0]), [[168, 126], [168, 182]])
        compare(r.routes[0].label, "")
        compare(r.routes[0].d, "M 168 126 L 168 182")
        compare(r.routes[0].arrow, "M 168 182 L 163.88 174.5 L 172.13 174.5 Z")
        compare([r.chartW, r.chartH], [336, 296])
    }

    // Only the order of row and column numbers counts; a column number that
    // no node has stays an empty column.
    function test_numbering_data() {
        return [
            { tag: "rows 0 5 10", rows: [0, 5, 10], cols: [0, 0, 0], asRows: [0, 1, 2], asCols: [0, 0, 0] },
            { tag: "negative rows", rows: [-3, 0, 7], cols: [0, 0, 0], asRows: [0, 1, 2], asCols: [0, 0, 0] },
            { tag: "cols -1 0 1", rows: [0, 0, 0], cols: [-1, 0, 1], asRows: [0, 0, 0], asCols: [0, 1, 2] }
        ]
    }
    function test_numbering(data) {
        const make = (rows, cols) => lay([node("a", rows[0], cols[0]), node("b", rows[1], cols[1]),
                                          node("c", rows[2], cols[2])],
                                         [edge("a", "b"), edge("b", "c")], [100, 80, 60])
        const picture = r => JSON.stringify([Object.values(r.geo).map(g => [g.x, g.y, g.h]),
                                             r.routes.map(q => q.d + q.arrow), r.chartW, r.chartH])
        compare(picture(make(data.rows, data.cols)), picture(make(data.asRows, data.asCols)))
    }

    function test_emptyColumn() {
        const r = lay([node("a", 0, 0), node("b", 0, 2)], [], [50, 50])
        compare(r.geo.b.x - r.geo.a.x, 2 * (284 + 112))
        compare(r.chartW, 2 * 396 + 284 + 2 * 26)
    }

    // An upward arrow in one column goes round through the lane right of the
    // column (left with side "l"); a second one takes the lane at +12.
    function test_upwardLanes() {
        const right = column3([edge("a", "b"), edge("b", "c"), edge("c", "a"), edge("b", "a")])
        const cardRight = right.geo.a.x + 284
        compare(pts(right.routes[2]), [[cardRight, right.geo.c.cy], [cardRight + 56, right.geo.c.cy],
                                       [cardRight + 56, right.geo.a.cy - 6], [cardRight, right.geo.a.cy - 6]])
        compare(right.routes[3].pts[1].x, cardRight + 56 + 12)
        compare(right.routes[3].pts[3].y, right.geo.a.cy + 6)
        verify(right.routes[2].back)

        const left = column3([edge("a", "b"), edge("b", "c"), edge("c", "a", { side: "l" })])
        compare(left.geo.a.x, 26 + 56)
        compare(pts(left.routes[2]), [[82, left.geo.c.cy], [26, left.geo.c.cy], [26, left.geo.a.cy],
                                      [82, left.geo.a.cy]])
    }

    function test_downwardAroundACard() {
        const r = column3([edge("a", "c")])
        const p = r.routes[0].pts, cardRight = r.geo.a.x + 284
        compare(p.length, 4)
        compare([p[0].x, p[1].x, p[2].x, p[3].x], [cardRight, cardRight + 56, cardRight + 56, cardRight])
        compare([p[0].y, p[3].y], [r.geo.a.cy, r.geo.c.cy])
    }

    // Down to another column: the bus under the row, unless the source is a
    // check or the arrow has a label: then out of the side into the top.
    function test_downOtherColumn_data() {
        return [
            { tag: "plain", kind: "ai", label: "", bus: true },
            { tag: "check", kind: "check", label: "", bus: false },
            { tag: "label", kind: "ai", label: "да", bus: false }
        ]
    }
    function test_downOtherColumn(data) {
        const r = lay([node("a", 0, 0, data.kind), node("b", 1, 1)], [edge("a", "b", { label: data.label })],
                      [100, 80])
        const p = r.routes[0].pts, A = r.geo.a, B = r.geo.b
        if (data.bus)
            compare(pts(r.routes[0]), [[A.cx, A.y + 100], [A.cx, A.y + 128], [B.cx, A.y + 128], [B.cx, B.y]])
        else
            compare(pts(r.routes[0]), [[A.x + 284, A.cy], [B.cx, A.cy], [B.cx, B.y]])
        compare(p[p.length - 1].y, B.y)
    }

    function test_rowNeighbours() {
        const r = lay([node("a", 0, 0), node("b", 0, 1)], [edge("a", "b"), edge("a", "b", { style: "dash" })],
                      [100, 60])
        const A = r.geo.a, B = r.geo.b, mx = (A.x + 284 + B.x) / 2
        compare(pts(r.routes[0]), [[A.x + 284, A.cy - 6], [mx, A.cy - 6], [mx, B.cy - 6], [B.x, B.cy - 6]])
        compare(pts(r.routes[1]), [[A.x + 284, A.cy + 6], [mx, A.cy + 6], [mx, B.cy + 6], [B.x, B.cy + 6]])
        compare(A.cy, B.cy)
    }

    function test_sameRowBlockedGoesUnder() {
        const r = lay([node("a", 0, 0), node("m", 0, 1), node("b", 0, 2)], [edge("a", "b")], [100, 100, 100])
        const A = r.geo.a, B = r.geo.b, under = A.y + 100 + 28
        compare(pts(r.routes[0]), [[A.cx, A.y + 100], [A.cx, under], [B.cx, under], [B.cx, B.y + 100]])
    }

    function test_freeRules() {
        const r = lay([node("r1", 0, 0, "rule"), node("r2", 3, 0, "rule"), node("x", 1, 1)], [], [50, 40, 70])
        compare(r.geo.r2.y - (r.geo.r1.y + 50), 18)
        compare(r.geo.r1.y, r.geo.x.y - 56)
    }

    function test_freeRuleSkipsWorkingCard() {
        const r = lay([node("w", 0, 0), node("r", 0, 0, "rule"), node("z", 0, 1)], [edge("w", "z")], [100, 40, 100])
        compare(r.geo.r.y, r.geo.w.y + 100 + 18)
        compare(r.geo.r.x, r.geo.w.x)
    }

    function test_selfEdgeLabel() {
        const r = lay([node("a", 0, 0)], [edge("a", "a", { label: "да" })], [100])
        const A = r.geo.a, q = r.routes[0]
        compare([q.pts[0].x, q.pts[3].x], [A.x, A.x + 284])
        compare([q.lx, q.ly + 17, q.al], [A.x + 9, A.cy - 4, "l"])
    }

    // A back label sits centred on its tall lane at half the stretch.
    function test_backLabel() {
        const r = lay([node("a", 0, 0), node("b", 1, 0), node("c", 2, 0), node("d", 3, 0)],
                      [edge("a", "b"), edge("b", "c"), edge("c", "d"), edge("d", "a", { label: "поправка" })],
                      [100, 100, 100, 100])
        const q = r.routes[3], lane = q.pts[1].x
        compare(q.al, "c")
        compare(q.lx + q.lw / 2, lane)
        compare(q.ly + 8.5, (q.pts[1].y + q.pts[2].y) / 2)
    }

    function test_strokesAndGiveUps() {
        const rule = lay([node("r", 0, 0, "rule"), node("s", 0, 1)], [edge("r", "s", { style: "rule" })], [40, 60])
        compare(rule.routes[0].arrow, "")
        verify(rule.routes[0].d.indexOf("Q") < 0)
        const corner = lay([node("a", 0, 0), node("b", 1, 1)], [edge("a", "b")], [100, 80])
        verify(corner.routes[0].d.indexOf(" Q ") > 0)
        compare(lay([node("a", 0, 0), node("b", 1, 0)], [], [100, 0]), null)
        const cleared = lay([node("a", 0, 0)], [], [])
        compare([cleared.chartW, cleared.chartH, cleared.routes.length], [0, 0, 0])
        compare(lay([], [], []).chartW, 0)
        compare(lay([node("a", 0, 0)], [edge("a", "nobody")], [50]).routes, [])
    }
}
