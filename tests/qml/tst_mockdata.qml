import QtQuick
import QtTest
import ZMOffice

// The demonstration data as the program ships them in mock.json.
TestCase {
    name: "MockData"

    readonly property var d: MockData.resource

    function test_keys() {
        compare(Object.keys(d).sort(),
                ["acts", "areas", "blocks", "doc", "drawing", "gantt", "invoices", "kss",
                 "sessions", "skills", "steps"])
    }

    function test_shape() {
        compare(d.sessions.length, 6)
        compare(d.areas.length, 7)
        compare(d.skills.length, 4)
        compare(d.kss.items.length, 16)
        compare(d.kss.sections.length, 4)
        compare(d.gantt.sections.length, 5)
        compare(d.gantt.tail.length, 2)
        compare(d.gantt.days, 176)
        compare(d.doc.sections.length, 3)
        compare(d.doc.pending.length, 5)
        compare(d.drawing.beams.length, 16)
        compare(d.drawing.ksRows.length, 4)
        compare(d.acts.length, 6)
        compare(d.invoices.rows.length, 6)
        for (const s of d.sessions) {
            verify(d.blocks[s.id] !== undefined, "no transcript for " + s.id)
            verify(d.steps[s.id] !== undefined, "no steps for " + s.id)
            verify(Ui.icon(s.icon) !== "", "icon outside the set: " + s.icon)
        }
    }

    // Each sample chat's title and first request name the work of its main
    // view, in the order of the right pane's views.
    function test_sessionOrder_data() {
        return [{ tag: "b0", word: "КСС" }, { tag: "b1", word: "график" }, { tag: "b2", word: "предложение" },
                { tag: "b3", word: "чертеж" }, { tag: "b4", word: "акт" }, { tag: "b5", word: "фактур" }]
    }
    function test_sessionOrder(data) {
        const at = Number(data.tag.substring(1))
        compare(d.sessions[at].id, data.tag)
        verify(d.sessions[at].title.toLowerCase().indexOf(data.word.toLowerCase()) >= 0, d.sessions[at].title)
        verify(d.blocks[data.tag][0].text.toLowerCase().indexOf(data.word.toLowerCase()) >= 0, d.blocks[data.tag][0].text)
    }

    function test_bill() {
        const items = d.kss.items
        const byId = id => items.find(it => it.id === id)
        compare(items.map(it => it.id), Array.from({ length: 16 }, (v, i) => "I" + String(i + 1).padStart(2, "0") + "."))
        compare(byId("I03.").status, "ready")
        verify(byId("I03.").analysis !== null)
        compare(byId("I01.").status, "ready")
        compare(byId("I01.").analysis, null)
        compare(items.filter(it => it.status === "run").map(it => it.id), ["I12."])
        compare(items.filter(it => it.status === "pending").map(it => it.id), ["I13.", "I14.", "I15.", "I16."])
        compare(d.kss.readyCount, items.filter(it => it.status === "ready").length)
        // Two decimals after a point, a narrow no-break space before every
        // group of three digits.
        const money = /^\d{1,3}(\u202f\d{3})*\.\d\d$/
        verify(money.test(d.kss.readySumTxt), d.kss.readySumTxt)
        for (const it of items.filter(it => it.status === "ready")) {
            verify(money.test(it.priceTxt), it.id + " " + it.priceTxt)
            verify(money.test(it.totalTxt), it.id + " " + it.totalTxt)
            if (it.id !== "I01.")
                compare(it.analysis.sum.map(s => s.label), ["Преки разходи", "Доп. разходи", "Печалба"])
            for (const r of it.analysis ? it.analysis.res : [])
                verify(Ui.icon(r.icon) !== "", "resource icon outside the set: " + r.icon)
        }
    }

    // What the plan's references name in each chat: b0 the bill's items, the
    // others the records their views open.
    function test_stepRefs() {
        const refs = id => [].concat(...d.steps[id].map(s => s.refs || []))
        const ids = d.kss.items.map(it => it.id)
        verify(refs("b0").length > 0)
        for (const r of refs("b0"))
            verify(ids.indexOf(r) >= 0, "not an item: " + r)
        verify(refs("b1").indexOf("I11.") >= 0)
        for (const r of ["Г9", "Г14′", "КС"])
            verify(refs("b3").indexOf(r) >= 0, r)
        verify(refs("b4").indexOf("12/3") >= 0)
        verify(refs("b5").indexOf("Лепило") >= 0)
        for (const id of Object.keys(d.steps))
            for (const s of d.steps[id])
                verify(["done", "run", "pending"].indexOf(s.st) >= 0, id + ": " + s.t)
    }
}
