import QtQuick

// Stands in for the chat engine: the chat list is the test's own, the skills
// and flow charts are the program's (skillTable); the calls are recorded.
QtObject {
    property var sessions: []
    property int messagesRevision: 0
    property string currentChat: ""
    property string currentStatus: "idle"
    property bool busy: false
    // Chat id → status; a chat not named here is "idle".
    property var statuses: ({})
    // The skills shown: the real table unless a test narrows it.
    property var skills: skillTable.all
    // Flow maps that override the real ones, by skill id.
    property var flows: ({})
    property var calls: []

    signal messagesChanged(string chatId)
    // One chat changed and went to the top of the list, as the engine says.
    signal sessionRaised(var row)

    function log(call) { calls = calls.concat([call]) }
    function reset() {
        sessions = []; currentStatus = "idle"; busy = false; statuses = {}
        skills = skillTable.all; flows = {}; calls = []
    }
    function messages(chatId, revision) { return [] }
    function isBusy(chatId) { return status(chatId) === "running" }
    function status(chatId) { return statuses[chatId] || "idle" }
    function send(chatId, text, autonomous) { log(["send", chatId, text]); return "" }
    function stop(chatId) { log(["stop", chatId]) }
    function renameSession(chatId, title) { log(["renameSession", chatId, title]) }
    function deleteSession(chatId) {
        log(["deleteSession", chatId])
        sessions = sessions.filter(c => c.id !== chatId)
    }
    function orderOf(chatId) { return "" }
    function skillFlow(id) { return flows[id] || skillTable.flow(id) }
}
