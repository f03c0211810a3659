import QtQuick
import QtTest
import ZMOffice

// The dormant demonstration sessions, switched on for this engine only.
TestCase {
    name: "AppStateDemo"

    function initTestCase() {
        // switched off, everything still computes from the "b0" data
        compare(AppState.isBase, false)
        compare(AppState.mode, "")
        compare(AppState.rv, "kss")
        compare(AppState.steps.length, MockData.data.steps.b0.length)
        compare(AppState.sb1V, "11 от 16")
        AppState.prototypeSwitch = true
    }

    function init() {
        Chats.reset()
        AppState.selectSession("b0")
        AppState.draft = ""
        AppState.extra = []
        AppState.extraSteps = []
        AppState.replyTimer.stop()
    }

    function test_rows() {
        const rows = AppState.sessions
        compare(rows[0].title, "Примери")
        compare(rows[0].header, true)
        compare(rows.length, 7)
        compare(rows[2].id, "b1")
        compare(rows[2].sub, "Работи · " + MockData.data.sessions[1].sub)
        compare(rows[1].active, true)
        AppState.running = false
        compare(AppState.sessions[2].sub, "Пауза · " + MockData.data.sessions[1].sub)
        AppState.running = true
    }

    function test_modes() {
        AppState.selectSession("b3")
        compare(AppState.isBase, true)
        compare(AppState.mode, "b3")
        compare(AppState.sessionTitle, MockData.data.sessions[3].title)
        compare(AppState.refLabel, "Покажи на чертежа")
        compare(AppState.rv, "drw")
        compare(AppState.tabs.map(t => t.id), ["drw", "plan"])
        compare(AppState.sb2V, MockData.data.drawing.totKgTxt + " kg")
        compare(AppState.stepLabel, "Стъпка 4 от 5 — Сверка с таблицата на чертежа")
        compare(AppState.rightOpen, true)
        AppState.toggleFull()
        compare(AppState.full, true)
        AppState.toggleFull()
    }

    function test_ganttStats() {
        const daily = AppState.ganttDaily
        compare(daily.length, MockData.data.gantt.days)
        compare(AppState.ganttStats.max, Math.max(...daily))
        AppState.selectSession("b1")
        compare(AppState.sb2V, AppState.ganttStats.max + " · " + AppState.ganttStats.k1)
    }

    function test_qKey_data() {
        return [
            { tag: "КС", id: "КС", key: "КС" },
            { tag: "Г and prime", id: "Г12′", key: "12'" },
            { tag: "plain", id: "9", key: "9" },
        ]
    }
    function test_qKey(row) {
        compare(AppState.qKey(row.id), row.key)
    }

    function test_pickSkill() {
        AppState.draft = "Направи"
        AppState.pickSkill("/kss")
        compare(AppState.draft, "/kss Направи")
        AppState.pickSkill("/tp")
        compare(AppState.draft, "/tp Направи")
        AppState.pickSkill("/tp")
        compare(AppState.draft, "Направи")
    }

    function test_showRef() {
        AppState.selectSession("b4")
        AppState.showRef("2а")
        compare(AppState.actSel, "2а")
        compare(AppState.rv, "acts")
        AppState.selectSession("b0")
        AppState.showRef("I07.")
        compare(AppState.kSel, "I07.")
        compare(AppState.kOpen["I07."], true)
        compare(AppState.anaOpen, true)
    }

    function test_demoSend_data() {
        const text60 = "Т".repeat(60)
        return [
            { tag: "61 characters", text: "Х".repeat(61), title: "Х".repeat(58) + "…" },
            { tag: "60 characters", text: text60, title: text60 },
        ]
    }
    function test_demoSend(row) {
        const steps = AppState.steps.length
        AppState.draft = row.text
        AppState.send(false)
        compare(AppState.draft, "")
        compare(AppState.extra, [{ k: "user", text: row.text, files: [] }])
        compare(AppState.replyTimer.interval, 650)
        verify(AppState.replyTimer.running)
        compare(AppState.steps.length, steps)
        AppState.replyTimer.stop()
        AppState.replyTimer.triggered()
        compare(AppState.extra.length, 3)
        compare(AppState.extra[1], { k: "head", time: "сега" })
        const step = AppState.steps[steps]
        compare(step.t, row.title)
        compare(step.meta, "Нова задача от чата")
        compare(step.st, "pending")
        compare(step.subs, [{ t: "Изчаква текущите стъпки", st: "pending" }])
        compare(Chats.calls, [])
    }

    function test_demoToasts() {
        AppState.selectSession("b4")
        AppState.saveWord()
        compare(AppState.toast, "Запазено: Актове_Наредба_3.docx")
        AppState.selectSession("b5")
        AppState.saveXls()
        compare(AppState.toast, "Запазено: Разпределение_фактури.xlsx")
    }
}
