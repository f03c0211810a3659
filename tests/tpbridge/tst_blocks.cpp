// The block records of a chapter: styled text, marker flags, pipe tables,
// generated tables, included files with their cycle and depth guard,
// pictures from the resources and from disk, and what a found file must be.
#include "bridgebed.h"
#include "domains/tp/chapters/markers.h"
#include "models/tpblocks.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrl>

// The tests reach the block records by two routes. Most write files through a BridgeBed and read
// the map that bridge->chapter() returns, which covers parsing, file lookup and issues together.
// The others build a tp::Block and a BlockContext by hand and call tpblocks::blockToMap, where the
// last argument is a line override and 0 means none.
class TestTpBlocks : public QObject
{
    Q_OBJECT

    static QVariantMap firstOf(const QVariantMap &chapter, const QString &kind)
    {
        // QVariantList::value(0) gives an invalid QVariant for an empty list, so a chapter without
        // that kind yields an empty map instead of an assertion.
        return ofKind(chapter.value("blocks").toList(), kind).value(0).toMap();
    }

private Q_SLOTS:
    void styled_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // Escaping, bold, italic and markers in one string. The asterisks in 2*3*4 stand between
        // digits and must stay as they are.
        QTest::newRow("every rule") << "a < b **x** *y* 2*3*4 ⟦ПРОВЕРИ⟧"
                                    << "a &lt; b <b>x</b> <i>y</i> 2*3*4 "
                                       "<font color=\"#B45309\"><b>⟦ПРОВЕРИ⟧</b></font>";
        QTest::newRow("empty") << "" << "";
        // A greedy match would run from the first "**" to the last and make one bold span of the
        // whole text.
        QTest::newRow("bold shortest") << "**а** и **б**" << "<b>а</b> и <b>б</b>";
        // Bold may not cross a line feed, while a marker may, as the row with ⟦ЧУЖДО⟧ below shows.
        QTest::newRow("bold stays on its line") << "**а\nб**" << "**а\nб**";
        QTest::newRow("asterisk inside a word") << "до*бре и x*y" << "до*бре и x*y";
        // The first pair has blanks just inside the asterisks and stays literal. The second pair
        // touches its text and becomes italic, even with a blank in the middle.
        QTest::newRow("italic needs no blank inside") << "* а * и *б в*" << "* а * и <i>б в</i>";
        QTest::newRow("marker across a line feed") << "⟦ЧУЖДО:\nред⟧"
                                                   << "<font color=\"#B45309\"><b>⟦ЧУЖДО:\nред⟧</b></font>";
        // With three asterisks the bold tag must end up outside and the italic one inside, so that
        // the tags close in the right order.
        QTest::newRow("bold and italic nest") << "***x*** и ***а б***" << "<b><i>x</i></b> и <b><i>а б</i></b>";
        QTest::newRow("quotes and ampersand") << "\"А&Б\"" << "&quot;А&amp;Б&quot;";
    }
    void styled()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(TpBridge::styled(text), html);
    }

    // Kinds in order of first appearance, one help line per kind.
    void markerFlagsAndTip()
    {
        // Three markers of two kinds: ⟦ПРОВЕРИ⟧ comes twice but gives one flag and one help line.
        // The tip joins the help lines with a line feed, in the same order as the flags.
        BridgeBed bed;
        const QVariantMap p = firstOf(
            bed.chapter(QStringLiteral("# Глава\n\nСрок ⟦ПРОВЕРИ⟧ и ⟦ПОПЪЛНИ: дни⟧ и още ⟦ПРОВЕРИ⟧.\n")),
            QStringLiteral("p"));
        QCOMPARE(p.value("flags").toStringList(), (QStringList{"check", "fill"}));
        QCOMPARE(p.value("tip").toString(), tp::markerHelp(QStringLiteral("⟦ПРОВЕРИ⟧")) + QLatin1Char('\n')
                                                + tp::markerHelp(QStringLiteral("⟦ПОПЪЛНИ: дни⟧")));
        // A block without markers must lack both keys, not carry them empty.
        const QVariantMap h = firstOf(bed.chapter(QStringLiteral("# Глава\n")), QStringLiteral("h"));
        QVERIFY(!h.contains("flags"));
        QVERIFY(!h.contains("tip"));
    }

    void headingIds()
    {
        // A default context is enough here, because a heading needs no folders and no chapter
        // issues.
        tpblocks::BlockContext ctx;
        tp::Block heading;
        heading.kind = tp::Block::Heading;
        heading.line = heading.endLine = 7;
        heading.level = 2;
        heading.text = QStringLiteral("**Жирно** заглавие");
        QVariantMap r = tpblocks::blockToMap(heading, ctx, 0);
        QCOMPARE(r.value("k").toString(), QStringLiteral("h"));
        // An unnumbered heading is identified by "h" and its line, here h7. Once it has a number,
        // the number itself is the id, as the next check shows with "2.1.".
        QCOMPARE(r.value("id").toString(), QStringLiteral("h7"));
        QCOMPARE(r.value("num").toString(), QString());
        QCOMPARE(r.value("text").toString(), QStringLiteral("<b>Жирно</b> заглавие"));
        // "plain" is the raw heading text, asterisks included, while "text" is the styled HTML.
        QCOMPARE(r.value("plain").toString(), heading.text);
        heading.number = QStringLiteral("2.1.");
        QCOMPARE(tpblocks::blockToMap(heading, ctx, 0).value("id").toString(), QStringLiteral("2.1."));
        // Inside an included file the record carries the directive's line.
        heading.number.clear();
        QCOMPARE(tpblocks::blockToMap(heading, ctx, 12).value("id").toString(), QStringLiteral("h12"));
    }

    // The chapter's errors go to the block they lie in, never to a block
    // converted with a line override.
    void errorsOfTheBlock()
    {
        tpblocks::BlockContext ctx;
        ctx.chapterIssues = {tp::Issue::error(4, "a", "първа"), tp::Issue::warning(5, "b", "бележка"),
                             tp::Issue::error(6, "c", "втора"), tp::Issue::error(7, "d", "извън")};
        tp::Block list;
        list.kind = tp::Block::List;
        list.line = 4;
        list.endLine = 6;
        QCOMPARE(tpblocks::blockToMap(list, ctx, 0).value("err").toString(), QStringLiteral("първа втора"));
        QVERIFY(!tpblocks::blockToMap(list, ctx, 4).contains("err"));
        list.line = list.endLine = 5;
        QVERIFY(!tpblocks::blockToMap(list, ctx, 0).contains("err"));
    }

    void pipeTablePaddedToWidestRow()
    {
        // The header has two cells, the first row three and the last row one. The widest row sets
        // the column count, and the shorter ones, header included, are filled up with empty cells.
        BridgeBed bed;
        const QVariantMap t = firstOf(
            bed.chapter(QStringLiteral("# Глава\n\n| **А** | Б |\n|---|---|\n| 1 | 2 | 3 |\n| B25/30 |\n")),
            QStringLiteral("table"));
        QCOMPARE(t.value("cols").toInt(), 3);
        QCOMPARE(t.value("header").toStringList(), (QStringList{"<b>А</b>", "Б", ""}));
        const QVariantList rows = t.value("rows").toList();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toMap().value("cells").toStringList(), (QStringList{"1", "2", "3"}));
        QCOMPARE(rows.at(1).toMap().value("cells").toStringList(), (QStringList{"B25/30", "", ""}));
        QCOMPARE(rows.at(1).toMap().value("bold").toBool(), false);
        // The columns share the width equally, and the fractions add up to one.
        const double third = 1.0 / 3;
        QCOMPARE(t.value("widths").toList(), (QVariantList{third, third, third}));
        // Hints from the unstyled cells: "**А**" counts 5.
        QCOMPARE(t.value("minChars").toList(), (QVariantList{5, 1, 1}));
        // Both keys belong to generated tables; a pipe table must not carry them.
        QVERIFY(!t.contains("title"));
        QVERIFY(!t.contains("generated"));
    }

    void generatedTables_data()
    {
        QTest::addColumn<QString>("directive");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<QStringList>("issues");
        QTest::newRow("not generated yet") << "{{tablica: etap-1.json}}" << "table" << true
                                           << QStringList{"Таблицата „etap-1.json“ още не е генерирана от графика."};
        // The name still holds a marker to fill in, so the table is missing but no issue is raised
        // for it.
        QTest::newRow("a marker in the name") << "{{tablica: etap-⟦N⟧.json}}" << "table" << true << QStringList();
        QTest::newRow("found in the schedule folder") << "{{tablica: etap-2.json}}" << "table" << false << QStringList();
        // This file exists but cannot be parsed. It also counts as missing, and the issue carries
        // the parser's message instead of the "not generated" one.
        QTest::newRow("broken file") << "{{tablica: etap-3.json}}" << "table" << true
                                     << QStringList{"Таблицата „etap-3.json“: невалиден JSON (unterminated array)."};
        // A misspelt directive becomes a "bad" record. It is expected as not missing because
        // toBool() on an absent or false value gives false alike.
        QTest::newRow("unknown directive") << "{{tabla: x.json}}" << "bad" << false << QStringList();
    }
    void generatedTables()
    {
        QFETCH(QString, directive);
        QFETCH(QString, kind);
        QFETCH(bool, missing);
        QFETCH(QStringList, issues);
        BridgeBed bed;
        // Only etap-2.json lies in the grafik subfolder, and the directive names it without the
        // folder, so the lookup has to search there too. The "&" in its title is there for the
        // escaping check below.
        bed.putProposalFile(QStringLiteral("grafik/etap-2.json"), R"({"zaglavie": "Етап 2 & 3", "koloni": ["А"]})");
        bed.putProposalFile(QStringLiteral("etap-3.json"), "{\"koloni\": [");
        const QVariantMap chapter = bed.chapter(QStringLiteral("# Глава\n\n") + directive + QLatin1Char('\n'));
        // Block 0 is the heading, so the directive is block 1.
        const QVariantMap t = chapter.value("blocks").toList().value(1).toMap();
        QCOMPARE(t.value("k").toString(), kind);
        QCOMPARE(t.value("line").toInt(), 3);
        QCOMPARE(t.value("missing").toBool(), missing);
        if (kind == QLatin1String("table")) {
            QCOMPARE(t.value("generated").toBool(), true);
            // Cuts the name out of the directive: "{{tablica: " is 11 characters and "}}" is 2,
            // hence 13 less in length. For "{{tablica: etap-1.json}}", 24 characters long, mid(11,
            // 11) gives "etap-1.json".
            QCOMPARE(t.value("target").toString(), directive.mid(11, directive.size() - 13));
        } else {
            QCOMPARE(t.value("text").toString(), QStringLiteral("{{tabla: x.json}}"));
        }
        if (kind == QLatin1String("table") && !missing) {
            QCOMPARE(t.value("title").toString(), QStringLiteral("Етап 2 &amp; 3"));
            QCOMPARE(t.value("header").toStringList(), QStringList{"А"});
        }
        // Only codes starting with "table-" are compared, so other checks on this tiny chapter
        // cannot disturb the result.
        QStringList messages;
        for (const QVariant &i : chapter.value("issues").toList()) {
            const QVariantMap m = i.toMap();
            if (m.value("code").toString().startsWith(QLatin1String("table-")))
                messages << m.value("message").toString();
        }
        QCOMPARE(messages, issues);
    }

    // An include that includes itself is expanded once; the inner directive
    // is a missing record and one error stands on the outer directive's line.
    void selfIncludeExpandedOnce()
    {
        BridgeBed bed;
        // The file has two blocks, a paragraph and a directive naming the file itself. The first
        // expansion comes from the chapter, and the inner directive must stop there.
        bed.putProposalFile(QStringLiteral("a.md"), "Текст на легендата.\n\n{{vkluchi: a.md}}\n");
        const QVariantMap chapter = bed.chapter(QStringLiteral("# Глава\n\nУвод.\n\n{{vkluchi: a.md}}\n"));
        const QVariantMap incl = firstOf(chapter, QStringLiteral("incl"));
        QCOMPARE(incl.value("line").toInt(), 5);
        QVERIFY(!incl.contains("missing"));
        const QVariantList children = incl.value("children").toList();
        QCOMPARE(children.size(), 2);
        QCOMPARE(children.at(0).toMap().value("text").toString(), QStringLiteral("Текст на легендата."));
        const QVariantMap inner = children.at(1).toMap();
        QCOMPARE(inner.value("k").toString(), QStringLiteral("incl"));
        QCOMPARE(inner.value("missing").toBool(), true);
        QVERIFY(!inner.contains("children"));
        for (const QVariant &c : children)
            QCOMPARE(c.toMap().value("line").toInt(), 5);
        const QVariantList cycles = issuesWithCode(chapter.value("issues").toList(), QStringLiteral("include-cycle"));
        QCOMPARE(cycles.size(), 1);
        const QVariantMap cycle = cycles.first().toMap();
        QCOMPARE(cycle.value("line").toInt(), 5);
        QCOMPARE(cycle.value("sev").toString(), QStringLiteral("error"));
        QCOMPARE(cycle.value("message").toString(), QStringLiteral("„a.md“ се включва сам в себе си."));
        // The cycle must be the chapter's only error; a second report for the inner directive
        // would make this 2.
        QCOMPARE(chapter.value("errors").toInt(), 1);
    }

    void nestingStopsAtThreeLevels()
    {
        BridgeBed bed;
        // The four files lie in the proposal folder, in glavi and in grafik, and each is named
        // without its folder, so the chain also shows that included files are looked up in all
        // three places.
        bed.putProposalFile(QStringLiteral("n1.md"), "Първо.\n\n{{vkluchi: n2.md}}\n");
        bed.putProposalFile(QStringLiteral("glavi/n2.md"), "Второ.\n\n{{vkluchi: n3.md}}\n");
        bed.putProposalFile(QStringLiteral("grafik/n3.md"), "Трето.\n\n{{vkluchi: n4.md}}\n");
        bed.putProposalFile(QStringLiteral("n4.md"), "Четвърто.\n");
        const QVariantMap chapter = bed.chapter(QStringLiteral("# Глава\n\n{{vkluchi: n1.md}}\n"));
        QVariantMap level = firstOf(chapter, QStringLiteral("incl"));
        // Walks down the chain: child 0 is the paragraph of the level and child 1 its directive,
        // which becomes the next level. After three rounds level is the record for n4.md.
        for (const char *text : {"Първо.", "Второ.", "Трето."}) {
            const QVariantList children = level.value("children").toList();
            QCOMPARE(children.value(0).toMap().value("text").toString(), QString::fromUtf8(text));
            level = children.value(1).toMap();
        }
        QCOMPARE(level.value("target").toString(), QStringLiteral("n4.md"));
        QCOMPARE(level.value("missing").toBool(), true);
        QCOMPARE(issueCodes(issuesWithCode(chapter.value("issues").toList(), QStringLiteral("include-cycle"))),
                 QStringList{"include-cycle@3"});
    }

    // The errors of an included file are reported on the directive's line
    // with the file's own line; its warnings are dropped; a missing file
    // is a warning.
    void includedErrorsAndMissingInclude()
    {
        BridgeBed bed;
        bed.putProposalFile(QStringLiteral("b.md"), "Абзац.\n\n:::\n\n## Заглавие без интервал\n\n##Б\n");
        const QVariantMap chapter = bed.chapter(
            QStringLiteral("# Глава\n\n{{vkluchi: b.md}}\n\n{{vkluchi: nyama.md}}\n"));
        const QVariantList issues = chapter.value("issues").toList();
        QVariantList fromB;
        for (const QVariant &v : issues) {
            if (v.toMap().value("message").toString().startsWith(QStringLiteral("„b.md“, ред ")))
                fromB << v;
        }
        QCOMPARE(fromB.size(), 1);
        // Two different threes: this one is the directive's line in the chapter, while the "ред 3"
        // in the message is the line inside b.md.
        QCOMPARE(fromB.first().toMap().value("line").toInt(), 3);
        QCOMPARE(fromB.first().toMap().value("sev").toString(), QStringLiteral("error"));
        QCOMPARE(fromB.first().toMap().value("message").toString(),
                 QStringLiteral("„b.md“, ред 3: „:::“ без отворено каре или мярка."));
        const QVariantList missing = issuesWithCode(issues, QStringLiteral("include-missing"));
        QCOMPARE(missing.size(), 1);
        QCOMPARE(missing.first().toMap().value("message").toString(), QStringLiteral("„nyama.md“ още не е генериран."));
        QCOMPARE(missing.first().toMap().value("line").toInt(), 5);
        // The children of an include carry no err, though the file has errors.
        for (const QVariant &c : firstOf(chapter, QStringLiteral("incl")).value("children").toList())
            QVERIFY(!c.toMap().contains("err"));
    }

    void pictures()
    {
        BridgeBed bed;
        // The bytes are no real picture; being found depends on the path alone. The first file
        // lies under glavi and the second in the bed's library folder, and the chapter names both
        // by relative paths.
        bed.putProposalFile(QStringLiteral("glavi/snimki/izkop.jpg"), "jpg");
        bed.root.writeFile(QStringLiteral("baza-snimki/karti/kofrazh.jpg"), "jpg");
        const QVariantMap chapter = bed.chapter(QStringLiteral(
            "# Глава\n\n![Изкоп](snimki/izkop.jpg)\n\n![Кофраж](karti/kofrazh.jpg)\n\n![Няма](snimki/nyama.jpg)\n"));
        const QVariantList images = ofKind(chapter.value("blocks").toList(), QStringLiteral("img"));
        QCOMPARE(images.size(), 3);
        const QVariantMap own = images.at(0).toMap();
        QCOMPARE(own.value("missing").toBool(), false);
        QCOMPARE(own.value("url").toString(),
                 QUrl::fromLocalFile(bed.tpDir() + QStringLiteral("/glavi/snimki/izkop.jpg")).toString());
        QVERIFY(own.value("url").toString().startsWith(QStringLiteral("file://")));
        QCOMPARE(images.at(1).toMap().value("url").toString(),
                 QUrl::fromLocalFile(bed.libraryDir() + QStringLiteral("/karti/kofrazh.jpg")).toString());
        // A picture that is not found keeps its path, so the record can still say what was asked
        // for, but its url stays empty.
        const QVariantMap absent = images.at(2).toMap();
        QCOMPARE(absent.value("missing").toBool(), true);
        QCOMPARE(absent.value("url").toString(), QString());
        QCOMPARE(absent.value("path").toString(), QStringLiteral("snimki/nyama.jpg"));
        const QVariantList missing = issuesWithCode(chapter.value("issues").toList(), QStringLiteral("image-missing"));
        QCOMPARE(issueCodes(missing), QStringList{"image-missing@7"});
        QCOMPARE(missing.first().toMap().value("message").toString(),
                 QStringLiteral("Снимката „snimki/nyama.jpg“ не е намерена — нито в поръчката, нито в базата с "
                                "технически."));
    }

    void resourcePictureGetsQrcUrl()
    {
        tpblocks::BlockContext ctx;
        // A folder starting with ":/" is a Qt resource path. Its url must start with "qrc:/",
        // since QUrl::fromLocalFile would make a file address of it. The test needs this resource
        // to be present in the program.
        ctx.imageDirs = {QStringLiteral(":/qt/qml/ZMOffice/data")};
        tp::Block image;
        image.kind = tp::Block::Image;
        image.line = image.endLine = 3;
        image.path = QStringLiteral("primer/etap-1.json");
        const QVariantMap r = tpblocks::blockToMap(image, ctx, 0);
        QCOMPARE(r.value("url").toString(), QStringLiteral("qrc:/qt/qml/ZMOffice/data/primer/etap-1.json"));
        QCOMPARE(r.value("missing").toBool(), false);
        // An empty path is the parser's to report.
        image.path.clear();
        // The record is marked as missing, yet nothing is added to foundIssues. The check on the
        // next line covers both calls, the one that found the file as well.
        QCOMPARE(tpblocks::blockToMap(image, ctx, 0).value("missing").toBool(), true);
        QVERIFY(ctx.foundIssues.isEmpty());
    }

    // A found file must be a regular file inside its folder, also through
    // links, and include and table files must not be too large.
    void whatCountsAsFound()
    {
        TempDataRoot root;
        // The folder being searched is tp; the file in the sibling folder outside exists, so each
        // refusal below is due to the way it is reached, not to absence.
        const QString dir = root.path() + QStringLiteral("/tp");
        const QString outside = root.writeFile(QStringLiteral("outside/tajno.md"), "таен текст");
        root.writeFile(QStringLiteral("tp/ok.md"), "текст");
        // A folder whose name looks like a file name.
        QDir().mkpath(dir + QStringLiteral("/papka.md"));
        // Two links leading out: one is the file itself, the other a folder on the way to it.
        // Checking only the last part of the path would miss the second.
        QVERIFY(QFile::link(outside, dir + QStringLiteral("/vrazka.md")));
        QVERIFY(QFile::link(root.path() + QStringLiteral("/outside"), dir + QStringLiteral("/vanka")));
        QFile big(dir + QStringLiteral("/golyam.json"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte over the limit, reached by resizing the file, so no content has to be built in
        // memory.
        QVERIFY(big.resize(tpblocks::MaxIncludeBytes + 1));
        big.close();

        const QStringList dirs{dir};
        // The result is the searched folder joined with the relative name.
        QCOMPARE(tpblocks::findInDirs(dirs, QStringLiteral("ok.md")), dir + QStringLiteral("/ok.md"));
        QCOMPARE(tpblocks::findInDirs(dirs, QStringLiteral("papka.md")), QString());
        QCOMPARE(tpblocks::findInDirs(dirs, QStringLiteral("vrazka.md")), QString());
        QCOMPARE(tpblocks::findInDirs(dirs, QStringLiteral("vanka/tajno.md")), QString());
        // A climb with ".." and, on the next line, an absolute path. Both name an existing file
        // and both must give an empty string.
        QCOMPARE(tpblocks::findInDirs(dirs, QStringLiteral("../outside/tajno.md")), QString());
        QCOMPARE(tpblocks::findInDirs(dirs, outside), QString());
        // The size limit applies when it is passed. The same file is found by the next call, which
        // gives none.
        QCOMPARE(tpblocks::findInDirs(dirs, QStringLiteral("golyam.json"), tpblocks::MaxIncludeBytes), QString());
        QCOMPARE(tpblocks::findInDirs(dirs, QStringLiteral("golyam.json")), dir + QStringLiteral("/golyam.json"));
        // The first folder that holds the file wins.
        root.writeFile(QStringLiteral("vtora/ok.md"), "друг");
        // Both folders hold ok.md, so the order of the list decides; vtora comes first here.
        QCOMPARE(tpblocks::findInDirs({root.path() + QStringLiteral("/vtora"), dir}, QStringLiteral("ok.md")),
                 root.path() + QStringLiteral("/vtora/ok.md"));
    }

    // A generated table over the size limit reads as not generated.
    void oversizedTableIsMissing()
    {
        BridgeBed bed;
        const QString path = bed.putProposalFile(QStringLiteral("etap-9.json"), "[]");
        QFile big(path);
        // ReadWrite keeps the bytes already written, and resize then extends the file past the
        // limit.
        QVERIFY(big.open(QIODevice::ReadWrite));
        QVERIFY(big.resize(tpblocks::MaxIncludeBytes + 10));
        big.close();
        const QVariantMap chapter = bed.chapter(QStringLiteral("# Глава\n\n{{tablica: etap-9.json}}\n"));
        QCOMPARE(firstOf(chapter, QStringLiteral("table")).value("missing").toBool(), true);
        // The code is the one for a table that is not there, not one for broken JSON, so the size
        // is checked before the content matters.
        QCOMPARE(issueCodes(issuesWithCode(chapter.value("issues").toList(), QStringLiteral("table-missing"))),
                 QStringList{"table-missing@3"});
    }
};

// As the class is defined in this .cpp, its moc output has to be included after it.
ZMO_TEST(TestTpBlocks)
#include "tst_blocks.moc"
