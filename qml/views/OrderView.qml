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

    // ---- Group label, panel, badge and stat -------------------------------------------------
    // The caption of a group of rows; with a fold id it folds the group
    // through AppState.foldedGroups (the section hides the panel itself).
    component GroupLabel: Item {
        id: gl
        property string title: ""
        property string note: ""
        property string foldId: ""
        readonly property bool folded: foldId !== "" && AppState.foldedGroups[foldId] === true
        default property alias extra: glExtra.data
        readonly property bool canFold: foldId !== ""

        Layout.fillWidth: true
        Layout.topMargin: 8
        implicitHeight: 22

        HoverHandler { id: glHov; enabled: gl.canFold }
        MouseArea {
            objectName: "glArea"
            anchors.fill: parent
            enabled: gl.canFold
            cursorShape: Qt.PointingHandCursor
            onClicked: AppState.toggleFold(gl.foldId)
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: gl.canFold ? 0 : 4
            anchors.rightMargin: 4
            spacing: 6
            Icon {
                objectName: "glChevron"
                visible: gl.canFold
                name: "chevron_right"
                size: 17
                color: glHov.hovered ? Theme.brand : Theme.faint
                rotation: gl.folded ? 0 : 90
                Behavior on rotation { NumberAnimation { duration: 120 } }
            }
            PText {
                objectName: "glCaption"
                text: gl.title
                size: 10.5
                weight: 600
                color: gl.canFold && glHov.hovered ? Theme.brand : Theme.muted
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 0.7
            }
            PText {
                objectName: "glNote"
                Layout.fillWidth: true
                Layout.leftMargin: 2
                text: gl.note
                size: 11
                color: Theme.faint
                elide: Text.ElideRight
            }
            Row {
                id: glExtra
                objectName: "glExtra"
                spacing: 6
            }
        }
    }

    // The white card that holds a group's rows.
    component Panel: Rectangle {
        default property alias content: panelCol.data
        Layout.fillWidth: true
        implicitHeight: panelCol.implicitHeight
        radius: 12
        color: "#FFFFFF"
        border.width: 1
        border.color: Theme.line
        ColumnLayout {
            id: panelCol
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            spacing: 0
        }
    }

    // A small state label, told apart by its glyph and the density of its blue.
    component Badge: Rectangle {
        id: bd
        property string kind: "ok"
        property string text: ""
        property string icon: kind === "error" ? "error" : kind === "warn" ? "warning" : "check_circle"
        readonly property color fg: kind === "error" ? "#FFFFFF" : kind === "warn" ? Theme.brandDark : Theme.muted
        readonly property color iconColor: kind === "error" ? "#FFFFFF" : Theme.brand

        implicitHeight: 20
        implicitWidth: bdRow.implicitWidth + (kind === "ok" ? 0 : 14)
        Layout.minimumWidth: implicitWidth
        radius: 10
        color: kind === "error" ? Theme.brand : kind === "warn" ? Theme.selBg : "transparent"
        Row {
            id: bdRow
            anchors.centerIn: parent
            spacing: 4
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: bd.icon
                size: 13
                fill: 1
                color: bd.iconColor
            }
            PText {
                objectName: "bdText"
                anchors.verticalCenter: parent.verticalCenter
                text: bd.text
                size: 11
                weight: 600
                color: bd.fg
            }
        }
    }

    // One indicator: a label and a value on one line, the value elided in
    // the middle to stay within maxWidth but never under 80.
    component Stat: Row {
        id: st
        property string label: ""
        property string value: ""
        property bool warn: false
        property real maxWidth: 10000

        spacing: 5
        rightPadding: 12
        PText {
            id: stLabel
            objectName: "stLabel"
            visible: text !== ""
            text: st.label
            size: 11.5
            color: Theme.faint
            anchors.baseline: stValue.baseline
        }
        Icon {
            objectName: "stSign"
            visible: st.warn
            name: "warning"
            size: 12
            fill: 1
            color: Theme.brand
            anchors.verticalCenter: stValue.verticalCenter
        }
        PText {
            id: stValue
            objectName: "stValue"
            text: st.value
            size: 12
            weight: 600
            color: st.warn ? Theme.brandDark : Theme.ink2
            elide: Text.ElideMiddle
            width: Math.min(implicitWidth, Math.max(80, st.maxWidth - 12 - (st.warn ? 17 : 0)
                                                    - (stLabel.visible ? stLabel.implicitWidth + 5 : 0)))
        }
    }

    // A wrapping run of indicators.
    component StatFlow: Flow {
        id: sf
        property var stats: []
        visible: stats.length > 0
        Layout.fillWidth: true
        spacing: 3
        Repeater {
            model: sf.stats
            delegate: Stat {
                required property var modelData
                label: modelData.l
                value: modelData.v
                warn: modelData.w === true
                maxWidth: sf.width
            }
        }
    }

    // ---- Chips and tooltips -------------------------------------------------------------------
    // A small action button; `zm` shows the Zamrik badge in place of the icon.
    component Chip: HoverButton {
        id: ch
        property string text: ""
        property string icon: ""
        property bool zm: false
        property bool accent: false

        implicitHeight: 26
        implicitWidth: chRow.implicitWidth + 18
        Layout.minimumWidth: implicitWidth
        radius: 7
        baseColor: accent ? Theme.brand : "#FFFFFF"
        hoverColor: accent ? Qt.lighter(Theme.brand, 1.08) : Theme.hoverBg
        pressScale: 0.97
        border.width: accent ? 0 : 1
        border.color: hovered ? Theme.brandSoft : Theme.line
        opacity: interactive ? 1 : 0.5
        ToolTip.visible: tip !== "" && interactive && hovered

        Row {
            id: chRow
            anchors.centerIn: parent
            spacing: 5
            Rectangle {
                objectName: "zmBadge"
                visible: ch.zm
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                radius: 4
                color: Theme.brand
                PText {
                    anchors.centerIn: parent
                    text: "ZM"
                    size: 8
                    weight: 700
                    color: "#FFFFFF"
                }
            }
            Icon {
                objectName: "chIcon"
                visible: !ch.zm && ch.icon !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: ch.icon
                size: 15
                color: ch.accent ? "#FFFFFF" : Theme.brand
            }
            PText {
                objectName: "chText"
                anchors.verticalCenter: parent.verticalCenter
                text: ch.text
                size: 12
                weight: 600
                color: ch.accent ? "#FFFFFF" : Theme.ink
            }
        }
    }

    component ChipFlow: Flow {
        Layout.fillWidth: true
        Layout.topMargin: 3
        spacing: 6
    }

    // A text that shows itself whole in a tooltip while it is cut short.
    component TipText: PText {
        id: tt
        HoverHandler { id: ttHov; enabled: tt.truncated }
        ToolTip.visible: ttHov.hovered && tt.truncated
        ToolTip.text: text
        ToolTip.delay: 600
    }

    // A tooltip for a long text, wrapping within 420.
    component WideTip: ToolTip {
        delay: 700
        x: 0
        width: Math.min(implicitWidth, 420)
    }

    // ---- Check square and empty hint ------------------------------------------------------------
    // The state of a task or a plan step: empty, done (white check on brand
    // blue) or under way (a framed inner square that pulses while live).
    component CheckSquare: Item {
        id: cs
        property string st: "pending"
        property bool live: false
        property real size: 18
        readonly property bool pulsing: st === "run" && live

        implicitWidth: size
        implicitHeight: size

        Rectangle {
            id: csBox
            objectName: "csBox"
            anchors.fill: parent
            radius: Math.floor(cs.size * 0.28 + 0.5)
            color: cs.st === "done" ? Theme.brand : "#FFFFFF"
            Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.Linear } }
            border.width: cs.st === "done" ? 0 : cs.st === "run" ? 2 : 1.5
            border.color: cs.st === "run" ? Theme.brand : Theme.ring
        }
        // The static icon font has one weight (350); the mark keeps it.
        Icon {
            objectName: "csMark"
            anchors.centerIn: parent
            visible: cs.st === "done"
            name: "check"
            size: cs.size - 3
            wght: 600
            color: "#FFFFFF"
        }
        Rectangle {
            id: csInner
            objectName: "csInner"
            anchors.centerIn: parent
            visible: cs.st === "run"
            width: Math.floor(cs.size * 0.4 + 0.5)
            height: width
            radius: Math.floor(width * 0.3 + 0.5)
            color: Theme.brand
        }
        SequentialAnimation {
            objectName: "csPulse"
            running: cs.pulsing
            loops: Animation.Infinite
            ParallelAnimation {
                NumberAnimation { target: csInner; property: "scale"; to: 0.55; duration: 600; easing.type: Easing.InOutQuad }
                NumberAnimation { target: csInner; property: "opacity"; to: 0.45; duration: 600; easing.type: Easing.InOutQuad }
            }
            ParallelAnimation {
                NumberAnimation { target: csInner; property: "scale"; to: 1; duration: 600; easing.type: Easing.InOutQuad }
                NumberAnimation { target: csInner; property: "opacity"; to: 1; duration: 600; easing.type: Easing.InOutQuad }
            }
            onRunningChanged: {
                if (!running) {
                    csInner.scale = 1
                    csInner.opacity = 1
                }
            }
        }
    }

    // What an empty section shows: an icon tile, a title and a sentence.
    component EmptyHint: ColumnLayout {
        id: eh
        property string icon: ""
        property string title: ""
        property string text: ""

        Layout.fillWidth: true
        Layout.topMargin: 44
        Layout.bottomMargin: 20
        spacing: 8
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 48
            implicitHeight: 48
            radius: 14
            color: "#FFFFFF"
            border.width: 1
            border.color: Theme.line
            Icon {
                anchors.centerIn: parent
                name: eh.icon
                size: 24
                color: Theme.brand
            }
        }
        PText {
            objectName: "ehTitle"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            text: eh.title
            size: 14
            weight: 600
        }
        PText {
            objectName: "ehText"
            Layout.fillWidth: true
            Layout.leftMargin: 36
            Layout.rightMargin: 36
            text: eh.text
            size: 12
            lh: 1.45
            color: Theme.muted
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    // ---- Result row and document row -----------------------------------------------------------
    // One finished result: tile, title with its check's badges, "Отвори",
    // indicators, a note and the placement's own content below them.
    component ResultRow: Item {
        id: rr
        property string title: ""
        property string icon: ""
        property int errs: -1
        property int warns: 0
        property string okText: "Без забележки"
        property string warnText: warns + " за внимание"
        property var stats: []
        property string hint: ""
        property bool hintWarn: false
        property bool openable: true
        default property alias extra: rrText.data

        signal opened()

        Layout.fillWidth: true
        implicitHeight: rrBody.implicitHeight + 26

        Rectangle {
            objectName: "separator"
            visible: rr.y > 0.5
            x: 14
            width: rr.width - 28
            height: 1
            color: Theme.lineSoft
        }
        HoverHandler { id: rrHov }
        Rectangle {
            objectName: "hoverPlate"
            anchors.fill: parent
            anchors.margins: 4
            radius: 9
            color: rrHov.hovered && rr.openable ? "#F3F6FB" : "#00F3F6FB"
            Behavior on color { ColorAnimation { duration: 80 } }
        }
        MouseArea {
            objectName: "rowArea"
            anchors.fill: parent
            enabled: rr.openable
            cursorShape: Qt.PointingHandCursor
            onClicked: rr.opened()
        }
        RowLayout {
            id: rrBody
            x: 14
            y: 13
            width: rr.width - 28
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 34
                implicitHeight: 34
                radius: 9
                color: Theme.chatTile
                Icon {
                    anchors.centerIn: parent
                    name: rr.icon
                    size: 19
                    color: Theme.brand
                }
            }
            ColumnLayout {
                id: rrText
                Layout.fillWidth: true
                spacing: 5
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Flow {
                        id: rrFlow
                        Layout.fillWidth: true
                        spacing: 6
                        PText {
                            objectName: "rrTitle"
                            text: rr.title
                            size: 13.5
                            weight: 600
                            elide: Text.ElideRight
                            width: Math.min(Math.ceil(implicitWidth), rrFlow.width)
                            height: 20
                            verticalAlignment: Text.AlignVCenter
                            rightPadding: 2
                        }
                        Row {
                            objectName: "rrBadges"
                            visible: rr.errs >= 0
                            spacing: 6
                            Badge {
                                objectName: "errBadge"
                                visible: rr.errs > 0
                                kind: "error"
                                text: rr.errs === 1 ? "1 грешка" : rr.errs + " грешки"
                            }
                            Badge {
                                objectName: "warnBadge"
                                visible: rr.warns > 0
                                kind: "warn"
                                text: rr.warnText
                            }
                            Badge {
                                objectName: "okBadge"
                                visible: rr.errs === 0 && rr.warns === 0
                                kind: "ok"
                                text: rr.okText
                            }
                        }
                    }
                    Row {
                        objectName: "openLink"
                        visible: rr.openable
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 1
                        Layout.minimumWidth: implicitWidth
                        PText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Отвори"
                            size: 12
                            weight: 600
                            color: Theme.brand
                        }
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron_right"
                            size: 17
                            color: Theme.brand
                        }
                    }
                }
                StatFlow { stats: rr.stats }
                PText {
                    objectName: "rrHint"
                    visible: rr.hint !== ""
                    Layout.fillWidth: true
                    text: rr.hint
                    size: 11.5
                    lh: 1.4
                    color: rr.hintWarn ? Theme.brandDark : Theme.faint
                    weight: rr.hintWarn ? 500 : 400
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // One document: icon, title, the last change's summary (two lines at
    // most), particulars, a chevron and an undo button shown on hover.
    component DocRow: Item {
        id: dr
        property string icon: "article"
        property string title: ""
        property string summary: ""
        property string meta: ""
        property bool first: false
        property bool openable: true
        property bool undoable: false
        default property alias extra: drText.data

        signal opened()
        signal undoRequested()

        Layout.fillWidth: true
        implicitHeight: drBody.implicitHeight + 20

        Rectangle {
            objectName: "separator"
            visible: !dr.first
            x: 14
            width: dr.width - 28
            height: 1
            color: Theme.lineSoft
        }
        HoverHandler { id: drHov }
        Rectangle {
            objectName: "hoverPlate"
            anchors.fill: parent
            anchors.margins: 4
            radius: 9
            color: drHov.hovered && dr.openable ? "#F3F6FB" : "#00F3F6FB"
            Behavior on color { ColorAnimation { duration: 80 } }
        }
        MouseArea {
            objectName: "rowArea"
            anchors.fill: parent
            enabled: dr.openable
            cursorShape: Qt.PointingHandCursor
            onClicked: dr.opened()
        }
        RowLayout {
            id: drBody
            x: 14
            y: 10
            width: dr.width - 28
            spacing: 12
            Item {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 34
                implicitHeight: 20
                Icon {
                    anchors.centerIn: parent
                    name: dr.icon
                    size: 19
                    color: Theme.brand
                }
            }
            ColumnLayout {
                id: drText
                Layout.fillWidth: true
                spacing: 2
                TipText {
                    objectName: "drTitle"
                    Layout.fillWidth: true
                    text: dr.title
                    size: 13
                    weight: 500
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                PText {
                    id: drSummary
                    objectName: "drSummary"
                    visible: dr.summary !== ""
                    Layout.fillWidth: true
                    text: dr.summary
                    size: 11.5
                    lh: 1.4
                    color: Theme.muted
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    HoverHandler { id: sumHov; enabled: drSummary.truncated }
                    WideTip {
                        objectName: "drSummaryTip"
                        text: dr.summary
                        visible: sumHov.hovered && drSummary.truncated
                    }
                }
                PText {
                    objectName: "drMeta"
                    visible: dr.meta !== ""
                    Layout.fillWidth: true
                    text: dr.meta
                    size: 11
                    color: Theme.faint
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Icon {
                objectName: "drChevron"
                visible: dr.openable
                Layout.alignment: Qt.AlignVCenter
                name: "chevron_right"
                size: 18
                color: drHov.hovered ? Theme.brand : Theme.ring
            }
        }
        IconButton {
            id: undoButton
            objectName: "undoButton"
            visible: dr.undoable && (drHov.hovered || hovered)
            anchors.right: parent.right
            anchors.rightMargin: dr.openable ? 40 : 12
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 28
            implicitHeight: 28
            radius: 7
            border.width: 1
            border.color: Theme.line
            icon: "undo"
            iconSize: 17
            iconColor: Theme.ink2
            hoverIconColor: Theme.brand
            baseColor: "#FFFFFF"
            hoverColor: Theme.hoverBg
            tip: "Отмени последната промяна"
            onClicked: dr.undoRequested()
        }
    }

    // ---- Parameter row ------------------------------------------------------------------------
    // One order parameter, edited in place: a click opens the field, Return
    // or leaving it hands a changed value on through saved(), Escape drops it.
    component ParamRow: Item {
        id: pr
        property string label: ""
        property string value: ""
        property string hint: ""
        property bool first: false
        property bool editing: false

        signal saved(string text)

        Layout.fillWidth: true
        implicitHeight: prBody.implicitHeight + 12

        Rectangle {
            objectName: "separator"
            visible: !pr.first
            x: 14
            width: pr.width - 28
            height: 1
            color: Theme.lineSoft
        }
        HoverHandler { id: prHov }
        Rectangle {
            objectName: "hoverPlate"
            anchors.fill: parent
            anchors.margins: 4
            radius: 9
            color: prHov.hovered && !pr.editing ? "#F3F6FB" : "#00F3F6FB"
            Behavior on color { ColorAnimation { duration: 80 } }
        }
        MouseArea {
            objectName: "rowArea"
            anchors.fill: parent
            enabled: !pr.editing
            cursorShape: Qt.PointingHandCursor
            onClicked: pr.editing = true
        }
        RowLayout {
            id: prBody
            x: 14
            y: 6
            width: pr.width - 28
            spacing: 6
            PText {
                objectName: "prLabel"
                Layout.preferredWidth: 148
                Layout.maximumWidth: 148
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 5
                text: pr.label
                size: 12
                lh: 1.35
                color: Theme.muted
                wrapMode: Text.Wrap
            }
            PText {
                objectName: "prValue"
                visible: !pr.editing
                Layout.fillWidth: true
                text: pr.value !== "" ? pr.value : "—"
                size: 13
                color: pr.value !== "" ? Theme.ink : Theme.disabled
                wrapMode: Text.Wrap
                leftPadding: 8
                rightPadding: 8
                topPadding: 4
                bottomPadding: 4
            }
            TextArea {
                id: prEdit
                objectName: "prEdit"
                visible: pr.editing
                Layout.fillWidth: true
                font.family: Theme.sans
                font.pointSize: 13 * Ui.ptPerPx
                color: Theme.ink
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                selectionColor: Theme.brand
                selectedTextColor: "#FFFFFF"
                placeholderText: pr.hint !== "" ? pr.hint : "—"
                placeholderTextColor: "#AEB5C0"
                leftPadding: 8
                rightPadding: 8
                topPadding: 4
                bottomPadding: 4
                background: Rectangle {
                    radius: 7
                    color: "#FFFFFF"
                    border.width: 1.5
                    border.color: Theme.brand
                }

                // Ends the edit once: a changed value, as one line, goes out.
                function finish() {
                    if (!pr.editing)
                        return
                    pr.editing = false
                    const typed = text.replace(/\s*[\r\n]+\s*/g, " ").trim()
                    if (typed !== pr.value.trim())
                        pr.saved(typed)
                }
                function takeFocus() {
                    forceActiveFocus()
                    selectAll()
                }

                onVisibleChanged: {
                    if (visible) {
                        text = pr.value
                        Qt.callLater(takeFocus)
                    }
                }
                onActiveFocusChanged: if (!activeFocus) finish()
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        event.accepted = true
                        finish()
                    } else if (event.key === Qt.Key_Escape) {
                        event.accepted = true
                        pr.editing = false
                    }
                }
            }
            Icon {
                objectName: "prIcon"
                visible: !pr.editing
                Layout.alignment: Qt.AlignVCenter
                name: "edit"
                size: 15
                color: Theme.brand
                opacity: prHov.hovered ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 80 } }
            }
        }
    }

    // ---- Note row, message row and more link ----------------------------------------------------
    // A check note inside another row: severity icon and three lines at most.
    component MsgRow: RowLayout {
        id: mr
        property string sev: "warn"
        property string text: ""
        Layout.fillWidth: true
        spacing: 6
        Icon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            name: mr.sev === "error" ? "error" : "warning"
            size: 13
            fill: 1
            color: mr.sev === "error" ? Theme.brandDark : Theme.brand
        }
        PText {
            objectName: "mrText"
            Layout.fillWidth: true
            text: mr.text
            size: 11.5
            lh: 1.4
            color: Theme.muted
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }

    // A check note as a row of a warning group; a click opens its document,
    // at its line when it has one.
    component NoteRow: Item {
        id: nr
        property string sev: "warn"
        property string text: ""
        property string doc: ""
        property int line: 0
        property bool first: false

        Layout.fillWidth: true
        implicitHeight: nrBody.implicitHeight + 16

        Rectangle {
            objectName: "separator"
            visible: !nr.first
            x: 14
            width: nr.width - 28
            height: 1
            color: Theme.lineSoft
        }
        HoverHandler { id: nrHov }
        Rectangle {
            objectName: "hoverPlate"
            anchors.fill: parent
            anchors.margins: 4
            radius: 9
            color: nrHov.hovered && nr.doc !== "" ? "#F3F6FB" : "#00F3F6FB"
            Behavior on color { ColorAnimation { duration: 80 } }
        }
        MouseArea {
            objectName: "rowArea"
            anchors.fill: parent
            enabled: nr.doc !== ""
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (nr.line > 0)
                    AppState.openOrderDocAt(nr.doc, nr.line)
                else
                    AppState.openPreview(nr.doc)
            }
        }
        RowLayout {
            id: nrBody
            x: 14
            y: 8
            width: nr.width - 28
            spacing: 8
            Icon {
                objectName: "nrIcon"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                name: nr.sev === "error" ? "error" : "warning"
                size: 14
                fill: 1
                color: nr.sev === "error" ? Theme.brandDark : Theme.brand
            }
            Rectangle {
                objectName: "nrTile"
                visible: nr.line > 0
                Layout.alignment: Qt.AlignTop
                implicitWidth: nrLine.implicitWidth + 10
                implicitHeight: 18
                radius: 5
                color: Theme.chatChip
                border.width: 1
                border.color: Theme.chatBorder
                PText {
                    id: nrLine
                    objectName: "nrLine"
                    anchors.centerIn: parent
                    text: "ред " + nr.line
                    size: 10.5
                    color: Theme.muted
                }
            }
            PText {
                objectName: "nrText"
                Layout.fillWidth: true
                text: nr.text
                size: 12.5
                lh: 1.45
                color: Theme.ink2
                wrapMode: Text.Wrap
            }
            Icon {
                objectName: "nrChevron"
                visible: nr.doc !== ""
                Layout.alignment: Qt.AlignVCenter
                name: "chevron_right"
                size: 16
                color: Theme.brand
                opacity: nrHov.hovered ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 80 } }
            }
        }
    }

    // A short bold text link ("Покажи още 3", "Покажи по-малко").
    component MoreLink: HoverButton {
        id: ml
        property string text: ""
        implicitHeight: 20
        implicitWidth: mlText.implicitWidth + 2
        PText {
            id: mlText
            objectName: "mlText"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: ml.text
            size: 11.5
            weight: 600
            color: Theme.brand
        }
    }

    // ---- Road of the work ---------------------------------------------------------------------------
    // The current plan as a road with stops: a head saying where the work
    // stands, one stop per step with the model's latest tool steps under the
    // current one, and a finale; without a plan, what the model is doing.
    component Road: ColumnLayout {
        id: rd
        property var planSteps: []
        property int planDone: 0
        property bool workLive: false
        property var liveTrail: []

        readonly property int total: planSteps.length
        readonly property bool finished: total > 0 && planDone === total
        readonly property int currentIdx: {
            const run = planSteps.findIndex(s => s.st === "run")
            return run >= 0 ? run : planSteps.findIndex(s => s.st !== "done")
        }
        readonly property var current: currentIdx >= 0 ? planSteps[currentIdx] : null
        readonly property string caption: finished ? "Пътят е изминат" : workLive ? "Сега"
                                        : total > 0 ? "Следваща спирка" : ""
        readonly property string headline: finished ? (total === 1 ? "Единствената стъпка от плана е готова."
                                                                   : "Всички " + total + " стъпки от плана са готови.")
                                         : current !== null ? Hub.str(current.t)
                                         : liveTrail.length > 0 ? liveTrail[liveTrail.length - 1].t
                                         : "Моделът работи по задачата"
        readonly property string counter: "Стъпка " + Math.min(total, finished ? planDone : planDone + 1) + " от " + total
                                        + (planDone > 0 ? " · " + Hub.num(planDone, "готова", "готови") : "")
        readonly property string finale: finished ? "Готово"
                                       : "Финал — " + Hub.num(total - planDone, "стъпка", "стъпки") + " до края"

        visible: total > 0 || workLive
        Layout.fillWidth: true
        spacing: 8

        GroupLabel {
            objectName: "roadLabel"
            title: "Пътят на работата"
            note: rd.total > 0 ? rd.planDone + " от " + Hub.num(rd.total, "стъпка", "стъпки") + (rd.workLive ? " · работи" : "")
                               : "работи"
        }
        Panel {
            objectName: "road"
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 18
                Layout.rightMargin: 18
                Layout.topMargin: 16
                Layout.bottomMargin: 14
                spacing: 6
                Row {
                    spacing: 6
                    Rectangle {
                        id: liveDot
                        objectName: "liveDot"
                        visible: rd.workLive
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7
                        height: 7
                        radius: 3.5
                        color: Theme.brand
                        SequentialAnimation on opacity {
                            running: rd.workLive
                            loops: Animation.Infinite
                            NumberAnimation { to: 0.3; duration: 650; easing.type: Easing.InOutQuad }
                            NumberAnimation { to: 1; duration: 650; easing.type: Easing.InOutQuad }
                            onRunningChanged: if (!running) liveDot.opacity = 1
                        }
                    }
                    PText {
                        objectName: "roadCaption"
                        text: rd.caption
                        size: 10.5
                        weight: 700
                        color: Theme.brand
                        font.capitalization: Font.AllUppercase
                        font.letterSpacing: 0.8
                    }
                }
                PText {
                    objectName: "roadHeadline"
                    Layout.fillWidth: true
                    text: rd.headline
                    size: 16
                    weight: 600
                    lh: 1.3
                    wrapMode: Text.Wrap
                }
                Row {
                    id: segs
                    objectName: "segs"
                    visible: rd.total > 0
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    spacing: 3
                    Repeater {
                        model: rd.planSteps
                        delegate: Rectangle {
                            id: seg
                            required property var modelData
                            readonly property bool lit: modelData.st === "run" && rd.workLive
                            objectName: "seg"
                            width: (segs.width - 3 * (rd.total - 1)) / rd.total
                            height: 6
                            radius: 3
                            clip: true
                            color: modelData.st === "done" ? Theme.brand : modelData.st === "run" ? Theme.brandSoft : Theme.lineSoft
                            Behavior on color { ColorAnimation { duration: 250 } }
                            Rectangle {
                                objectName: "runLight"
                                visible: seg.lit
                                height: seg.height
                                width: Math.max(14, 0.35 * seg.width)
                                radius: 3
                                gradient: Gradient {
                                    orientation: Gradient.Horizontal
                                    GradientStop { position: 0; color: "#002B5797" }
                                    GradientStop { position: 0.5; color: Theme.brand }
                                    GradientStop { position: 1; color: "#002B5797" }
                                }
                                NumberAnimation on x {
                                    running: seg.lit
                                    from: -0.35 * seg.width
                                    to: seg.width
                                    duration: 1400
                                    easing.type: Easing.InOutSine
                                    loops: Animation.Infinite
                                }
                            }
                        }
                    }
                }
                PText {
                    objectName: "roadCounter"
                    visible: rd.total > 0
                    text: rd.counter
                    size: 11
                    color: Theme.faint
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.lineSoft }
            Item { implicitHeight: 8 }
            Repeater {
                model: rd.planSteps
                delegate: Item {
                    id: stop
                    required property var modelData
                    required property int index
                    readonly property string st: modelData.st
                    readonly property bool isCur: index === rd.currentIdx && !rd.finished
                    readonly property bool reached: st === "done" || st === "run"
                    objectName: "stop"
                    Layout.fillWidth: true
                    implicitHeight: stopBody.height + 14
                    Rectangle {
                        visible: stop.index > 0
                        x: 29
                        width: 2
                        height: stopNode.y + stopNode.height / 2
                        color: stop.reached ? Theme.brand : Theme.line
                    }
                    Rectangle {
                        x: 29
                        y: stopNode.y + stopNode.height / 2
                        width: 2
                        height: stop.height - y
                        color: stop.st === "done" ? Theme.brand : Theme.line
                    }
                    CheckSquare {
                        id: stopNode
                        objectName: "stopNode"
                        st: stop.st
                        live: rd.workLive
                        size: stop.isCur ? 20 : 18
                        x: 30 - size / 2
                        y: stop.isCur ? 14 : 7
                    }
                    Rectangle {
                        id: stopBody
                        objectName: "stopBody"
                        x: 50
                        y: stop.isCur ? 4 : 0
                        width: stop.width - 50 - 12
                        height: stopCol.implicitHeight + (stop.isCur ? 20 : 12)
                        radius: 10
                        color: stop.isCur ? Theme.chatTile : "transparent"
                        border.width: stop.isCur ? 1 : 0
                        border.color: Theme.userBubbleLine
                        ColumnLayout {
                            id: stopCol
                            x: stop.isCur ? 12 : 2
                            y: stop.isCur ? 10 : 6
                            width: stopBody.width - 2 * x
                            spacing: 6
                            PText {
                                objectName: "stopTitle"
                                Layout.fillWidth: true
                                text: Hub.str(stop.modelData.t)
                                wrapMode: Text.Wrap
                                lh: 1.4
                                size: stop.isCur ? 13.5 : 12.5
                                weight: stop.isCur ? 600 : 400
                                color: stop.st === "done" ? Theme.muted : stop.isCur ? Theme.ink : Theme.ink2
                            }
                            Repeater {
                                model: stop.isCur ? rd.liveTrail : []
                                delegate: RowLayout {
                                    id: trc
                                    required property var modelData
                                    readonly property bool spinning: modelData.st === "run" && rd.workLive
                                    objectName: "trailRow"
                                    Layout.fillWidth: true
                                    spacing: 7
                                    Item {
                                        implicitWidth: 14
                                        implicitHeight: 14
                                        Spinner {
                                            anchors.centerIn: parent
                                            visible: trc.spinning
                                            size: 12
                                            color: Theme.brand
                                        }
                                        Icon {
                                            anchors.centerIn: parent
                                            visible: !trc.spinning
                                            name: trc.modelData.st === "error" ? "error" : "check"
                                            size: 14
                                            color: Theme.brand
                                        }
                                    }
                                    PText {
                                        Layout.fillWidth: true
                                        text: trc.modelData.t
                                        size: 11.5
                                        color: trc.modelData.st === "run" ? Theme.ink2 : Theme.muted
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }
                            }
                        }
                    }
                }
            }
            Repeater {
                model: rd.total === 0 ? rd.liveTrail : []
                delegate: RowLayout {
                    id: tr
                    required property var modelData
                    readonly property bool spinning: modelData.st === "run" && rd.workLive
                    objectName: "trailRow"
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 14
                    spacing: 9
                    Item {
                        implicitWidth: 18
                        implicitHeight: 18
                        Spinner {
                            anchors.centerIn: parent
                            visible: tr.spinning
                            size: 14
                            color: Theme.brand
                        }
                        Icon {
                            anchors.centerIn: parent
                            visible: !tr.spinning
                            name: tr.modelData.st === "error" ? "error" : "check"
                            size: 16
                            color: Theme.brand
                        }
                    }
                    PText {
                        Layout.fillWidth: true
                        text: tr.modelData.t
                        size: 12.5
                        color: Theme.ink2
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
            RowLayout {
                objectName: "finale"
                visible: rd.total > 0
                Layout.fillWidth: true
                Layout.leftMargin: 19
                Layout.rightMargin: 14
                Layout.topMargin: 2
                spacing: 9
                Rectangle {
                    objectName: "finaleBox"
                    implicitWidth: 24
                    implicitHeight: 24
                    radius: 7
                    color: rd.finished ? Theme.brand : "#FFFFFF"
                    border.width: rd.finished ? 0 : 1.5
                    border.color: Theme.line
                    Icon {
                        anchors.centerIn: parent
                        name: "flag"
                        size: 15
                        fill: rd.finished ? 1 : 0
                        color: rd.finished ? "#FFFFFF" : Theme.faint
                    }
                }
                PText {
                    objectName: "finaleText"
                    Layout.fillWidth: true
                    text: rd.finale
                    size: 12
                    weight: rd.finished ? 600 : 400
                    color: rd.finished ? Theme.brand : Theme.faint
                }
            }
            Item { implicitHeight: 14 }
        }
    }

    // ---- Sections -------------------------------------------------------------------------
    // ---- Object section -----------------------------------------------------------------------
    // The value of one order parameter by its exact label.
    function param(label) {
        const p = Hub.listOf(info.params).find(e => e.label === label)
        return p && p.value !== undefined && p.value !== null ? String(p.value) : ""
    }

    readonly property var kpis: {
        const out = []
        if (ksc.exists === true) {
            out.push(stat("Стойност без ДДС", (ksc.total || "0,00") + " €"))
            out.push(stat("Стойност с ДДС", (ksc.withVat || "0,00") + " €"))
        } else if (ksa.exists === true) {
            out.push(stat("Стойност без ДДС", (ksa.total || "0,00") + " €"))
        }
        if (lkg.exists === true) {
            out.push(stat("Срок", view.num(lkg.deadline || 0, "ден", "дни")))
            out.push(stat("Начало", Hub.str(lkg.start)))
            if (lkg.stats)
                out.push(stat("Работници, макс.", lkg.stats.rMax))
        } else if (param("Срок за изпълнение, дни") !== "") {
            out.push(stat("Срок", view.num(param("Срок за изпълнение, дни"), "ден", "дни")))
        }
        if (ksa.exists === true)
            out.push(stat("Анализи", ksa.count || 0))
        return out
    }

    // The order's parameters, updated in place so that an edit under way
    // outlives a new read of the order.
    ParamRowsModel { id: paramRows; params: Hub.listOf(view.info.params) }

    function saveParam(label, text) {
        const err = Hub.str(api.setParam(orderId, label, text))
        AppState.showToast(err !== "" ? err : "Записано: " + label)
    }

    function undoDoc(id, title) {
        const err = Hub.str(api.undo(orderId, id))
        AppState.showToast(err !== "" ? err : "Последната промяна в „" + title + "“ е отменена")
    }

    Component {
        id: obektSec
        SecScroll {
            key: "obekt"

            GroupLabel { title: "Показатели"; visible: view.kpis.length > 0 }
            GridLayout {
                objectName: "kpiGrid"
                visible: view.kpis.length > 0
                Layout.fillWidth: true
                columns: width > 700 ? 6 : 3
                columnSpacing: 8
                rowSpacing: 8
                Repeater {
                    model: view.kpis
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "kpiTile"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 60
                        radius: 10
                        color: "#FFFFFF"
                        border.color: Theme.line
                        Column {
                            x: 12
                            y: 10
                            width: parent.width - 24
                            spacing: 3
                            PText {
                                objectName: "kpiLabel"
                                width: parent.width
                                text: modelData.l
                                size: 11
                                color: Theme.muted
                                elide: Text.ElideRight
                            }
                            TipText {
                                objectName: "kpiValue"
                                width: parent.width
                                text: modelData.v
                                size: 15
                                weight: 600
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
            GroupLabel {
                title: "Параметри на поръчката"
                note: view.info.paramsVersion ? "версия " + view.info.paramsVersion : ""
            }
            Panel {
                visible: paramRows.params.length > 0
                Repeater {
                    model: paramRows
                    delegate: ParamRow {
                        required property var model
                        required property int index
                        objectName: "param-" + model.label
                        first: index === 0
                        label: model.label
                        value: model.value
                        hint: model.hint
                        onSaved: text => view.saveParam(label, text)
                    }
                }
            }
            PText {
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.rightMargin: 4
                Layout.topMargin: 2
                text: "Параметрите попълва чатът от документите на обекта; щракнете върху ред, за да поправите стойност. „Вид на възлагането“, „Протокол за откриване“ и „Ключови експерти“ решават съдържанието на ТП — по договора."
                size: 11.5
                lh: 1.45
                color: Theme.faint
                wrapMode: Text.WordWrap
            }
            GroupLabel {
                id: docsLabel
                visible: view.docs.length > 0
                title: "Документи на обекта"
                note: String(view.docs.length)
                foldId: "docs"
            }
            Panel {
                visible: view.docs.length > 0 && !docsLabel.folded
                Repeater {
                    model: view.docs
                    delegate: DocRow {
                        id: docRow
                        required property var modelData
                        required property int index
                        readonly property var d: modelData
                        readonly property bool isMap: d.viewer === "tp-map"
                        readonly property int errs: Number(d.errors) || 0
                        readonly property int warns: Number(d.warnings) || 0
                        objectName: "doc-" + d.id
                        first: index === 0
                        icon: Hub.str(d.icon) || "article"
                        title: Hub.str(d.title) + (Hub.str(d.subtitle) !== "" ? " — " + d.subtitle : "")
                        summary: Hub.str(d.summary)
                        meta: "версия " + d.version + (Hub.str(d.by) !== "" ? " · " + d.by : "") + " · " + view.fmtTime(d.updated)
                        openable: Hub.str(d.viewer) !== ""
                        undoable: (Number(d.version) || 0) > 1
                        onOpened: AppState.openPreview(d.id)
                        onUndoRequested: view.undoDoc(d.id, Hub.str(d.title))

                        Flow {
                            visible: docRow.isMap || docRow.errs + docRow.warns > 0
                            Layout.fillWidth: true
                            Layout.topMargin: 2
                            spacing: 6
                            Badge {
                                objectName: "mapBadge"
                                visible: docRow.isMap
                                kind: docRow.d.approved === true ? "ok" : "warn"
                                icon: docRow.d.approved === true ? "verified" : "pending"
                                text: docRow.d.approved === true ? "Одобрена от потребителя"
                                    : (Number(docRow.d.approvedVersion) || 0) > 0 ? "Променена след одобрението — чака ново"
                                    : "Чака одобрение"
                            }
                            Badge {
                                visible: docRow.errs > 0
                                kind: "error"
                                text: docRow.errs === 1 ? "1 грешка" : docRow.errs + " грешки"
                            }
                            Badge {
                                visible: docRow.warns > 0
                                kind: "warn"
                                text: docRow.warns + " за решаване"
                            }
                        }
                        RowLayout {
                            readonly property int percent: Number(docRow.d.percent)
                            readonly property bool ready: docRow.d.ready === true
                            visible: Hub.str(docRow.d.control) !== ""
                            Layout.fillWidth: true
                            spacing: 5
                            Icon {
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: 1
                                size: 13
                                fill: 1
                                name: parent.ready ? "check_circle" : parent.percent >= 0 && parent.percent < 80 ? "error" : "warning"
                                color: parent.ready ? Theme.brand : Theme.brandDark
                            }
                            PText {
                                Layout.fillWidth: true
                                text: "Контрол: " + Hub.str(docRow.d.control)
                                size: 11
                                lh: 1.4
                                wrapMode: Text.WordWrap
                                color: parent.ready ? Theme.muted : Theme.brandDark
                            }
                        }
                    }
                }
            }
            PText {
                objectName: "createdNote"
                visible: Hub.str(view.info.created) !== ""
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.rightMargin: 4
                text: "Обектът е създаден на " + view.fmtTime(view.info.created) + " · последна промяна " + view.fmtTime(view.info.updated)
                size: 11.5
                color: Theme.faint
                wrapMode: Text.Wrap
            }
        }
    }
    // ---- Context section ------------------------------------------------------------------------
    function importSchedule(inputId) {
        const err = Hub.str(api.importSchedule(orderId, inputId))
        AppState.showToast(err !== "" ? err : "Графикът е внесен")
    }

    function decomposeInput(inputId) {
        const err = Hub.str(api.decomposeInput(orderId, inputId))
        AppState.showToast(err !== "" ? err : "Основата е разложена")
    }

    readonly property bool dragOver: paneDrop.containsDrag

    Component {
        id: kontekstSec
        SecScroll {
            key: "kontekst"

            GroupLabel { title: "Входящи документи"; note: view.inputs.length > 0 ? String(view.inputs.length) : "" }
            Panel {
                Repeater {
                    model: view.inputs
                    delegate: Item {
                        id: inputRow
                        required property var modelData
                        required property int index
                        readonly property string fmt: Hub.str(modelData.format)
                        readonly property var sheets: Hub.listOf(modelData.sheets)
                        objectName: "input-" + Hub.str(modelData.id)
                        Layout.fillWidth: true
                        implicitHeight: inBody.implicitHeight + 20
                        Rectangle {
                            visible: inputRow.index > 0
                            x: 14
                            width: inputRow.width - 28
                            height: 1
                            color: Theme.lineSoft
                        }
                        RowLayout {
                            id: inBody
                            x: 14
                            y: 10
                            width: inputRow.width - 28
                            spacing: 12
                            Rectangle {
                                implicitWidth: 34
                                implicitHeight: 34
                                radius: 9
                                color: Theme.chatTile
                                Icon {
                                    anchors.centerIn: parent
                                    name: view.fileIcon(inputRow.fmt)
                                    size: 19
                                    color: Theme.brand
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 1
                                TipText {
                                    objectName: "inputName"
                                    Layout.fillWidth: true
                                    text: Hub.str(inputRow.modelData.name)
                                    size: 13
                                    weight: 500
                                    elide: Text.ElideMiddle
                                }
                                TipText {
                                    objectName: "inputStatus"
                                    Layout.fillWidth: true
                                    text: Hub.inputStatus(inputRow.modelData, view.sizeText)
                                    size: 11
                                    color: inputRow.modelData.status === "error" ? Theme.brandDark : Theme.faint
                                    elide: Text.ElideRight
                                }
                            }
                            Spinner {
                                objectName: "inputSpinner"
                                visible: inputRow.modelData.status === "extracting"
                                size: 15
                                color: Theme.brand
                            }
                            Badge {
                                objectName: "readBadge"
                                visible: inputRow.modelData.status === "ok"
                                kind: "ok"
                                text: "Прочетен"
                            }
                            Badge {
                                objectName: "errorBadge"
                                visible: inputRow.modelData.status === "error"
                                kind: "error"
                                text: "Грешка"
                            }
                            Chip {
                                objectName: "scheduleChip"
                                visible: Hub.isScheduleFormat(inputRow.fmt)
                                text: "График"
                                icon: "view_timeline"
                                tip: "Внеси като линеен календарен график: таблиците на етапите, легенда, описание и „Позиция N“ за главите"
                                onClicked: view.importSchedule(inputRow.modelData.id)
                            }
                            Chip {
                                objectName: "baseChip"
                                visible: Hub.isBaseFormat(inputRow.fmt)
                                text: "Основа"
                                icon: "inventory_2"
                                tip: "Разложи като основа на техническото предложение: глави, снимки, ⟦ПРОВЕРИ⟧ на фактите на стария обект"
                                onClicked: view.decomposeInput(inputRow.modelData.id)
                            }
                        }
                    }
                }
                Item {
                    id: dropZone
                    objectName: "dropZone"
                    readonly property bool compact: view.inputs.length > 0
                    Layout.fillWidth: true
                    Layout.margins: 12
                    Layout.topMargin: compact ? 4 : 12
                    implicitHeight: compact ? 50 : fullContent.implicitHeight + 36
                    DashedRect {
                        objectName: "dropFrame"
                        anchors.fill: parent
                        radius: 10
                        dashPattern: [4, 3]
                        strokeColor: view.dragOver ? Theme.brand : Theme.ring
                        fillColor: view.dragOver ? Qt.rgba(43 / 255, 87 / 255, 151 / 255, .06) : "transparent"
                    }
                    RowLayout {
                        visible: dropZone.compact
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 12
                        spacing: 10
                        Icon { name: "upload_file"; size: 20; color: Theme.brand }
                        PText {
                            Layout.fillWidth: true
                            text: "Плъзнете още файлове тук"
                            size: 12.5
                            color: Theme.muted
                            elide: Text.ElideRight
                        }
                        Chip {
                            objectName: "attachChip"
                            text: "Прикачи документи…"
                            icon: "attach_file"
                            onClicked: AppState.attachRequested()
                        }
                    }
                    Column {
                        id: fullContent
                        visible: !dropZone.compact
                        anchors.centerIn: parent
                        width: dropZone.width - 32
                        spacing: 6
                        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: "upload_file"; size: 26; color: Theme.brand }
                        PText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Плъзнете файловете тук"
                            size: 13.5
                            weight: 600
                        }
                        PText {
                            width: parent.width
                            text: "КСС, чертежи, договори, графици — PDF, Excel, Word"
                            size: 11.5
                            color: Theme.faint
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                        }
                        Item { width: 1; height: 4 }
                        PButton {
                            objectName: "attachButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Прикачи документи…"
                            icon: "attach_file"
                            onClicked: AppState.attachRequested()
                        }
                    }
                }
            }

            GroupLabel { title: "Закачени папки"; note: view.folders.length > 0 ? String(view.folders.length) : "" }
            Panel {
                Repeater {
                    model: view.folders
                    delegate: FolderRow {
                        required property var modelData
                        folder: modelData
                        orderId: view.orderId
                        Layout.fillWidth: true
                        Layout.margins: 12
                        Layout.leftMargin: 14
                        Layout.bottomMargin: 0
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 12
                    Layout.leftMargin: 14
                    spacing: 10
                    PText {
                        Layout.fillWidth: true
                        text: "Сметки за цените, чертежи, договори, образци… Моделът само чете от тях."
                        size: 11.5
                        color: Theme.faint
                        wrapMode: Text.Wrap
                    }
                    Chip {
                        objectName: "folderChip"
                        text: "Закачи папка…"
                        icon: "folder_open"
                        onClicked: AppState.folderRequested()
                    }
                }
            }

            GroupLabel {
                id: osnLabel
                objectName: "osnLabel"
                visible: view.osnChapters.length > 0
                title: "Основа"
                foldId: "osnova"
                note: view.num(view.osnChapters.length, "глава", "глави") + " · " + view.num(view.osn.images || 0, "снимка", "снимки")
                Badge {
                    visible: (view.osn.checks || 0) > 0
                    kind: "warn"
                    text: (view.osn.checks || 0) + " за проверка"
                }
            }
            Panel {
                objectName: "osnPanel"
                visible: view.osnChapters.length > 0 && !osnLabel.folded
                TipText {
                    Layout.fillWidth: true
                    Layout.leftMargin: 14
                    Layout.rightMargin: 14
                    Layout.topMargin: 11
                    Layout.bottomMargin: 2
                    text: "От " + Hub.str(view.osn.label) + " · " + view.fmtTime(view.osn.created)
                    size: 11.5
                    color: Theme.faint
                    elide: Text.ElideMiddle
                }
                Repeater {
                    model: view.osnChapters
                    delegate: DocRow {
                        required property var modelData
                        required property int index
                        objectName: "osn-" + modelData.id
                        first: index === 0
                        icon: "article"
                        title: Number(modelData.number) === 0 ? "Начало на документа" : modelData.number + ". " + Hub.str(modelData.title)
                        meta: view.num(modelData.chars || 0, "знак", "знака") + " · " + view.num(modelData.images || 0, "снимка", "снимки")
                        onOpened: AppState.openPreview(modelData.id)
                        Badge {
                            visible: (modelData.checks || 0) > 0
                            Layout.topMargin: 2
                            kind: "warn"
                            text: (modelData.checks || 0) + " за проверка"
                        }
                    }
                }
            }

            GroupLabel {
                id: grLabel
                visible: Hub.str(view.gr.docId) !== ""
                title: "График към ТП"
                foldId: "grafik"
                note: view.num(view.gr.days || 0, "ден", "дни") + " · " + view.num(view.gr.activities || 0, "дейност", "дейности")
            }
            Panel {
                id: grPanel
                objectName: "grPanel"
                readonly property var issues: Hub.listOf(view.gr.issues)
                readonly property var tables: Hub.listOf(view.gr.tablici)
                readonly property bool tablesFolded: AppState.foldedGroups["tablici"] === true
                property bool allIssues: false
                visible: Hub.str(view.gr.docId) !== "" && !grLabel.folded
                ResultRow {
                    objectName: "grRow"
                    title: Hub.str(view.gr.title) !== "" ? view.gr.title : "(без заглавие)"
                    icon: "view_timeline"
                    errs: view.gr.errors || 0
                    warns: view.gr.warnings || 0
                    okText: "Графикът е чист"
                    warnText: view.num(view.gr.warnings || 0, "забележка", "забележки")
                    stats: view.grStats(view.gr)
                    hint: "От " + Hub.str(view.gr.label) + " · " + view.fmtTime(view.gr.created) + " · версия " + (view.gr.version || 1)
                    onOpened: AppState.openPreview(view.gr.docId)
                    Repeater {
                        model: grPanel.allIssues ? grPanel.issues : grPanel.issues.slice(0, 2)
                        delegate: MsgRow {
                            required property var modelData
                            objectName: "grIssue"
                            sev: modelData.sev === "error" ? "error" : "warn"
                            text: Hub.str(modelData.message)
                        }
                    }
                    MoreLink {
                        objectName: "grMore"
                        visible: grPanel.issues.length > 2
                        text: grPanel.allIssues ? "Покажи по-малко" : "Покажи още " + (grPanel.issues.length - 2)
                        onClicked: grPanel.allIssues = !grPanel.allIssues
                    }
                }
                Item {
                    objectName: "tablesRow"
                    visible: grPanel.tables.length > 0
                    Layout.fillWidth: true
                    implicitHeight: 40
                    Rectangle { x: 14; width: parent.width - 28; height: 1; color: Theme.lineSoft }
                    HoverHandler { id: tabHov }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 4
                        radius: 9
                        color: tabHov.hovered ? "#F3F6FB" : "#00F3F6FB"
                        Behavior on color { ColorAnimation { duration: 80 } }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: AppState.toggleFold("tablici")
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        spacing: 12
                        Item {
                            implicitWidth: 34
                            implicitHeight: 20
                            Icon {
                                anchors.centerIn: parent
                                name: "chevron_right"
                                size: 18
                                color: tabHov.hovered ? Theme.brand : Theme.faint
                                rotation: grPanel.tablesFolded ? 0 : 90
                                Behavior on rotation { NumberAnimation { duration: 120 } }
                            }
                        }
                        PText { text: "Таблици от графика за главите"; size: 12.5; weight: 500 }
                        PText { Layout.fillWidth: true; text: String(grPanel.tables.length); size: 11; color: Theme.faint }
                    }
                }
                Repeater {
                    model: grPanel.tablesFolded ? [] : grPanel.tables
                    delegate: Item {
                        required property var modelData
                        objectName: "tableLine"
                        Layout.fillWidth: true
                        implicitHeight: 34
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 14
                            spacing: 12
                            Item {
                                implicitWidth: 34
                                implicitHeight: 20
                                Icon { anchors.centerIn: parent; name: "table_chart"; size: 17; color: Theme.brand }
                            }
                            TipText { Layout.fillWidth: true; text: Hub.str(modelData.ime); size: 12.5; elide: Text.ElideRight }
                            PText {
                                text: Hub.str(modelData.file) + " · " + view.num(modelData.redove, "ред", "реда") + (modelData.kss === true ? " · с к-во" : "")
                                size: 11
                                color: Theme.faint
                            }
                        }
                    }
                }
                PText {
                    objectName: "tablesNote"
                    visible: grPanel.tables.length > 0 && !grPanel.tablesFolded
                    Layout.fillWidth: true
                    Layout.leftMargin: 60
                    Layout.rightMargin: 14
                    Layout.topMargin: 4
                    Layout.bottomMargin: 12
                    text: "Още: legenda.md, opisanie.md, resursi.json и скелетът „Позиция N – …“ (" + view.num(view.gr.positions || 0, "позиция", "позиции") + ") за главите."
                    size: 11
                    lh: 1.4
                    color: Theme.faint
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    // ---- Tasks section ----------------------------------------------------------------------------
    function runTask(task) {
        if (task.kind === "check")
            runProposalCheck()
        else
            AppState.openPreview(task.doc)
    }

    Component {
        id: zadachiSec
        SecScroll {
            key: "zadachi"

            EmptyHint {
                objectName: "tasksEmpty"
                visible: view.planSteps.length === 0 && view.userTasks.length === 0 && view.remain.length === 0 && !view.workLive
                icon: "flag"
                title: "Няма задачи"
                text: "Когато моделът работи, планът му се появява тук като път със спирки — какво е готово, какво се прави сега и какво предстои."
            }
            GroupLabel {
                visible: view.userTasks.length > 0
                title: "Чака вас"
                note: String(view.userTasks.length)
            }
            Panel {
                visible: view.userTasks.length > 0
                Repeater {
                    model: view.userTasks
                    delegate: Item {
                        id: taskRow
                        required property var modelData
                        required property int index
                        objectName: "taskRow"
                        Layout.fillWidth: true
                        implicitHeight: taskBody.implicitHeight + 22
                        Rectangle { visible: taskRow.index > 0; x: 14; width: taskRow.width - 28; height: 1; color: Theme.lineSoft }
                        RowLayout {
                            id: taskBody
                            x: 16
                            y: 11
                            width: taskRow.width - 30
                            spacing: 12
                            CheckSquare { Layout.alignment: Qt.AlignTop; Layout.topMargin: 1; st: "pending" }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 6
                                    Icon { name: taskRow.modelData.icon; size: 15; color: Theme.brand }
                                    PText {
                                        objectName: "taskTitle"
                                        Layout.fillWidth: true
                                        text: taskRow.modelData.title
                                        size: 13
                                        lh: 1.4
                                        weight: 500
                                        wrapMode: Text.Wrap
                                    }
                                }
                                PText {
                                    visible: taskRow.modelData.text !== ""
                                    Layout.fillWidth: true
                                    text: taskRow.modelData.text
                                    size: 11.5
                                    lh: 1.4
                                    color: Theme.muted
                                    wrapMode: Text.Wrap
                                }
                            }
                            Chip {
                                objectName: "taskChip"
                                visible: taskRow.modelData.action !== ""
                                Layout.alignment: Qt.AlignVCenter
                                text: taskRow.modelData.action
                                icon: taskRow.modelData.kind === "check" ? "fact_check" : "visibility"
                                onClicked: view.runTask(taskRow.modelData)
                            }
                        }
                    }
                }
            }
            GroupLabel {
                id: earlierLabel
                visible: view.earlierPlans.length > 0
                title: "По-ранни планове"
                note: String(view.earlierPlans.length)
                foldId: "planove"
            }
            Panel {
                objectName: "earlierPanel"
                visible: view.earlierPlans.length > 0 && !earlierLabel.folded
                Repeater {
                    model: view.earlierPlans.slice().reverse()
                    delegate: ColumnLayout {
                        id: oldPlan
                        required property var modelData
                        required property int index
                        readonly property int done: modelData.steps.filter(s => s.st === "done").length
                        objectName: "oldPlan"
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 14
                        Layout.topMargin: 12
                        Layout.bottomMargin: 10
                        spacing: 6
                        Rectangle { visible: oldPlan.index > 0; Layout.fillWidth: true; Layout.bottomMargin: 0; implicitHeight: 1; color: Theme.lineSoft }
                        PText {
                            objectName: "oldPlanHead"
                            Layout.topMargin: oldPlan.index > 0 ? 0 : 0
                            text: oldPlan.done + " от " + view.num(oldPlan.modelData.steps.length, "стъпка", "стъпки")
                                  + (oldPlan.done === oldPlan.modelData.steps.length ? " · изпълнен" : " · спрян")
                            size: 11
                            weight: 600
                            color: Theme.faint
                        }
                        Repeater {
                            model: oldPlan.modelData.steps
                            delegate: RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 10
                                CheckSquare {
                                    Layout.alignment: Qt.AlignTop
                                    Layout.topMargin: 1
                                    size: 15
                                    st: parent.modelData.st === "done" ? "done" : "pending"
                                }
                                PText {
                                    Layout.fillWidth: true
                                    text: Hub.str(parent.modelData.t)
                                    size: 12
                                    lh: 1.4
                                    wrapMode: Text.Wrap
                                    color: parent.modelData.st === "done" ? Theme.muted : Theme.faint
                                }
                            }
                        }
                    }
                }
            }
            Road {
                objectName: "roadBlock"
                planSteps: view.planSteps
                planDone: view.planDone
                workLive: view.workLive
                liveTrail: view.liveTrail
            }
            GroupLabel {
                objectName: "remainLabel"
                visible: view.remain.length > 0
                title: "След записа в Word"
                note: view.remainOpen + " от " + view.remain.length + " остават"
            }
            Panel {
                id: remainPanel
                objectName: "remainPanel"
                property bool all: false
                visible: view.remain.length > 0
                Repeater {
                    model: remainPanel.all ? view.remain : view.remain.slice(0, 6)
                    delegate: Item {
                        id: remRow
                        required property var modelData
                        required property int index
                        readonly property string key: view.orderId + "|" + modelData
                        readonly property bool checked: AppState.remainDone[key] === true
                        objectName: "remRow"
                        Layout.fillWidth: true
                        implicitHeight: remBody.implicitHeight + 18
                        Rectangle { visible: remRow.index > 0; x: 14; width: remRow.width - 28; height: 1; color: Theme.lineSoft }
                        HoverHandler { id: remHov }
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 4
                            radius: 9
                            color: remHov.hovered ? "#F3F6FB" : "#00F3F6FB"
                            Behavior on color { ColorAnimation { duration: 80 } }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: AppState.toggleRemain(remRow.key)
                        }
                        RowLayout {
                            id: remBody
                            x: 16
                            y: 9
                            width: remRow.width - 30
                            spacing: 12
                            CheckSquare {
                                objectName: "remSquare"
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: 1
                                st: remRow.checked ? "done" : "pending"
                            }
                            PText {
                                objectName: "remText"
                                Layout.fillWidth: true
                                text: remRow.modelData
                                size: 12.5
                                lh: 1.4
                                wrapMode: Text.Wrap
                                color: remRow.checked ? Theme.faint : Theme.ink2
                                font.strikeout: remRow.checked
                            }
                        }
                    }
                }
                MoreLink {
                    objectName: "remainMore"
                    visible: view.remain.length > 6
                    Layout.leftMargin: 46
                    Layout.topMargin: 2
                    Layout.bottomMargin: 10
                    text: remainPanel.all ? "Покажи по-малко" : "Покажи още " + (view.remain.length - 6)
                    onClicked: remainPanel.all = !remainPanel.all
                }
            }
        }
    }
    // ---- Warnings section -----------------------------------------------------------------------
    function acknowledge(doc, dep) {
        const err = Hub.str(api.acknowledgeStale(orderId, doc, dep))
        AppState.showToast(err !== "" ? err : "Потвърдено — „" + AppState.tabTitle(doc) + "“ остава без обновяване")
    }

    Component {
        id: predSec
        SecScroll {
            key: "pred"

            EmptyHint {
                objectName: "predEmpty"
                visible: view.warnTotal === 0
                icon: "verified"
                title: "Няма предупреждения"
                text: "Проверките на документите на обекта не показват грешки и бележки."
            }
            GroupLabel {
                visible: view.staleItems.length > 0
                title: "За обновяване"
                note: String(view.staleItems.length)
            }
            Panel {
                objectName: "stalePanel"
                visible: view.staleItems.length > 0
                Repeater {
                    model: view.staleItems
                    delegate: Item {
                        id: staleRow
                        required property var modelData
                        required property int index
                        objectName: "stale-" + index
                        Layout.fillWidth: true
                        implicitHeight: staleBody.implicitHeight + 22
                        Rectangle { visible: staleRow.index > 0; x: 14; width: staleRow.width - 28; height: 1; color: Theme.lineSoft }
                        HoverHandler { id: staleHov }
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 4
                            radius: 9
                            color: staleHov.hovered ? "#F3F6FB" : "#00F3F6FB"
                            Behavior on color { ColorAnimation { duration: 80 } }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: AppState.openPreview(staleRow.modelData.doc)
                        }
                        RowLayout {
                            id: staleBody
                            x: 14
                            y: 11
                            width: staleRow.width - 28
                            spacing: 12
                            Item {
                                Layout.alignment: Qt.AlignTop
                                implicitWidth: 34
                                implicitHeight: 20
                                Icon { anchors.centerIn: parent; name: "warning"; size: 19; fill: 1; color: Theme.brand }
                            }
                            PText {
                                Layout.fillWidth: true
                                text: Hub.str(staleRow.modelData.text)
                                size: 12.5
                                lh: 1.45
                                color: Theme.ink2
                                wrapMode: Text.Wrap
                            }
                            Chip {
                                objectName: "ackChip"
                                Layout.alignment: Qt.AlignVCenter
                                text: "Не е проблем"
                                icon: "check"
                                tip: "Промяната не засяга документа — работата продължава без обновяване"
                                onClicked: view.acknowledge(staleRow.modelData.doc, staleRow.modelData.dep)
                            }
                        }
                    }
                }
            }
            Repeater {
                model: view.noteGroups
                delegate: ColumnLayout {
                    id: group
                    required property var modelData
                    readonly property var g: modelData
                    readonly property bool topBlock: g.hint !== "" || g.fix
                    objectName: "group-" + g.id
                    Layout.fillWidth: true
                    spacing: 8
                    GroupLabel {
                        id: groupLabel
                        title: group.g.title
                        foldId: "notes-" + group.g.id
                        Badge {
                            objectName: "groupErrors"
                            visible: group.g.errs > 0
                            kind: "error"
                            text: group.g.errs === 1 ? "1 грешка" : group.g.errs + " грешки"
                        }
                        Badge {
                            objectName: "groupWarns"
                            visible: group.g.warns > 0
                            kind: "warn"
                            text: group.g.warns + " за внимание"
                        }
                    }
                    Panel {
                        objectName: "groupPanel"
                        visible: !groupLabel.folded
                        ColumnLayout {
                            visible: group.topBlock
                            Layout.fillWidth: true
                            Layout.leftMargin: 14
                            Layout.rightMargin: 14
                            Layout.topMargin: 12
                            Layout.bottomMargin: 12
                            spacing: 8
                            PText {
                                objectName: "groupHint"
                                visible: group.g.hint !== ""
                                Layout.fillWidth: true
                                text: group.g.hint
                                size: 12
                                lh: 1.45
                                color: Theme.ink2
                                wrapMode: Text.Wrap
                            }
                            ChipFlow {
                                visible: group.g.fix
                                Layout.topMargin: 0
                                Chip {
                                    objectName: "fixChip"
                                    visible: group.g.fixAll === true && group.g.errs + group.g.warns > 0
                                    text: "Поправи всичко"
                                    icon: "construction"
                                    accent: true
                                    tip: "Моделът поправя грешките и всяко ВНИМАНИЕ от проверката"
                                    onClicked: AppState.fixAll()
                                }
                                Chip {
                                    objectName: "recheckChip"
                                    text: "Провери отново"
                                    icon: "fact_check"
                                    tip: "Сверява цялото ТП по СТОП-листа"
                                    onClicked: view.runProposalCheck()
                                }
                                Chip {
                                    objectName: "checkResultChip"
                                    text: "Резултатът от проверката"
                                    icon: "list"
                                    onClicked: AppState.openPreview("proverka")
                                }
                            }
                        }
                        Repeater {
                            model: group.g.sections
                            delegate: ColumnLayout {
                                id: sub
                                required property var modelData
                                required property int index
                                Layout.fillWidth: true
                                spacing: 0
                                Item {
                                    objectName: "subHeading"
                                    visible: sub.modelData.title !== ""
                                    Layout.fillWidth: true
                                    implicitHeight: 36
                                    Rectangle {
                                        visible: sub.index > 0 || group.topBlock
                                        width: parent.width
                                        height: 1
                                        color: Theme.line
                                    }
                                    HoverHandler { id: subHov }
                                    Rectangle {
                                        anchors.fill: parent
                                        anchors.margins: 4
                                        radius: 9
                                        color: subHov.hovered ? "#F3F6FB" : "#00F3F6FB"
                                        Behavior on color { ColorAnimation { duration: 80 } }
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: AppState.openPreview(sub.modelData.doc)
                                    }
                                    RowLayout {
                                        x: 14
                                        width: parent.width - 28
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 8
                                        Icon { name: sub.modelData.icon || "article"; size: 16; color: Theme.brand }
                                        TipText {
                                            Layout.fillWidth: true
                                            text: sub.modelData.title
                                            size: 12.5
                                            weight: 600
                                            elide: Text.ElideRight
                                        }
                                        PText { text: String(sub.modelData.items.length); size: 11; color: Theme.faint }
                                    }
                                }
                                Repeater {
                                    model: sub.modelData.items
                                    delegate: NoteRow {
                                        required property var modelData
                                        required property int index
                                        objectName: "note"
                                        first: index === 0
                                        sev: modelData.sev
                                        text: modelData.text
                                        doc: modelData.doc
                                        line: modelData.line
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    // ---- Results section ------------------------------------------------------------------------
    function ksaStats(a) { return Hub.ksaStats(a) }
    function kscStats(k) { return Hub.kscStats(k) }
    function fakStats(t) { return Hub.fakStats(t) }
    function razStats(d) { return Hub.razStats(d) }
    function lkgStats(g) { return Hub.lkgStats(g) }
    function kolStats(m) { return Hub.kolStats(m) }
    function grStats(g) { return Hub.grStats(g) }

    // Runs the whole-proposal check at once, then shows its result.
    function runProposalCheck() {
        api.runCheck(orderId)
        AppState.openPreview("proverka")
    }

    Component {
        id: gotoviSec
        SecScroll {
            key: "gotovi"

            EmptyHint {
                objectName: "gotoviEmpty"
                visible: !view.hasResults
                icon: "task"
                title: "Още няма готови документи"
                text: "Резултатите от работата в чата — сметки, графици, техническо предложение — се появяват тук, с преглед; записът във файл е в самия преглед."
            }
            GroupLabel { title: "Резултати"; visible: view.hasResults }
            Panel {
                objectName: "resultsPanel"
                visible: view.hasResults
                ResultRow {
                    objectName: "res-ksa"
                    visible: view.ksa.exists === true
                    title: "КСС с анализи"
                    icon: "receipt_long"
                    errs: Hub.count(view.ksa.errors)
                    warns: Hub.count(view.ksa.warnings) + view.ksaNotes.length
                    stats: view.ksaStats(view.ksa)
                    onOpened: AppState.openPreview("ksa")
                }
                ResultRow {
                    objectName: "res-ksc"
                    visible: view.ksc.exists === true
                    title: view.ksc.engineering ? "Инженерингова сметка" : "Остойностена КСС"
                    icon: view.ksc.engineering ? "engineering" : "request_quote"
                    errs: Hub.count(view.ksc.errors)
                    warns: Hub.count(view.ksc.warnings)
                    stats: view.kscStats(view.ksc)
                    onOpened: AppState.openPreview("ksc")
                }
                ResultRow {
                    objectName: "res-srv"
                    visible: view.srv.exists === true
                    title: "Сравнителна таблица"
                    icon: "compare_arrows"
                    errs: Hub.count(view.srv.errors)
                    stats: Hub.listOf(view.srv.sources).map(e => view.stat(Hub.str(e.label), e.total + " €"))
                    onOpened: AppState.openPreview("srv")
                }
                ResultRow {
                    objectName: "res-fak"
                    visible: view.fak.exists === true
                    title: "Регистър на фактурите"
                    icon: "receipt"
                    errs: Hub.count(view.fak.errors)
                    warns: Hub.count(view.fak.warnings) + Hub.count(view.fak.pending)
                    stats: view.fakStats(view.fak)
                    onOpened: AppState.openPreview("fak")
                }
                Repeater {
                    model: view.tabBooks
                    delegate: ResultRow {
                        required property var modelData
                        readonly property bool onCopy: Hub.str(modelData.base) !== ""
                        title: Hub.str(modelData.title)
                        icon: "table_view"
                        errs: Hub.count(modelData.errors)
                        warns: Hub.count(modelData.warnings)
                        stats: onCopy ? [view.stat("Променени клетки", modelData.cells || 0)]
                                      : [view.stat("Листове", Hub.count(modelData.sheets)), view.stat("Формули", modelData.formulas || 0)]
                        hint: onCopy ? "Върху копие на „" + modelData.base + "“" : "Нова книга на Excel"
                        onOpened: AppState.openPreview(modelData.docId)
                    }
                }
                Repeater {
                    model: view.sglobki
                    delegate: ResultRow {
                        required property var modelData
                        title: Hub.str(modelData.title)
                        icon: "view_quilt"
                        errs: Hub.count(modelData.errors)
                        warns: Hub.count(modelData.warnings)
                        stats: [view.stat("Листове", Hub.count(modelData.sheets)), view.stat("Изрезки", modelData.clips || 0),
                                view.stat("Маркировки", modelData.marks || 0)]
                        hint: "Сглобка от чертежи · " + Hub.str(modelData.format)
                        onOpened: AppState.openPreview(modelData.id)
                    }
                }
                Repeater {
                    model: view.skanove
                    delegate: ResultRow {
                        required property var modelData
                        title: Hub.str(modelData.title)
                        icon: "picture_as_pdf"
                        errs: Hub.count(modelData.errors)
                        warns: Hub.count(modelData.warnings)
                        stats: [view.stat("Страници", Hub.count(modelData.pages)), view.stat("Снимките", Hub.str(modelData.size))]
                        hint: "Сканове в PDF · лист " + Hub.str(modelData.format)
                        onOpened: AppState.openPreview(modelData.id)
                    }
                }
                ResultRow {
                    objectName: "res-raz"
                    visible: view.raz.exists === true
                    title: "Разпределение на разходите"
                    icon: "account_tree"
                    errs: Hub.count(view.raz.errors)
                    warns: Hub.count(view.raz.warnings) + view.razNotes.length
                    stats: view.razStats(view.raz)
                    onOpened: AppState.openPreview("raz")
                }
                ResultRow {
                    objectName: "res-lkg"
                    visible: view.lkg.exists === true
                    title: "Линеен календарен график"
                    icon: "view_timeline"
                    errs: Hub.count(view.lkg.errors)
                    warns: Hub.count(view.lkg.warnings)
                    stats: view.lkgStats(view.lkg)
                    onOpened: AppState.openPreview("lkg")
                }
                ResultRow {
                    objectName: "res-lkd"
                    visible: view.lkg.exists === true
                    title: "Диаграми към графика"
                    icon: "stacked_bar_chart"
                    hint: "Работна ръка, механизация, материали и плащания — от графика и анализите."
                    onOpened: AppState.openPreview("lkd")
                }
                ResultRow {
                    objectName: "res-ptg"
                    readonly property bool made: view.seq.exists === true
                    visible: view.lkg.exists === true
                    title: "Проверка на последователността"
                    icon: "checklist"
                    errs: made ? view.seq.errors || 0 : -1
                    warns: made ? view.seq.warnings || 0 : 0
                    stats: !made ? [] : [view.stat("Проверено", Hub.str(view.seq.checked))].concat(
                               (view.seq.closed || 0) > 0 ? [view.stat("„Не е проблем“", view.seq.closed)] : [])
                    hint: made ? "" : "Още не е правена — поискайте я в чата."
                    openable: made
                    onOpened: AppState.openPreview("ptg")
                }
                ResultRow {
                    id: tpRow
                    objectName: "tpRow"
                    readonly property bool checked: Hub.str(view.chk.time) !== ""
                    property int issues: (view.chk.errors || 0) + (view.chk.warnings || 0)
                    visible: view.hasTp
                    title: "Техническо предложение"
                    icon: "description"
                    errs: checked ? view.chk.errors || 0 : -1
                    warns: checked ? view.chk.warnings || 0 : 0
                    stats: (checked ? [view.stat("Проверено", view.fmtTime(view.chk.time))] : []).concat(
                               Hub.str(view.out.time) !== "" ? [view.stat("В Word", view.fmtTime(view.out.time))] : [])
                    hint: Hub.tpHint(view.chk)
                    hintWarn: checked && view.chk.stale === true
                    openable: view.hasChapters
                    onOpened: AppState.openPreview("tp")

                    ChipFlow {
                        Chip {
                            objectName: "checkChip"
                            text: "Провери"
                            icon: "fact_check"
                            tip: "Сверява цялото ТП по СТОП-листа"
                            onClicked: view.runProposalCheck()
                        }
                        Chip {
                            objectName: "resultChip"
                            visible: tpRow.checked
                            text: "Резултат"
                            icon: "list"
                            tip: "Отвори резултата от проверката"
                            onClicked: AppState.openPreview("proverka")
                        }
                        Chip {
                            objectName: "fixChip"
                            visible: tpRow.checked && tpRow.issues > 0 && Hub.fixableCheck(view.chk)
                            text: "Поправи всичко"
                            icon: "construction"
                            accent: true
                            tip: "Моделът поправя грешките и всяко ВНИМАНИЕ от проверката"
                            onClicked: AppState.fixAll()
                        }
                    }
                    MoreLink {
                        objectName: "remainLink"
                        visible: view.remain.length > 0
                        text: "Остава от ваша страна след записа: " + view.num(view.remain.length, "задача", "задачи") + " ›"
                        onClicked: AppState.setHubTab("zadachi")
                    }
                }
                Repeater {
                    model: view.kolParts
                    delegate: ResultRow {
                        required property var modelData
                        title: Hub.str(modelData.title)
                        icon: Hub.str(modelData.icon)
                        errs: Hub.count(modelData.errors)
                        warns: Hub.count(modelData.warnings)
                        stats: view.kolStats(modelData)
                        onOpened: AppState.openPreview(modelData.part)
                    }
                }
                ResultRow {
                    objectName: "res-akt"
                    visible: view.akt.exists === true
                    title: "Актове по Наредба № 3"
                    icon: "gavel"
                    errs: Hub.count(view.akt.errors)
                    warns: Hub.count(view.akt.warnings)
                    stats: [view.stat("Актове", view.akt.count || 0),
                            view.stat("Строеж и участници", view.akt.data === true ? "попълнени" : "не са попълнени", view.akt.data !== true)]
                    onOpened: AppState.openPreview("aktove")
                }
            }
        }
    }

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
