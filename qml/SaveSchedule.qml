import QtQuick
import QtQuick.Dialogs
import ZMOffice

// The save dialog of the linear schedule: MS Project XML, Excel or Zamrik.
// The Zamrik file is the estimate with the schedule (".zm7") when the
// schedule is built on the order's analyses, else a standalone schedule.
SaveBase {
    id: root
    objectName: "saveSchedule"
    property string format: "msp"
    readonly property string zmExt: {
        if (orderId === "")
            return "zmgantt"
        const s = Orders.schedule(orderId, Orders.revision)
        return s && s.zmExt ? String(s.zmExt) : "zmgantt"
    }

    function start(id, fmt) {
        orderId = id
        format = fmt
        offer(saveDialog, Orders.suggestedScheduleName(id, fmt))
    }

    Connections {
        target: AppState
        function onSaveScheduleRequested(orderId, format) { root.start(orderId, format) }
    }

    FileDialog {
        id: saveDialog
        objectName: "saveDialog"
        fileMode: FileDialog.SaveFile
        title: root.format === "msp" ? "Запази графика за Microsoft Project"
             : root.format === "xlsx" ? "Запази графика в Excel"
             : "Запази графика в Zamrik"
        nameFilters: [root.format === "msp" ? "Microsoft Project XML (*.xml)"
                    : root.format === "xlsx" ? "Работна книга на Excel (*.xlsx)"
                    : root.zmExt === "zm7" ? "Сметка с график на Zamrik 7 (*.zm7)"
                    : "График на Zamrik 7 (*.zmgantt)"]
        defaultSuffix: root.format === "msp" ? "xml" : root.format === "xlsx" ? "xlsx" : root.zmExt
        // The work of an accepted file dialog; tests call it directly.
        function acceptFile(url) { root.toast(Orders.saveSchedule(root.orderId, url, root.format), true) }
        onAccepted: acceptFile(selectedFile)
    }
}
