import QtQuick
import QtTest
import ZMOffice

TestCase {
    id: tc
    name: "Text"
    width: 400
    height: 300
    when: windowShown

    Component { id: ptext; PText {} }
    Component { id: selectable; SelectableText { width: 300 } }
    Component { id: icon; Icon {} }

    function test_lineHeight_data() {
        return [
            { tag: "13 x 1.5", size: 13, lh: 1.5, height: 20 },
            { tag: "13 x 1.4", size: 13, lh: 1.4, height: 18 },
            { tag: "13.5 x 1.55", size: 13.5, lh: 1.55, height: 21 },
            { tag: "13.5 x 1.6", size: 13.5, lh: 1.6, height: 22 },
        ]
    }
    function test_lineHeight(row) {
        const t = createTemporaryObject(ptext, tc, { size: row.size, lh: row.lh })
        compare(t.lineHeightMode, Text.FixedHeight)
        compare(t.lineHeight, row.height)
    }

    function test_ownLineSpacing_data() {
        return [ { tag: "zero", lh: 0 }, { tag: "negative", lh: -1 } ]
    }
    function test_ownLineSpacing(row) {
        const t = createTemporaryObject(ptext, tc, { lh: row.lh })
        compare(t.lineHeightMode, Text.ProportionalHeight)
        compare(t.lineHeight, 1)
    }

    function test_defaults() {
        const t = createTemporaryObject(ptext, tc, { size: 12.5 })
        compare(t.font.family, "Onest")
        compare(t.font.weight, 400)
        fuzzyCompare(t.font.pointSize, 12.5 * Ui.ptPerPx, 0.001)
        verify(Qt.colorEqual(t.color, Theme.ink))
        const m = createTemporaryObject(ptext, tc, { mono: true, weight: 600 })
        compare(m.font.family, "JetBrains Mono")
        compare(m.font.weight, 600)
    }

    function test_markupShownLiterally() {
        const t = createTemporaryObject(ptext, tc, { text: "<b>x</b>" })
        const x = createTemporaryObject(ptext, tc, { text: "x" })
        compare(t.textFormat, Text.PlainText)
        verify(t.contentWidth > 4 * x.contentWidth, "the tags are not drawn")
    }

    function test_esc() {
        const s = createTemporaryObject(selectable, tc)
        compare(s.esc("a & b <c> d"), "a &amp; b &lt;c&gt; d")
        compare(s.esc("&lt;"), "&amp;lt;")
    }

    function test_selectableFormats() {
        const plain = createTemporaryObject(selectable, tc, { source: "a *b*" })
        compare(plain.textFormat, TextEdit.PlainText)
        compare(plain.text, "a *b*")
        const md = createTemporaryObject(selectable, tc, { source: "a *b*", markdown: true, lh: 1.5 })
        compare(md.textFormat, TextEdit.MarkdownText)
        compare(md.getText(0, md.length), "a b")
        verify(md.readOnly && md.selectByMouse && md.selectByKeyboard && !md.persistentSelection)
    }

    // Plain text with a line height goes through rich text and still shows
    // every character as typed.
    function test_selectableLineHeight() {
        const source = "a & b  <i>c</i> > d\nnext"
        const s = createTemporaryObject(selectable, tc, { source: source, size: 13, lh: 1.5 })
        compare(s.textFormat, TextEdit.RichText)
        // the document keeps the line height on every paragraph
        compare(s.text.match(/line-height:20px/g).length, 2)
        compare(s.getText(0, s.length).replace(/\u2029/g, "\n"), source)
    }

    function test_selectableEscapeDeselects() {
        const s = createTemporaryObject(selectable, tc, { source: "select me" })
        s.forceActiveFocus()
        s.selectAll()
        compare(s.selectedText, "select me")
        keyClick(Qt.Key_Escape)
        compare(s.selectedText, "")
    }

    function test_icon() {
        const i = createTemporaryObject(icon, tc, { name: "add", size: 20 })
        compare(i.text, "\ue145")
        compare(i.width, 20)
        compare(i.height, 20)
        compare(i.font.family, "Material Symbols Rounded")
        i.fill = 1
        compare(i.font.family, "Material Symbols Rounded Filled")
        i.name = "no_such_icon"
        compare(i.text, Ui.icon("description"))
        compare(i.width, 20)
    }

    function test_uiIcons() {
        compare(Ui.icon("add"), "\ue145")
        compare(Ui.icon(""), "")
        compare(Ui.icon("clear"), Ui.icon("close"))
        verify(Ui.icon("close") !== "")
    }
}
