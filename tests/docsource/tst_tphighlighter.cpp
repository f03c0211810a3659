// The proposal markup highlighter on a plain text document: the colour,
// weight, italic and background each rule leaves on its characters, the
// comment and box states carried from line to line, and the QML element
// that attaches it to a TextEdit.
#include "models/tphighlighter.h"
#include "support/testmain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <memory>

namespace {

// The format the highlighter left at one character; an empty format where
// no rule applied.
QTextCharFormat formatAt(const QTextBlock &block, int pos)
{
    // A Qt syntax highlighter lays its formats over the block's layout and leaves the document's
    // own character formats untouched, so the result has to be read from the layout; a text cursor
    // would report no colour.
    const QList<QTextLayout::FormatRange> ranges = block.layout()->formats();
    for (const QTextLayout::FormatRange &r : ranges) {
        if (pos >= r.start && pos < r.start + r.length)
            return r.format;
    }
    return {};
}

// "#RRGGBB" of the foreground, or "" when the editor's colour stays.
QString colourOf(const QTextCharFormat &f)
{
    // An unset foreground would come back as a default black brush, so the property is asked for
    // first. QColor gives its name in lower-case hex, hence the upper case to match the table.
    return f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name().toUpper() : QString();
}

QString backgroundOf(const QTextCharFormat &f)
{
    return f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name().toUpper() : QString();
}

// 0 when the format leaves the weight alone.
int weightOf(const QTextCharFormat &f)
{
    // fontWeight() answers 400 for an unset weight too. Returning 0 there lets the table tell a
    // rule that sets normal weight (comment lines, 400) from text no rule changed (table cells,
    // 0).
    return f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() : 0;
}

} // namespace

// Qt Test runs colours() once per row of colours_data(); documentProperty() covers what the table
// cannot, the element's link to a document and its change signal.
class TpHighlighterTest : public QObject
{
    Q_OBJECT

private slots:
    void colours_data();
    void colours();
    void documentProperty();
};

