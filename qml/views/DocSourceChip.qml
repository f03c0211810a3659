import QtQuick
import ZMOffice

// One source of a map chapter or topic: its kind and reference, coloured by
// kind. A base chapter's chip ("основа") opens that chapter at its section.
HoverButton {
    id: chip
    readonly property var src: parent && parent.src ? parent.src : ({})
    readonly property string kind: src.kind === undefined || src.kind === null ? "" : String(src.kind)
    readonly property bool base: kind === "основа"
    readonly property string section: src.section === undefined || src.section === null ? "" : String(src.section)
    readonly property string docId: src.docId === undefined || src.docId === null ? "" : String(src.docId)

    implicitWidth: chipText.implicitWidth + 16
    implicitHeight: 22
    radius: 6
    interactive: base
    baseColor: base ? "#E3ECF8" : kind === "база" ? "#E3F4F1" : kind === "график" ? "#EEE7FB" : "#F0F2F5"
    hoverColor: base ? "#D3E1F4" : baseColor
    tip: base ? "Отвори " + docId + (section !== "" ? " › " + section : "") : ""
    onClicked: {
        AppState.openOrderDoc(docId)
        if (section !== "")
            AppState.goDoc(section)
    }

    PText {
        id: chipText
        objectName: "chipText"
        anchors.centerIn: parent
        size: 11
        color: chip.base ? Theme.brand : chip.kind === "база" ? "#0F766E" : chip.kind === "график" ? "#6D28D9" : Theme.ink2
        text: chip.kind + " · " + (chip.src.ref === undefined || chip.src.ref === null ? "" : String(chip.src.ref))
    }
}
