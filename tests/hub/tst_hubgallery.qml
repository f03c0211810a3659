import QtQuick
import QtQuick.Layouts
import QtTest
import ZMOffice

// A gallery of the hub's rows and blocks on the pane's background, checked by
// its pixels; offscreen and again under a virtual X server, where the picture
// is kept where ZMO_HUB_GALLERY names.
Rectangle {
    id: gallery
    width: 640
    height: 860
    color: Theme.sidebarBg

    ColumnLayout {
        x: 12
        y: 8
        width: 616
        spacing: 8

        OrderView.GroupLabel { title: "Готови"; note: "3 документа"; foldId: "galleryDocs" }
        OrderView.Panel {
            OrderView.ResultRow {
                id: result
                title: "КСС с анализи"
                icon: "calculate"
                errs: 2
                warns: 1
                stats: [{ l: "Без ДДС", v: "12 345,60", w: false }, { l: "Ставка", v: "няма", w: true }]
                hint: "Проверката сверява цялото ТП по СТОП-листа преди сглобяване и предаване."
                OrderView.ChipFlow {
                    OrderView.Chip { id: zmChip; text: "ZM7"; zm: true; accent: true }
                    OrderView.Chip { text: "Excel"; icon: "table_view" }
                }
            }
            OrderView.DocRow { title: "Глава 1 — Организация"; summary: "Добавен раздел за безопасност"; meta: "версия 3 · моделът · 05.03.2026 08:07" }
            OrderView.NoteRow { sev: "error"; text: "Липсва срокът на изпълнение"; doc: "tp/glava-01"; line: 12 }
        }
        RowLayout {
            spacing: 10
            OrderView.Badge { kind: "ok"; text: "Без забележки" }
            OrderView.Badge { kind: "warn"; text: "1 за внимание" }
            OrderView.Badge { id: errorBadge; kind: "error"; text: "2 грешки" }
            OrderView.CheckSquare { st: "pending" }
            OrderView.CheckSquare { st: "run" }
            OrderView.CheckSquare { id: doneSquare; st: "done" }
        }
        OrderView.Road {
            id: road
            planSteps: [{ t: "Прочитане на заданието", st: "done" }, { t: "Карта на ТП", st: "done" },
                        { t: "Главите", st: "run" }, { t: "Проверка", st: "pending" }]
            planDone: 2
            liveTrail: [{ t: "Чете заданието", st: "done" }, { t: "Пише глава 3", st: "run" }]
        }
    }

    TestCase {
        name: "HubGallery"
        when: windowShown
        property var image: null

        function initTestCase() {
            waitForItemPolished(road)
            waitForRendering(gallery)
            image = grabImage(gallery)
            if (picture !== "")
                image.save(picture)
        }

        readonly property string picture: galleryPicture

        function colorAt(item, dx, dy) {
            const p = item.mapToItem(gallery, dx, dy)
            return image.pixel(Math.floor(p.x), Math.floor(p.y))
        }

        function test_errorBadgeIsSolidBrand() {
            compare(colorAt(errorBadge, 3, errorBadge.height / 2), Theme.brand)
        }

        function test_doneSquareIsFilled() {
            compare(colorAt(doneSquare, 2, doneSquare.height / 2), Theme.brand)
        }

        function test_accentChip() {
            compare(colorAt(zmChip, zmChip.width - 2, zmChip.height / 2), Theme.brand)
        }

        function test_panelIsWhite() {
            compare(colorAt(result, result.width - 6, result.height - 6), "#ffffff")
        }
    }
}
