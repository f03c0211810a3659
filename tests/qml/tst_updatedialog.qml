import QtQuick
import QtTest
import ZMOffice

// The update dialog over the fake updater: what each state shows, the
// buttons, Escape, and the width on narrow and wide parents.
Item {
    id: tc
    width: 1517
    height: 820

    Component { id: dialogComponent; UpdateDialog { parent: tc } }

    TestCase {
        name: "UpdateDialog"
        when: windowShown

        property var dlg: null

        function init() {
            Updater.reset()
            Updater.state = "available"
            Updater.newVersion = "1.2.0"
            Updater.notes = "По-бързо търсене."
            tc.width = 1517
            dlg = createTemporaryObject(dialogComponent, tc)
            dlg.open()
            tryVerify(() => dlg.opened)
        }

        function find(name, item) {
            item = item || dlg.contentItem
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const f = find(name, item.children[i])
                if (f)
                    return f
            }
            return null
        }

        function test_available() {
            compare(find("currentVersionText").text, "1.1.0.19")
            compare(find("newVersionText").text, "1.2.0")
            compare(find("notesText").text, "По-бързо търсене.")
            Updater.notes = ""
            compare(find("notesText").text, "Подобрения и поправки.")
            compare(find("laterButton").text, "По-късно")
            compare(find("installButton").text, "Инсталирай")
            verify(!find("progressBlock").visible)
            verify(!find("errorText").visible)
            if (Qt.platform.os === "linux")
                compare(find("hintText").text, "Програмата ще се затвори и ще се отвори пакетът за инсталиране.")
            mouseClick(find("installButton"))
            compare(Updater.installs, 1)
        }

        function test_downloading() {
            Updater.state = "downloading"
            Updater.progressText = "Изтегляне…"
            verify(find("progressBlock").visible)
            compare(find("progressText").text, "Изтегляне…")
            const track = find("progressFill").parent
            Updater.progress = 1.4
            compare(find("progressFill").width, track.width)
            Updater.progress = -0.2
            compare(find("progressFill").width, 0)
            verify(!find("installButton").interactive)
            verify(!find("laterButton").interactive)
            mouseClick(find("installButton"))
            mouseClick(find("laterButton"))
            compare(Updater.installs, 0)
            keyClick(Qt.Key_Escape)
            verify(dlg.opened)
            compare(Updater.laters, 0)
        }

        function test_error() {
            Updater.state = "error"
            Updater.message = "Изтеглянето не успя."
            const error = find("errorText")
            verify(error.visible)
            compare(error.text, "Изтеглянето не успя.")
            compare(error.color, Theme.danger)
            verify(!find("progressBlock").visible)
            compare(find("installButton").text, "Опитай отново")
            mouseClick(find("installButton"))
            compare(Updater.installs, 1)
        }

        function test_escapePostpones() {
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dlg.visible)
            compare(Updater.laters, 1)
        }

        function test_width() {
            compare(dlg.width, 520)
            tc.width = 560
            compare(dlg.width, 512)
        }
    }
}
