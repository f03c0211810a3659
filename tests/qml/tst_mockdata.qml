import QtQuick
import QtTest
import ZMOffice

TestCase {
    name: "MockData"

    function test_keys() {
        compare(Object.keys(MockData.data).sort(),
                ["acts", "areas", "blocks", "doc", "drawing", "gantt", "invoices", "kss",
                 "sessions", "skills", "steps"])
    }

    function test_shape() {
        const d = MockData.data
        compare(d.sessions.length, 6)
        compare(d.areas.length, 7)
        compare(d.skills.length, 4)
        compare(d.kss.items.length, 16)
        compare(d.kss.items[0].analysis, null)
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
}
