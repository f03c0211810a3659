import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import ZMOffice

// The hub's building blocks, each on its own in a gallery column: group
// labels and their folds, badges, indicators, chips, tooltips, the check
// square and the empty hint.
Item {
    id: root
    width: 700
    height: 700

    ColumnLayout {
        id: gallery
        width: 600
        spacing: 4

        OrderView.GroupLabel { id: plainLabel; title: "Обект"; note: "2 документа" }
        OrderView.GroupLabel {
            id: docsA
            title: "Документи"
            foldId: "docs"
            OrderView.Badge { id: inLabel; kind: "warn"; text: "2 за внимание" }
        }
        OrderView.GroupLabel { id: docsB; title: "Документи"; foldId: "docs" }
        OrderView.GroupLabel { id: osnova; title: "Основа"; foldId: "osnova" }
        OrderView.GroupLabel { id: planove; title: "Планове"; foldId: "planove" }
        OrderView.Panel {
            id: panel
            visible: !docsA.folded
            Rectangle { Layout.fillWidth: true; implicitHeight: 40 }
            Rectangle { Layout.fillWidth: true; implicitHeight: 30 }
        }
        RowLayout {
            OrderView.Badge { id: okBadge; kind: "ok"; text: "Прочетен" }
            OrderView.Badge { id: warnBadge; kind: "warn"; text: "Прочетен" }
            OrderView.Badge { id: errBadge; kind: "error"; text: "Прочетен" }
            OrderView.Badge { id: ownIcon; kind: "error"; icon: "verified"; text: "Одобрена" }
        }
        OrderView.Stat { id: longStat; label: "Файл"; value: "много-дълго-име-на-файл-от-възложителя-с-версия-7.xlsx"; maxWidth: 200 }
        OrderView.Stat { id: narrowStat; label: "Файл"; value: "много-дълго-име-на-файл.xlsx"; warn: true; maxWidth: 90 }
        OrderView.Stat { id: bareStat; value: "120 дни" }
        OrderView.StatFlow { id: emptyFlow; stats: [] }
        OrderView.StatFlow {
            id: flow
            Layout.maximumWidth: 220
            stats: [{ l: "Без ДДС", v: "12 345,60", w: false }, { l: "С ДДС", v: "14 814,72", w: false },
                    { l: "Ставка", v: "няма", w: true }]
        }
        OrderView.ChipFlow {
            id: chips
            Layout.maximumWidth: 200
            OrderView.Chip { id: zmChip; text: "ZM7"; icon: "download"; zm: true; accent: true }
            OrderView.Chip { id: plainChip; text: "Провери" }
            OrderView.Chip { id: hiddenChip; text: "Скрит"; visible: false }
            OrderView.Chip { id: offChip; text: "Не е проблем"; icon: "done"; tip: "Потвърждава"; interactive: false }
            OrderView.Chip { id: tipChip; text: "Поправи всичко"; tip: "Моделът поправя" }
        }
        OrderView.TipText { id: tipText; Layout.preferredWidth: 400; text: "Организация на строителството"; elide: Text.ElideRight }
        Item {
            implicitWidth: 10
            implicitHeight: 10
            OrderView.WideTip { id: longTip; text: "Дълъг текст ".repeat(40); visible: false }
            OrderView.WideTip { id: shortTip; text: "Кратък"; visible: false }
        }
        OrderView.CheckSquare { id: square; size: 20; st: "pending" }
        OrderView.EmptyHint { id: hint; icon: "inventory_2"; title: "Още няма готови документи"; text: "Текст на подсказката." }
    }

    Component {
        id: resultComponent
        OrderView.Panel {
            width: 600
            property alias row: row
            property alias chip: chip
            OrderView.ResultRow {
                id: hiddenRow
                visible: false
                title: "Скрит"
            }
            OrderView.ResultRow {
                id: row
                title: "КСС с анализи"
                icon: "calculate"
                OrderView.ChipFlow { OrderView.Chip { id: chip; text: "Запиши…" } }
            }
        }
    }
    Component {
        id: docComponent
        OrderView.Panel {
            width: 420
            property alias row: doc
            OrderView.DocRow {
                id: doc
                first: true
                title: "Глава 1"
                meta: "версия 2 · потребителят"
            }
        }
    }

    SignalSpy { id: clicks; signalName: "clicked" }
    SignalSpy { id: opened; signalName: "opened" }
    SignalSpy { id: undos; signalName: "undoRequested" }

    TestCase {
        name: "HubBlocks"
        when: windowShown

        function init() {
            AppState.foldedGroups = { "osnova": true, "tablici": true, "planove": true }
            clicks.clear()
            opened.clear()
            undos.clear()
        }

        function shown(item, name) {
            const child = findChild(item, name)
            return child !== null && child.visible
        }

        function test_resultBadges_data() {
            return [
                { tag: "no check", errs: -1, warns: 3, badges: [] },
                { tag: "clean", errs: 0, warns: 0, badges: ["Без забележки"] },
                { tag: "one error", errs: 1, warns: 0, badges: ["1 грешка"] },
                { tag: "errors and attention", errs: 2, warns: 1, badges: ["2 грешки", "1 за внимание"] },
                { tag: "21 errors", errs: 21, warns: 0, badges: ["21 грешки"] },
            ]
        }

        function test_resultBadges(data) {
            const panel = createTemporaryObject(resultComponent, root)
            panel.row.errs = data.errs
            panel.row.warns = data.warns
            const texts = []
            for (const name of ["errBadge", "warnBadge", "okBadge"])
                if (shown(panel.row, name))
                    texts.push(findChild(panel.row, name).text)
            compare(texts, data.badges)
        }

        function test_resultRow() {
            const panel = createTemporaryObject(resultComponent, root)
            const row = panel.row
            opened.target = row
            clicks.target = panel.chip
            // The first visible row of a panel has no separator.
            verify(!shown(row, "separator"))
            verify(shown(row, "openLink"))
            verify(!shown(row, "rrHint"))
            mouseClick(panel.chip)
            compare(clicks.count, 1)
            compare(opened.count, 0)
            mouseClick(row, 300, 20)
            compare(opened.count, 1)
            row.hint = "Бележка"
            row.hintWarn = true
            compare(findChild(row, "rrHint").color, Theme.brandDark)
            compare(findChild(row, "rrHint").weight, 500)
            row.openable = false
            verify(!shown(row, "openLink"))
            mouseClick(row, 300, 20)
            compare(opened.count, 1)
            mouseClick(panel.chip)
            compare(clicks.count, 2)
            mouseMove(row, 300, 20)
            compare(findChild(row, "hoverPlate").color, "#00f3f6fb")
        }

        function test_docRow() {
            const panel = createTemporaryObject(docComponent, root)
            const row = panel.row
            opened.target = row
            undos.target = row
            verify(!shown(row, "separator"))
            const undo = findChild(row, "undoButton")
            mouseMove(row, 100, 10)
            verify(!undo.visible)
            row.undoable = true
            mouseMove(root, 690, 690)
            verify(!undo.visible)
            mouseMove(row, 100, 10)
            tryVerify(() => undo.visible)
            compare(findChild(row, "drChevron").color, Theme.brand)
            compare(undo.x + undo.width, row.width - 40)
            mouseClick(undo)
            compare(undos.count, 1)
            compare(opened.count, 0)
            // A summary of three lines shows two and keeps the whole for its tip.
            row.summary = "Първи ред на промяната\nвтори ред на промяната\nтрети ред на промяната"
            const summary = findChild(row, "drSummary")
            tryVerify(() => summary.truncated)
            compare(summary.lineCount, 2)
            compare(summary.height, 32)
            const tip = findChild(row, "drSummaryTip")
            compare(tip.text, row.summary)
            verify(!tip.visible)
            row.summary = "Кратко"
            tryVerify(() => !summary.truncated)
            verify(!tip.visible)
            row.openable = false
            verify(!shown(row, "drChevron"))
            compare(undo.x + undo.width, row.width - 12)
        }

        function test_groupLabels() {
            const chevron = findChild(plainLabel, "glChevron")
            verify(!chevron.visible)
            verify(!findChild(plainLabel, "glArea").enabled)
            const caption = findChild(plainLabel, "glCaption")
            compare(caption.mapToItem(plainLabel, 0, 0).x, 4)
            compare(caption.color, Theme.muted)
            mouseClick(plainLabel)
            compare(AppState.foldedGroups, { "osnova": true, "tablici": true, "planove": true })
            // Foldable: after the chevron and its spacing.
            compare(findChild(docsA, "glCaption").mapToItem(docsA, 0, 0).x, 23)
            verify(osnova.folded)
            verify(planove.folded)
            verify(!docsA.folded)
            tryCompare(findChild(docsA, "glChevron"), "rotation", 90)
            verify(panel.visible)
            // A click on the badge folds too, and both labels of the fold id follow.
            mouseClick(inLabel)
            verify(docsA.folded)
            verify(docsB.folded)
            verify(!panel.visible)
            tryCompare(findChild(docsB, "glChevron"), "rotation", 0)
            mouseClick(docsB)
            verify(!docsA.folded)
            // The badges stand at the label's right end even with no note.
            fuzzyCompare(findChild(docsA, "glExtra").mapToItem(docsA, 0, 0).x + inLabel.width, docsA.width - 4, 1)
        }

        function test_panel() {
            compare(panel.implicitHeight, 70)
            compare(panel.radius, 12)
            compare(panel.border.color, Theme.line)
        }

        function test_badges() {
            const row = w => w.children[0].implicitWidth
            compare(okBadge.implicitWidth, row(okBadge))
            compare(okBadge.color, "#00000000")
            compare(warnBadge.implicitWidth, row(warnBadge) + 14)
            compare(errBadge.implicitWidth, row(errBadge) + 14)
            compare(warnBadge.implicitWidth, okBadge.implicitWidth + 14)
            // Never squeezed in a layout.
            compare(okBadge.Layout.minimumWidth, okBadge.implicitWidth)
            compare(errBadge.color, Theme.brand)
            compare(findChild(errBadge, "bdText").color, "#ffffff")
            compare(findChild(warnBadge, "bdText").color, Theme.brandDark)
            compare(ownIcon.icon, "verified")
            compare(ownIcon.color, Theme.brand)
        }

        function test_stats() {
            const value = findChild(longStat, "stValue")
            const label = findChild(longStat, "stLabel")
            compare(value.width, 200 - 12 - label.implicitWidth - 5)
            verify(value.truncated)
            // The room left is under 80: the value keeps 80.
            compare(findChild(narrowStat, "stValue").width, 80)
            verify(findChild(narrowStat, "stSign").visible)
            compare(findChild(narrowStat, "stValue").color, Theme.brandDark)
            verify(!findChild(bareStat, "stLabel").visible)
            compare(findChild(bareStat, "stValue").mapToItem(bareStat, 0, 0).x, 0)
            // An empty flow takes no room; a narrow one wraps in list order.
            verify(!emptyFlow.visible)
            compare(emptyFlow.height === 0 || !emptyFlow.visible, true)
            const stats = []
            for (let i = 0; i < flow.children.length; ++i)
                if (flow.children[i].value !== undefined)
                    stats.push(flow.children[i])
            compare(stats.map(s => s.value), ["12 345,60", "14 814,72", "няма"])
            verify(stats[1].y > stats[0].y || stats[2].y > stats[0].y)
        }

        function test_chips() {
            verify(findChild(zmChip, "zmBadge").visible)
            verify(!findChild(zmChip, "chIcon").visible)
            compare(findChild(zmChip, "chText").color, "#ffffff")
            compare(zmChip.border.width, 0)
            compare(plainChip.width, findChild(plainChip, "chText").implicitWidth + 18)
            compare(plainChip.border.width, 1)
            compare(offChip.opacity, 0.5)
            clicks.target = offChip
            mouseClick(offChip)
            compare(clicks.count, 0)
            mouseMove(offChip)
            verify(!offChip.hovered)
            verify(!offChip.ToolTip.visible)
            clicks.target = plainChip
            mouseClick(plainChip)
            compare(clicks.count, 1)
            // A hidden chip takes no place; the flow wraps in declared order.
            verify(hiddenChip.x === 0 && hiddenChip.y === 0)
            verify(offChip.y > plainChip.y || offChip.x > plainChip.x)
            mouseMove(tipChip)
            tryVerify(() => tipChip.ToolTip.visible)
            compare(tipChip.ToolTip.text, "Моделът поправя")
            compare(tipChip.border.color, Theme.brandSoft)
        }

        function test_tipText() {
            verify(!tipText.truncated)
            mouseMove(tipText, 5, 5)
            verify(!tipText.ToolTip.visible)
            tipText.Layout.preferredWidth = 60
            tryVerify(() => tipText.truncated)
            mouseMove(tipText, 6, 6)
            tryVerify(() => tipText.ToolTip.visible)
            compare(tipText.ToolTip.text, "Организация на строителството")
            compare(tipText.ToolTip.delay, 600)
            tipText.Layout.preferredWidth = 400
            tryVerify(() => !tipText.ToolTip.visible)
        }

        function test_wideTip() {
            longTip.visible = true
            shortTip.visible = true
            tryVerify(() => longTip.opened && shortTip.opened)
            compare(longTip.width, 420)
            verify(shortTip.width < 420)
            compare(shortTip.width, shortTip.implicitWidth)
            longTip.visible = false
            shortTip.visible = false
        }

        function test_checkSquare() {
            const box = findChild(square, "csBox")
            const mark = findChild(square, "csMark")
            const inner = findChild(square, "csInner")
            compare(box.radius, 6)
            compare(mark.size, 17)
            compare(inner.width, 8)
            compare(inner.radius, 2)
            const pending = [box.color, box.border.width, box.border.color, mark.visible, inner.visible]
            square.st = "error"
            compare([box.color, box.border.width, box.border.color, mark.visible, inner.visible], pending)
            square.st = "run"
            compare(box.border.width, 2)
            compare(box.border.color, Theme.brand)
            verify(inner.visible)
            verify(!findChild(square, "csPulse").running)
            square.live = true
            verify(findChild(square, "csPulse").running)
            square.live = false
            compare(inner.scale, 1)
            compare(inner.opacity, 1)
            square.st = "done"
            compare(box.border.width, 0)
            verify(mark.visible)
            verify(!inner.visible)
            // The fill fades in 160 ms: not yet brand blue at once.
            verify(box.color !== Theme.brand)
            tryCompare(box, "color", Theme.brand)
            square.st = "pending"
        }

        function test_emptyHint() {
            compare(findChild(hint, "ehTitle").text, "Още няма готови документи")
            const text = findChild(hint, "ehText")
            compare(text.width, hint.width - 72)
            compare(text.lineHeight, 17)
        }
    }
}
