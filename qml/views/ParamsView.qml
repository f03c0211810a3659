import QtQuick
import QtQuick.Controls
import ZMOffice

// The parameters of the current chat's order, each a text field saved when
// the user leaves it, with the outcome as a toast. Rows are kept by label
// across changes of the order, so a field keeps the text being typed while
// the order changes elsewhere; a field that was not edited follows the
// stored value.
Item {
    id: view
    objectName: "paramsView"

    readonly property string orderId: AppState.cur !== null && AppState.cur.orderId ? String(AppState.cur.orderId) : ""
    readonly property var info: orderId !== "" ? recordOf(Orders.info(orderId, Orders.revision)) : ({})
    readonly property var params: Array.isArray(info.params) ? info.params : []

    function recordOf(v) { return v !== null && typeof v === "object" && !Array.isArray(v) ? v : {} }
    function text(v) { return v === undefined || v === null ? "" : String(v) }

    // Brings the rows in line with the parameters: same labels keep their
    // row (and its field), the values and hints are updated in place.
    function syncRows() {
        const list = params
        for (let i = 0; i < list.length; ++i) {
            const label = text(list[i].label)
            let at = -1
            for (let j = i; j < rows.count; ++j) {
                if (rows.get(j).label === label) {
                    at = j
                    break
                }
            }
            const entry = { label: label, hint: text(list[i].hint), value: text(list[i].value) }
            if (at < 0) {
                rows.insert(i, entry)
            } else {
                if (at !== i)
                    rows.move(at, i, 1)
                rows.set(i, entry)
            }
        }
        if (rows.count > list.length)
            rows.remove(list.length, rows.count - list.length)
    }

    onParamsChanged: syncRows()
    Component.onCompleted: syncRows()

    ListModel { id: rows }

    Column {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 10

        PreviewBar {
            width: column.width
            sideMargin: 0
            icon: "tune"
            title: "Параметри на поръчката"
            subtitle: "версия " + (view.info.paramsVersion > 0 ? view.info.paramsVersion : 1)
        }

        Flickable {
            id: flick
            width: column.width
            height: Math.max(0, column.height - y)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: col.height + 16
            ScrollBar.vertical: PScrollBar {}

            Column {
                id: col
                width: flick.width
                spacing: 10

                Repeater {
                    model: rows

                    Column {
                        id: row
                        objectName: "paramRow"
                        required property string label
                        required property string hint
                        required property string value
                        // The stored value the field last showed: while the
                        // field still shows it, a new stored value replaces it.
                        property string shown: value
                        width: col.width
                        spacing: 3

                        onValueChanged: {
                            if (field.text === shown)
                                field.text = value
                            shown = value
                        }

                        Row {
                            width: row.width
                            spacing: 6
                            PText {
                                id: labelText
                                objectName: "paramLabel"
                                size: 12
                                weight: 600
                                color: Theme.muted
                                text: row.label
                            }
                            PText {
                                width: row.width - labelText.width - 6
                                size: 11
                                color: Theme.faint
                                elide: Text.ElideRight
                                text: row.hint
                            }
                        }

                        PTextField {
                            id: field
                            objectName: "paramField"
                            width: row.width
                            text: row.value
                            placeholderText: "—"
                            onEditingFinished: save()

                            function save() {
                                if (text.trim() === row.value.trim())
                                    return
                                const answer = view.text(Orders.setParam(view.orderId, row.label, text))
                                if (answer !== "") {
                                    AppState.showToast(answer)
                                    text = row.value
                                    return
                                }
                                AppState.showToast("Записано: " + row.label)
                                // The stored (trimmed) value that follows
                                // replaces what was typed.
                                row.shown = text
                            }
                        }
                    }
                }

                PText {
                    objectName: "footnote"
                    topPadding: 4
                    width: col.width
                    size: 11.5
                    color: Theme.faint
                    wrapMode: Text.Wrap
                    text: "Параметрите попълва чатът от документите на поръчката (update_order_params); можете да ги поправите и тук. „Вид на възлагането“, „Протокол за откриване“ и „Ключови експерти“ решават съдържанието на ТП — по договора."
                }
            }
        }
    }
}
