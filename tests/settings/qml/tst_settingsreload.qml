import QtQuick
import QtTest
import ZMOffice

// A key saved in the dialog is the one a first task goes out with; and the
// model list is reloaded on opening only once it is a day old.
Item {
    id: root
    width: 1000
    height: 900

    SettingsDialog { id: dlg; parent: root }

    // Every status the Anthropic settings go through.
    property var statuses: []
    Connections {
        target: Settings.anthropic
        function onStatusChanged() { root.statuses.push(Settings.anthropic.keyStatusText) }
    }

    TestCase {
        name: "SettingsReload"
        when: windowShown

        readonly property string key: "sk-ant-api03-first-task-0001"

        function card() { return findChild(dlg.contentItem, "anthropicCard") }

        function reopen() {
            dlg.close()
            tryCompare(dlg, "visible", false)
            dlg.open()
            tryCompare(dlg, "opened", true)
        }

        function test_a_firstTaskGoesWithTheSavedKey() {
            compare(Bed.sendFirstTask("Направи график."), "no-key")
            const before = Bed.requestCount()
            dlg.open()
            tryCompare(dlg, "opened", true)
            Bed.serveModels(2)
            findChild(card(), "keyField").text = key
            mouseClick(findChild(card(), "saveButton"))
            tryCompare(Settings.anthropic, "hasKey", true)
            Bed.serveText("Готово.")
            compare(Bed.sendFirstTask("Направи график."), "")
            tryVerify(() => Bed.requestCount() === before + 2)
            const last = Bed.requestCount() - 1
            compare(Bed.path(last), "/v1/messages")
            compare(Bed.header(last, "x-api-key"), key)
            verify(Bed.body(last).indexOf("Направи график.") >= 0)
            tryVerify(() => Bed.chatStatus() !== "running")
        }

        // Fetched just now: no reload; 25 hours later: one, for Anthropic
        // only (DeepSeek has no key); again within the day: none.
        function test_b_reloadWhenADayOld() {
            const before = Bed.requestCount()
            reopen()
            compare(Bed.requestCount(), before)
            Bed.shiftClock(25)
            Bed.serveModels(4)
            root.statuses = []
            reopen()
            // A second opening while the reload runs starts no other.
            reopen()
            tryCompare(Settings.anthropic, "keyStatus", "ok")
            compare(root.statuses, ["Списъкът с модели се обновява…", "Ключът е валиден · 4 модела"])
            compare(Bed.requestCount(), before + 1)
            compare(Bed.header(before, "x-api-key"), key)
            compare(Settings.deepseek.keyStatus, "")
            reopen()
            compare(Bed.requestCount(), before + 1)
            Bed.shiftClock(0)
        }
    }
}
