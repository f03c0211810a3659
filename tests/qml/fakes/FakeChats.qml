import QtQuick

// Stands in for the chat engine: tests set what it lists and answers, and
// read back the calls it received.
QtObject {
    property var sessions: []
    property var transcripts: ({})
    property int messagesRevision: 0
    property string currentChat: ""
    property string currentStatus: "idle"
    property bool busy: false
    property bool pauseRequested: false
    property var busyIds: []
    property string sendAnswer: ""
    property string fixAnswer: ""
    property var skills: []
    // Flow maps by skill id; a skill without one answers an empty flow.
    property var flows: ({})
    property string phase: ""
    property string liveTool: ""
    property string streamThinking: ""
    property string streamText: ""
    property var calls: []
    property int made: 0
    // The model chip: what binding() and modelMenu() answer, and the answer
    // of chooseModel() and chooseEffort().
    property bool autonomous: false
    property int revision: 0
    property var bindingMap: ({ modelName: "Claude Opus", effortLabel: "Високо" })
    property var menuMap: ({ groups: [], efforts: [] })
    property string chooseAnswer: ""

    signal messagesChanged(string chatId)

    function log(call) { calls = calls.concat([call]) }
    function reset() {
        sessions = []; transcripts = {}; currentStatus = "idle"; busy = false; pauseRequested = false; busyIds = []
        sendAnswer = ""; fixAnswer = ""; calls = []
        phase = ""; liveTool = ""; streamThinking = ""; streamText = ""
        autonomous = false; chooseAnswer = ""
        bindingMap = { modelName: "Claude Opus", effortLabel: "Високо" }
        menuMap = { groups: [], efforts: [] }
    }
    function chat(id) { return sessions.find(c => c.id === id) }
    function messages(chatId, revision) { return transcripts[chatId] || [] }
    function isBusy(chatId) { return busyIds.indexOf(chatId) >= 0 }
    function send(chatId, text, autonomous) {
        log(["send", chatId, text, autonomous])
        return sendAnswer
    }
    function fixAll(chatId) { log(["fixAll", chatId]); return fixAnswer }
    function stop(chatId) { log(["stop", chatId]) }
    function pause(chatId) { log(["pause", chatId]) }
    function resume(chatId) { log(["resume", chatId]) }
    function createSession(meta) {
        made += 1
        const id = "n" + ("00000000000000000000000000000000" + made).slice(-32)
        log(["createSession", meta.orderId])
        sessions = [{ id: id, orderId: meta.orderId, title: "Нов чат", group: "Днес",
                      status: "idle" }].concat(sessions)
        return id
    }
    function deleteSession(chatId) {
        log(["deleteSession", chatId])
        sessions = sessions.filter(c => c.id !== chatId)
    }
    function orderOf(chatId) {
        const c = chat(chatId)
        return c && c.orderId ? c.orderId : ""
    }
    function noteFiles(chatId, names) { log(["noteFiles", chatId].concat(names)) }
    function binding(chatId, rev) { return bindingMap }
    function modelMenu(chatId, rev) { return menuMap }
    function chooseModel(chatId, provider, model) {
        log(["chooseModel", chatId, provider, model])
        return chooseAnswer
    }
    function chooseEffort(chatId, effort) {
        log(["chooseEffort", chatId, effort])
        return chooseAnswer
    }
    function skillFlow(id) {
        return flows[id] || { id: id, title: "", lead: "", nodes: [], edges: [], counts: {}, ok: false }
    }
}
