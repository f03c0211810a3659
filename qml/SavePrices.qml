import QtQuick
import QtQuick.Dialogs
import ZMOffice

// One save dialog for five documents: the priced bill of quantities (or the
// engineering estimate), the comparison table, the sequence check of the
// schedule, the invoice register and the cost distribution. The request
// decides the kind; the kind the title and the call; the format and a
// macro workbook the filter and the suffix.
SaveBase {
    id: root
    objectName: "savePrices"
    property string kind: "ksc"
    property string format: "xlsx"
    property bool macros: false

    // The engineering estimate's view is set (a non-empty map) only for an
    // engineering bill.
    readonly property bool engineering: {
        if (orderId === "")
            return false
        const v = Orders.pricedKss(orderId, Orders.revision).engineering
        return !!v && (typeof v !== "object" || Object.keys(v).length > 0)
    }

    function start(id, k, fmt) {
        orderId = id
        kind = k
        format = k === "ksc" && fmt === "zm7" ? "zm7" : "xlsx"
        let name = ""
        if (k === "srv")
            name = Orders.suggestedComparisonName(id)
        else if (k === "ptg")
            name = Orders.suggestedSequenceName(id)
        else if (k === "fak")
            name = Orders.suggestedInvoicesName(id)
        else if (k === "raz")
            name = Orders.suggestedDistributionName(id)
        else
            name = Orders.suggestedKscName(id, format)
        macros = String(name).toLowerCase().endsWith(".xlsm")
        offer(saveDialog, name)
    }

    Connections {
        target: AppState
        function onSaveKscRequested(orderId, format) { root.start(orderId, "ksc", format) }
        function onSaveComparisonRequested(orderId) { root.start(orderId, "srv", "xlsx") }
        function onSaveSequenceRequested(orderId) { root.start(orderId, "ptg", "xlsx") }
        function onSaveInvoicesRequested(orderId) { root.start(orderId, "fak", "xlsx") }
        function onSaveDistributionRequested(orderId) { root.start(orderId, "raz", "xlsx") }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        title: root.kind === "srv" ? "Запази сравнителната таблица в Excel"
             : root.kind === "ptg" ? "Запази проверката на графика в Excel"
             : root.kind === "fak" ? "Запази регистъра на фактурите в Excel"
             : root.kind === "raz" ? "Запази разпределението на разходите в Excel"
             : root.format === "zm7" ? "Запази сметката в Zamrik"
             : root.engineering ? "Запази инженеринговата сметка в Excel"
             : "Запази остойностената КСС (образецът, попълнен)"
        nameFilters: [root.format === "zm7" ? "Сметка на Zamrik 7 (*.zm7)"
                    : root.macros ? "Работна книга на Excel с макроси (*.xlsm)"
                    : "Работна книга на Excel (*.xlsx)"]
        defaultSuffix: root.format === "zm7" ? "zm7" : root.macros ? "xlsm" : "xlsx"
        // The work of an accepted file dialog; tests call it directly.
        function acceptFile(url) {
            let r
            if (root.kind === "srv")
                r = Orders.saveComparison(root.orderId, url)
            else if (root.kind === "ptg")
                r = Orders.saveSequenceCheck(root.orderId, url)
            else if (root.kind === "fak")
                r = Orders.saveInvoices(root.orderId, url)
            else if (root.kind === "raz")
                r = Orders.saveDistribution(root.orderId, url)
            else
                r = Orders.saveKsc(root.orderId, url, root.format)
            root.toast(r, true)
        }
        onAccepted: acceptFile(selectedFile)
    }
}
