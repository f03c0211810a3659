import QtQuick
import QtTest
import ZMOffice

// The parameters of the current chat's order: saving on leaving a field,
// the answers as toasts, the stored value back after a refusal, and fields
// that keep the text being typed while the order changes.
Item {
    id: root
    width: 900
    height: 700

    Component { id: paramsComponent; ParamsView { width: root.width; height: root.height } }

    TestCase {
        name: "ParamsView"
        when: windowShown

        function setInfo(params, version) {
            const infos = {}
            infos["o1"] = { params: params, paramsVersion: version }
            Orders.infos = infos
            Orders.bump()
        }
        function params(obekt, srok) {
            return [{ label: "Обект", value: obekt, hint: "наименованието", kind: "text" },
                    { label: "Срок", value: srok, hint: "в дни", kind: "int" }]
        }
        function fields(v) {
            const list = []
            const walk = it => {
                for (let i = 0; i < it.children.length; ++i) {
                    if (it.children[i].objectName === "paramField")
                        list.push(it.children[i])
                    walk(it.children[i])
                }
            }
            walk(v)
            return list
        }
        function show() {
            const v = createTemporaryObject(paramsComponent, root)
            verify(v)
            waitForRendering(v)
            return v
        }

        function init() {
            Orders.reset()
            Chats.reset()
            AppState.toast = ""
            Chats.sessions = [{ id: "n1", title: "Обект", group: "Днес", when: "10:00", status: "idle",
                                orderId: "o1", renamed: false }]
            AppState.sid = "n1"
            AppState.picker = false
            setInfo(params("Училище", "120"), 3)
        }

        function test_rows() {
            const v = show()
            compare(findChild(v, "previewBar").subtitle, "версия 3")
            const f = fields(v)
            compare(f.map(x => x.text), ["Училище", "120"])
            compare(f[0].placeholderText, "—")
            verify(findChild(v, "footnote").visible)
        }

        function test_blanksOnly() {
            const v = show()
            const f = fields(v)
            f[0].text = "  Училище  "
            f[0].editingFinished()
            compare(Orders.calls, [])
            compare(AppState.toast, "")
        }

        function test_refused() {
            const v = show()
            Orders.setParamAnswers = { "Срок": "Срокът е цяло число дни." }
            const f = fields(v)
            f[1].text = "сто"
            f[1].editingFinished()
            compare(Orders.calls, [["setParam", "o1", "Срок", "сто"]])
            compare(AppState.toast, "Срокът е цяло число дни.")
            compare(f[1].text, "120")
            compare(findChild(v, "previewBar").subtitle, "версия 3")
        }

        function test_saved() {
            const v = show()
            const f = fields(v)
            f[1].text = " 150 "
            f[1].editingFinished()
            compare(Orders.calls, [["setParam", "o1", "Срок", " 150 "]])
            compare(AppState.toast, "Записано: Срок")
            // The store answers with the trimmed value and a new version.
            setInfo(params("Училище", "150"), 4)
            compare(findChild(v, "previewBar").subtitle, "версия 4")
            compare(fields(v)[1].text, "150")
            verify(fields(v)[1] === f[1])
        }

        function test_typedTextSurvivesOtherChanges() {
            const v = show()
            const f = fields(v)
            f[0].text = "Детска градина"
            // Another write of the order changes the other parameter.
            setInfo(params("Училище", "90"), 4)
            const after = fields(v)
            verify(after[0] === f[0])
            compare(after[0].text, "Детска градина")
            compare(after[1].text, "90")
        }

        function test_noParamsDocument() {
            setInfo([], 0)
            const v = show()
            compare(findChild(v, "previewBar").subtitle, "версия 1")
            compare(fields(v).length, 0)
            verify(findChild(v, "footnote").visible)
        }
    }
}
