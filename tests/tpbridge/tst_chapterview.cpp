// The chapter view of the bridge: section paths of the blocks, the outline
// with its folding counts, the sorted and counted issues, the statistics,
// the sample chapter from the resources and the calls as QML makes them.
#include "bridgebed.h"
#include "support/testmain.h"

#include <QJSEngine>
#include <QTest>

namespace {

// Headings numbered from 3: 3., 3.1., 3.1.1., 3.1.1.1., 3.1.2., 3.2.
const char *const kNested = "Преди заглавието.\n"      // 1
                            "\n"                       // 2
                            "# Глава\n"                // 3
                            "\n"                       // 4
                            "## Раздел **едно**\n"     // 5
                            "\n"                       // 6
                            "Текст 1.\n"               // 7
                            "\n"                       // 8
                            "### Под *А*\n"            // 9
                            "\n"                       // 10
                            "Текст А.\n"               // 11
                            "\n"                       // 12
                            "#### Най-дълбоко\n"       // 13
                            "\n"                       // 14
                            "Дълбок текст.\n"          // 15
                            "\n"                       // 16
                            "### Под Б\n"              // 17
                            "\n"                       // 18
                            "Текст Б.\n"               // 19
                            "\n"                       // 20
                            "## Раздел две\n"          // 21
                            "\n"                       // 22
                            "- точка\n"                // 23
                            "- точка\n";               // 24

// Takes the first entry of the flat outline with this id. A missing id gives an empty map, whose
// values then read as 0 or an empty string, so a test that expects empty values needs another
// check that proves the entry was found.
QVariantMap entryById(const QVariantList &outline, const QString &id)
{
    for (const QVariant &e : outline) {
        if (e.toMap().value("id").toString() == id)
            return e.toMap();
    }
    return {};
}

QVariantMap blockAtLine(const QVariantList &blocks, int line)
{
    for (const QVariant &b : blocks) {
        if (b.toMap().value("line").toInt() == line)
            return b.toMap();
    }
    return {};
}

} // namespace

