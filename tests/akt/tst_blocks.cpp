// An act printed on its form: placeholders filled or left as dots, limited
// sections, sketches taking their drawings, signers, the list of attachments
// with their annex pages, and the plain text of the blocks.
#include "akt/akttest.h"
#include "support/testmain.h"

#include "domains/akt/blocks.h"
#include "domains/akt/forms.h"

using akt::Attachment;
using akt::Block;
using akt::Run;

namespace {


// Keeps the blocks of one kind in the order they are printed, so the indexes used by the tests
// below, such as items.at(0), follow the printed act.
QList<Block> ofKind(const QList<Block> &blocks, Block::Kind kind)
{
    QList<Block> found;
    for (const Block &b : blocks)
        if (b.kind == kind)
            found.append(b);
    return found;
}

} // namespace

// Qt Test runs each private slot as a test, except initTestCase, which runs once beforehand, and
// the slots ending in _data, which supply the rows for the slot of the same name. Apart from
// plainText, the tests parse a form, fill an Act by hand and look at the blocks renderBlocks makes
// of the two.
class TestBlocks : public QObject
{
    Q_OBJECT

private slots:
    // When this check fails, Qt Test skips the test functions altogether, so nothing is parsed
    // without the stub catalogue.
    void initTestCase() { QVERIFY(akttest::useStubCatalogue()); }

