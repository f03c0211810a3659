import QtQuick
import QtQuick.Controls
import QtTest
import ZMOffice

// The twelve save dialogs against the fake orders model: the request they
// answer, the suggested name, the file dialog's title, filter and suffix,
// the call made for the chosen file, the toast, and the proposal's
// confirmation.
Item {
    id: tc
    width: 900
    height: 700

    SaveDocx { id: docx }
    SaveAnalyses { id: analyses }
    SaveSchedule { id: schedule }
    SavePrices { id: prices }
    SaveQuantities { id: quantities }
    SaveActs { id: acts }
    SaveTpAnalysis { id: tpAnalysis }
    SaveDrawing { id: drawing }
    SaveWorkbook { id: workbook }
    SaveMontage { id: montage }
    SaveScanPdf { id: scanPdf }
    SaveInquiry { id: inquiry }

    TestCase {
        name: "SaveDialogs"
        when: windowShown

        readonly property var fileDialogs: [[docx, "saveDialog"], [analyses, "saveDialog"],
            [schedule, "saveDialog"], [prices, "saveDialog"], [quantities, "saveDialog"],
            [quantities, "xlsxDialog"], [acts, "saveDialog"], [acts, "actDialog"],
            [tpAnalysis, "saveDialog"], [drawing, "detailDialog"], [drawing, "pdfDialog"],
            [workbook, "dialog"], [montage, "dialog"], [scanPdf, "dialog"], [inquiry, "dialog"]]

        function init() {
            Orders.reset()
            AppState.toast = ""
        }

        function cleanup() {
            for (const [owner, name] of fileDialogs)
                findChild(owner, name).close()
            findChild(docx, "confirmSave").close()
        }

        function saves() { return Orders.calls.filter(c => String(c[0]).startsWith("save")) }

        // The file dialog that a request opened: the only one whose selected
        // file ends with the suggested name.
        function chosen(owner, name) {
            const dialog = findChild(owner, name)
            verify(dialog, name)
            verify(String(dialog.selectedFile).endsWith(Orders.suggestion || ".ext"),
                   String(dialog.selectedFile))
            return dialog
        }

        function test_fileDialog_data() {
            return [
                { tag: "docx", ask: () => AppState.saveDocxRequested("o1"), owner: docx, dialog: "saveDialog",
                  suggest: ["suggestedDocxName", "o1"], title: "Запази техническото предложение в Word",
                  filter: "Документ на Word (*.docx)", suffix: "docx" },
                { tag: "analyses empty format is xlsx", ask: () => AppState.saveAnalysesRequested("o1", ""),
                  owner: analyses, dialog: "saveDialog", suggest: ["suggestedAnalysesName", "o1", "xlsx"],
                  title: "Запази анализите в Excel", filter: "Работна книга на Excel (*.xlsx)", suffix: "xlsx" },
                { tag: "analyses zm7", ask: () => AppState.saveAnalysesRequested("o1", "zm7"), owner: analyses,
                  dialog: "saveDialog", suggest: ["suggestedAnalysesName", "o1", "zm7"],
                  title: "Запази анализите в Zamrik", filter: "Сметка на Zamrik 7 (*.zm7)", suffix: "zm7" },
                { tag: "schedule msp", ask: () => AppState.saveScheduleRequested("o1", "msp"), owner: schedule,
                  dialog: "saveDialog", suggest: ["suggestedScheduleName", "o1", "msp"],
                  title: "Запази графика за Microsoft Project", filter: "Microsoft Project XML (*.xml)",
                  suffix: "xml" },
                { tag: "schedule zm on analyses", zmExt: "zm7",
                  ask: () => AppState.saveScheduleRequested("o1", "zm"), owner: schedule,
                  dialog: "saveDialog", suggest: ["suggestedScheduleName", "o1", "zm"],
                  title: "Запази графика в Zamrik", filter: "Сметка с график на Zamrik 7 (*.zm7)", suffix: "zm7" },
                { tag: "schedule zm standalone", ask: () => AppState.saveScheduleRequested("o1", "zm"),
                  owner: schedule, dialog: "saveDialog", suggest: ["suggestedScheduleName", "o1", "zm"],
                  title: "Запази графика в Zamrik", filter: "График на Zamrik 7 (*.zmgantt)", suffix: "zmgantt" },
                { tag: "ksc macro template", name: "КСС – Обект.XLSM",
                  ask: () => AppState.saveKscRequested("o1", "xlsx"), owner: prices, dialog: "saveDialog",
                  suggest: ["suggestedKscName", "o1", "xlsx"],
                  title: "Запази остойностената КСС (образецът, попълнен)",
                  filter: "Работна книга на Excel с макроси (*.xlsm)", suffix: "xlsm" },
                { tag: "ksc engineering", engineering: true, ask: () => AppState.saveKscRequested("o1", ""),
                  owner: prices, dialog: "saveDialog", suggest: ["suggestedKscName", "o1", "xlsx"],
                  title: "Запази инженеринговата сметка в Excel", filter: "Работна книга на Excel (*.xlsx)",
                  suffix: "xlsx" },
                { tag: "ksc zm7 wins", engineering: true, name: "КСС.xlsm",
                  ask: () => AppState.saveKscRequested("o1", "zm7"), owner: prices, dialog: "saveDialog",
                  suggest: ["suggestedKscName", "o1", "zm7"], title: "Запази сметката в Zamrik",
                  filter: "Сметка на Zamrik 7 (*.zm7)", suffix: "zm7" },
                { tag: "comparison", ask: () => AppState.saveComparisonRequested("o1"), owner: prices,
                  dialog: "saveDialog", suggest: ["suggestedComparisonName", "o1"],
                  title: "Запази сравнителната таблица в Excel", filter: "Работна книга на Excel (*.xlsx)",
                  suffix: "xlsx" },
                { tag: "distribution", ask: () => AppState.saveDistributionRequested("o1"), owner: prices,
                  dialog: "saveDialog", suggest: ["suggestedDistributionName", "o1"],
                  title: "Запази разпределението на разходите в Excel",
                  filter: "Работна книга на Excel (*.xlsx)", suffix: "xlsx" },
                { tag: "quantities", ask: () => AppState.saveQuantitiesRequested("o1", "vik"), owner: quantities,
                  dialog: "saveDialog", suggest: ["suggestedQuantitiesName", "o1", "vik"],
                  title: "Запази количествата в Zamrik", filter: "Количества на Zamrik 7 (*.zmq)", suffix: "zmq" },
                { tag: "estimate", ask: () => AppState.saveEstimateRequested("o1", "kola"), owner: quantities,
                  dialog: "xlsxDialog", suggest: ["suggestedQuantitiesName", "o1", "kola", "xlsx"],
                  title: "Запази количествената сметка в Excel", filter: "Работна книга на Excel (*.xlsx)",
                  suffix: "xlsx" },
                { tag: "acts file drops the act id", ask: () => AppState.saveActsRequested("o1", "akt/12", "act"),
                  owner: acts, dialog: "actDialog", suggest: ["suggestedActsName", "o1", "", "act"],
                  title: "Запази актовете за Zamrik", filter: "Актове за Zamrik 7 (*.act)", suffix: "act" },
                { tag: "one act in Word", ask: () => AppState.saveActsRequested("o1", "akt/12", ""), owner: acts,
                  dialog: "saveDialog", suggest: ["suggestedActsName", "o1", "akt/12", ""],
                  title: "Запази акта в Word", filter: "Документ на Word (*.docx)", suffix: "docx" },
                { tag: "all acts in Word", ask: () => AppState.saveActsRequested("o1", "", ""), owner: acts,
                  dialog: "saveDialog", suggest: ["suggestedActsName", "o1", "", ""],
                  title: "Запази актовете в Word", filter: "Документ на Word (*.docx)", suffix: "docx" },
                { tag: "tp analysis", ask: () => AppState.saveTpAnalysisRequested("o1"), owner: tpAnalysis,
                  dialog: "saveDialog", suggest: ["suggestedTpAnalysisName", "o1"], title: "Запази анализа в Word",
                  filter: "Документ на Word (*.docx)", suffix: "docx" },
                { tag: "drawing pdf", ask: () => AppState.saveDrawingRequested("o1", "n1", "pdf"), owner: drawing,
                  dialog: "pdfDialog", suggest: ["suggestedDrawingName", "o1", "n1", "pdf"],
                  title: "Запази чертежа в PDF", filter: "PDF (*.pdf)", suffix: "pdf" },
                { tag: "drawing empty format", ask: () => AppState.saveDrawingRequested("o1", "n1", ""),
                  owner: drawing, dialog: "detailDialog", suggest: ["suggestedDrawingName", "o1", "n1", ""],
                  title: "Запази чертежа за Zamrik", filter: "Строителен детайл за Zamrik 7 (*.detail)",
                  suffix: "detail" },
                { tag: "workbook macros", name: "Спецификация.xlsm",
                  ask: () => AppState.saveWorkbookRequested("o1", "b1"), owner: workbook, dialog: "dialog",
                  suggest: ["suggestedWorkbookName", "o1", "b1"], title: "Запази таблицата в Excel",
                  filter: "Работна книга на Excel с макроси (*.xlsm)", suffix: "xlsm" },
                { tag: "montage", ask: () => AppState.saveMontageRequested("o1", "s1"), owner: montage,
                  dialog: "dialog", suggest: ["suggestedMontageName", "o1", "s1"], title: "Запази сглобката в PDF",
                  filter: "PDF (*.pdf)", suffix: "pdf" },
                { tag: "scans", ask: () => AppState.saveScanPdfRequested("o1", "k1"), owner: scanPdf,
                  dialog: "dialog", suggest: ["suggestedScanPdfName", "o1", "k1"],
                  title: "Запази сканираните листове в PDF", filter: "PDF (*.pdf)", suffix: "pdf" },
                { tag: "inquiry xlsx", ask: () => AppState.saveInquiryRequested("o1", "z1", "xlsx"), owner: inquiry,
                  dialog: "dialog", suggest: ["suggestedInquiryName", "o1", "z1", "xlsx"],
                  title: "Запази бланката за оферта в Excel", filter: "Книга на Excel (*.xlsx)", suffix: "xlsx" },
                { tag: "inquiry docx", ask: () => AppState.saveInquiryRequested("o1", "z1", "docx"), owner: inquiry,
                  dialog: "dialog", suggest: ["suggestedInquiryName", "o1", "z1", "docx"],
                  title: "Запази запитването в Word", filter: "Документ на Word (*.docx)", suffix: "docx" },
            ]
        }

        function test_fileDialog(row) {
            if (row.zmExt)
                Orders.scheduleMap = { zmExt: row.zmExt }
            if (row.engineering)
                Orders.pricedMap = { engineering: { rows: [] } }
            Orders.suggestion = row.name || ""
            row.ask()
            compare(Orders.calls, [row.suggest])
            const dialog = chosen(row.owner, row.dialog)
            compare(dialog.title, row.title)
            compare(dialog.nameFilters.length, 1)
            compare(dialog.nameFilters[0], row.filter)
            compare(dialog.defaultSuffix, row.suffix)
        }

        // The schedule's Zamrik extension follows the orders model's revision.
        function test_zmExtFollowsRevision() {
            AppState.saveScheduleRequested("o1", "zm")
            compare(schedule.zmExt, "zmgantt")
            Orders.scheduleMap = { zmExt: "zm7" }
            Orders.revision++
            compare(schedule.zmExt, "zm7")
            compare(findChild(schedule, "saveDialog").defaultSuffix, "zm7")
        }

        function test_accept_data() {
            const url = "file:///data/out"
            return [
                { tag: "analyses", ask: () => AppState.saveAnalysesRequested("o1", "zm7"), owner: analyses,
                  dialog: "saveDialog", call: ["saveAnalyses", "o1", url, "zm7"], note: true },
                { tag: "schedule", ask: () => AppState.saveScheduleRequested("o1", "zm"), owner: schedule,
                  dialog: "saveDialog", call: ["saveSchedule", "o1", url, "zm"], note: true },
                { tag: "ksc", ask: () => AppState.saveKscRequested("o1", "other"), owner: prices,
                  dialog: "saveDialog", call: ["saveKsc", "o1", url, "xlsx"], note: true },
                { tag: "sequence", ask: () => AppState.saveSequenceRequested("o1"), owner: prices,
                  dialog: "saveDialog", call: ["saveSequenceCheck", "o1", url], note: true },
                { tag: "invoices", ask: () => AppState.saveInvoicesRequested("o1"), owner: prices,
                  dialog: "saveDialog", call: ["saveInvoices", "o1", url], note: true },
                { tag: "quantities", ask: () => AppState.saveQuantitiesRequested("o1", "kolm"), owner: quantities,
                  dialog: "saveDialog", call: ["saveQuantities", "o1", url, "kolm"], note: true },
                { tag: "estimate", ask: () => AppState.saveEstimateRequested("o1", "vik"), owner: quantities,
                  dialog: "xlsxDialog", call: ["saveEstimate", "o1", url, "vik"], note: true },
                { tag: "acts", ask: () => AppState.saveActsRequested("o1", "akt/2", ""), owner: acts,
                  dialog: "saveDialog", call: ["saveActs", "o1", url, "akt/2"], note: true },
                { tag: "acts file", ask: () => AppState.saveActsRequested("o1", "akt/2", "act"), owner: acts,
                  dialog: "actDialog", call: ["saveActsFile", "o1", url], note: true },
                { tag: "tp analysis", ask: () => AppState.saveTpAnalysisRequested("o1"), owner: tpAnalysis,
                  dialog: "saveDialog", call: ["saveTpAnalysis", "o1", url], note: false },
                { tag: "drawing pdf", ask: () => AppState.saveDrawingRequested("o1", "n1", "pdf"), owner: drawing,
                  dialog: "pdfDialog", call: ["saveDrawing", "o1", url, "n1", "pdf"], note: false },
                { tag: "drawing other", ask: () => AppState.saveDrawingRequested("o1", "n1", "dxf"), owner: drawing,
                  dialog: "detailDialog", call: ["saveDrawing", "o1", url, "n1", "detail"], note: false },
                { tag: "workbook", ask: () => AppState.saveWorkbookRequested("o1", "b1"), owner: workbook,
                  dialog: "dialog", call: ["saveWorkbook", "o1", url, "b1"], note: true },
                { tag: "montage", ask: () => AppState.saveMontageRequested("o1", "s1"), owner: montage,
                  dialog: "dialog", call: ["saveMontage", "o1", url, "s1"], note: true },
                { tag: "scans", ask: () => AppState.saveScanPdfRequested("o1", "k1"), owner: scanPdf,
                  dialog: "dialog", call: ["saveScanPdf", "o1", url, "k1"], note: true },
                { tag: "inquiry", ask: () => AppState.saveInquiryRequested("o1", "z1", "docx"), owner: inquiry,
                  dialog: "dialog", call: ["saveInquiry", "o1", url, "z1", "docx"], note: false },
            ]
        }

        // The chosen file goes to the call unchanged; the toast shows the
        // note only where the dialog shows notes.
        function test_accept(row) {
            row.ask()
            Orders.saveAnswer = { ok: true, path: "/data/out.x", note: "бележка" }
            findChild(row.owner, row.dialog).acceptFile(Qt.url("file:///data/out"))
            compare(saves(), [row.call])
            compare(AppState.toast, row.note ? "Записано: /data/out.x (бележка)" : "Записано: /data/out.x")
        }

        function test_toast_data() {
            return [
                { tag: "standalone schedule", answer: { ok: true, path: "/data/g.zmgantt", note: "самостоятелен график" },
                  ask: () => AppState.saveScheduleRequested("o1", "zm"), owner: schedule,
                  toast: "Записано: /data/g.zmgantt (самостоятелен график)" },
                { tag: "empty note", answer: { ok: true, path: "/data/g.xml", note: "" },
                  ask: () => AppState.saveScheduleRequested("o1", "msp"), owner: schedule,
                  toast: "Записано: /data/g.xml" },
                { tag: "inquiry note not shown", answer: { ok: true, path: "/data/z.docx", note: "3 фигури" },
                  ask: () => AppState.saveInquiryRequested("o1", "z1", "docx"), owner: inquiry,
                  toast: "Записано: /data/z.docx" },
                { tag: "error unchanged", answer: { error: "Още няма график." },
                  ask: () => AppState.saveScheduleRequested("o1", "zm"), owner: schedule, toast: "Още няма график." },
                { tag: "error wins over ok", answer: { ok: true, path: "/x", error: "Няма такава поръчка." },
                  ask: () => AppState.saveMontageRequested("o1", "s1"), owner: montage, toast: "Няма такава поръчка." },
                { tag: "neither", answer: {}, ask: () => AppState.saveMontageRequested("o1", "s1"), owner: montage,
                  toast: "" },
            ]
        }

        function test_toast(row) {
            row.ask()
            Orders.saveAnswer = row.answer
            const name = row.owner === schedule ? "saveDialog" : "dialog"
            findChild(row.owner, name).acceptFile(Qt.url("file:///data/g"))
            compare(AppState.toast, row.toast)
        }

        function test_cancelCallsNothing() {
            AppState.saveScheduleRequested("o1", "xlsx")
            findChild(schedule, "saveDialog").reject()
            AppState.saveDocxRequested("o1")
            findChild(docx, "saveDialog").reject()
            compare(saves(), [])
            compare(AppState.toast, "")
        }

        // A check with errors asks first: Cancel writes nothing; Save writes
        // to the same file with the check overridden.
        function test_docxConfirm() {
            Orders.answers = [{ needConfirm: true, errors: 3, warnings: 1 }, { needConfirm: true, errors: 3 },
                              { ok: true, path: "/data/tp.docx", chapters: 7 }]
            AppState.saveDocxRequested("o1")
            const url = Qt.url("file:///data/tp")
            findChild(docx, "saveDialog").acceptFile(url)
            const confirm = findChild(docx, "confirmSave")
            tryVerify(() => confirm.opened)
            compare(confirm.title, "Проверката има грешки")
            compare(findChild(docx, "confirmText").text, "Проверката на ТП намери 3 грешки — по умението такова ТП "
                    + "не се предава. Да го запиша ли въпреки това (за преглед)?")
            // Qt's own buttons speak Bulgarian.
            compare(confirm.standardButton(Dialog.Save).text, "Запазване")
            compare(confirm.standardButton(Dialog.Cancel).text, "Отказ")
            mouseClick(confirm.standardButton(Dialog.Cancel))
            tryVerify(() => !confirm.visible)
            compare(saves(), [["saveDocx", "o1", "file:///data/tp", false]])
            compare(AppState.toast, "")

            findChild(docx, "saveDialog").acceptFile(url)
            tryVerify(() => confirm.opened)
            mouseClick(confirm.standardButton(Dialog.Save))
            tryVerify(() => !confirm.visible)
            compare(saves(), [["saveDocx", "o1", "file:///data/tp", false],
                              ["saveDocx", "o1", "file:///data/tp", false],
                              ["saveDocx", "o1", "file:///data/tp", true]])
            compare(AppState.toast, "Записано: /data/tp.docx")
        }

        function test_docxOneError() {
            Orders.answers = [{ needConfirm: true, errors: 1 }]
            AppState.saveDocxRequested("o1")
            findChild(docx, "saveDialog").acceptFile(Qt.url("file:///data/tp"))
            verify(findChild(docx, "confirmText").text.startsWith("Проверката на ТП намери 1 грешка — "))
        }

        function test_docxErrorAndPlainSave() {
            Orders.answers = [{ error: "Няма такава поръчка." }, { ok: true, path: "/d/t.docx", note: "x" }]
            AppState.saveDocxRequested("o9")
            findChild(docx, "saveDialog").acceptFile(Qt.url("file:///d/t"))
            compare(AppState.toast, "Няма такава поръчка.")
            findChild(docx, "saveDialog").acceptFile(Qt.url("file:///d/t"))
            compare(AppState.toast, "Записано: /d/t.docx")
            verify(!findChild(docx, "confirmSave").visible)
        }
    }
}
