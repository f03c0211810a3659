pragma Singleton
import QtQuick
import Qt.labs.settings 1.0 as QC
import ZMOffice

// The state of the user interface, shared by every view: window and pane
// switches, the current chat, the document previews of the right pane, the
// order hub's memory, the chat actions, the save requests and the dormant
// demonstration sessions. It holds no business logic: actions are thin steps
// into Chats, Orders and Folders. A map-valued property is always replaced by
// a new map (setMap, toggledMap or a copy), since a var property notifies its
// bindings only on assignment.
QtObject {
    id: s

    // ---- Window and panes ------------------------------------------------

    property bool narrow: false
    // null: the window's width decides; otherwise the user's choice.
    property var showSess: null
    readonly property bool sessionsToggled: showSess === null ? !narrow : showSess === true
    readonly property bool sessionsShown: sessionsToggled && !full
    property bool rOpen: true
    property bool rFull: false
    property real rW: 530
    property real sessW: 296
    readonly property bool full: rOpen && ((cur !== null && openDoc !== "")
                                           || (rFull && isBase && rv === entry(mainView, sid, "")))
    readonly property bool rightOpen: rOpen && (isBase || cur !== null)
    property bool running: true
    readonly property bool lightCenter: true
    readonly property var pc: lightCenter ? Theme.pcLight : Theme.pcDark

    // ---- The current chat ------------------------------------------------

    // The demonstration sessions are off in the program; tests turn them on
    // through prototypeSwitch.
    property bool prototypeSwitch: false
    readonly property bool prototypeSessions: prototypeSwitch
    property string sid: ""
    property bool picker: true
    // The chats as the engine lists them, most recently changed first: the
    // whole list when the engine's list changes, patched when one chat goes
    // to the top (Chats.sessionRaised).
    property var ns: []
    readonly property var listedChats: listOf(Chats.sessions)
    readonly property var cur: picker || sid.charAt(0) !== "n" ? null : chatById(ns, sid)
    readonly property var curMsgs: cur !== null ? Chats.messages(sid, Chats.messagesRevision) : []
    readonly property string chatStatus: cur !== null ? str(Chats.currentStatus) : ""
    readonly property bool chatBusy: cur !== null && Chats.busy === true

    // The rows of the sessions list, and the same rows as the list model the
    // sidebar shows: a chat that goes to the top moves its one row (and the
    // group titles around it), and a new whole list changes only the rows
    // that differ, so the delegates of the other rows stay as they are.
    property var sessions: []
    readonly property SessionRowsModel sessionModel: SessionRowsModel {}
    readonly property string sessionTitle: titleOfCurrent(picker, cur)
    readonly property string stepLabel: picker ? "Опишете задачата"
                                               : cur !== null ? str(cur.title) : demoStepLabel
    readonly property var blocks: cur !== null ? curMsgs : prototypeSessions ? demoBlocks : []

    readonly property Connections chatEvents: Connections {
        target: Chats
        function onMessagesChanged(chatId) {
            if (chatId === s.sid)
                s.chatAppended()
        }
        function onSessionsChanged() {
            Qt.callLater(s.ensureChat)
        }
    }
    readonly property Connections chatRows: Connections {
        target: Chats
        ignoreUnknownSignals: true
        function onSessionRaised(row) {
            s.raiseChat(row)
        }
    }

    onListedChatsChanged: {
        ns = listedChats
        refreshSessions()
    }
    onSidChanged: {
        Chats.currentChat = sid
        openDoc = str(entry(activeBySid, sid, ""))
        refreshSessions()
    }
    onPickerChanged: refreshSessions()
    onRunningChanged: refreshSessions()
    onPrototypeSessionsChanged: refreshSessions()

    Component.onCompleted: {
        ns = listedChats
        refreshSessions()
        if (!prototypeSessions)
            ensureChat()
        Chats.currentChat = sid
    }

    function selectSession(id) {
        if (id === "new")
            return
        sid = id
        picker = false
    }

    function ensureChat() {
        if (prototypeSessions || picker || cur !== null)
            return
        if (ns.length > 0) {
            sid = str(ns[0].id)
            picker = false
        } else {
            picker = true
        }
    }

    function toggleSessions() { showSess = !sessionsToggled }
    function toggleRight() { rOpen = !rOpen; rFull = false }
    function toggleFull() { rFull = !rFull }

    function setMap(obj, key, val) {
        const copy = Object.assign({}, obj)
        copy[key] = val
        return copy
    }

    function toggledMap(obj, key) {
        return setMap(obj, key, !entry(obj, key, false))
    }

    // The value of key in a map, or dflt when the map has no such own key.
    function entry(obj, key, dflt) {
        return obj && Object.prototype.hasOwnProperty.call(obj, key) ? obj[key] : dflt
    }

    function str(v) { return v === undefined || v === null ? "" : String(v) }

    // A JS array of a list that may come from native code; [] for anything else.
    function listOf(v) {
        return v && typeof v === "object" && typeof v.length === "number" ? Array.from(v) : []
    }

    function chatById(list, id) {
        for (let i = 0; i < list.length; ++i) {
            if (list[i].id === id)
                return list[i]
        }
        return null
    }

    function titleOfCurrent(picker, cur) {
        if (picker)
            return "Нов чат"
        if (cur !== null) {
            const title = str(cur.title), order = str(cur.orderName)
            return order !== "" && order !== title ? title + " — " + order : title
        }
        return prototypeSessions ? demoTitle : ""
    }

    function rowOf(id, title, sub, icon, status, when) {
        const active = picker ? id === "new" : id === sid
        return { id: id, title: title, sub: sub, icon: icon, status: status, when: when,
                 active: active }
    }

    function chatSub(status) {
        return status === "running" ? "Работи…" : status === "awaiting" ? "Чака вашия отговор"
             : status === "paused" ? "Пауза" : "Готов"
    }

    function headerRow(title) {
        return { id: "group:" + title, title: title, sub: "", icon: "", status: "", when: "",
                 active: false, header: true }
    }

    function chatRow(c) {
        return rowOf(str(c.id), str(c.title), chatSub(c.status), "chat", str(c.status) || "idle",
                     str(c.when))
    }

    // The rows of the sessions list: the new chat while the picker is shown,
    // the chats under their time groups, then the demonstration sessions.
    function sessionRows(picker, sid, chats, running) {
        const rows = []
        if (picker)
            rows.push(rowOf("new", "Нов чат", "Опишете задачата", "add_circle", "", ""))
        let group = ""
        for (const c of chats) {
            const g = str(c.group)
            if (g !== "" && g !== group) {
                rows.push(headerRow(g))
                group = g
            }
            rows.push(chatRow(c))
        }
        if (prototypeSessions)
            return rows.concat(demoRows(running))
        return rows
    }

    function refreshSessions() {
        sessions = sessionRows(picker, sid, ns, running)
        sessionModel.setRows(sessions)
    }

    // One chat changed and went to the top of the list: its row moves up
    // with its new values, the group titles where it left and where it lands
    // follow, and every other row stays as it is.
    function raiseChat(chat) {
        const id = str(chat.id)
        const was = ns.findIndex(c => str(c.id) === id)
        const chats = ns.slice()
        if (was >= 0)
            chats.splice(was, 1)
        chats.unshift(chat)
        const rows = sessions.slice()
        const top = picker ? 1 : 0
        const at = chatRowAt(rows, id)
        if (at < 0) {
            rowsInsert(rows, top, chatRow(chat))
        } else if (was > 0) {
            // A chat that moves leaves its group title behind; the one it
            // needs at the top is given below.
            const own = rows[at - 1].header === true
            if (own)
                rowsRemove(rows, at - 1)
            rowsMove(rows, own ? at - 1 : at, top)
        }
        rowsReplace(rows, chatRowAt(rows, id), chatRow(chat))
        // A chat's group title depends on the nearest grouped chat above it:
        // that changed for the raised chat, for the first grouped chat below
        // it and for the first grouped chat below the place it left.
        const changed = [0, nextGrouped(chats, 1)]
        if (was >= 0)
            changed.push(nextGrouped(chats, was + 1))
        changed.filter((k, i) => k >= 0 && changed.indexOf(k) === i).sort((a, b) => a - b)
               .forEach(k => fixGroupTitle(rows, chats, k))
        ns = chats
        sessions = rows
    }

    // The place of a chat's row, or -1.
    function chatRowAt(rows, id) {
        return rows.findIndex(r => r.header !== true && r.id === id)
    }

    function nextGrouped(chats, from) {
        for (let i = from; i < chats.length; ++i) {
            if (str(chats[i].group) !== "")
                return i
        }
        return -1
    }

    // Gives the k-th chat the group title it needs, or takes it away.
    function fixGroupTitle(rows, chats, k) {
        const g = str(chats[k].group)
        let above = ""
        for (let i = k - 1; i >= 0 && above === ""; --i)
            above = str(chats[i].group)
        const wanted = g !== "" && g !== above
        const at = chatRowAt(rows, str(chats[k].id))
        const has = at > 0 && rows[at - 1].header === true
        if (wanted && !has)
            rowsInsert(rows, at, headerRow(g))
        else if (!wanted && has)
            rowsRemove(rows, at - 1)
        else if (wanted)
            rowsReplace(rows, at - 1, headerRow(g))
    }

    // Each change of the rows is made to the list and to the model alike.
    function rowsInsert(rows, at, row) {
        rows.splice(at, 0, row)
        sessionModel.insertAt(at, row)
    }
    function rowsRemove(rows, at) {
        rows.splice(at, 1)
        sessionModel.removeAt(at)
    }
    function rowsMove(rows, from, to) {
        rows.splice(to, 0, rows.splice(from, 1)[0])
        sessionModel.move(from, to)
    }
    function rowsReplace(rows, at, row) {
        rows[at] = row
        sessionModel.replace(at, row)
    }

    // ---- Chat actions ------------------------------------------------------

    property string draft: ""
    property var tOpen: ({ "t4": true })
    property bool skillsOpen: false
    property string skillsQuery: ""
    property bool flowsOpen: false
    property string flowSkill: ""
    property bool usageOpen: false
    property bool settingsOpen: false
    property string toast: ""
    readonly property Timer toastTimer: Timer {
        interval: 1800
        onTriggered: s.toast = ""
    }

    signal chatAppended()
    signal composerFocusRequested()
    signal attachRequested()
    signal folderRequested()

    onUsageOpenChanged: if (usageOpen) flowsOpen = false
    onFlowsOpenChanged: if (flowsOpen) usageOpen = false

    function newSession() {
        picker = true
        draft = ""
    }

    function newSessionWithSkill(skill) {
        newSession()
        draft = skill ? str(skill.example) : ""
        composerFocusRequested()
    }

    // Leaves the picker by creating the order "Нов обект" and its chat.
    function startDraftChat() {
        if (!picker)
            return true
        const orderId = str(Orders.createOrder("Нов обект"))
        if (orderId === "") {
            showToast(str(Orders.lastError) || "Чатът не може да се създаде.")
            return false
        }
        const chatId = str(Chats.createSession({ orderId: orderId }))
        sid = chatId
        picker = false
        rOpen = true
        return true
    }

    function send(autonomous) {
        const text = draft.trim()
        if (text === "")
            return
        if (picker && !startDraftChat())
            return
        if (sid.charAt(0) === "n") {
            // A busy chat takes nothing: the draft stays for the next try.
            if (Chats.isBusy(sid))
                return
            draft = ""
            if (Chats.send(sid, text, Boolean(autonomous)) === "no-key")
                settingsOpen = true
            chatAppended()
        } else {
            draft = ""
            demoSend(text)
        }
    }

    function answerChat(text) {
        Chats.send(sid, text)
        chatAppended()
    }

    function stopChat() { Chats.stop(sid) }
    function pauseChat() { Chats.pause(sid) }
    function resumeChat() { Chats.resume(sid) }

    function fixAll() {
        const answer = Chats.fixAll(sid)
        if (answer === "no-key")
            settingsOpen = true
        else if (answer === "busy")
            showToast("Чатът работи — изчакайте или го спрете")
        else
            chatAppended()
    }

    function isChat(id) { return chatById(ns, id) !== null }

    function deleteChat(id) {
        if (!isChat(id))
            return
        if (id === sid) {
            const next = ns.find(c => c.id !== id)
            if (next !== undefined) {
                sid = str(next.id)
                picker = false
            } else {
                picker = true
            }
        }
        Chats.deleteSession(id)
        showToast("Чатът е изтрит")
    }

    function attachUrls(urls) {
        if (!startDraftChat())
            return
        const orderId = str(Chats.orderOf(sid))
        if (orderId === "")
            return
        const results = listOf(Orders.attach(orderId, urls))
        if (results.some(r => r.folder && r.ok))
            showToast("Папката е закачена към обекта")
        const names = results.filter(r => r.ok && !r.folder).map(r => str(r.name))
        if (names.length > 0)
            Chats.noteFiles(sid, names)
        const failed = results.find(r => !r.ok)
        if (failed !== undefined)
            showToast(str(failed.error))
        chatAppended()
    }

    function attachFolder(url) {
        if (!startDraftChat())
            return
        const orderId = str(Chats.orderOf(sid))
        if (orderId === "")
            return
        showToast(str(Folders.attachUrl(orderId, url)) || "Папката е закачена към обекта")
    }

    function openFlows(id) {
        if (id)
            flowSkill = id
        skillsOpen = false
        flowsOpen = true
    }

    function toggleTool(id) { tOpen = toggledMap(tOpen, id) }

    function showToast(t) {
        toast = t
        toastTimer.restart()
    }

    // ---- Document previews and the order hub ------------------------------

    property string openDoc: ""
    property var tabsBySid: ({})
    property var activeBySid: ({})
    readonly property var docStack: entry(tabsBySid, sid, [])
    property int docLine: 0
    property string kolFocus: ""
    property string aktFocus: ""
    property string chertezhFocus: ""
    property string tablicaFocus: ""
    property string sglobkaFocus: ""
    property string skanFocus: ""

    property string docMode: "view"
    property int docZ: 100
    property bool outline: false
    property string lkgScale: "dek"
    property bool anaOpen: true
    property bool anaTall: false

    property var hubTabBySid: ({})
    readonly property string hubTab: str(entry(hubTabBySid, sid, ""))
    property var hubSeen: ({})
    property var foldedGroups: ({ "osnova": true, "tablici": true, "planove": true })
    // Written in place by the hub; nothing binds to it.
    property var orderScroll: ({})
    property var remainDone: parseRemain(taskStore.remainDone)
    readonly property QC.Settings taskStore: QC.Settings {
        category: "zadachi"
        property string remainDone: "{}"
    }

    signal docScrollRequested(string id)

    onChatBusyChanged: if (chatBusy) setHubTab("zadachi")

    // A damaged stored text gives an empty checklist.
    function parseRemain(text) {
        try {
            const map = JSON.parse(text)
            return map !== null && typeof map === "object" && !Array.isArray(map) ? map : {}
        } catch (e) {
            return {}
        }
    }

    // An item of a family opens its family's section; the item goes to the
    // section's focus property first, so that a view created now finds it.
    function sectionOf(id) {
        if (id.startsWith("akt/") || id === "akt-danni") {
            aktFocus = id
            return "aktove"
        }
        const families = [["chertezh/", "chertezhFocus", "chertezhi"],
                          ["tablica/", "tablicaFocus", "tablici"],
                          ["sglobka/", "sglobkaFocus", "sglobki"],
                          ["skanpdf/", "skanFocus", "skanove"]]
        for (const [prefix, focus, section] of families) {
            if (id.startsWith(prefix)) {
                s[focus] = id
                return section
            }
        }
        return id
    }

    function openOrderDoc(id) {
        id = sectionOf(str(id))
        if (id !== "") {
            const stack = docStack
            const at = stack.indexOf(id)
            setDocStack(openDoc === "" ? [id] : at >= 0 ? stack.slice(0, at + 1)
                                                        : stack.concat([id]))
        }
        openDoc = id
        rOpen = true
        outline = false
        rememberTab()
    }

    function openPreview(id) { openOrderDoc(id) }

    // ---- Document view: the line to open at ------------------------------
    // docLine is the line that the next document view opens at (0: none) and
    // docLineDoc the document it was asked for; a document view takes the
    // line only for the document it shows and then sets both back, so a
    // line asked for a document that opens in another view is never taken
    // by an unrelated one.
    property string docLineDoc: ""

    function openOrderDocAt(id, line) {
        docLineDoc = sectionOf(str(id))
        docLine = line
        openOrderDoc(id)
    }
    // ---- end of the document view's block ----------------------------------

    function openEstimate(part) {
        kolFocus = part
        openOrderDoc(part)
    }

    function closeDoc() {
        const rest = docStack.slice(0, -1)
        if (openDoc !== "" && rest.length > 0) {
            setDocStack(rest)
            openDoc = rest[rest.length - 1]
            outline = false
            rememberTab()
        } else {
            closeAllDocs()
        }
    }

    function closeAllDocs() {
        setDocStack([])
        openDoc = ""
        outline = false
        rememberTab()
    }

    function setDocStack(list) { tabsBySid = setMap(tabsBySid, sid, list) }
    function rememberTab() { activeBySid = setMap(activeBySid, sid, openDoc) }

    function tabTitle(id) {
        const titles = {
            "proverka": "Проверка", "tp": "Техническо предложение", "params": "Параметри",
            "aktove": "Актове (Наредба № 3)", "chertezhi": "Чертежи", "tablici": "Таблици",
            "sglobki": "Сглобки от чертежи", "skanove": "Сканове в PDF"
        }
        return str(entry(titles, id, undefined) || Orders.documentTitle(id))
    }

    function goDoc(id) {
        rOpen = true
        setRv("doc")
        outline = false
        docScrollRequested(id)
    }

    function setHubTab(id) { hubTabBySid = setMap(hubTabBySid, sid, id) }

    function markHubSeen(n) {
        if (entry(hubSeen, sid, undefined) !== n)
            hubSeen = setMap(hubSeen, sid, n)
    }

    function toggleFold(id) { foldedGroups = toggledMap(foldedGroups, id) }

    // ---- Order hub: section scroll offsets ------------------------------------
    // The hub's section scroll writes its offset here, in place (no change
    // signal). A write into the map as read from another file is lost.
    function rememberScroll(key, y) { orderScroll[key] = y }

    function toggleRemain(key) {
        const copy = Object.assign({}, remainDone)
        if (entry(copy, key, false))
            delete copy[key]
        else
            copy[key] = true
        remainDone = copy
        taskStore.remainDone = JSON.stringify(copy)
    }

    // The row under the anchor id, or else the first visible row, with its
    // distance from the top of the view; null when there is none.
    // The row the user works at: the row of anchorKey when it shows, else the
    // first row under the list's top, with its distance from the top; null
    // when there is none. Delegates that carry their row as modelData give
    // it at once; otherwise the old rows are read back from the view, which
    // copies every row.
    function anchorRow(list, anchorKey, y) {
        const header = list.headerItem ? list.headerItem.height : 0
        const topAt = list.count > 0 ? list.indexAt(5, y + header + 1) : -1
        const top = topAt >= 0 ? list.itemAtIndex(topAt) : null
        // A list whose rows are its `shownRows`, its model their count.
        if (list.shownRows !== undefined) {
            const shownRows = listOf(list.shownRows)
            let at = anchorKey ? shownRows.findIndex(r => r.id === anchorKey) : -1
            let item = at >= 0 ? list.itemAtIndex(at) : null
            if (!item) {
                at = topAt
                item = top
            }
            return item && at >= 0 && at < shownRows.length ? { id: shownRows[at].id, dist: item.y - y } : null
        }
        if (top === null || (top.modelData !== undefined && top.modelData !== null)) {
            const shown = anchorKey ? list.contentItem.children : []
            for (let i = 0; i < shown.length; ++i) {
                const d = shown[i].visible ? shown[i].modelData : null
                if (d && d.id === anchorKey)
                    return { id: d.id, dist: shown[i].y - y }
            }
            return top && top.modelData.id !== undefined ? { id: top.modelData.id, dist: top.y - y } : null
        }
        const old = listOf(list.model)
        let at = anchorKey ? old.findIndex(r => r.id === anchorKey) : -1
        let item = at >= 0 ? list.itemAtIndex(at) : null
        if (!item) {
            at = topAt
            item = top
        }
        return item ? { id: old[at].id, dist: item.y - y } : null
    }

    // Gives a list view new rows while the row the user works at keeps its
    // place on the screen.
    function swapRows(list, rows, anchorKey) {
        const y = list.contentY
        const anchor = anchorRow(list, anchorKey, y)
        const atTop = y <= list.originY
        if (list.shownRows !== undefined) {
            list.shownRows = rows
            list.model = rows.length
        } else {
            list.model = rows
        }
        if (anchor === null || atTop)
            return
        const at = rows.findIndex(r => r.id === anchor.id)
        if (at < 0)
            return
        list.forceLayout()
        list.positionViewAtIndex(at, ListView.Contain)
        list.forceLayout()
        const item = list.itemAtIndex(at)
        if (item)
            list.contentY = item.y - anchor.dist
        list.returnToBounds()
    }

    // ---- Save and export requests ------------------------------------------

    signal saveDocxRequested(string orderId)
    signal saveAnalysesRequested(string orderId, string format)
    signal saveScheduleRequested(string orderId, string format)
    signal saveKscRequested(string orderId, string format)
    signal saveComparisonRequested(string orderId)
    signal saveSequenceRequested(string orderId)
    signal saveInvoicesRequested(string orderId)
    signal saveDistributionRequested(string orderId)
    signal saveQuantitiesRequested(string orderId, string part)
    signal saveEstimateRequested(string orderId, string part)
    signal saveActsRequested(string orderId, string docId, string format)
    signal saveTpAnalysisRequested(string orderId)
    signal saveDrawingRequested(string orderId, string name, string format)
    signal saveWorkbookRequested(string orderId, string name)
    signal saveMontageRequested(string orderId, string name)
    signal saveScanPdfRequested(string orderId, string name)
    signal saveInquiryRequested(string orderId, string name, string format)

    function saveDocx(orderId) { if (orderId) saveDocxRequested(orderId) }
    function saveAnalyses(orderId, format) { if (orderId) saveAnalysesRequested(orderId, str(format)) }
    function saveSchedule(orderId, format) { if (orderId) saveScheduleRequested(orderId, str(format)) }
    function saveKsc(orderId, format) { if (orderId) saveKscRequested(orderId, str(format)) }
    function saveComparison(orderId) { if (orderId) saveComparisonRequested(orderId) }
    function saveSequence(orderId) { if (orderId) saveSequenceRequested(orderId) }
    function saveInvoices(orderId) { if (orderId) saveInvoicesRequested(orderId) }
    function saveDistribution(orderId) { if (orderId) saveDistributionRequested(orderId) }
    function saveQuantities(orderId, part) {
        if (orderId) saveQuantitiesRequested(orderId, str(part) || "kol")
    }
    function saveEstimate(orderId, part) {
        if (orderId) saveEstimateRequested(orderId, str(part) || "kol")
    }
    function saveActs(orderId, docId, format) {
        if (orderId) saveActsRequested(orderId, str(docId), str(format))
    }
    function saveTpAnalysis(orderId) { if (orderId) saveTpAnalysisRequested(orderId) }

    // The name of the last item that qualifies, or "" after the toast that
    // says there is none.
    function lastName(items, qualifies, none) {
        const kept = listOf(items).filter(qualifies)
        if (kept.length === 0) {
            showToast(none)
            return ""
        }
        return str(kept[kept.length - 1].name)
    }

    function saveDrawing(orderId, name, format) {
        if (!orderId)
            return
        if (!name) {
            const list = (Orders.drawings(orderId, Orders.revision) || {}).drawings
            name = lastName(list, d => format === "pdf" || !d.exec, "Няма чертеж за запис.")
        }
        if (name)
            saveDrawingRequested(orderId, name, str(format))
    }

    function saveWorkbook(orderId, name) {
        if (!orderId)
            return
        if (!name) {
            const list = (Orders.workbooks(orderId, Orders.revision) || {}).books
            name = lastName(list, () => true, "Няма таблица за запис.")
        }
        if (name)
            saveWorkbookRequested(orderId, name)
    }

    function saveMontage(orderId, name) {
        if (!orderId)
            return
        if (!name) {
            const list = (Orders.montages(orderId, Orders.revision) || {}).list
            name = lastName(list, () => true, "Няма сглобка за запис.")
        }
        if (name)
            saveMontageRequested(orderId, name)
    }

    function saveScanPdf(orderId, name) {
        if (!orderId)
            return
        if (!name) {
            const list = (Orders.scanPdfs(orderId, Orders.revision) || {}).list
            name = lastName(list, () => true, "Няма сканове за запис.")
        }
        if (name)
            saveScanPdfRequested(orderId, name)
    }

    function saveInquiry(orderId, name, format) {
        if (!orderId)
            return
        if (!name) {
            name = lastName(Orders.inquiries(orderId, Orders.revision), () => true,
                            "Няма запитване за запис.")
        }
        if (name)
            saveInquiryRequested(orderId, name, str(format))
    }

    // ---- The dormant demonstration sessions ---------------------------------

    readonly property var db: MockData.data
    readonly property bool isBase: prototypeSessions && !picker && cur === null
    readonly property string mode: isBase ? sid : ""
    readonly property var mainView: ({ "b0": "kss", "b1": "gantt", "b2": "doc", "b3": "drw",
                                       "b4": "acts", "b5": "inv" })
    property var rvMap: Object.assign({}, mainView)
    readonly property string rv: str(entry(rvMap, isBase ? sid : "b0", ""))

    property string kSel: "I03."
    property var kOpen: ({ "root": true, "I": true, "I03.": true })
    property string gSel: "I11."
    property var gOpen: ({})
    property int gDw: 8
    property string qSel: "9"
    property bool layers: true
    property int drwZ: 100
    property bool qsOpen: true
    property string actSel: "12/3"
    property string invSel: "Лепило"
    property bool invOpen: true
    property var pOpen: ({ "3": true })
    property var extra: []
    property var extraSteps: []
    property string pendingText: ""
    readonly property Timer replyTimer: Timer {
        interval: 650
        onTriggered: s.demoReply()
    }

    readonly property var demoBlocks: byMode(dbPart("blocks"), []).concat(extra)
    readonly property var steps: byMode(dbPart("steps"), []).concat(extraSteps)
    readonly property int stepsDone: steps.filter(st => st.st === "done").length
    readonly property string refLabel: byMode({
        "b0": "Покажи в КСС", "b1": "Покажи в графика", "b2": "Покажи в документа",
        "b3": "Покажи на чертежа", "b4": "Покажи акта", "b5": "Покажи в регистъра" }, "")
    readonly property var tabs: [byMode({
        "b0": tab("kss", "КСС", "receipt_long"), "b1": tab("gantt", "График", "view_timeline"),
        "b2": tab("doc", "Документ", "article"), "b3": tab("drw", "Чертеж", "architecture"),
        "b4": tab("acts", "Актове", "assignment"), "b5": tab("inv", "Регистър", "receipt") },
        null), tab("plan", "План", "checklist")]
    readonly property string fileName: str(entry({
        "b2": "5 документа на поръчката", "b3": "N12 Армиране греди +5.55m.pdf",
        "b4": "Дневник_на_строежа.pdf", "b5": "4 фактури · КСС" }, mode,
        "КСС_Детска_градина_УПИ_II-215_кв18.xlsx"))
    readonly property string fileIcon: str(entry({
        "b2": "folder_open", "b3": "picture_as_pdf", "b4": "picture_as_pdf", "b5": "receipt" },
        mode, "description"))
    readonly property string planSub: str(entry({
        "b1": "Линеен график — 176 дни", "b2": "Техническо предложение — Тополовград",
        "b3": "КС армировка — чертеж N12", "b4": "Актове по Наредба № 3 — ЕСМ1",
        "b5": "Разпределение на фактури" }, mode, "Анализни цени — ЕСМ1"))
    readonly property string fullName: str(entry({
        "b1": "Линеен график", "b2": "Техническо предложение", "b3": "Чертеж N12 — греди +5.55",
        "b4": "Актове по Наредба № 3", "b5": "Регистър на фактурите" }, mode, "КСС с анализи"))
    readonly property string fullIcon: str(entry({
        "b1": "view_timeline", "b2": "article", "b3": "architecture", "b4": "assignment",
        "b5": "receipt" }, mode, "receipt_long"))
    readonly property string sb1L: str(entry({
        "b1": "Продължителност", "b2": "Готови раздели", "b3": "Елементи", "b4": "Актове",
        "b5": "Фактури" }, mode, "Готови анализи"))
    readonly property string sb1V: str(entry({
        "b1": "176 дни", "b2": "2 от 8", "b3": "16 · 67 поз.", "b4": "5 + 1 проект",
        "b5": "4 · 6 материала" }, mode,
        str(dbPart("kss").readyCount) + " от " + (dbPart("kss").items || []).length))
    readonly property string sb2L: str(entry({
        "b1": "Макс. работници · К1", "b2": "Изисквания на методиката", "b3": "Армировка",
        "b4": "Несъответствия", "b5": "Фактурирано, €" }, mode, "ЕСМ1 до момента"))
    readonly property string sb2V: demoSb2V(mode)
    readonly property string demoTitle: {
        const list = dbPart("sessions")
        const row = entry(list, Number(sid.substring(1)), undefined) || list[0]
        return row ? str(row.title) : ""
    }
    readonly property string demoStepLabel: "Стъпка " + str(entry({
        "b1": "6 от " + steps.length + " — Експорт XML за MS Project",
        "b2": "4 от " + steps.length + " — Технологична последователност",
        "b3": "4 от " + steps.length + " — Сверка с таблицата на чертежа",
        "b4": "4 от " + steps.length + " — Проверка на дати",
        "b5": "3 от " + steps.length + " — Разпределение по КСС" }, mode,
        "4 от " + steps.length + " — Топлоизолационни системи"))
    readonly property var ganttDaily: dailyLoad(dbPart("gantt"))
    readonly property var ganttStats: loadStats(ganttDaily)

    // A part of the demonstration data; an empty map or list when absent.
    function dbPart(key) {
        const part = entry(db, key, undefined)
        return part !== undefined && part !== null ? part : key === "sessions" ? [] : {}
    }

    function byMode(table, dflt) {
        return entry(table, mode, entry(table, "b0", dflt))
    }

    function tab(id, label, icon) { return { id: id, label: label, icon: icon } }

    function demoSb2V(mode) {
        if (mode === "b1")
            return ganttStats.max + " · " + ganttStats.k1
        const fixed = { "b2": "9 от 14 покрити", "b4": "1" }
        if (entry(fixed, mode, undefined) !== undefined)
            return fixed[mode]
        if (mode === "b3")
            return str(dbPart("drawing").totKgTxt) + " kg"
        if (mode === "b5")
            return str(dbPart("invoices").totalTxt)
        return str(dbPart("kss").readySumTxt)
    }

    function demoRows(running) {
        const rows = [headerRow("Примери")]
        for (const d of dbPart("sessions")) {
            rows.push(rowOf(str(d.id), str(d.title), (running ? "Работи · " : "Пауза · ")
                            + str(d.sub), str(d.icon), "", ""))
        }
        return rows
    }

    // Workers per day of the demonstration schedule, days numbered from 1.
    function dailyLoad(gantt) {
        const days = Number(gantt.days) || 0
        const load = new Array(days).fill(0)
        const tasks = []
        for (const section of gantt.sections || [])
            tasks.push(...(section.tasks || []))
        tasks.push(...(gantt.tail || []))
        for (const t of tasks) {
            for (let d = Math.max(1, t.s); d < t.s + t.d && d <= days; ++d)
                load[d - 1] += Number(t.ppl) || 0
        }
        return load
    }

    function loadStats(load) {
        const max = load.length > 0 ? Math.max(...load) : 0
        const avg = load.length > 0 ? load.reduce((a, b) => a + b, 0) / load.length : 0
        return { max: max, avg: avg, avgTxt: avg.toFixed(1),
                 k1: (avg > 0 ? max / avg : 0).toFixed(2) }
    }

    function setRv(v) { rvMap = setMap(rvMap, sid, v) }
    function toggleStep(n) { pOpen = toggledMap(pOpen, n) }

    function showInKss(id) {
        rOpen = true
        setRv("kss")
        kSel = id
        anaOpen = true
        kOpen = setMap(setMap(setMap(kOpen, "root", true), "I", true), id, true)
    }

    function qKey(id) {
        return id === "КС" ? id : id.replace("Г", "").replace("′", "'")
    }

    function showRef(id) {
        const m = mode
        if (m === "b2")
            return goDoc(id)
        if (m !== "b1" && m !== "b3" && m !== "b4" && m !== "b5")
            return showInKss(id)
        rOpen = true
        if (m === "b4") {
            setRv("acts")
            actSel = id
        } else if (m === "b5") {
            setRv("inv")
            invSel = id
            invOpen = true
        } else if (m === "b3") {
            setRv("drw")
            qSel = qKey(id)
            qsOpen = true
        } else {
            setRv("gantt")
            gSel = id
        }
    }

    function pickSkill(name) {
        if (!name)
            return
        if (draft.startsWith(name))
            draft = draft.substring(name.length).replace(/^\s+/, "")
        else
            draft = name + " " + draft.replace(/^\/\S*\s*/, "")
    }

    function saveXls() {
        showToast(str(entry({ "b1": "Запазено: Линеен_график.xlsx",
                              "b5": "Запазено: Разпределение_фактури.xlsx",
                              "b3": "Запазено: КС_армировка_N12.xlsx" }, mode,
                            "Запазено: Анализи_ЕСМ1.xlsx")))
    }
    function saveZm() { showToast("Изпратено към Zamrik") }
    function saveWord() {
        showToast(mode === "b4" ? "Запазено: Актове_Наредба_3.docx"
                                : "Запазено: Техническо_предложение.docx")
    }

    // A send in a demonstration session: the text joins the transcript now
    // and the fixed reply with its new plan step follows 650 ms later.
    function demoSend(text) {
        extra = extra.concat([{ k: "user", text: text, files: [] }])
        pendingText = text
        replyTimer.restart()
        chatAppended()
    }

    function demoReply() {
        const text = pendingText
        extra = extra.concat([{ k: "head", time: "сега" }, { k: "text",
            text: "Приех. Добавих задачата в края на плана и ще я изпълня след текущите стъпки." }])
        extraSteps = extraSteps.concat([{
            t: text.length > 60 ? text.substring(0, 58) + "…" : text,
            meta: "Нова задача от чата", st: "pending",
            subs: [{ t: "Изчаква текущите стъпки", st: "pending" }] }])
        chatAppended()
    }
}