    void placeholders_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<Run>>("runs");
        // An empty {B} prints 28 dots while the starred {B*} prints 70, so the star selects the
        // longer blank.
        const QString dots28(28, u'.');
        // The first flag of a run marks a filled value and the second marks dots; plain text has
        // neither. The value of A loses its outer spaces, and B, which holds only spaces, counts
        // as empty.
        QTest::newRow("filled and empty")
            << "text {A} text {B*} text"
            << QList<Run>{{"text ", false, false}, {"стойност", true, false}, {" text ", false, false},
                          {QString(70, u'.'), false, true}, {" text", false, false}};
        // No empty text run may come before the dots when the line opens with a placeholder.
        QTest::newRow("starts with a placeholder")
            << "{B}: край" << QList<Run>{{dots28, false, true}, {": край", false, false}};
        // A key the act has no value for prints the same dots as an empty one, not its name or
        // braces.
        QTest::newRow("unknown key") << "{Няма}" << QList<Run>{{dots28, false, true}};
    }
    void placeholders()
    {
        QFETCH(QString, line);
        QFETCH(QList<Run>, runs);
        // The @образец header is put in front of the tested line and yields no block of its own,
        // which is why exactly one block is expected below.
        const akt::Form form = akt::parseForm(QStringLiteral("@образец 5\n") + line + u'\n', nullptr);
        akt::Act act;
        act.fields.insert(QStringLiteral("A"), QStringLiteral("  стойност "));
        act.fields.insert(QStringLiteral("B"), QStringLiteral("   "));
        const QList<Block> blocks = akt::renderBlocks(act, form);
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().kind, Block::Text);
        QCOMPARE(blocks.first().runs, runs);
    }

    // Limited to section II: no section-I line, and the sketch of section I
    // (here: a sketch of the common part is kept, that of II used) takes no
    // drawing outside the sections shown.
    void limitedSections()
    {
        const akt::Form form = akt::parseForm(QStringLiteral("@образец 2\n@раздел I Първи\nПърви {Дата}\n"
                                                             "[скица План: в раздел I]\n@раздел II Втори\nВтори {Дата}\n"
                                                             "@общо\nКрай\n"),
                                              nullptr);
        akt::Act act;
        act.onlySections = {QStringLiteral("II")};
        // The third argument names the sketch План. Since that sketch is not printed, the drawing
        // must not vanish: it moves to the list of attachments and gets an annex page.
        act.attachments = {akttest::drawing(QStringLiteral("plan.pdf"), 2, QStringLiteral("План"))};
        const QList<Block> blocks = akt::renderBlocks(act, form);
        const QString text = akt::plainText(blocks);
        QVERIFY(!text.contains(QStringLiteral("Първи")));
        QVERIFY(text.contains(QStringLiteral("Втори ")));
        QVERIFY(ofKind(blocks, Block::Sketch).isEmpty());
        // section(u'\n', 2) drops the first two lines of the text and keeps the rest to the end,
        // so the list must begin on the third line and nothing may follow the annex image.
        QCOMPARE(text.section(u'\n', 2),
                 QStringLiteral("Приложения:\n1. plan.pdf, стр. 2\n— нова страница —\nПриложение 1\n[чертеж: plan.pdf, стр. 2] plan.pdf, стр. 2"));
    }

    void sketchesAndAttachments()
    {
        // Both drawings below aim at the same sketch, one with the section prefix II/ and one
        // without. The sketch has room for one image, and the prefixed drawing, which also comes
        // first in the list, gets it.
        const akt::Form form = akt::parseForm(akttest::sectionedTemplate(), nullptr);
        akt::Act act;
        Attachment document;
        document.caption = QStringLiteral("Разрешение за строеж");
        act.attachments = {document,
                           akttest::drawing(QStringLiteral("a.pdf"), 1, QStringLiteral("II/Скица на строежа"), QStringLiteral("ос А")),
                           akttest::drawing(QStringLiteral("b.pdf"), 3, QStringLiteral("Скица на строежа"))};
        const QList<Block> blocks = akt::renderBlocks(act, form);
        const QList<Block> sketches = ofKind(blocks, Block::Sketch);
        QCOMPARE(sketches.size(), 1);
        QVERIFY(sketches.first().hasImage);
        QCOMPARE(sketches.first().image, act.attachments.at(1));
        // The label comes from the drawing's last argument, whereas the caption is not set
        // anywhere in the act and so comes from the form.
        QCOMPARE(sketches.first().label, QStringLiteral("ос А"));
        QCOMPARE(sketches.first().caption, QStringLiteral("линия и ниво"));
        // The second drawing for the same sketch is listed, numbered after
        // the document, and gets its annex page.
        const QList<Block> items = ofKind(blocks, Block::AttachmentItem);
        // Three attachments give two items: a drawing placed in a sketch is neither listed nor
        // numbered, so b.pdf is 2 and not 3.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).runs, (QList<Run>{{QStringLiteral("1. Разрешение за строеж"), false, false}}));
        QCOMPARE(items.at(1).runs, (QList<Run>{{QStringLiteral("2. b.pdf, стр. 3"), false, false}}));
        // An annex is a page break, a heading and an image, in that order, at the very end. Its
        // heading repeats the number from the list, hence Приложение 2 although it is the only
        // annex page; the document has none.
        QCOMPARE(blocks.at(blocks.size() - 3).kind, Block::PageBreak);
        QCOMPARE(blocks.at(blocks.size() - 2).runs, (QList<Run>{{QStringLiteral("Приложение 2"), false, false}}));
        QCOMPARE(blocks.last().kind, Block::Image);
        QCOMPARE(blocks.last().caption, QStringLiteral("b.pdf, стр. 3"));
        QCOMPARE(ofKind(blocks, Block::Image).size(), 1);

        // Without attachments each form line gives one block and nothing is appended, so the sizes
        // must match.
        act.attachments.clear();
        const QList<Block> bare = akt::renderBlocks(act, form);
        QCOMPARE(bare.size(), form.lines.size());
        QVERIFY(ofKind(bare, Block::AttachmentsHeading).isEmpty());
    }

    void signers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name");
        // The name is what stands before a comma or dash on the first line of the field, with the
        // outer spaces removed.
        QTest::newRow("comma and more lines") << "Иван Петров, инженер\nдруг ред" << "Иван Петров";
        QTest::newRow("dash") << "  Иван Петров — геодезист" << "Иван Петров";
        // Cutting at a comma in first position would leave no name at all, so the value stays
        // whole.
        QTest::newRow("leading comma kept") << ", Иван" << ", Иван";
        // Names are cut to 80 characters, here from 100.
        QTest::newRow("long") << QString(100, u'я') << QString(80, u'я');
        QTest::newRow("empty") << "" << "";
    }
    void signers()
    {
        QFETCH(QString, value);
        QFETCH(QString, name);
        const akt::Form form = akt::parseForm(akttest::sectionedTemplate(), nullptr);
        akt::Act act;
        // A field inside a section is keyed by the section and its name, joined with a slash; this
        // one feeds the second signer.
        act.fields.insert(QStringLiteral("II/Геодезист към надзора"), value);
        const QList<Block> sigs = ofKind(akt::renderBlocks(act, form), Block::Signatures);
        QCOMPARE(sigs.size(), 1);
        QCOMPARE(sigs.first().label, QStringLiteral("Съставили"));
        // Both signers are present in every row, even when the value is empty, so a blank field
        // still leaves a place to sign.
        QCOMPARE(sigs.first().signers.size(), 2);
        QCOMPARE(sigs.first().signers.at(1).mark, QStringLiteral("2"));
        QCOMPARE(sigs.first().signers.at(1).name, name);
    }

    void plainText()
    {
        // These blocks are built by hand, so the test depends on neither a form nor renderBlocks.
        // A table without columns or rows still prints one empty line, "|  |".
        Block table;
        table.kind = Block::Table;
        Block withColumns = table;
        withColumns.columns = {QStringLiteral("№"), QStringLiteral("Кота")};
        // The row has three cells under two columns; the extra cell is printed, not dropped.
        withColumns.rows = {{QStringLiteral("1"), QStringLiteral("2.5"), QStringLiteral("излишна")}};
        Block sigs;
        sigs.kind = Block::Signatures;
        // Signers share one line, separated by three spaces, and a missing name leaves its
        // brackets empty.
        sigs.signers = {{QStringLiteral("1"), QStringLiteral("Иван")}, {QStringLiteral("2"), QString()}};
        Block sketch;
        // hasImage is left unset, so the sketch prints as empty, with its caption after the
        // bracket.
        sketch.kind = Block::Sketch;
        sketch.caption = QStringLiteral("линия");
        QCOMPARE(akt::plainText({table, withColumns, sigs, sketch}),
                 QStringLiteral("|  |\n| № | Кота |\n| 1 | 2.5 | излишна |\n1. ……… (Иван)   2. ……… ()\n[скица — празна] линия"));
        QCOMPARE(akt::blockKindName(Block::Signatures), QStringLiteral("sigs"));
        QCOMPARE(akt::blockKindName(Block::AttachmentItem), QStringLiteral("item"));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
ZMO_TEST(TestBlocks)
#include "tst_blocks.moc"
