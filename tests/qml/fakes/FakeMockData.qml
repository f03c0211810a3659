import QtQuick

// Stands for MockData: `data` is the program's own mock.json until a test
// sets another map, such as `fixture` (a small bill of quantities and a
// nine-step plan for every sample chat) or one built from it.
QtObject {
    readonly property var resource: read()
    property var data: resource

    function read() {
        const xhr = new XMLHttpRequest()
        xhr.open("GET", "qrc:/qt/qml/ZMOffice/data/mock.json", false)
        xhr.send()
        return JSON.parse(xhr.responseText)
    }

    readonly property var fixtureSteps: [
        { t: "Прочитане на КСС", meta: "5 позиции", st: "done", subs: ["Количества", { t: "Цени", st: "run" }] },
        { t: "Цени на ресурсите", meta: "труд", st: "done" },
        { t: "Анализи", meta: "3 позиции", st: "done", subs: [], refs: ["I02.", "I03."] },
        { t: "Топлоизолация", meta: "в процес", st: "run", subs: [{ t: "Мазилка", st: "run" }, { t: "Друго", st: "?" }],
          refs: ["I04."] },
        { t: "Сверка", meta: "готово", st: "done" },
        { t: "Довършителни работи", meta: "предстои", st: "pending", subs: [{ t: "Поли", st: "pending" }] },
        { t: "Непознато", meta: "", st: "stray" },
        { t: "Дълго заглавие на стъпка, което не се побира на един ред и се пренася на следващия, и пак на следващия",
          meta: "бележка", st: "pending" },
        { t: "Експорт", meta: "предстои", st: "pending" }
    ]

    function res(icon, typeName, name, unit, rn, price, total) {
        return { icon: icon, typeName: typeName, name: name, unit: unit, rn: rn, price: price, total: total }
    }
    readonly property var fixture: ({
        kss: {
            rootDesc: "Обект",
            readySumTxt: "1\u202f234.50",
            readyCount: 3,
            items: [
                { id: "I01.", num: "I01.", desc: "Скеле", unit: "м2", qty: 12.75, status: "ready",
                  priceTxt: "6.80", totalTxt: "86.70", analysis: null },
                { id: "I02.", num: "I02.", desc: "Почистване и измиване на фасадните повърхности с вода под налягане преди грундиране",
                  unit: "м2", qty: 2400, status: "ready", priceTxt: "1.54", totalTxt: "3\u202f696.00",
                  analysis: { res: [res("engineering", "Труд", "Общ работник", "ч.ч.", "0.0800", "11.50", "0.92"),
                                    res("inventory_2", "Материал", "Вода", "м3", "0.0050", "3.20", "0.02"),
                                    res("front_loader", "Механизация", "Водоструйка", "м.ч.", "0.0400", "9.00", "0.36")],
                              sum: [{ label: "Преки разходи", value: "1.30" }, { label: "Доп. разходи", value: "0.13" },
                                    { label: "Печалба", value: "0.11" }] } },
                { id: "I03.", num: "I03.", desc: "Грундиране на основата с дълбокопроникващ грунд преди лепене на топлоизолационните плочи, в две ръце, включително почистване на основата и отстраняване на стара боя",
                  unit: "", qty: 5, status: "ready", priceTxt: "2.30", totalTxt: "11.50",
                  analysis: { res: [], sum: [{ label: "Преки разходи", value: "1.95" }, { label: "Доп. разходи", value: "0.20" },
                                             { label: "Печалба", value: "0.15" }] } },
                { id: "I04.", num: "I04.", desc: "Лепене на плочи EPS", unit: "м2", qty: 0, status: "run",
                  priceTxt: "", totalTxt: "", analysis: null },
                { id: "I05.", num: "I05.", desc: "Дюбели", unit: "бр", qty: 60, status: "pending",
                  priceTxt: "", totalTxt: "" }
            ],
            sections: [{ id: "II", num: "II.", desc: "Покрив" }, { id: "III", num: "III.", desc: "Дограма" }]
        },
        steps: { b0: fixtureSteps, b1: fixtureSteps, b2: fixtureSteps, b3: fixtureSteps, b4: fixtureSteps, b5: fixtureSteps }
    })
}