void TpHighlighterTest::colours_data()
{
    // Names and types of the columns must match the QFETCH lines in colours(). Positions count
    // UTF-16 units within the one line named, and the expected format must hold on each character
    // of the range, not just on its first.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");    // 0-based
    QTest::addColumn<int>("from");    // first character checked
    QTest::addColumn<int>("to");      // one past the last
    QTest::addColumn<QString>("colour"); // "" for the editor's own
    QTest::addColumn<int>("weight");  // 0 for unchanged
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("background");

    const QString h3 = QStringLiteral("### Монтаж на рамково фасадно скеле – 3 450 м2");
    QTest::newRow("level-3 heading marks") << h3 << 0 << 0 << 3 << "#A0A9B8" << 700 << false << "";
    QTest::newRow("level-3 heading text") << h3 << 0 << 3 << int(h3.size()) << "#1F4478" << 600 << false << "";
    QTest::newRow("level-2 heading text") << "## Обхват" << 0 << 2 << 9 << "#1F4478" << 700 << false << "";
    QTest::newRow("seven marks take level 5") << "####### Дълбоко" << 0 << 7 << 15 << "#1F4478" << 600 << false << "";
    // Characters 6 to 10 are the bold run with its asterisks. The weight rises from the heading's
    // 600 to 700 while the colour stays, so the bold rule has to add to the heading's format and
    // not replace it.
    QTest::newRow("bold in a heading keeps its colour")
        << "### а **б**" << 0 << 6 << 11 << "#1F4478" << 700 << false << "";

    // Outside a comment the third line would be a heading and the second would show a marker and a
    // bold run. The comment state carried over the line ends must win over those rules.
    const QString comment = QStringLiteral("<!-- начало\nвътре ⟦ПРОВЕРИ⟧ **x**\n# не е заглавие\nкрай -->\nслед");
    for (int line = 0; line < 4; ++line)
        QTest::addRow("comment line %d", line + 1) << comment << line << 0 << 4 << "#8A94A6" << 400 << true << "";
    QTest::newRow("marker and bold inside a comment")
        << comment << 1 << 6 << 21 << "#8A94A6" << 400 << true << "";
    QTest::newRow("line after a closed comment") << comment << 4 << 0 << 4 << "" << 0 << false << "";
    QTest::newRow("one-line comment closes itself")
        << "<!-- кратко -->\n## Следва" << 1 << 3 << 9 << "#1F4478" << 700 << false << "";

    // In turn: the opening fence, a real label, two near misses, the closing fence and a label
    // outside. The label rule depends on the state carried from the lines above, so the last line,
    // though shaped like a label, stays plain.
    const QString box = QStringLiteral("::: мярка Ежедневен контрол на анкерирането на скелето\n"
                                       "Експерт, който ще извършва контрол: Ръководител обект — всяка седмица.\n"
                                       "контрол: малка буква\n"
                                       "1 ред: с цифра\n"
                                       ":::\n"
                                       "Експерт: след края\n");
    QTest::newRow("box fence and kind") << box << 0 << 0 << 9 << "#6D28D9" << 600 << false << "";
    QTest::newRow("box title bold in the editor's colour") << box << 0 << 9 << 30 << "" << 700 << false << "";
    QTest::newRow("box label with its colon") << box << 1 << 0 << 35 << "#1F4478" << 700 << false << "";
    QTest::newRow("text after the label") << box << 1 << 35 << 50 << "" << 0 << false << "";
    QTest::newRow("lower-case label") << box << 2 << 0 << 8 << "" << 0 << false << "";
    QTest::newRow("label beginning with a digit") << box << 3 << 0 << 6 << "" << 0 << false << "";
    QTest::newRow("closing fence") << box << 4 << 0 << 3 << "#6D28D9" << 600 << false << "";
    QTest::newRow("no label after the box") << box << 5 << 0 << 8 << "" << 0 << false << "";
    // There is no closing fence here. The label on the third line stays plain because the heading
    // has already ended the box; otherwise a box left open would run on into the next chapter.
    QTest::newRow("a heading ends the box")
        << "::: каре Рамка\n## Глава\nЕксперт: x" << 2 << 0 << 8 << "" << 0 << false << "";
    QTest::newRow("label longer than 80 characters")
        << "::: мярка М\n" + QString(81, QChar(u'Д')) + ": x" << 1 << 0 << 82 << "" << 0 << false << "";

    const QString pic = QStringLiteral("![Анкериране на скелето](snimki/skele-ankeri.jpg)");
    QTest::newRow("picture opening bracket") << pic << 0 << 0 << 2 << "#15803D" << 600 << false << "";
    QTest::newRow("picture caption") << pic << 0 << 2 << 23 << "#3A4558" << 400 << true << "";
    QTest::newRow("picture middle brackets") << pic << 0 << 23 << 25 << "#15803D" << 600 << false << "";
    QTest::newRow("picture path") << pic << 0 << 25 << int(pic.size()) << "#15803D" << 400 << false << "";
    // The suffix adds 11 characters. With it the line no longer splits into brackets, caption and
    // path: the caption too is expected upright and at weight 600.
    QTest::newRow("picture with a suffix is one colour")
        << pic + "{ширина=50}" << 0 << 0 << int(pic.size()) + 11 << "#15803D" << 600 << false << "";

    QTest::newRow("include line") << "{{tablica: etap-1.json}}" << 0 << 0 << 24 << "#0F766E" << 500 << false
                                  << "#E3F4F1";
    QTest::newRow("table bar") << "| а | б |" << 0 << 4 << 5 << "#A0A9B8" << 700 << false << "";
    QTest::newRow("table cell") << "| а | б |" << 0 << 2 << 3 << "" << 0 << false << "";
    // Two blanks stand on either side of the stars; the check runs from the first star at 2
    // through the trailing blanks.
    QTest::newRow("rule") << "  ***  " << 0 << 2 << 7 << "#A0A9B8" << 400 << false << "";
    QTest::newRow("two dashes and text are no rule") << "-- текст" << 0 << 0 << 8 << "" << 0 << false << "";
    QTest::newRow("positions, singular, capitals")
        << "ОТНАСЯ СЕ ЗА ПОЗИЦИЯ: 12, 14" << 0 << 0 << 21 << "#2B5797" << 700 << false << "";
    QTest::newRow("after the positions phrase")
        << "Отнася се за позиции: 12" << 0 << 21 << 24 << "" << 0 << false << "";

    QTest::newRow("dash list marker") << "- точка" << 0 << 0 << 1 << "#2B5797" << 700 << false << "";
    QTest::newRow("list item text") << "- точка" << 0 << 1 << 7 << "" << 0 << false << "";
    QTest::newRow("indented number marker") << "  12) точка" << 0 << 2 << 5 << "#2B5797" << 700 << false << "";
    QTest::newRow("bullet marker") << "•\tточка" << 0 << 0 << 1 << "#2B5797" << 700 << false << "";
    QTest::newRow("Cyrillic letter marker") << "б) точка" << 0 << 0 << 2 << "#2B5797" << 700 << false << "";
    QTest::newRow("four digits are no marker") << "2024. година" << 0 << 0 << 5 << "" << 0 << false << "";
    QTest::newRow("bold run over the editor's colour")
        << "Текст **жир** и ⟦ПРОВЕРИ⟧" << 0 << 6 << 13 << "" << 700 << false << "";
    QTest::newRow("marker") << "Текст **жир** и ⟦ПРОВЕРИ⟧" << 0 << 16 << 25 << "#92400E" << 700 << false
                            << "#FDE7C2";
}

