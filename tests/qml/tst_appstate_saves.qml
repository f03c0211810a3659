import QtQuick
import QtTest
import ZMOffice

// Save and export requests: checked arguments, filled-in defaults and the
// last item of a kind.
TestCase {
    name: "AppStateSaves"

    property var heard: []
    function hear(name) {
        return function () { heard = heard.concat([[name].concat(Array.from(arguments))]) }
    }

    readonly property var signalNames: ["saveDocxRequested", "saveAnalysesRequested",
        "saveScheduleRequested", "saveKscRequested", "saveComparisonRequested",
        "saveSequenceRequested", "saveInvoicesRequested", "saveDistributionRequested",
        "saveQuantitiesRequested", "saveEstimateRequested", "saveActsRequested",
        "saveTpAnalysisRequested", "saveDrawingRequested", "saveWorkbookRequested",
        "saveMontageRequested", "saveScanPdfRequested", "saveInquiryRequested"]

    function initTestCase() {
        for (const name of signalNames)
            AppState[name].connect(hear(name))
    }

    function init() {
        Orders.reset()
        heard = []
        AppState.toast = ""
    }

    function test_requests_data() {
        return [
            { tag: "docx", call: s => s.saveDocx("o"), heard: ["saveDocxRequested", "o"] },
            { tag: "analyses", call: s => s.saveAnalyses("o", "zm7"),
              heard: ["saveAnalysesRequested", "o", "zm7"] },
            { tag: "schedule", call: s => s.saveSchedule("o", "msp"),
              heard: ["saveScheduleRequested", "o", "msp"] },
            { tag: "ksc", call: s => s.saveKsc("o", "xlsx"), heard: ["saveKscRequested", "o", "xlsx"] },
            { tag: "comparison", call: s => s.saveComparison("o"),
              heard: ["saveComparisonRequested", "o"] },
            { tag: "sequence", call: s => s.saveSequence("o"), heard: ["saveSequenceRequested", "o"] },
            { tag: "invoices", call: s => s.saveInvoices("o"), heard: ["saveInvoicesRequested", "o"] },
            { tag: "distribution", call: s => s.saveDistribution("o"),
              heard: ["saveDistributionRequested", "o"] },
            { tag: "quantities empty part", call: s => s.saveQuantities("o", ""),
              heard: ["saveQuantitiesRequested", "o", "kol"] },
            { tag: "quantities part", call: s => s.saveQuantities("o", "vik"),
              heard: ["saveQuantitiesRequested", "o", "vik"] },
            { tag: "estimate no part", call: s => s.saveEstimate("o"),
              heard: ["saveEstimateRequested", "o", "kol"] },
            { tag: "acts order alone", call: s => s.saveActs("o"),
              heard: ["saveActsRequested", "o", "", ""] },
            { tag: "acts format", call: s => s.saveActs("o", "", "act"),
              heard: ["saveActsRequested", "o", "", "act"] },
            { tag: "tp analysis", call: s => s.saveTpAnalysis("o"),
              heard: ["saveTpAnalysisRequested", "o"] },
            { tag: "drawing named", call: s => s.saveDrawing("o", "n12", "pdf"),
              heard: ["saveDrawingRequested", "o", "n12", "pdf"] },
            { tag: "inquiry named", call: s => s.saveInquiry("o", "z1", "xlsx"),
              heard: ["saveInquiryRequested", "o", "z1", "xlsx"] },
        ]
    }
    function test_requests(row) {
        row.call(AppState)
        compare(heard, [row.heard])
    }

    function test_emptyOrderIgnored() {
        Orders.bookList = [{ name: "b1" }]
        AppState.saveDocx("")
        AppState.saveQuantities("", "kol")
        AppState.saveActs(undefined)
        AppState.saveWorkbook("", "")
        AppState.saveDrawing("", "", "pdf")
        compare(heard, [])
        compare(AppState.toast, "")
    }

    function test_lastItem_data() {
        const built = [{ name: "a", exec: false }, { name: "b", exec: false }, { name: "c", exec: true }]
        const asBuilt = [{ name: "x", exec: true }, { name: "y", exec: true }]
        return [
            { tag: "drawing detail", list: "drawingList", items: built,
              call: s => s.saveDrawing("o", "", "detail"),
              heard: [["saveDrawingRequested", "o", "b", "detail"]], toast: "" },
            { tag: "drawing pdf", list: "drawingList", items: asBuilt,
              call: s => s.saveDrawing("o", "", "pdf"),
              heard: [["saveDrawingRequested", "o", "y", "pdf"]], toast: "" },
            { tag: "drawing only as-built", list: "drawingList", items: asBuilt,
              call: s => s.saveDrawing("o", "", "detail"), heard: [],
              toast: "Няма чертеж за запис." },
            { tag: "workbook", list: "bookList", items: [{ name: "t1" }, { name: "t2" }],
              call: s => s.saveWorkbook("o", ""), heard: [["saveWorkbookRequested", "o", "t2"]],
              toast: "" },
            { tag: "no workbook", list: "bookList", items: [], call: s => s.saveWorkbook("o", ""),
              heard: [], toast: "Няма таблица за запис." },
            { tag: "no montage", list: "montageList", items: [], call: s => s.saveMontage("o", ""),
              heard: [], toast: "Няма сглобка за запис." },
            { tag: "montage", list: "montageList", items: [{ name: "m" }],
              call: s => s.saveMontage("o", ""), heard: [["saveMontageRequested", "o", "m"]],
              toast: "" },
            { tag: "no scans", list: "scanList", items: [], call: s => s.saveScanPdf("o", ""),
              heard: [], toast: "Няма сканове за запис." },
            { tag: "no inquiry", list: "inquiryList", items: [],
              call: s => s.saveInquiry("o", "", "docx"), heard: [],
              toast: "Няма запитване за запис." },
            { tag: "inquiry", list: "inquiryList", items: [{ name: "z1" }, { name: "z2" }],
              call: s => s.saveInquiry("o", "", "docx"),
              heard: [["saveInquiryRequested", "o", "z2", "docx"]], toast: "" },
        ]
    }
    function test_lastItem(row) {
        Orders[row.list] = row.items
        row.call(AppState)
        compare(heard, row.heard)
        compare(AppState.toast, row.toast)
    }
}
