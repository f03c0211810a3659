import QtQuick
import ZMOffice

// Read-only text the user can select and copy, with the look of PText.
// Plain text with a line height goes through escaped rich text, since a
// TextEdit has no line-height setting of its own.
TextEdit {
    id: root
    property string source: ""
    property bool markdown: false
    property real size: 13
    property int weight: 400
    property real lh: 0
    property color linkColor: Theme.brand

    function esc(t) {
        return String(t).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    readonly property int _lineHeight: Math.floor(size * lh + 0.5)

    readOnly: true
    selectByMouse: true
    selectByKeyboard: true
    persistentSelection: false
    wrapMode: TextEdit.Wrap
    font.family: Theme.sans
    font.pointSize: size * Ui.ptPerPx
    font.weight: weight
    color: Theme.ink
    selectionColor: Theme.brand
    selectedTextColor: "#FFFFFF"
    palette.link: linkColor
    textFormat: markdown ? TextEdit.MarkdownText
                         : (lh > 0 ? TextEdit.RichText : TextEdit.PlainText)
    text: markdown || lh <= 0 ? source
          : "<div style=\"white-space:pre-wrap; line-height:" + _lineHeight + "px\">"
            + esc(source) + "</div>"

    // Only web and mail links open: texts may come from the model.
    onLinkActivated: link => {
        if (/^(https?|mailto):/i.test(link))
            Qt.openUrlExternally(link)
    }
    Keys.onEscapePressed: deselect()
}
