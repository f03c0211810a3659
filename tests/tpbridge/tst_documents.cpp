// The documents of an order as the viewer asks for them: the whole proposal,
// chapters with their control, the schedule text, requirements with their
// word-for-word check, the map with its approval, other kinds, what gives
// nothing, and the line starts of the source view.
#include "bridgebed.h"
#include "core/fileio.h"
#include "domains/tp/checks/chaptercontrol.h"
#include "domains/tp/checks/chaptercontrolorder.h"
#include "domains/tp/documents/proposalmap.h"
#include "support/testmain.h"

#include <QTest>

// A slot with a _data partner runs once for each row of that partner and fetches the columns by
// name, so a renamed column must change in both. Beds are built inside the slots, so rows share no
// stored documents.
class TestTpDocuments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The expected source is each chapter trimmed, joined by one blank line, with one line feed at
    // the end. A blank chapter trims to nothing but keeps its place: "a", "" and "b" give a, four
    // line feeds, b and a last line feed.
    void wholeProposal_data()
    {
        QTest::addColumn<QStringList>("chapters");
        QTest::addColumn<QString>("source");
        QTest::newRow("trimmed, one blank line between") << QStringList{"a\n", "  b  "} << "a\n\nb\n";
        QTest::newRow("a blank chapter still counts") << QStringList{"a", " \n\t", "b"} << "a\n\n\n\nb\n";
    }
    void wholeProposal()
    {
        QFETCH(QStringList, chapters);
        QFETCH(QString, source);
        BridgeBed bed;
        // The requirements and a base are stored beside the chapters to prove that neither gets
        // into the whole proposal; the exact source check below would show them.
        bed.writeDoc(QStringLiteral("tp/iziskvania"), QStringLiteral("# Изискване\n"));
        bed.writeDoc(QStringLiteral("tp/osnova-01"), QStringLiteral("# Основа\n"));
        for (int i = 0; i < chapters.size(); ++i) {
            // The number is padded to two digits, as in tp/glava-01, because the id with a single
            // digit belongs to no kind of document, as nothingToShow checks.
            const QString id = QStringLiteral("tp/glava-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            // The store writes the chapter first, so that it exists there with a version; the file
            // is then replaced directly on disk, which lets the test use content that did not pass
            // through the store.
            bed.writeDoc(id, QStringLiteral("# Временно\n"));
            // A chapter edited on disk may hold anything, blank included.
            QVERIFY(writeFileViaTemp(bed.store->documentPath(bed.order, id), chapters.at(i).toUtf8()));
        }
        const QVariantMap doc = bed.bridge->document(bed.order, QStringLiteral("tp"));
        // QVariantMap keeps its keys sorted, so this comparison fixes the exact set of keys and
        // needs no care about insertion order. The whole proposal has no "control" key, unlike a
        // single chapter.
        QCOMPARE(doc.keys(), (QStringList{"docId", "parsed", "source", "title", "version", "viewer", "whole"}));
        QCOMPARE(doc.value("docId").toString(), QStringLiteral("tp"));
        QCOMPARE(doc.value("viewer").toString(), QStringLiteral("tp"));
        QCOMPARE(doc.value("title").toString(), QStringLiteral("Техническо предложение"));
        QCOMPARE(doc.value("source").toString(), source);
        // Each chapter was written once through the store, and the version comes out as their
        // number: 2 in the first row and 3 in the second, the blank chapter included.
        QCOMPARE(doc.value("version").toInt(), chapters.size());
        QCOMPARE(doc.value("whole").toBool(), true);
        const QVariantMap parsed = doc.value("parsed").toMap();
        QCOMPARE(parsed.keys(), (QStringList{"blocks", "errors", "issues", "outline", "stats", "warnings"}));
        // Both rows end with two paragraphs, a and b, since a blank chapter adds line feeds to the
        // source but no block.
        QCOMPARE(parsed.value("blocks").toList().size(), 2);
    }

    // The rows differ in where the lookup ends: no chapters to join, an order the store does not
    // have, an id that fits no kind, a valid id without a document, and the whole proposal's id in
    // the wrong case.
    void nothingToShow_data()
    {
        QTest::addColumn<QString>("order"); // "*" for the bed's order
        QTest::addColumn<QString>("docId");
        QTest::newRow("no chapters") << "*" << "tp";
        QTest::newRow("unknown order, whole") << "nyama" << "tp";
        QTest::newRow("unknown order, document") << "nyama" << "tp/iziskvania";
        QTest::newRow("no kind owns the id") << "*" << "tp/glava-1";
        QTest::newRow("never written") << "*" << "tp/glava-05";
        QTest::newRow("case matters") << "*" << "TP";
    }
    void nothingToShow()
    {
        QFETCH(QString, order);
        QFETCH(QString, docId);
        BridgeBed bed;
        // Two documents are stored so that the order is not empty. The "no chapters" row then
        // shows that requirements and a map alone do not make a proposal.
        bed.writeDoc(QStringLiteral("tp/iziskvania"), QStringLiteral("# Изискване\n"));
        bed.writeDoc(QStringLiteral("tp/karta"), QStringLiteral("## Глава\nизискване: 1\n- Тема → ново: текст\n"));
        // The result must be a completely empty map. No error or title is returned, so a caller
        // recognises the case by the missing keys.
        QCOMPARE(bed.bridge->document(order == QLatin1String("*") ? bed.order : order, docId), QVariantMap());
    }

    // A chapter is numbered from its own number, carries its control, and
    // shows every finding of the control but the missing include, which
    // the chapter view reports itself.
    void chapterWithControl()
    {
        BridgeBed bed;
        // Three requirements are stored, so chapter 3 has one to be compared with, and its own
        // heading differs from that requirement's title.
        bed.writeDoc(QStringLiteral("tp/iziskvania"),
                     QStringLiteral("# Първо\n\n# Второ\n\n# Организация на строителната площадка\n"));
        const QString id = QStringLiteral("tp/glava-03");
        bed.writeDoc(id, QStringLiteral("# Друго заглавие\n\nТекст ⟦ПРОВЕРИ⟧.\n\n{{vkluchi: nyama.md}}\n"));
        const QVariantMap doc = bed.bridge->document(bed.order, id, 5);
        QCOMPARE(doc.value("viewer").toString(), QStringLiteral("tp"));
        // The title comes from the document type and the id, not from the heading inside the
        // chapter, which says something else here.
        QCOMPARE(doc.value("title").toString(), bed.store->type(id)->titleFor(id));
        QCOMPARE(doc.value("version").toInt(), 1);
        const QVariantMap parsed = doc.value("parsed").toMap();
        QCOMPARE(parsed.value("outline").toList().first().toMap().value("id").toString(), QStringLiteral("3."));

        // The control is computed again from the same stored chapter, so the numbers below are
        // compared with its real result instead of values copied into the test. Only the marker
        // count and the readiness are fixed by hand.
        const tp::ChapterControl control = tp::chapterControlInOrder(bed.store.get(), bed.order, id, false);
        const QVariantMap chip = doc.value("control").toMap();
        QCOMPARE(chip.value("percent").toInt(), control.percent);
        QCOMPARE(chip.value("chars").toInt(), control.chars);
        QCOMPARE(chip.value("markers").toInt(), 1);
        QCOMPARE(chip.value("ready").toBool(), false);
        QCOMPARE(chip.value("summary").toString(), tp::controlSummary(control));

        // The list begins with the code under which the view itself reports the missing include;
        // the loop adds the control's codes except its own report of the same fault, which would
        // otherwise be shown twice.
        QStringList expected{QStringLiteral("include-missing")};
        bool dropped = false;
        for (const tp::Issue &i : control.issues) {
            if (i.code == QLatin1String("chapter-include"))
                dropped = true;
            else
                expected << i.code;
        }
        // Without this check the last one would prove nothing: the code could be absent because
        // the control never reported it, not because the bridge removed it. The next check
        // likewise makes sure that at least one other finding had to be carried over.
        QVERIFY2(dropped, "the control reports the missing include");
        QVERIFY(expected.size() > 1);
        QStringList codes;
        for (const QVariant &v : parsed.value("issues").toList())
            codes << v.toMap().value("code").toString();
        // Only presence is tested, so the view may add issues of its own. The code is passed as
        // the message, so a failure names the finding that was lost.
        for (const QString &code : std::as_const(expected))
            QVERIFY2(codes.contains(code), qPrintable(code));
        QVERIFY(!codes.contains(QStringLiteral("chapter-include")));
        // The revision only makes a binding read again.
        QCOMPARE(bed.bridge->document(bed.order, id, 0), doc);
    }

    void otherKinds()
    {
        BridgeBed bed;
        bed.writeDoc(QStringLiteral("tp/grafik"), QStringLiteral("## Етап\n\nТекст.\n"));
        // The schedule starts at level two and has no chapter number in its id, so its first
        // heading is numbered under chapter 1. It shares the viewer of the chapters but gets no
        // control.
        const QVariantMap schedule = bed.bridge->document(bed.order, QStringLiteral("tp/grafik"));
        QCOMPARE(schedule.value("viewer").toString(), QStringLiteral("tp"));
        QVERIFY(!schedule.contains("control"));
        QCOMPARE(schedule.value("parsed").toMap().value("outline").toList().first().toMap().value("id").toString(),
                 QStringLiteral("1.1."));

        bed.writeDoc(QStringLiteral("tp/osnova-12"), QStringLiteral("# Основа\n"));
        // A base takes its number from its id as a chapter does, 12 here, but it too has no
        // control.
        const QVariantMap base = bed.bridge->document(bed.order, QStringLiteral("tp/osnova-12"));
        QVERIFY(!base.contains("control"));
        QCOMPARE(base.value("parsed").toMap().value("outline").toList().first().toMap().value("id").toString(),
                 QStringLiteral("12."));

        // A document of a kind outside the proposal is passed on as its source text, with no
        // "parsed" key. The source must be exactly what the store returns.
        const QVariantMap params = bed.bridge->document(bed.order, QStringLiteral("params"));
        QCOMPARE(params.keys(), (QStringList{"docId", "source", "title", "version", "viewer"}));
        QCOMPARE(params.value("viewer").toString(), QStringLiteral("params"));
        QCOMPARE(params.value("source").toString(), bed.store->document(bed.order, QStringLiteral("params")));
    }

    void mapApproval()
    {
        BridgeBed bed;
        const QString id = QStringLiteral("tp/karta");
        // Four writes with different topics bring the map to version 4, the version that is
        // approved below.
        for (int v = 1; v <= 4; ++v)
            bed.writeDoc(id, QStringLiteral("## Глава\nизискване: 1\n- Тема %1 → ново: текст\n").arg(v));
        QVariantMap doc = bed.bridge->document(bed.order, id);
        QCOMPARE(doc.value("viewer").toString(), QStringLiteral("tp-map"));
        QCOMPARE(doc.value("approved").toBool(), false);
        // Before the first approval the keys hold 0 and empty strings.
        QCOMPARE(doc.value("approvedVersion").toInt(), 0);
        QCOMPARE(doc.value("approvedTime").toString(), QString());
        QCOMPARE(doc.value("approvedBy").toString(), QString());

        QVERIFY(bed.store->approve(bed.order, id, 4, QStringLiteral("потребителят")));
        doc = bed.bridge->document(bed.order, id);
        QCOMPARE(doc.value("approved").toBool(), true);
        QCOMPARE(doc.value("approvedBy").toString(), QStringLiteral("потребителят"));
        // The time depends on the clock, so the test asks only that there is one.
        QVERIFY(!doc.value("approvedTime").toString().isEmpty());

        bed.writeDoc(id, QStringLiteral("## Глава\nизискване: 1\n- Нова тема → ново: текст\n"));
        doc = bed.bridge->document(bed.order, id);
        QCOMPARE(doc.value("version").toInt(), 5);
        // Approval belongs to a version. The new text is version 5 while the approval still names
        // 4, so the map counts as not approved, but the older approval stays visible to the
        // viewer.
        QCOMPARE(doc.value("approved").toBool(), false);
        QCOMPARE(doc.value("approvedVersion").toInt(), 4);
        QCOMPARE(doc.value("parsed").toMap().value("chapters").toList().size(), 1);
    }

    // A chapter is ready when it has no markers, no errors and either at least 80 percent of its
    // base or no base at all, which is written as -1. The rows at 79 and 80 fix the limit, and the
    // error row has 95 percent so that only the error can hold it back.
    void ready_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("markers");
        QTest::addColumn<int>("errors");
        QTest::addColumn<bool>("ready");
        QTest::newRow("no base") << -1 << 0 << 0 << true;
        QTest::newRow("79 %") << 79 << 0 << 0 << false;
        QTest::newRow("80 %") << 80 << 0 << 0 << true;
        QTest::newRow("a marker") << -1 << 1 << 0 << false;
        QTest::newRow("an error") << 95 << 0 << 1 << false;
    }
    void ready()
    {
        QFETCH(int, percent);
        QFETCH(int, markers);
        QFETCH(int, errors);
        QFETCH(bool, ready);
        // The control is filled by hand, so no order or store is needed. 800 of 1000 characters
        // would be 80 percent, yet the rows with 79 and 95 come back unchanged: the conversion
        // passes the stored percent on and does not work it out again.
        tp::ChapterControl control;
        control.percent = percent;
        control.markers = markers;
        control.errors = errors;
        control.chars = 800;
        control.baseChars = percent < 0 ? 0 : 1000;
        const QVariantMap chip = TpBridge::controlToMap(control);
        QCOMPARE(chip.value("ready").toBool(), ready);
        QCOMPARE(chip.value("percent").toInt(), percent);
        QCOMPARE(chip.value("baseChars").toInt(), control.baseChars);
        // The number of errors has no key of its own here; it shows only through "ready".
        QCOMPARE(chip.keys(), (QStringList{"baseChars", "chars", "markers", "percent", "ready", "summary"}));
    }

    void requirementsWithoutOrder()
    {
        BridgeBed bed;
        // The order is left out, so there are no inputs to search.
        const QVariantMap r = bed.bridge->requirements(
            QStringLiteral("# Организация *на* изпълнението\nатрибути: Срок; Етапи\n\n## Подточка\nрискове: Забава\n"));
        // This flag tells "not checked" apart from "nothing found": both totals are 0 and no input
        // is named.
        QCOMPARE(r.value("verbatimChecked").toBool(), false);
        QCOMPARE(r.value("verbatimOk").toInt(), 0);
        QCOMPARE(r.value("verbatimTotal").toInt(), 0);
        QCOMPARE(r.value("subpoints").toInt(), 1);
        const QVariantMap item = r.value("items").toList().first().toMap();
        // The emphasis in the heading becomes an HTML tag, so the title is meant to be shown as
        // rich text.
        QCOMPARE(item.value("title").toString(), QStringLiteral("Организация <i>на</i> изпълнението"));
        QCOMPARE(item.value("checked").toBool(), false);
        QCOMPARE(item.value("found").toString(), QString());
        // Unchecked attributes read as ok, so that a missing check does not mark them as faulty.
        // Whether they were really compared is told by "checked" on the item.
        for (const QVariant &chip : item.value("attributes").toList())
            QCOMPARE(chip.toMap().value("ok").toBool(), true);
        // The risks line follows the second heading, so it belongs to the subpoint and not to the
        // requirement above it.
        QCOMPARE(item.value("subpoints").toList().first().toMap().value("risks").toList().first().toMap().value("t"),
                 QVariant(QStringLiteral("Забава")));
        // An order whose inputs have no text does not run the check either.
        QCOMPARE(bed.bridge->requirements(QStringLiteral("# Изискване\n"), bed.order).value("verbatimChecked").toBool(),
                 false);
    }

    void requirementsCheckedAgainstInputs()
    {
        BridgeBed bed;
        // The input holds the requirement's title and one of the two attributes. That attribute
        // starts with a small letter in the input and a capital in the requirement, so the match
        // must ignore case.
        bed.addInput(QStringLiteral("Методика.pdf"),
                     QStringLiteral("Показател: Организация на изпълнението. Участникът описва етапите на "
                                    "работа и рисковете от забава."));
        // "Риск " has 5 characters and the repeated letter adds 115, which makes the text longer
        // than the part quoted in the message.
        const QString longRisk = QStringLiteral("Риск ") + QString(115, QChar(0x0440)); // 120 characters
        const QVariantMap r = bed.bridge->requirements(
            QStringLiteral("# Организация на изпълнението\nатрибути: Срок за изпълнение; Етапите на работа\n"
                           "рискове: ") + longRisk + QLatin1Char('\n'),
            bed.order);
        QCOMPARE(r.value("verbatimChecked").toBool(), true);
        // Four texts are compared: the title, two attributes and one risk. The title and the
        // second attribute are found, so 2 of 4 are ok and the other two each give a warning.
        QCOMPARE(r.value("verbatimTotal").toInt(), 4);
        QCOMPARE(r.value("verbatimOk").toInt(), 2);
        const QVariantMap item = r.value("items").toList().first().toMap();
        QCOMPARE(item.value("checked").toBool(), true);
        QCOMPARE(item.value("found").toString(), QStringLiteral("Методика.pdf"));
        const QVariantList chips = item.value("attributes").toList();
        QCOMPARE(chips.at(0).toMap(), (QVariantMap{{"t", "Срок за изпълнение"}, {"ok", false}}));
        QCOMPARE(chips.at(1).toMap().value("ok").toBool(), true);
        QCOMPARE(item.value("risks").toList().first().toMap().value("ok").toBool(), false);

        const QVariantList verbatim = issuesWithCode(r.value("issues").toList(), QStringLiteral("verbatim"));
        QCOMPARE(verbatim.size(), 2);
        QCOMPARE(verbatim.at(0).toMap().value("message").toString(),
                 QStringLiteral("атрибут „Срок за изпълнение“ не е намерен(о) дословно във входящите документи."));
        QCOMPARE(verbatim.at(0).toMap().value("line").toInt(), 1);
        QCOMPARE(verbatim.at(0).toMap().value("sev").toString(), QStringLiteral("warning"));
        // The message quotes the first 90 of the 120 characters and adds no sign of the cut.
        QCOMPARE(verbatim.at(1).toMap().value("message").toString(),
                 QStringLiteral("риск „%1“ не е намерен(о) дословно във входящите документи.").arg(longRisk.left(90)));
        QCOMPARE(r.value("warnings").toInt(), 2);
        QCOMPARE(r.value("errors").toInt(), 0);
    }

    void mapInOrder()
    {
        BridgeBed bed;
        // There are two requirements for a map that also asks for a third. The second has bold
        // marks, which show below whether its title is converted.
        bed.writeDoc(QStringLiteral("tp/iziskvania"), QStringLiteral("# Първо\n\n# **Второ** изискване\n"));
        const QString text = QStringLiteral(
            "## Глава *едно*\nизискване: 2\nоснова: tp/osnova-01\n- Тема → ново: текст; база: 412\n"
            "  - Подтема → ново: друго\nбележка: кратко\n\n## Глава две\nизискване: 3\n- Тема → ново: текст\n");
        const QVariantMap map = bed.bridge->map(text, bed.order);
        QCOMPARE(map.value("requirements").toInt(), 2);
        const QVariantList chapters = map.value("chapters").toList();
        QCOMPARE(chapters.size(), 2);
        const QVariantMap first = chapters.at(0).toMap();
        // The two titles are treated differently: the chapter's own is converted to HTML, while
        // the requirement's, two lines below, keeps its asterisks. Code that shows them must not
        // handle both in the same way.
        QCOMPARE(first.value("title").toString(), QStringLiteral("Глава <i>едно</i>"));
        QCOMPARE(first.value("requirement").toInt(), 2);
        QCOMPARE(first.value("requirementTitle").toString(), QStringLiteral("**Второ** изискване"));
        QCOMPARE(first.value("base").toMap().value("docId").toString(), QStringLiteral("tp/osnova-01"));
        QCOMPARE(first.value("notes").toStringList(), QStringList{"кратко"});
        const QVariantList topics = first.value("topics").toList();
        // Topics form one flat list in text order. The indented topic follows its parent as a
        // separate entry, and only its level, 1, shows that it lies beneath.
        QCOMPARE(topics.size(), 2);
        QVariantList sources = topics.at(0).toMap().value("sources").toList();
        // The semicolon separates the sources of one topic, so "ново: текст; база: 412" gives two,
        // each with its kind, and the part after the second colon becomes the reference.
        QCOMPARE(sources.size(), 2);
        QCOMPARE(sources.at(0).toMap().value("kind").toString(), QStringLiteral("ново"));
        QCOMPARE(sources.at(1).toMap().value("kind").toString(), QStringLiteral("база"));
        QCOMPARE(sources.at(1).toMap().value("ref").toString(), QStringLiteral("412"));
        QCOMPARE(topics.at(1).toMap().value("level").toInt(), 1);

        const QVariantMap second = chapters.at(1).toMap();
        // The number 3 is kept as written although the order has two requirements; only the title
        // stays empty.
        QCOMPARE(second.value("requirement").toInt(), 3);
        QCOMPARE(second.value("requirementTitle").toString(), QString());
        QVERIFY(!second.value("base").isValid());

        // The order check runs, with the library record test: 412 is unknown.
        const QStringList codes = issueCodes(map.value("issues").toList());
        // The record is added after the first call, and the second call on the same bridge must
        // already see it. Fewer issues for the same text show that at least one of them depended
        // on record 412.
        bed.baseRecords.insert(412);
        QVERIFY(issueCodes(bed.bridge->map(text, bed.order).value("issues").toList()).size() < codes.size());

        // Without an order there are no requirements to name, and the issues must equal those of
        // the parser alone, so no check that needs an order has run.
        const QVariantMap bare = bed.bridge->map(text);
        QCOMPARE(bare.value("requirements").toInt(), 0);
        QCOMPARE(bare.value("chapters").toList().at(0).toMap().value("requirementTitle").toString(), QString());
        QCOMPARE(bare.value("issues").toList(), TpBridge::issuesToList(tp::parseMap(text).issues));
    }

    // The first start is always 0, even for empty text, and each line feed adds the position after
    // it. A line feed at the end therefore opens one more, empty line: "a\n" has length 2 and its
    // last start is 2.
    void lineStarts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("starts");
        QTest::newRow("empty") << "" << QVariantList{0};
        QTest::newRow("two lines") << "a\nb" << QVariantList{0, 2};
        QTest::newRow("ends in a line feed") << "a\n" << QVariantList{0, 2};
        QTest::newRow("two line feeds") << "\n\n" << QVariantList{0, 1, 2};
        // Here the carriage return is at 1 and the line feed at 2, so the next line starts at 3.
        // Treating the pair as one character would give 2 and shift the starts after it.
        QTest::newRow("carriage return is a character") << "a\r\nб" << QVariantList{0, 3};
        // The emoji takes two units in a QString, so the line feed is at 2 and the next line
        // starts at 3. These are the units in which script strings are indexed too, so QML can use
        // the starts directly.
        QTest::newRow("UTF-16 units") << "😀\nx" << QVariantList{0, 3};
    }
    void lineStarts()
    {
        QFETCH(QString, text);
        QFETCH(QVariantList, starts);
        BridgeBed bed;
        QCOMPARE(bed.bridge->lineStarts(text), starts);
    }
};

ZMO_TEST(TestTpDocuments)
#include "tst_documents.moc"
