import QtQuick
import ZMOffice

// The requirements of the tender's evaluation method: a summary of how many
// checked texts were found word for word in the inputs, then every
// requirement with its number, title, verbatim mark, keys and sub-points.
Column {
    id: req
    property var view: null
    readonly property var rec: view ? view.parsed : ({})
    readonly property bool checked: rec.verbatimChecked === true
    readonly property int ok: rec.verbatimOk || 0
    readonly property int total: rec.verbatimTotal || 0
    readonly property bool allOk: checked && ok === total

    function text(v) { return v === undefined || v === null ? "" : String(v) }

    spacing: 16

    Px {
        objectName: "reqHeading"
        em: 1.3
        weight: 700
        color: Theme.brandDark
        text: "Изисквания на методиката"
    }

    Row {
        spacing: 6

        Icon {
            objectName: "summaryIcon"
            anchors.verticalCenter: parent.verticalCenter
            size: 16
            fill: 1
            name: !req.checked ? "info" : req.allOk ? "check_circle" : "warning"
            color: !req.checked ? Theme.faint : req.allOk ? "#2F8F5B" : "#D08A0B"
        }
        PText {
            objectName: "summaryText"
            anchors.verticalCenter: parent.verticalCenter
            size: (req.view ? req.view.fs : 13.5) * 0.82
            color: Theme.ink2
            text: !req.checked ? "Дословността не е проверена — няма входящи документи с текст."
                               : "Дословно от входящите документи: " + req.ok + " от " + req.total
        }
    }

    Repeater {
        model: Array.isArray(req.rec.items) ? req.rec.items : []

        Column {
            id: entry
            objectName: "requirement"
            required property var modelData
            required property int index
            width: req.width
            spacing: 6

            Row {
                width: entry.width
                spacing: 10
                Px {
                    id: reqNum
                    objectName: "reqNum"
                    em: 1.1
                    weight: 700
                    color: Theme.brandDark
                    text: (entry.index + 1) + "."
                }
                Px {
                    objectName: "reqTitle"
                    width: entry.width - reqNum.width - 10
                    em: 1.1
                    weight: 700
                    lh: 1.3
                    color: Theme.brandDark
                    wrapMode: Text.Wrap
                    textFormat: Text.StyledText
                    text: req.view ? req.view.rich(entry.modelData.title) : ""
                }
            }

            Loader {
                width: entry.width
                property var r: entry.modelData
                visible: entry.modelData.checked === true
                sourceComponent: req.view ? req.view.verbatimComp : null
            }
            Loader {
                width: entry.width
                property var r: entry.modelData
                sourceComponent: req.view ? req.view.reqKeysComp : null
            }

            Repeater {
                model: Array.isArray(entry.modelData.subpoints) ? entry.modelData.subpoints : []

                Item {
                    id: sub
                    objectName: "subpoint"
                    required property var modelData
                    required property int index
                    width: req.width
                    height: subCol.height + 4

                    Rectangle {
                        x: 10
                        width: 1
                        height: sub.height
                        color: Theme.line
                    }

                    Column {
                        id: subCol
                        x: 24
                        y: 4
                        width: req.width - 24
                        spacing: 4

                        Row {
                            width: subCol.width
                            spacing: 8
                            Px {
                                id: subNum
                                objectName: "subNum"
                                em: 0.98
                                weight: 600
                                color: Theme.ink2
                                text: (entry.index + 1) + "." + (sub.index + 1) + "."
                            }
                            Px {
                                objectName: "subTitle"
                                width: subCol.width - subNum.width - 8
                                em: 0.98
                                weight: 600
                                lh: 1.3
                                wrapMode: Text.Wrap
                                textFormat: Text.StyledText
                                text: req.view ? req.view.rich(sub.modelData.title) : ""
                            }
                        }
                        Loader {
                            width: subCol.width
                            property var r: sub.modelData
                            visible: sub.modelData.checked === true
                            sourceComponent: req.view ? req.view.verbatimComp : null
                        }
                        Loader {
                            width: subCol.width
                            property var r: sub.modelData
                            sourceComponent: req.view ? req.view.reqKeysComp : null
                        }
                    }
                }
            }
        }
    }
}