void TpHighlighterTest::colours()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, colour);
    QFETCH(int, weight);
    QFETCH(bool, italic);
    QFETCH(QString, background);

    QTextDocument doc;
    doc.setPlainText(text);
    TpSyntaxHighlighter highlighter(nullptr);
    highlighter.setDocument(&doc);
    // Attaching a highlighter to a document only queues the first pass for the event loop, which
    // does not run here. Without this call the formats would still be empty.
    highlighter.rehighlight();

    const QTextBlock block = doc.findBlockByNumber(line);
    QVERIFY(block.isValid());
    // A block's length counts its line separator, so the text is one shorter. Without this check a
    // range that is too long would read empty formats and pass unnoticed in the rows that expect
    // none.
    QVERIFY2(to <= block.length() - 1, "range past the line's end");
    for (int pos = from; pos < to; ++pos) {
        const QTextCharFormat f = formatAt(block, pos);
        const QByteArray where = "character " + QByteArray::number(pos);
        QVERIFY2(colourOf(f) == colour, where + ": " + colourOf(f).toUtf8());
        QVERIFY2(weightOf(f) == weight, where + ": weight " + QByteArray::number(weightOf(f)));
        QVERIFY2(f.fontItalic() == italic, where.constData());
        QVERIFY2(backgroundOf(f) == background, where + ": background " + backgroundOf(f).toUtf8());
    }
}

// The element QML creates: it follows the TextEdit's document, emits once
// per real change and lets go of a document that is destroyed.
void TpHighlighterTest::documentProperty()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nTextEdit { textFormat: TextEdit.PlainText; text: \"## Обхват\" }", QUrl());
    // create() hands the object to the caller. Holding it here lets the test destroy the TextEdit,
    // and its text document with it, at a chosen moment.
    std::unique_ptr<QObject> edit(component.create());
    QVERIFY2(edit, qPrintable(component.errorString()));
    auto *doc = edit->property("textDocument").value<QQuickTextDocument *>();
    QVERIFY(doc);

    TpHighlighter highlighter;
    QSignalSpy changed(&highlighter, &TpHighlighter::documentChanged);
    highlighter.setDocument(nullptr);
    QCOMPARE(changed.count(), 0);
    highlighter.setDocument(doc);
    highlighter.setDocument(doc);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(highlighter.document(), doc);
    // The text already there is coloured on the next turn of the event loop.
    QTRY_COMPARE(colourOf(formatAt(doc->textDocument()->firstBlock(), 4)), QStringLiteral("#1F4478"));

    // A new text is coloured as it arrives.
    edit->setProperty("text", QStringLiteral("- точка"));
    // No waiting here: unlike the first pass, which is queued, an edit is highlighted while the
    // text is being changed.
    QCOMPARE(colourOf(formatAt(doc->textDocument()->firstBlock(), 0)), QStringLiteral("#2B5797"));

    edit.reset();
    QCOMPARE(highlighter.document(), nullptr);
    highlighter.setDocument(nullptr);
    // Still 1: neither the loss of the document nor the null set after it emits, since by then the
    // property already reads null.
    QCOMPARE(changed.count(), 1);
}

ZMO_TEST(TpHighlighterTest)
#include "tst_tphighlighter.moc"
