import QtQuick
import QtTest
import ZMOffice

// Chat actions: the first message, sending, fixing, deleting, attaching and
// the toast line.
TestCase {
    name: "AppStateActions"

    SignalSpy {
        id: appendedSpy
        target: AppState
        signalName: "chatAppended"
    }
    readonly property alias appended: appendedSpy.count

    function init() {
        Chats.reset()
        Orders.reset()
        Folders.reset()
        AppState.newSession()
        AppState.sid = ""
        AppState.toastTimer.stop()
        AppState.toast = ""
        AppState.settingsOpen = false
        appendedSpy.clear()
    }

    function openChat() {
        Chats.sessions = [{ id: "n1", title: "a", orderId: "o1", group: "Днес" },
                          { id: "n2", title: "b", orderId: "o2", group: "Днес" }]
        AppState.selectSession("n1")
    }

    function test_blankDraftDoesNothing() {
        AppState.draft = "  \n\t "
        AppState.send(false)
        compare(AppState.draft, "  \n\t ")
        compare(Orders.calls, [])
        compare(Chats.calls, [])
    }

    function test_failedOrderKeepsDraftAndPicker_data() {
        return [
            { tag: "no text", error: "", toast: "Чатът не може да се създаде." },
            { tag: "store text", error: "Поръчката не е създадена.",
              toast: "Поръчката не е създадена." },
        ]
    }
    function test_failedOrderKeepsDraftAndPicker(row) {
        Orders.createFails = true
        Orders.createError = row.error
        AppState.draft = "Направи КСС"
        AppState.send(false)
        compare(AppState.toast, row.toast)
        compare(AppState.draft, "Направи КСС")
        compare(AppState.picker, true)
        compare(Chats.calls, [])
    }

    function test_firstMessageCreatesOrderAndChat() {
        AppState.rOpen = false
        AppState.draft = "  Направи КСС "
        AppState.send(1)
        compare(Orders.calls, [["createOrder", "Нов обект"]])
        const id = Chats.sessions[0].id
        compare(Chats.calls, [["createSession", "o1"], ["send", id, "Направи КСС", true]])
        compare(AppState.sid, id)
        compare(AppState.picker, false)
        compare(AppState.rOpen, true)
        compare(AppState.draft, "")
        compare(Chats.currentChat, id)
        compare(appended, 1)
        wait(0) // the engine's change of sessions keeps the new chat current
        compare(AppState.sid, id)
    }

    function test_sendAnswers_data() {
        return [
            { tag: "accepted", answer: "", busy: false, sent: true, settings: false, appended: 1, draft: "" },
            { tag: "no key", answer: "no-key", busy: false, sent: true, settings: true, appended: 1, draft: "" },
            // A busy chat takes nothing, and what the user wrote stays.
            { tag: "running", answer: "", busy: true, sent: false, settings: false, appended: 0, draft: "още" },
        ]
    }
    function test_sendAnswers(row) {
        openChat()
        Chats.sendAnswer = row.answer
        Chats.busyIds = row.busy ? ["n1"] : []
        AppState.draft = "още"
        AppState.send(false)
        compare(AppState.draft, row.draft)
        compare(Chats.calls.length, row.sent ? 1 : 0)
        if (row.sent)
            compare(Chats.calls[0], ["send", "n1", "още", false])
        compare(AppState.settingsOpen, row.settings)
        compare(appended, row.appended)
    }

    function test_answerStopPauseResume() {
        openChat()
        AppState.answerChat("да")
        AppState.stopChat()
        AppState.pauseChat()
        AppState.resumeChat()
        compare(Chats.calls, [["send", "n1", "да", undefined], ["stop", "n1"], ["pause", "n1"],
                              ["resume", "n1"]])
        compare(appended, 1)
    }

    function test_fixAll_data() {
        return [
            { tag: "sent", answer: "", toast: "", settings: false, appended: 1 },
            { tag: "busy", answer: "busy", toast: "Чатът работи — изчакайте или го спрете",
              settings: false, appended: 0 },
            { tag: "no key", answer: "no-key", toast: "", settings: true, appended: 0 },
        ]
    }
    function test_fixAll(row) {
        openChat()
        Chats.fixAnswer = row.answer
        AppState.fixAll()
        compare(Chats.calls, [["fixAll", "n1"]])
        compare(AppState.toast, row.toast)
        compare(AppState.settingsOpen, row.settings)
        compare(appended, row.appended)
    }

    function test_deleteChat() {
        openChat()
        AppState.deleteChat("new")
        AppState.deleteChat("b0")
        compare(Chats.calls, [])
        AppState.newSession()
        AppState.deleteChat("n1")
        compare(AppState.sid, "n2")
        compare(AppState.picker, false)
        compare(AppState.toast, "Чатът е изтрит")
        AppState.deleteChat("n2")
        compare(AppState.picker, true)
        compare(Chats.calls, [["deleteSession", "n1"], ["deleteSession", "n2"]])
    }

    function test_attachUrls() {
        openChat()
        Orders.attachResults = [
            { name: "КСС.xlsx", ok: true, error: "" },
            { name: "Чертежи", ok: true, error: "", folder: true },
            { name: "лош.pdf", ok: false, error: "Файлът „лош.pdf“ не е прикачен." },
            { name: "Методика.pdf", ok: true, error: "" },
        ]
        AppState.attachUrls(["file:///a/КСС.xlsx", "file:///a/Чертежи", "file:///a/лош.pdf",
                             "file:///a/Методика.pdf"])
        compare(Orders.calls[0].slice(0, 2), ["attach", "o1"])
        compare(Chats.calls, [["noteFiles", "n1", "КСС.xlsx", "Методика.pdf"]])
        compare(AppState.toast, "Файлът „лош.pdf“ не е прикачен.")
        compare(appended, 1)
    }

    function test_attachFolderOnly() {
        openChat()
        Orders.attachResults = [{ name: "Чертежи", ok: true, error: "", folder: true }]
        AppState.attachUrls(["file:///a/Чертежи"])
        compare(AppState.toast, "Папката е закачена към обекта")
        compare(Chats.calls, [])
    }

    function test_attachFolder_data() {
        return [
            { tag: "attached", error: "", toast: "Папката е закачена към обекта" },
            { tag: "refused", error: "Папката вече е закачена.", toast: "Папката вече е закачена." },
        ]
    }
    function test_attachFolder(row) {
        Folders.attachError = row.error
        AppState.attachFolder("file:///a/Чертежи")
        // from the picker: the order and the chat come first
        compare(Orders.calls, [["createOrder", "Нов обект"]])
        compare(Folders.calls, [["attachUrl", "o1", "file:///a/Чертежи"]])
        compare(AppState.toast, row.toast)
        compare(appended, 0)
    }

    function test_toastTimer() {
        compare(AppState.toastTimer.interval, 1800)
        compare(AppState.toastTimer.repeat, false)
        AppState.showToast("a")
        verify(AppState.toastTimer.running)
        AppState.toastTimer.stop()
        AppState.showToast("b")
        compare(AppState.toast, "b")
        verify(AppState.toastTimer.running)
        AppState.toastTimer.stop()
        AppState.toastTimer.triggered()
        compare(AppState.toast, "")
    }

    function test_fullScreenViewsExcludeEachOther() {
        AppState.flowSkill = "kss"
        AppState.skillsOpen = true
        AppState.usageOpen = true
        AppState.openFlows("")
        compare(AppState.flowSkill, "kss")
        compare(AppState.skillsOpen, false)
        compare(AppState.flowsOpen, true)
        compare(AppState.usageOpen, false)
        AppState.usageOpen = true
        compare(AppState.flowsOpen, false)
        AppState.openFlows("tp")
        compare(AppState.flowSkill, "tp")
        AppState.flowsOpen = false
    }

    function test_newSessionWithSkill() {
        openChat()
        AppState.draft = "старо"
        let focus = 0
        const count = () => { focus += 1 }
        AppState.composerFocusRequested.connect(count)
        AppState.newSessionWithSkill({ id: "kss", example: "Направи КСС по чертежите" })
        AppState.composerFocusRequested.disconnect(count)
        compare(AppState.picker, true)
        compare(AppState.draft, "Направи КСС по чертежите")
        compare(focus, 1)
        AppState.newSessionWithSkill({ id: "x" })
        compare(AppState.draft, "")
    }

    function test_toggleTool() {
        compare(AppState.tOpen, { "t4": true })
        AppState.toggleTool("t4")
        AppState.toggleTool("t7")
        compare(AppState.tOpen, { "t4": false, "t7": true })
    }
}
