import QtQuick
import ZMOffice

// The map of the technical proposal: the approval strip with its button,
// then per chapter its requirement, its base, its topics with their source
// chips and its notes. Approval names the version shown, so that a map
// written meanwhile is not approved unseen.
Column {
    id: mapCol
    objectName: "mapCol"
    property var view: null
    readonly property var info: view ? view.docInfo : ({})
    readonly property var rec: view ? view.parsed : ({})
    readonly property bool approved: info.approved === true
    readonly property int approvedVersion: info.approvedVersion || 0
    readonly property int errors: view ? view.errorCount : 0

    function text(v) { return v === undefined || v === null ? "" : String(v) }

    // "yyyy-MM-ddTHH:mm:ss" in local time as "dd.MM.yyyy HH:mm"; empty when
    // it is not a date.
    function fmtTime(iso) {
        const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})/.exec(text(iso))
        return m ? m[3] + "." + m[2] + "." + m[1] + " " + m[4] + ":" + m[5] : ""
    }

    function approve() {
        const answer = text(Orders.approve(view.orderId, view.docId, info.version || 0))
        AppState.showToast(answer !== "" ? answer : "Картата е одобрена")
    }

    spacing: 14

    Px {
        objectName: "mapHeading"
        em: 1.3
        weight: 700
        color: Theme.brandDark
        text: "Карта на техническото предложение"
    }

    Rectangle {
        objectName: "approvalStrip"
        width: mapCol.width
        height: apRow.height + 20
        radius: 8
        color: mapCol.approved ? "#EAF6EF" : "#FFF6E5"
        border.color: mapCol.approved ? "#BFE3CC" : "#F0D29A"

        Row {
            id: apRow
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 10

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                size: 20
                fill: 1
                name: mapCol.approved ? "verified" : "pending"
                color: mapCol.approved ? "#2F8F5B" : "#B45309"
            }
            PText {
                objectName: "approvalText"
                anchors.verticalCenter: parent.verticalCenter
                width: apRow.width - 20 - 10 - (approveBtn.visible ? approveBtn.width + 10 : 0)
                size: 12.5
                wrapMode: Text.Wrap
                text: mapCol.approved
                      ? "Одобрена от потребителя · версия " + mapCol.approvedVersion + " · " + mapCol.fmtTime(mapCol.info.approvedTime)
                      : mapCol.approvedVersion > 0
                        ? "Одобрена беше версия " + mapCol.approvedVersion + " — картата е променена, нужно е ново одобрение. Главите са спрени."
                        : "Чака одобрение — главите се пишат само по одобрена карта."
            }
            PButton {
                id: approveBtn
                objectName: "approveButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: !mapCol.approved
                variant: "primary"
                icon: "verified"
                text: "Одобри картата"
                interactive: mapCol.errors === 0
                tip: mapCol.errors > 0 ? "Картата има грешки — първо се поправят" : "Записва одобрението на текущата версия"
                onClicked: mapCol.approve()
            }
        }
    }

    Repeater {
        model: Array.isArray(mapCol.rec.chapters) ? mapCol.rec.chapters : []

        Column {
            id: mc
            objectName: "mapChapter"
            required property var modelData
            required property int index
            readonly property bool hasReq: mapCol.text(modelData.requirementTitle) !== ""
            width: mapCol.width
            spacing: 6

            Row {
                width: mc.width
                spacing: 9
                Px {
                    id: mcNum
                    objectName: "mcNum"
                    em: 1.1
                    weight: 700
                    color: Theme.brandDark
                    text: (mc.index + 1) + "."
                }
                Px {
                    width: mc.width - mcNum.width - 9
                    em: 1.1
                    weight: 700
                    lh: 1.3
                    color: Theme.brandDark
                    wrapMode: Text.Wrap
                    textFormat: Text.StyledText
                    text: mapCol.view ? mapCol.view.rich(mc.modelData.title) : ""
                }
            }

            Flow {
                width: mc.width
                spacing: 6

                Rectangle {
                    objectName: "reqChipBox"
                    width: reqChip.implicitWidth + 14
                    height: 22
                    radius: 6
                    color: mc.hasReq ? Theme.selBg : "#FBEDEC"
                    PText {
                        id: reqChip
                        objectName: "reqChip"
                        anchors.centerIn: parent
                        size: 11
                        weight: 600
                        color: mc.hasReq ? Theme.brand : Theme.danger
                        text: "Изискване " + (mc.modelData.requirement || 0)
                    }
                }
                Loader {
                    objectName: "baseChip"
                    property var src: mc.modelData.base
                    active: mc.modelData.base !== undefined && mc.modelData.base !== null
                    sourceComponent: mapCol.view ? mapCol.view.sourceChipComp : null
                }
            }

            Px {
                objectName: "reqTitle"
                visible: mc.hasReq
                width: mc.width
                em: 0.86
                lh: 1.35
                font.italic: true
                color: Theme.muted
                wrapMode: Text.Wrap
                text: "„" + mapCol.text(mc.modelData.requirementTitle) + "“"
            }

            Repeater {
                model: Array.isArray(mc.modelData.topics) ? mc.modelData.topics : []

                Item {
                    id: tpc
                    objectName: "topic"
                    required property var modelData
                    readonly property int level: Math.max(0, Math.min(2, modelData.level || 0))
                    width: mc.width
                    height: tpcCol.height + 4

                    Rectangle {
                        objectName: "guide"
                        visible: tpc.level > 0
                        x: 6 + (tpc.level - 1) * 20
                        width: 1
                        height: tpc.height
                        color: Theme.line
                    }

                    Column {
                        id: tpcCol
                        objectName: "tpcCol"
                        x: 4 + tpc.level * 20
                        width: tpc.width - x
                        spacing: 3

                        Row {
                            width: tpcCol.width
                            spacing: 8
                            Px {
                                id: tpcMark
                                color: Theme.brand
                                text: "•"
                            }
                            Px {
                                width: tpcCol.width - tpcMark.width - 8
                                em: 0.96
                                lh: 1.35
                                wrapMode: Text.Wrap
                                textFormat: Text.StyledText
                                text: mapCol.view ? mapCol.view.rich(tpc.modelData.text) : ""
                            }
                        }
                        Flow {
                            x: tpcMark.width + 8
                            width: tpcCol.width - x
                            spacing: 5
                            Repeater {
                                model: Array.isArray(tpc.modelData.sources) ? tpc.modelData.sources : []
                                Loader {
                                    required property var modelData
                                    property var src: modelData
                                    sourceComponent: mapCol.view ? mapCol.view.sourceChipComp : null
                                }
                            }
                        }
                    }
                }
            }

            Repeater {
                model: Array.isArray(mc.modelData.notes) ? mc.modelData.notes : []
                Px {
                    required property var modelData
                    width: mc.width
                    em: 0.86
                    lh: 1.35
                    color: Theme.ink2
                    wrapMode: Text.Wrap
                    text: "Бележка: " + String(modelData)
                }
            }

            Rectangle {
                width: mc.width
                height: 1
                color: Theme.lineSoft
            }
        }
    }
}
