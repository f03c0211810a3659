import QtQuick
import QtTest
import ZMOffice

// The current chat, the rows of the sessions list and the pane switches.
TestCase {
    name: "AppStateSessions"

    readonly property var three: [
        { id: "n1", title: "Склад", group: "Днес", when: "10:15", status: "running",
          orderName: "Склад" },
        { id: "n2", title: "Училище", group: "Днес", when: "09:02", status: "awaiting",
          orderName: "ОУ Христо Ботев" },
        { id: "n3", title: "Детска градина", group: "Вчера", when: "вчера", status: "",
          orderName: "" },
    ]

    function init() {
        Chats.reset()
        AppState.newSession()
        AppState.sid = ""
        AppState.showSess = null
        AppState.narrow = false
        AppState.rOpen = true
        AppState.closeAllDocs()
    }

    function test_startShowsPickerWithoutCurrentChat() {
        compare(AppState.picker, true)
        compare(AppState.cur, null)
        compare(AppState.rightOpen, false)
        compare(Chats.currentChat, "")
    }

    function test_rows() {
        Chats.sessions = three
        const rows = AppState.sessions.map(r => [r.id, r.title, r.sub, r.icon, r.status,
                                                 r.when, r.active, r.header === true])
        compare(rows, [
            ["new", "Нов чат", "Опишете задачата", "add_circle", "", "", true, false],
            ["group:Днес", "Днес", "", "", "", "", false, true],
            ["n1", "Склад", "Работи…", "chat", "running", "10:15", false, false],
            ["n2", "Училище", "Чака вашия отговор", "chat", "awaiting", "09:02", false, false],
            ["group:Вчера", "Вчера", "", "", "", "", false, true],
            ["n3", "Детска градина", "Готов", "chat", "idle", "вчера", false, false],
        ])
    }

    function test_groupsMetAgainAndUngrouped() {
        Chats.sessions = [{ id: "n1", title: "a", group: "Днес", status: "paused" },
                          { id: "n2", title: "b", group: "", status: "idle" },
                          { id: "n3", title: "c", group: "Вчера" },
                          { id: "n4", title: "d", group: "Днес" }]
        AppState.selectSession("n2")
        const rows = AppState.sessions
        compare(rows.map(r => r.id), ["group:Днес", "n1", "n2", "group:Вчера", "n3",
                                      "group:Днес", "n4"])
        compare(rows[1].sub, "Пауза")
        compare(rows.filter(r => r.active).map(r => r.id), ["n2"])
        for (const r of rows) {
            for (const k of ["id", "title", "sub", "icon", "status", "when"])
                compare(typeof r[k], "string", k)
        }
    }

    function test_selectSession() {
        Chats.sessions = three
        AppState.selectSession("new")
        compare(AppState.picker, true)
        AppState.selectSession("n2")
        compare(AppState.sid, "n2")
        compare(AppState.picker, false)
        compare(Chats.currentChat, "n2")
        compare(AppState.cur.id, "n2")
        compare(AppState.sessionTitle, "Училище — ОУ Христо Ботев")
        compare(AppState.stepLabel, "Училище")
        AppState.selectSession("n1")
        compare(AppState.sessionTitle, "Склад")
        AppState.newSession()
        compare(AppState.sessionTitle, "Нов чат")
        compare(AppState.stepLabel, "Опишете задачата")
        compare(AppState.cur, null)
    }

    function test_transcriptFollowsRevision() {
        Chats.sessions = three
        Chats.transcripts = { "n1": [{ k: "user", text: "a" }] }
        AppState.selectSession("n1")
        compare(AppState.blocks.length, 1)
        Chats.transcripts = { "n1": [{ k: "user", text: "a" }, { k: "text", text: "b" }] }
        Chats.messagesRevision += 1
        compare(AppState.blocks.length, 2)
        let appended = 0
        const count = () => { appended += 1 }
        AppState.chatAppended.connect(count)
        Chats.messagesChanged("n2")
        Chats.messagesChanged("n1")
        AppState.chatAppended.disconnect(count)
        compare(appended, 1)
    }

    function test_statusAndBusy() {
        Chats.sessions = three
        compare(AppState.chatStatus, "")
        Chats.currentStatus = "running"
        Chats.busy = true
        compare(AppState.chatBusy, false)
        AppState.setHubTab("obekt")
        AppState.selectSession("n1")
        compare(AppState.chatStatus, "running")
        compare(AppState.chatBusy, true)
        // the agent starts working: the hub shows the tasks
        Chats.busy = false
        AppState.setHubTab("obekt")
        Chats.busy = true
        compare(AppState.hubTab, "zadachi")
    }

    function test_sessionsChangeOpensFirstChatOrPicker() {
        Chats.sessions = three
        AppState.selectSession("n9")
        compare(AppState.cur, null)
        compare(AppState.picker, false)
        Chats.sessions = three.slice(1)
        wait(0)
        compare(AppState.sid, "n2")
        compare(AppState.picker, false)
        AppState.selectSession("n9")
        Chats.sessions = []
        wait(0)
        compare(AppState.picker, true)
    }

    function test_sessionsPane_data() {
        return [
            { tag: "narrow", width: 1179, toggled: false },
            { tag: "wide", width: 1180, toggled: true },
        ]
    }
    function test_sessionsPane(row) {
        AppState.narrow = row.width < 1180
        compare(AppState.sessionsToggled, row.toggled)
        AppState.toggleSessions()
        compare(AppState.sessionsToggled, !row.toggled)
        AppState.narrow = !AppState.narrow
        compare(AppState.sessionsToggled, !row.toggled)
    }

    function test_fullHidesSessionsAndToggleRightClearsFull() {
        Chats.sessions = three
        AppState.selectSession("n1")
        compare(AppState.sessionsShown, true)
        AppState.openOrderDoc("tp")
        compare(AppState.full, true)
        compare(AppState.sessionsShown, false)
        AppState.closeDoc()
        compare(AppState.sessionsShown, true)
        AppState.toggleFull()
        compare(AppState.rFull, true)
        AppState.toggleRight()
        compare(AppState.rOpen, false)
        compare(AppState.rFull, false)
    }

    function test_maps() {
        const m = { a: 1 }
        const set = AppState.setMap(m, "b", 2)
        compare(m, { a: 1 })
        compare(set, { a: 1, b: 2 })
        compare(AppState.toggledMap(m, "a"), { a: false })
        compare(AppState.toggledMap(m, "c"), { a: 1, c: true })
    }
}
