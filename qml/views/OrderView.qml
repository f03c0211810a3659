import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ZMOffice
import "orderhub.js" as Hub

// The order hub: the current chat's order in five sections under a bar of
// section tabs, with a drop area over the whole pane that attaches files to
// the order. Every figure is a read-only binding on the order id and the
// models' revisions; the view keeps no state of its own. What must outlive
// it (the chosen section, the results count last seen, scroll offsets,
// folds, ticks) lives in AppState.
Item {
    id: view
    objectName: "orderView"

    // Every order source is read through this one object.
    property var api: Orders

    // ---- Sources -------------------------------------------------------------
    readonly property int rev: api && api.revision !== undefined ? api.revision : 0
    readonly property string orderId: AppState.cur !== null && AppState.cur.orderId ? String(AppState.cur.orderId) : ""

    // One fetch of the orders model; without an order, or where the model
    // offers no such summary, the fallback without calling anything.
    function fetch(name, fallback) {
        const r = rev
        if (orderId === "" || !api || typeof api[name] !== "function")
            return fallback
        const v = api[name](orderId, r)
        return v === undefined || v === null ? fallback : v
    }

    readonly property var info: fetch("info", {})
    readonly property var ksa: fetch("analyses", {})
    readonly property var folders: orderId === "" ? [] : Hub.listOf(Folders.list(orderId, Folders.revision))
    readonly property var ksc: fetch("pricedKss", {})
    readonly property var srv: fetch("comparison", {})
    readonly property var fak: fetch("invoices", {})
    readonly property var tabs: fetch("workbooks", {})
    readonly property var tabBooks: Hub.listOf(tabs.books)
    readonly property var sglobki: Hub.listOf(fetch("montages", {}).list)
    readonly property var skanove: Hub.listOf(fetch("scanPdfs", {}).list)
    readonly property var raz: fetch("distribution", {})
    readonly property var lkg: fetch("schedule", {})
    readonly property var seq: fetch("sequenceCheck", {})
    readonly property var chk: fetch("checkResult", {})
    readonly property var out: fetch("lastOutput", {})
    readonly property var kolParts: Hub.listOf(fetch("quantitiesSummary", []))
    readonly property var akt: fetch("actsSummary", {})
    readonly property var osn: Hub.mapOf(info.osnova)
    readonly property var osnChapters: Hub.listOf(osn.chapters)
    readonly property var gr: Hub.mapOf(info.grafik)
    readonly property var docs: Hub.listOf(info.documents)
    readonly property var inputs: Hub.listOf(info.inputs)

    // ---- Presence flags and counts -----------------------------------------
    readonly property bool hasChapters: Hub.hasChapters(docs)
    readonly property bool hasTp: hasChapters || Hub.str(chk.time) !== ""
    readonly property bool hasResults: ksa.exists === true || ksc.exists === true || srv.exists === true
        || fak.exists === true || raz.exists === true || tabs.exists === true || sglobki.length > 0
        || skanove.length > 0 || lkg.exists === true || hasTp || kolParts.length > 0 || akt.exists === true
    readonly property int resultsCount: Hub.resultsCount({
        ksa: ksa, ksc: ksc, srv: srv, fak: fak, raz: raz, tabBooks: tabBooks, sglobki: sglobki,
        skanove: skanove, lkg: lkg, seq: seq, hasTp: hasTp, kolParts: kolParts, akt: akt })
    readonly property var staleItems: Hub.listOf(info.staleItems)

    // ---- Warning groups -------------------------------------------------------
    readonly property var ksaNotes: Hub.ksaNotes(ksa)
    readonly property var razNotes: Hub.razNotes(raz)
    readonly property var noteGroups: Hub.noteGroups({
        ksa: ksa, ksc: ksc, srv: srv, fak: fak, raz: raz, tabBooks: tabBooks, lkg: lkg, seq: seq,
        chk: chk, hasTp: hasTp, kolParts: kolParts, sglobki: sglobki, skanove: skanove, akt: akt,
        gr: gr, docs: docs, osn: osn, osnChapters: osnChapters, inputs: inputs }, documentTitle)
    readonly property int warnTotal: Hub.warnTotal(noteGroups, staleItems)
    readonly property bool warnErrors: Hub.warnErrors(noteGroups)

    function documentTitle(id) {
        return api && typeof api.documentTitle === "function" ? Hub.str(api.documentTitle(id)) : id
    }
    function note(sev, text, doc, line) { return Hub.note(sev, text, doc, line) }
    function notesOf(errors, warnings, doc) { return Hub.notesOf(errors, warnings, doc) }
    function noteGroup(id, title, sections, hint, fix, counts) {
        return Hub.noteGroup(id, title, sections, hint, fix, counts)
    }

    // ---- Task model -------------------------------------------------------------
    readonly property var planHistory: Hub.planHistory(AppState.blocks)
    readonly property int lastUserIdx: Hub.lastIdxOf(AppState.blocks, "user")
    readonly property bool lastPlanStale: Hub.planStale(planHistory, lastUserIdx)
    readonly property var curPlan: planHistory.length > 0 && !lastPlanStale ? planHistory[planHistory.length - 1] : null
    readonly property var earlierPlans: lastPlanStale ? planHistory : planHistory.slice(0, -1)
    readonly property var planSteps: curPlan !== null ? curPlan.steps : []
    readonly property int planDone: planSteps.filter(s => s.st === "done").length
    readonly property bool workLive: AppState.chatBusy
    readonly property var liveTrail: Hub.liveTrail(AppState.blocks, lastUserIdx, curPlan)
    readonly property var pendingAsk: Hub.pendingAsk(AppState.blocks, AppState.chatStatus)
    readonly property var userTasks: Hub.userTasks({
        pendingAsk: pendingAsk, docs: docs, chk: chk, hasTp: hasTp, hasChapters: hasChapters, lkg: lkg, seq: seq })
    readonly property var remain: Hub.listOf(out.remain)
    readonly property int remainOpen: Hub.remainOpen(remain, orderId, AppState.remainDone)

    // ---- Sections ---------------------------------------------------------------
    readonly property string defaultSection: workLive ? "zadachi" : hasResults ? "gotovi" : "kontekst"
    readonly property string section: AppState.hubTab !== "" ? AppState.hubTab : defaultSection
    readonly property int seenCount: Number(AppState.entry(AppState.hubSeen, AppState.sid, 0)) || 0
    readonly property var sections: [
        { id: "obekt", title: "Обект", count: 0, tone: "", busy: false, dot: false },
        { id: "kontekst", title: "Контекст", count: inputs.length, tone: "", busy: false, dot: false },
        { id: "zadachi", title: "Задачи", count: userTasks.length + remainOpen, tone: "", busy: workLive, dot: false },
        { id: "pred", title: "Предупреждения", count: warnTotal, tone: warnErrors ? "error" : "warn", busy: false, dot: false },
        { id: "gotovi", title: "Готови", count: resultsCount, tone: "", busy: false,
          dot: section !== "gotovi" && resultsCount > seenCount }
    ]

    // ---- Shared formatting --------------------------------------------------------
    function fmtTime(iso) { return Hub.fmtTime(iso) }
    function fileIcon(fmt) { return Hub.fileIcon(fmt) }
    function sizeText(bytes) { return Hub.sizeText(bytes) }
    function num(n, one, many) { return Hub.num(n, one, many) }
    function stat(l, v, w) { return Hub.stat(l, v, w) }

    // Fixes the current chat's default section and marks its results seen
    // when it has never been synced or shows "Готови".
    function syncHub() {
        if (AppState.cur === null)
            return
        if (AppState.hubTab === "")
            AppState.setHubTab(defaultSection)
        if (!Object.prototype.hasOwnProperty.call(AppState.hubSeen, AppState.sid) || section === "gotovi")
            AppState.markHubSeen(resultsCount)
    }

    // Reads the current chat's own section once the bindings have settled:
    // on a switch of chat the new count may arrive before the new section.
    function markShownResults() {
        if (AppState.cur !== null && AppState.hubTab === "gotovi")
            AppState.markHubSeen(resultsCount)
    }

    Component.onCompleted: syncHub()
    onSectionChanged: Qt.callLater(syncHub)
    onResultsCountChanged: Qt.callLater(markShownResults)
    Connections {
        target: AppState
        function onSidChanged() { Qt.callLater(view.syncHub) }
    }

    // ---- Section tab ----------------------------------------------------------------
    component SecTab: Item {
        id: tab
        property string title: ""
        property int count: 0
        property string tone: ""
        property bool active: false
        property bool busy: false
        property bool dot: false
        property real pad: 10

        signal clicked()

        implicitWidth: content.implicitWidth + 2 * pad
        implicitHeight: 38

        HoverHandler { id: tabHover }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: tab.clicked()
        }
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6

            PText {
                objectName: "tabTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: tab.title
                size: 12.5
                weight: 600
                color: tab.active ? Theme.brandDark : tabHover.hovered ? Theme.ink : Theme.muted
                Behavior on color { ColorAnimation { duration: 80 } }
            }
            Spinner {
                objectName: "tabSpinner"
                anchors.verticalCenter: parent.verticalCenter
                visible: tab.busy
                size: 13
                color: Theme.brand
            }
            Rectangle {
                id: pill
                objectName: "tabPill"
                anchors.verticalCenter: parent.verticalCenter
                visible: tab.count > 0 && !tab.busy
                height: 17
                radius: 8.5
                width: Math.max(17, pillRow.implicitWidth + 10)
                color: tab.tone === "error" ? Theme.brand
                     : tab.tone === "warn" || tab.active ? Theme.selBg : Theme.tabsBg

                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 3
                    Icon {
                        objectName: "toneIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: tab.tone !== ""
                        name: tab.tone === "error" ? "error" : "warning"
                        size: 11
                        fill: 1
                        color: tab.tone === "error" ? "#FFFFFF" : Theme.brand
                    }
                    PText {
                        objectName: "pillNumber"
                        anchors.verticalCenter: parent.verticalCenter
                        text: String(tab.count)
                        size: 10.5
                        weight: 600
                        color: tab.tone === "error" ? "#FFFFFF"
                             : tab.tone === "warn" || tab.active ? Theme.brandDark : Theme.muted
                    }
                }
                Rectangle {
                    objectName: "newDot"
                    visible: tab.dot
                    x: pill.width - 4
                    y: -2
                    width: 7
                    height: 7
                    radius: 3.5
                    color: Theme.brand
                    border.width: 1
                    border.color: Theme.sidebarBg
                }
            }
        }
        Rectangle {
            objectName: "underline"
            visible: tab.active
            anchors.bottom: parent.bottom
            x: tab.pad - 2
            width: tab.width - 2 * (tab.pad - 2)
            height: 2
            radius: 1
            color: Theme.brand
        }
    }

    // ---- Section scroll ---------------------------------------------------------------
    // A section's scrolling frame: a centred column at most 880 wide whose
    // offset is remembered per chat and section in AppState.orderScroll.
    component SecScroll: Flickable {
        id: scroll
        objectName: "orderFlick"
        property string key: ""
        property string scrollKey: ""
        default property alias content: column.data
        readonly property string memoryKey: AppState.sid + "/" + key

        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 20
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        ScrollBar.vertical: PScrollBar {}

        function restore() {
            const k = memoryKey
            const stored = Number(AppState.orderScroll[k]) || 0
            contentY = Math.max(0, Math.min(stored, contentHeight - height))
            scrollKey = k
        }

        onContentYChanged: {
            if (scrollKey !== "" && scrollKey === memoryKey)
                AppState.rememberScroll(scrollKey, contentY)
        }

        Timer {
            id: restoreTimer
            interval: 1
            running: true
            onTriggered: scroll.restore()
        }
        Connections {
            target: AppState
            function onSidChanged() { restoreTimer.restart() }
        }

        ColumnLayout {
            id: column
            spacing: 8
            y: 4
            width: Math.min(scroll.width - 24, 880)
            x: Math.floor((scroll.width - width) / 2 + 0.5)
        }
    }

    // ---- Sections -------------------------------------------------------------------------
    Component { id: obektSec; SecScroll { key: "obekt" } }
    Component { id: kontekstSec; SecScroll { key: "kontekst" } }
    Component { id: zadachiSec; SecScroll { key: "zadachi" } }
    Component { id: predSec; SecScroll { key: "pred" } }
    Component { id: gotoviSec; SecScroll { key: "gotovi" } }

    function sectionComponent(id) {
        return id === "obekt" ? obektSec : id === "kontekst" ? kontekstSec : id === "zadachi" ? zadachiSec
             : id === "pred" ? predSec : gotoviSec
    }

    // ---- Frame: tab bar and section area ---------------------------------------------------
    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            id: tabsBar
            objectName: "tabsBar"
            Layout.fillWidth: true
            implicitHeight: 39
            readonly property real contentW: Math.min(width - 24, 880)
            readonly property real contentX: Math.floor((width - contentW) / 2 + 0.5)

            Rectangle {
                objectName: "tabsLine"
                anchors.bottom: parent.bottom
                x: tabsBar.contentX
                width: tabsBar.contentW
                height: 1
                color: Theme.line
            }

            Flickable {
                id: tabsFlick
                objectName: "tabsFlick"
                x: tabsBar.contentX - 6
                y: 0
                width: tabsBar.width - x - 6
                height: 38
                clip: true
                contentWidth: tabsRow.width
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentWidth > width

                // Scrolls the row just enough to show the active tab whole.
                function reveal() {
                    for (let i = 0; i < tabsRow.children.length; ++i) {
                        const t = tabsRow.children[i]
                        if (!t.objectName.startsWith("tab-") || !t.active)
                            continue
                        if (t.x < contentX)
                            contentX = t.x
                        else if (t.x + t.width > contentX + width)
                            contentX = Math.min(t.x + t.width - width, Math.max(0, contentWidth - width))
                        return
                    }
                }

                onWidthChanged: Qt.callLater(reveal)
                onContentWidthChanged: Qt.callLater(reveal)
                Connections {
                    target: view
                    function onSectionChanged() { Qt.callLater(tabsFlick.reveal) }
                }

                Row {
                    id: tabsRow
                    spacing: 2
                    Repeater {
                        model: view.sections
                        delegate: SecTab {
                            required property var modelData
                            objectName: "tab-" + modelData.id
                            title: modelData.title
                            count: modelData.count
                            tone: modelData.tone
                            busy: modelData.busy
                            dot: modelData.dot
                            active: view.section === modelData.id
                            pad: view.width < 530 ? 6 : 10
                            onClicked: AppState.setHubTab(modelData.id)
                        }
                    }
                }
            }
        }

        Loader {
            id: sectionLoader
            objectName: "sectionLoader"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: view.sectionComponent(view.section)
        }
    }

    // ---- File drop ---------------------------------------------------------------------------
    DropArea {
        id: paneDrop
        objectName: "paneDrop"
        anchors.fill: parent

        // Hands dropped URLs to the order of the current chat; a drop
        // without URLs attaches nothing.
        function take(hasUrls, urls) {
            if (hasUrls && urls.length > 0)
                AppState.attachUrls(urls)
        }

        onEntered: drag => drag.accept(Qt.CopyAction)
        onDropped: drop => {
            drop.accept(Qt.CopyAction)
            take(drop.hasUrls, drop.urls)
        }

        Rectangle {
            objectName: "dropOverlay"
            anchors.fill: parent
            anchors.margins: 8
            visible: paneDrop.containsDrag
            radius: 14
            color: Qt.rgba(233 / 255, 240 / 255, 250 / 255, .94)
            border.width: 2
            border.color: Theme.brand

            Column {
                anchors.centerIn: parent
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "upload_file"
                    size: 30
                    color: Theme.brand
                }
                PText {
                    objectName: "dropText"
                    text: "Пуснете файловете — прикачват се към обекта"
                    size: 14
                    weight: 600
                    color: Theme.brandDark
                }
            }
        }
    }
}
