import QtQuick
import ZMOffice

// The attributes, risks and aspects of a requirement as labelled chips, a
// key not found word for word in the inputs marked amber, and the
// requirement's notes below them.
Column {
    id: rk
    property var view: null
    readonly property var r: parent && parent.r ? parent.r : ({})
    readonly property real fs: view ? view.fs : 13.5
    readonly property var groups: groupsOf(r)

    function groupsOf(entry) {
        const list = []
        for (const [label, key] of [["Атрибути", "attributes"], ["Рискове", "risks"], ["Аспекти", "aspects"]]) {
            if (Array.isArray(entry[key]) && entry[key].length > 0)
                list.push({ label: label, keys: entry[key] })
        }
        return list
    }

    spacing: 5

    Repeater {
        model: rk.groups

        Flow {
            required property var modelData
            width: rk.width
            spacing: 5

            PText {
                objectName: "keyGroup"
                height: 22
                verticalAlignment: Text.AlignVCenter
                size: rk.fs * 0.8
                weight: 600
                color: Theme.muted
                text: modelData.label + ":"
            }

            Repeater {
                model: modelData.keys

                Rectangle {
                    id: chip
                    objectName: "keyChip"
                    required property var modelData
                    readonly property bool ok: modelData.ok !== false
                    width: Math.min(rk.width, keyText.implicitWidth + 14 + (ok ? 0 : 18))
                    height: 22
                    radius: 6
                    color: ok ? "#F3F6FA" : "#FFF3E0"
                    border.color: ok ? Theme.lineSoft : "#F0C27A"

                    Icon {
                        visible: !chip.ok
                        x: 6
                        anchors.verticalCenter: parent.verticalCenter
                        name: "warning"
                        size: 13
                        fill: 1
                        color: "#D08A0B"
                    }
                    PText {
                        id: keyText
                        objectName: "keyText"
                        x: chip.ok ? 7 : 22
                        width: chip.width - x - 7
                        anchors.verticalCenter: parent.verticalCenter
                        size: rk.fs * 0.8
                        elide: Text.ElideRight
                        text: chip.modelData.t === undefined ? "" : String(chip.modelData.t)
                    }

                    HoverHandler { id: chipHover; enabled: !chip.ok }
                    Loader {
                        objectName: "keyTip"
                        active: !chip.ok && chipHover.hovered
                        sourceComponent: DocTip {
                            delay: 300
                            visible: true
                            text: "Не е намерено дословно във входящите документи"
                        }
                    }
                }
            }
        }
    }

    Repeater {
        model: Array.isArray(rk.r.notes) ? rk.r.notes : []

        Px {
            required property var modelData
            width: rk.width
            em: 0.9
            lh: 1.4
            color: Theme.ink2
            wrapMode: Text.Wrap
            text: String(modelData)
        }
    }
}