// Slots that need a bridge build their own BridgeBed, so files and orders made in one slot do not
// reach the next and the slots may run alone or in another order.
class TestTpChapterView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sectionPaths()
    {
        // The last argument, 3, numbers the first level-one heading, so the ids below start with
        // "3." although the text holds a single chapter. The order is empty, since this text
        // refers to no files.
        BridgeBed bed;
        const QVariantList blocks = bed.bridge->chapter(QString::fromUtf8(kNested), QString(), 3)
                                        .value("blocks").toList();
        QCOMPARE(blockAtLine(blocks, 1).value("secs").toStringList(), QStringList());
        QCOMPARE(blockAtLine(blocks, 3).value("secs").toStringList(), QStringList());
        QCOMPARE(blockAtLine(blocks, 15).value("secs").toStringList(),
                 (QStringList{"3.", "3.1.", "3.1.1.", "3.1.1.1."}));
        // A heading's own section is not among its paths.
        const QVariantMap deepest = blockAtLine(blocks, 13);
        QCOMPARE(deepest.value("id").toString(), QStringLiteral("3.1.1.1."));
        QCOMPARE(deepest.value("secs").toStringList(), (QStringList{"3.", "3.1.", "3.1.1."}));
        QCOMPARE(blockAtLine(blocks, 23).value("secs").toStringList(), (QStringList{"3.", "3.2."}));
        // Only top-level records carry paths; every one of them does.
        for (const QVariant &b : blocks)
            QVERIFY(b.toMap().contains("secs"));
    }

    // Checks one entry at each depth of kNested. "children" counts direct subsections only, while
    // "hidden" counts the blocks and headings at every depth that disappear when the section is
    // folded.
    void outline()
    {
        BridgeBed bed;
        const QVariantList outline = bed.bridge->chapter(QString::fromUtf8(kNested), QString(), 3)
                                         .value("outline").toList();
        // The six headings give six entries; the paragraph before the first heading gets none.
        QCOMPARE(outline.size(), 6);
        const QVariantMap section = entryById(outline, QStringLiteral("3.1."));
        QCOMPARE(section.value("num").toString(), QStringLiteral("3.1."));
        // The heading is written with bold marks around its last word, and the outline text is
        // plain, without them.
        QCOMPARE(section.value("text").toString(), QStringLiteral("Раздел едно"));
        QCOMPARE(section.value("level").toInt(), 2);
        // Depth is the number of ancestors, so it counts from 0 and is one less than the level
        // here: a level-two heading under one chapter has depth 1.
        QCOMPARE(section.value("depth").toInt(), 1);
        QCOMPARE(section.value("line").toInt(), 5);
        QCOMPARE(section.value("parent").toString(), QStringLiteral("3."));
        QCOMPARE(section.value("anc").toStringList(), QStringList{"3."});
        // The two are 3.1.1. and 3.1.2.; the deeper 3.1.1.1. belongs to the first of them and is
        // not counted again here.
        QCOMPARE(section.value("children").toInt(), 2);
        // Four paragraphs below it and three sections at every depth.
        QCOMPARE(section.value("hidden").toInt(), 4 + 3);

        // Two subsections without deeper ones: their blocks plus 2.
        const QVariantMap sub = entryById(outline, QStringLiteral("3.1.1."));
        QCOMPARE(sub.value("text").toString(), QStringLiteral("Под А"));
        QCOMPARE(sub.value("children").toInt(), 1);
        QCOMPARE(sub.value("hidden").toInt(), 2 + 1);

        const QVariantMap deepest = entryById(outline, QStringLiteral("3.1.1.1."));
        QCOMPARE(deepest.value("anc").toStringList(), (QStringList{"3.", "3.1.", "3.1.1."}));
        QCOMPARE(deepest.value("parent").toString(), QStringLiteral("3.1.1."));
        QCOMPARE(deepest.value("depth").toInt(), 3);
        QCOMPARE(deepest.value("children").toInt(), 0);
        QCOMPARE(deepest.value("hidden").toInt(), 1);

        const QVariantMap top = entryById(outline, QStringLiteral("3."));
        QCOMPARE(top.value("parent").toString(), QString());
        QCOMPARE(top.value("anc").toStringList(), QStringList());
        QCOMPARE(top.value("hidden").toInt(), 5 + 5);
    }

    void twoSubsectionsHideTheirBlocksPlusTwo()
    {
        // The call leaves out the order and the number, so the chapter is numbered 1 and its
        // section becomes "1.1.". One paragraph stands directly in the section, two in the first
        // subsection and one in the second: 4 blocks and 2 headings give 6.
        BridgeBed bed;
        const QVariantMap chapter = bed.bridge->chapter(QStringLiteral(
            "# Глава\n\n## Раздел\n\nА.\n\n### Едно\n\nБ.\n\nВ.\n\n### Две\n\nГ.\n"));
        const QVariantMap section = entryById(chapter.value("outline").toList(), QStringLiteral("1.1."));
        QCOMPARE(section.value("children").toInt(), 2);
        QCOMPARE(section.value("hidden").toInt(), 4 + 2);
    }

    void issuesSortedByLineThenSeverity()
    {
        const QList<tp::Issue> issues{tp::Issue::warning(4, "w4", "бележка 4"),
                                      tp::Issue::warning(5, "w5a", "първа бележка 5"),
                                      tp::Issue::error(5, "e5", "грешка 5"),
                                      tp::Issue::warning(5, "w5b", "втора бележка 5"),
                                      tp::Issue{2, 3, "x3", "друга 3"}};
        const QVariantList list = TpBridge::issuesToList(issues);
        // Line decides first, then an error goes before the warnings of its line. Equal issues
        // keep their input order, so w5a stays ahead of w5b; an unstable sort could swap them.
        QCOMPARE(issueCodes(list), (QStringList{"x3@3", "w4@4", "e5@5", "w5a@5", "w5b@5"}));
        const QVariantMap first = list.first().toMap();
        // The last issue is built field by field with 2 in front of its line, and the list shows
        // that value as the word "warning".
        QCOMPARE(first.value("sev").toString(), QStringLiteral("warning"));
        QCOMPARE(first.value("message").toString(), QStringLiteral("друга 3"));
        QCOMPARE(list.at(2).toMap().value("sev").toString(), QStringLiteral("error"));
    }

    // The counts take the parser's issues, those found while converting and
    // the caller's; the caller's line 3 comes before a line 4.
    void countsCoverEveryIssue()
    {
        BridgeBed bed;
        const QString text = QStringLiteral("# Глава\n\n![Схема](nyama.png)\n\n:::\n");
        const QVariantMap chapter = bed.bridge->chapterWith(
            text, bed.order, 1, {tp::Issue::error(3, QStringLiteral("chapter-x"), QStringLiteral("от контрола"))});
        QCOMPARE(issueCodes(chapter.value("issues").toList()),
                 (QStringList{"chapter-x@3", "image-missing@3", "box-stray@5"}));
        // The two counts add up to the three listed issues, so the caller's error is counted as
        // well as shown.
        QCOMPARE(chapter.value("errors").toInt(), 2);
        QCOMPARE(chapter.value("warnings").toInt(), 1);
        // A faulty line is not dropped from the view: it stays in the block list as kind "bad" and
        // carries its message, so the reader sees the fault where it occurs.
        QCOMPARE(blockAtLine(chapter.value("blocks").toList(), 5).value("k").toString(), QStringLiteral("bad"));
        QCOMPARE(blockAtLine(chapter.value("blocks").toList(), 5).value("err").toString(),
                 QStringLiteral("„:::“ без отворено каре или мярка."));
    }

    // An order the store does not hold has no folders: its tables are
    // missing, and its id never becomes a path.
    void unknownOrderFindsNothing()
    {
        BridgeBed bed;
        bed.putProposalFile(QStringLiteral("etap-1.json"), "[[\"А\"]]");
        const QString text = QStringLiteral("# Глава\n\n{{tablica: etap-1.json}}\n");
        // The same text gives no warning while the table can be found, so the warnings in the loop
        // below come from the order id alone.
        QCOMPARE(bed.chapter(text).value("warnings").toInt(), 0);
        // The second id names the existing order through a parent step. Joined to a folder path,
        // it could lead back to the table just stored, so a missing table shows that it was not
        // used that way.
        for (const QString &order : {QStringLiteral("nyama"), QStringLiteral("../orders/") + bed.order}) {
            const QVariantMap chapter = bed.bridge->chapter(text, order);
            QCOMPARE(issueCodes(chapter.value("issues").toList()), QStringList{"table-missing@3"});
        }
    }

    // The sample chapter: three chapters, its table and legend from the
    // resources, its pictures shown as missing without a warning.
    void sampleChapter()
    {
        BridgeBed bed;
        const QString sample = bed.bridge->sampleChapter();
        QVERIFY(sample.startsWith(QStringLiteral("<!--")));
        const QVariantMap chapter = bed.bridge->chapter(sample, QString(), 1);
        int chapters = 0;
        for (const QVariant &e : chapter.value("outline").toList())
            chapters += e.toMap().value("level").toInt() == 1 ? 1 : 0;
        QCOMPARE(chapters, 3);

        const QVariantList blocks = chapter.value("blocks").toList();
        QVariantMap generated;
        // Keeps the table marked as generated; the statistics below count two tables in the
        // chapter. If none is marked, the map stays empty and the target check fails.
        for (const QVariant &t : ofKind(blocks, QStringLiteral("table"))) {
            if (t.toMap().value("generated").toBool())
                generated = t.toMap();
        }
        QCOMPARE(generated.value("target").toString(), QStringLiteral("etap-1.json"));
        QVERIFY(!generated.contains("missing"));
        QCOMPARE(generated.value("title").toString(), QStringLiteral("Етап 1 — изкопни работи и полагане на тръбите"));
        QCOMPARE(generated.value("cols").toInt(), 4);
        const QVariantList rows = generated.value("rows").toList();
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.first().toMap().value("bold").toBool(), true);

        // value(0) gives an empty value when there is no include, so the test fails on the target
        // instead of reading past the list. The size check two lines on guards first() in the same
        // way, since a failed QCOMPARE leaves the function.
        const QVariantMap legend = ofKind(blocks, QStringLiteral("incl")).value(0).toMap();
        QCOMPARE(legend.value("target").toString(), QStringLiteral("legenda.md"));
        QCOMPARE(legend.value("children").toList().size(), 1);
        QVERIFY(legend.value("children").toList().first().toMap().value("text").toString().startsWith(
            QStringLiteral("<b>Легенда на линейния график:</b>")));

        const QVariantList images = ofKind(blocks, QStringLiteral("img"));
        QCOMPARE(images.size(), 2);
        for (const QVariant &image : images)
            QCOMPARE(image.toMap().value("missing").toBool(), true);
        QCOMPARE(images.first().toMap().value("flags").toStringList(), QStringList{"caption"});

        // Only its two markers are left to resolve.
        QStringList codes;
        // Codes are collected without their lines, so text can move within the sample without
        // breaking this check, while a new or lost issue still does.
        for (const QVariant &i : chapter.value("issues").toList())
            codes << i.toMap().value("code").toString();
        QCOMPARE(codes, (QStringList{"marker-caption", "marker-check"}));
        const QVariantMap stats = chapter.value("stats").toMap();
        QCOMPARE(stats.value("images").toInt(), 2);
        QCOMPARE(stats.value("tables").toInt(), 2);
        QCOMPARE(stats.value("includes").toInt(), 1);
        QCOMPARE(stats.value("measures").toInt(), 1);
        QCOMPARE(stats.value("boxes").toInt(), 1);
        QCOMPARE(stats.value("positions").toInt(), 4);
        QCOMPARE(stats.value("markers").toInt(), 2);
        QCOMPARE(stats.value("headings").toInt(), 7);
        QVERIFY(stats.value("chars").toInt() > 1000);
        // Statistics and block kinds count differently: one box and one measure are counted above,
        // yet two blocks have kind "box", and four positions are counted against two "pos" blocks
        // here. Do not expect the two sets of numbers to agree.
        QCOMPARE(ofKind(blocks, QStringLiteral("box")).size(), 2);
        QCOMPARE(ofKind(blocks, QStringLiteral("pos")).size(), 2);
        QCOMPARE(ofKind(blocks, QStringLiteral("list")).size(), 2);
        QCOMPARE(ofKind(blocks, QStringLiteral("rule")).size(), 1);
    }

    // QML calls the methods with their trailing arguments left out.
    void callableFromScriptWithDefaults()
    {
        BridgeBed bed;
        QJSEngine engine;
        // An object without a parent would pass to the engine through newQObject, and the garbage
        // collector could delete what bed.bridge also owns. Setting the ownership first leaves
        // deletion to the bed, which is declared earlier and so outlives the engine.
        QJSEngine::setObjectOwnership(bed.bridge.get(), QJSEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("Tp"), engine.newQObject(bed.bridge.get()));
        // The doubled backslashes leave \n for the script to read as a line break. The outline is
        // a plain array in script, so index 1 is the second heading.
        QCOMPARE(engine.evaluate(QStringLiteral("Tp.chapter('# А\\n\\n## Б').outline[1].id")).toString(),
                 QStringLiteral("1.1."));
        // A section with no chapter heading before it still gets "1.1.": the number 1 applies from
        // the start of the text. An unknown order does not stop the numbering.
        QCOMPARE(engine.evaluate(QStringLiteral("Tp.chapter('## Б', 'nyama').outline[0].id")).toString(),
                 QStringLiteral("1.1."));
        QCOMPARE(engine.evaluate(QStringLiteral("Tp.chapter('# А', '', 4).outline[0].id")).toString(),
                 QStringLiteral("4."));
        QCOMPARE(engine.evaluate(QStringLiteral("Tp.requirements('# Изискване').items.length")).toInt(), 1);
        QCOMPARE(engine.evaluate(QStringLiteral("Tp.map('## Глава').chapters.length")).toInt(), 1);
        // A chapter without a base has no such key at all, and script can test it against
        // undefined.
        QVERIFY(engine.evaluate(QStringLiteral("Tp.map('## Глава').chapters[0].base === undefined")).toBool());
        // A document that cannot be shown arrives as an object without keys, not as null or
        // undefined, so QML can read its properties without testing it first.
        QCOMPARE(engine.evaluate(QStringLiteral("Object.keys(Tp.document('nyama', 'tp')).length")).toInt(), 0);
        QCOMPARE(engine.evaluate(QStringLiteral("Tp.lineStarts('a\\nb').join(',')")).toString(), QStringLiteral("0,2"));
        QCOMPARE(engine.evaluate(QStringLiteral("Tp.markerHelp('⟦ПРОВЕРИ⟧')")).toString(),
                 tp::markerHelp(QStringLiteral("⟦ПРОВЕРИ⟧")));
    }
};

ZMO_TEST(TestTpChapterView)
#include "tst_chapterview.moc"
