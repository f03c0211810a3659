/*
 * Exercises the write_style and rewrite_section tools through a StyleBed that each test builds
 * anew. A test first puts parameters, chapters and source texts into the bed, then runs a tool by
 * name with JSON input and compares the reply with what is stored afterwards. Chapter versions
 * tell whether something was written: the first writeDoc gives 1, an accepted rewrite gives 2, and
 * a refusal has to leave 1. The reply texts are compared literally, so a change of wording in a
 * tool has to be repeated here.
 */
#include "stylebed.h"

#include "domains/tp/documents/proposalmodes.h"
#include "support/testmain.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kStyleFile = QStringLiteral("stil.md");
// The tool puts this heading in front of the text itself; the input of the tests never contains
// it, and its characters are not part of the reported count.
const QString kHeading = QStringLiteral("# Стилът на техническото предложение\n\n");

// A style text of exactly n characters, without blanks at its ends.
QString styleText(int n)
{
    // The repeated line has 36 characters with its line break, so n / 10 + 1 copies always exceed
    // n: for 450 that is 46 copies or 1656 characters, cut back to 450. n must be at least 1,
    // because the last character is read below.
    QString s = QStringLiteral("Пиши кратко и ясно, в бъдеще време.\n").repeated(n / 10 + 1).left(n);
    // The tool trims its input, so a blank at the cut would make the counted length smaller than n
    // and shift the tests at the limits of 400 and 8000.
    if (s.at(n - 1).isSpace())
        s[n - 1] = QLatin1Char('.');
    return s;
}

QJsonObject textInput(const QString &text)
{
    return QJsonObject{{QStringLiteral("text"), text}};
}

// The reply to a first write. The 450 in it is the length of styleText(450), so the two have to
// change together.
const QString kWritten = QStringLiteral(
    "Стилът на ТП е записан (документи/тп/stil.md, 450 знака). По него пиши новия текст и "
    "преразказвай намерения веднага след намирането му (източникът заедно с text или "
    "rewrite_section); подагентите го получават в брийфа си.");

// The number 25 is there on purpose: rewriteSection drops it and expects the reply to name it. The
// tests that append to this sentence keep it whole, so that only the added line can cause a
// refusal.
const QString kDigSentence = QStringLiteral("Изкопът е с дълбочина 25 см и се изпълнява с багер.");

// Chapter 2: the chapter's text, section 2.1 „Изкоп“ (lines 3–6) and 2.2.
QString earthworks(const QString &digBody)
{
    return QStringLiteral("# Земни работи\n\n## Изкоп\n%1\n\n## Насип\nНасипът се уплътнява.\n").arg(digBody);
}

// Chapter 3: text before the first heading, 3.1 with a subsection only.
const QString kChapter3 = QStringLiteral("Увод към главата.\n# Организация\nТекст.\n## Екип\n### Ръководител\n"
                                         "Ръководителят отговаря.\n");

// A null section leaves the key out, which addresses the text before the first heading of the
// chapter. An empty or blank but non-null section is still sent, so the tool's own clean-up of the
// value can be tested. The flag is sent just when true; otherwise the tool sees no key at all.
QJsonObject rewriteInput(const QString &chapter, const QString &section, const QString &text,
                         bool podrazdeli = false)
{
    QJsonObject o{{QStringLiteral("chapter"), chapter}, {QStringLiteral("text"), text}};
    if (!section.isNull())
        o.insert(QStringLiteral("section"), section);
    if (podrazdeli)
        o.insert(QStringLiteral("podrazdeli"), true);
    return o;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the rows for the slot
// of the same name. The rows share nothing but their columns, since the bed is a local variable of
// the test slot.
class TestStyleTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows a style text through a first write and a replacement. The blank lines around the
    // input must neither be counted nor stored, and the order's listeners have to be told.
    void writeStyle()
    {
        StyleBed bed;
        // The spy has to be attached before the write, as it records just the signals sent after
        // its creation.
        QSignalSpy changed(bed.store.get(), &OrderStore::orderChanged);
        const QString text = styleText(450);
        ToolResult r = bed.run(QStringLiteral("write_style"), textInput(QStringLiteral("\n\n") + text + "\n  \n"));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text, kWritten);
        QCOMPARE(r.detail, QStringLiteral("450 знака"));
        // The file ends with one line break, while the reader used in the next check returns the
        // same text without it.
        QCOMPARE(bed.tpFile(kStyleFile), kHeading + text + QLatin1Char('\n'));
        QCOMPARE(tp::stilNaPoruchkata(bed.store.get(), bed.order), kHeading + text);
        // The number of signals is left open; one is enough for listeners to reload.
        QVERIFY(changed.count() >= 1);
        // The 450 characters make 13 lines: twelve of 36 characters with their breaks, and a last
        // one of 18. The preview holds twelve, so the short last line is left out of it.
        QCOMPARE(r.lines.size(), 12);
        QCOMPARE(r.lines.first(), text.section(QLatin1Char('\n'), 0, 0));

        // The second write meets an existing style and a parameter asking for the style of the
        // source. Both facts must show in the reply: the replacement inside the first sentence,
        // the note about the parameter at its end.
        bed.setParams({QStringLiteral("Стил на ТП: както е в източника")});
        r = bed.run(QStringLiteral("write_style"), textInput(text));
        // QString::replace changes the string it is called on, so the constant is copied first.
        // The pattern with the bracket and full stop occurs once in it.
        QCOMPARE(r.text, QString(kWritten).replace(QStringLiteral("знака)."),
                                                   QStringLiteral("знака) — заменя предишния."))
                             + QStringLiteral(" „Стил на ТП“ е „както е в източника“ — намереният "
                                              "текст не се пренаписва."));
    }

    // Each row breaks a single rule and meets the others, so the message shows which check refused
    // it. The range of 400 to 8000 includes both ends as worded in the messages, and the rows
    // stand one character outside it.
    void styleRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("subAgent");
        QTest::addColumn<QString>("message");
        const QString marked = QStringLiteral("В стила има маркер ⟦…⟧ или обозначение от базата — стилът "
                                              "е правила и образцов абзац за тази поръчка.");
        // Together with its designation the text has 451 characters, and the marker row has 450.
        // Both are within the range, so the length can't be what refuses them.
        QTest::newRow("designation") << styleText(440) + QStringLiteral(" [УЧАСТНИК]") << false << marked;
        QTest::newRow("marker") << styleText(440) + QStringLiteral(" ⟦ПОПЪЛНИ⟧") << false << marked;
        // With its three leading blanks the input has 402 characters and would pass if it were
        // measured before trimming.
        QTest::newRow("399 after trimming")
            << QStringLiteral("   ") + styleText(399) << false
            << QStringLiteral("Стилът е 399 знака — трябва да е от 400 до 8000.");
        QTest::newRow("8001") << styleText(8001) << false
                              << QStringLiteral("Стилът е 8001 знака — трябва да е от 400 до 8000.");
        // The text itself is valid; the scope passed with the call is what leads to the refusal.
        QTest::newRow("sub-agent") << styleText(450) << true
                                   << QStringLiteral("Стилът го записва главният агент — подагентът пише по него.");
    }

    void styleRefused()
    {
        QFETCH(QString, text);
        QFETCH(bool, subAgent);
        QFETCH(QString, message);
        StyleBed bed;
        // A scope naming a chapter makes the call one of a sub-agent, whereas an empty scope
        // stands for the main agent.
        const QJsonObject scope{{QStringLiteral("chapter"), QStringLiteral("tp/glava-01")}};
        const ToolResult r = bed.run(QStringLiteral("write_style"), textInput(text),
                                     subAgent ? scope : QJsonObject());
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        // A refusal must leave no file behind, not even an empty one, since the order had no style
        // before.
        QVERIFY(!QFile::exists(bed.tpPath(kStyleFile)));
    }

    // A variant-A order with chapters written and no style is left as it is.
    void begunBeforeStyle()
    {
        // The text sent is the same valid one that writeStyle stores, so the refusal comes from
        // the state of the order: the chapter is written before the style is tried.
        StyleBed bed;
        bed.setParams({QStringLiteral("Стил на ТП: ")});
        bed.writeDoc(QStringLiteral("tp/glava-01"), QStringLiteral("# Концепция и подход\nТекст.\n"));
        const ToolResult r = bed.run(QStringLiteral("write_style"), textInput(styleText(450)));
        QVERIFY(r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("Поръчката е започната преди правилото за единен стил")));
        QVERIFY(!QFile::exists(bed.tpPath(kStyleFile)));
    }

    // The rows run against the two chapters that rewriteRefused writes. They go from an address
    // that can't be resolved, through a section without text of its own, to a new text that is not
    // acceptable.
    void rewriteRefused_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("message");
        const QString text = QStringLiteral("Нов текст.");
        QTest::newRow("no chapter 7") << rewriteInput(QStringLiteral("7"), QString(), text)
                                      << QStringLiteral("Няма глава „7“ — създава се с create_chapter.");
        // A reference without a number is echoed as it was given, with no attempt to guess a
        // chapter.
        QTest::newRow("no chapter reference") << rewriteInput(QStringLiteral("глава"), QString(), text)
                                              << QStringLiteral("Няма глава „глава“ — създава се с create_chapter.");
        // The section consists of blanks and a full stop, and nothing is left of it after the
        // clean-up. It therefore counts as not given, and podrazdeli without a section would mean
        // the whole chapter.
        QTest::newRow("podrazdeli without a section")
            << rewriteInput(QStringLiteral("3"), QStringLiteral(" . "), text, true)
            << QStringLiteral("podrazdeli иска номер на раздел — цяла глава не се пренаписва наведнъж.");
        // All three spellings have to reach tp/glava-03, which the message proves by giving the
        // full name. Section 3.9 doesn't exist, so the row ends before the text is looked at.
        for (const char *ref : {"03", "glava-3", "tp/glava-3"})
            QTest::newRow(ref) << rewriteInput(QString::fromUtf8(ref), QStringLiteral("3.9"), text)
                               << QStringLiteral("В „tp/glava-03“ няма раздел 3.9 — номерата са в "
                                                 "съдържанието на главата (read_document).");
        // The blanks and trailing full stops are removed, leaving 3.1. Its heading is followed at
        // once by a deeper one, so there is no text of its own to replace.
        QTest::newRow("text only in subsections")
            << rewriteInput(QStringLiteral("3"), QStringLiteral(" 3.1.. "), text)
            << QStringLiteral("Под заглавието на раздел 3.1 „Екип“ няма текст за пренаписване (текстът е в "
                              "подразделите му — пренапиши тях или подай podrazdeli: true).");
        // No section means the text before the first heading, and chapter 2 has none because it
        // starts with a heading.
        QTest::newRow("chapter begins with a heading")
            << rewriteInput(QStringLiteral("2"), QString(), text)
            << QStringLiteral("Под заглавието на текстът преди първото заглавие няма текст за пренаписване "
                              "(текстът е в подразделите му — пренапиши тях или подай podrazdeli: true).");
        // A first line repeating the section's heading is dropped from the input, whatever the
        // blanks around it. Here nothing remains after that, and an empty text must not delete the
        // section.
        QTest::newRow("only the heading line")
            << rewriteInput(QStringLiteral("2"), QStringLiteral("2.1"), QStringLiteral("\n  ## Изкоп \n\n"))
            << QStringLiteral("Текстът е празен — раздел се маха с edit_chapter, не с пренаписване.");
        QTest::newRow("too long") << rewriteInput(QStringLiteral("2"), QStringLiteral("2.1"), QString(200001, 'a'))
                                  << QStringLiteral("Текстът е 200001 знака — подай раздела на части.");
        // The sentence equals the old one, so the missing picture line is the sole difference. The
        // test slot appends that picture to the chapter's end, which puts it in section 2.2.
        QTest::newRow("picture dropped")
            << rewriteInput(QStringLiteral("2"), QStringLiteral("2.2"), QStringLiteral("Насипът се уплътнява."))
            << QStringLiteral("Пренаписването на раздел 2.2 „Насип“ не е записано:\n- липсват 1 снимка/схема: "
                              "snimki/nasip.png — редът „![надпис](път)“ остава под стъпката, която показва "
                              "(отпада само с „<!-- неприложимо: снимка <път> — причина -->“)\nПодай текста "
                              "наново с поправеното; старият текст е в главата (read_document с section).");
    }

    void rewriteRefused()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, message);
        StyleBed bed;
        bed.writeDoc(QStringLiteral("tp/glava-03"), kChapter3);
        // The picture line follows the text of the last section directly, so it belongs to 2.2 and
        // leaves 2.1 unchanged.
        const QString chapter2 = earthworks(kDigSentence) + QStringLiteral("![Насип](snimki/nasip.png)\n");
        bed.writeDoc(QStringLiteral("tp/glava-02"), chapter2);
        const ToolResult r = bed.run(QStringLiteral("rewrite_section"), input);
        QVERIFY(r.isError);
        QCOMPARE(r.text, message);
        // Both chapters are checked, whichever the row addresses, so a write that went to the
        // wrong chapter would show too.
        QCOMPARE(bed.version(QStringLiteral("tp/glava-02")), 1);
        QCOMPARE(bed.version(QStringLiteral("tp/glava-03")), 1);
    }

    // The title and the name of the written document are worked out from the input alone. The
    // short reference becomes the full document name, and the section loses its blanks.
    void rewriteTitle()
    {
        StyleBed bed;
        const Tool *tool = bed.registry.find(QStringLiteral("rewrite_section"));
        QVERIFY(tool);
        QCOMPARE(tool->title(rewriteInput(QStringLiteral("glava-3"), QStringLiteral(" 3.1 "), QString())),
                 QStringLiteral("Пренаписва tp/glava-03 › 3.1 в стила на ТП"));
        // Just the order id is set: the document name must be found without a store. It carries
        // the order id in front, so equal chapters of two orders have different names.
        ToolContext c;
        c.orderId = bed.order;
        QCOMPARE(tool->writesDocument(rewriteInput(QStringLiteral("3"), QString(), QString()), c),
                 bed.order + QStringLiteral("/tp/glava-03"));
    }

    // Checks the exact layout of an accepted rewrite. The repeated heading and outer blank lines
    // of the input disappear, and the tool sets one blank line after the heading and one before
    // the next.
    void rewriteSection()
    {
        StyleBed bed;
        // The extra line break leaves two blank lines before the next heading. They count as part
        // of the old body, which is why the old size below is the sentence plus 2, while the new
        // size is that of the trimmed text.
        bed.writeDoc(QStringLiteral("tp/glava-02"), earthworks(kDigSentence + QStringLiteral("\n")));
        const QString retold = QStringLiteral("Багерът изпълнява изкопа на дълбочина до проектната кота.");
        const ToolResult r = bed.run(QStringLiteral("rewrite_section"),
                                     rewriteInput(QStringLiteral("2"), QStringLiteral("2.1"),
                                                  QStringLiteral("\n## Изкоп\n\n") + retold + QStringLiteral("\n \n")));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Пренаписан е раздел 2.1 „Изкоп“ (%1 → %2 знака). Глава")
                                       .arg(kDigSentence.size() + 2)
                                       .arg(retold.size())),
                 qPrintable(r.text));
        // The old text has the number 25 and the new one doesn't. That is reported for checking
        // and does not stop the write.
        QVERIFY(r.text.contains(QStringLiteral("\nЗа преглед след пренаписването:\n- изпуснати числа: 25 — "
                                               "провери, че не са от ТС/КСС на тази поръчка")));
        // This bed received no source text, so there is nothing a sentence could be recognised
        // from.
        QVERIFY(!r.text.contains(QStringLiteral("Още е намерен текст")));
        QCOMPARE(bed.doc(QStringLiteral("tp/glava-02")),
                 QStringLiteral("# Земни работи\n\n## Изкоп\n\n%1\n\n## Насип\nНасипът се уплътнява.\n").arg(retold));
    }

    // A retelling that keeps the found text word for word is written, and
    // the report names the block still taken from the source.
    void partlyRetold()
    {
        StyleBed bed;
        QStringList sentences;
        // The number makes the ten sentences differ from each other, and together they form a
        // block long enough to be reported.
        for (int i = 1; i <= 10; ++i)
            sentences << QStringLiteral("Стъпка %1 от изкопа се изпълнява с багер до проектната кота.").arg(i);
        const QString found = sentences.join(QLatin1Char(' '));
        // The found text is stored both as a whole variant and as its section 2.1, before the
        // rewrite that is compared with it.
        bed.writeTpFile(QStringLiteral("stari/baza-412.md"), found);
        bed.writeTpFile(QStringLiteral("stari/baza-412-2.1.md"), QStringLiteral("## Изкоп\n") + found);
        bed.writeDoc(QStringLiteral("tp/glava-02"), earthworks(found));
        const ToolResult r = bed.run(
            QStringLiteral("rewrite_section"),
            rewriteInput(QStringLiteral("2"), QStringLiteral("2.1"),
                         found + QStringLiteral("\nИзкопът се приема от техническия ръководител.")));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.contains(QStringLiteral("\nОще е намерен текст: 2.1 „Изкоп“ — ")), qPrintable(r.text));
        QVERIFY(r.text.endsWith(QStringLiteral(" — пренаписан е само отчасти.")));
    }

    // The word share of 30 % passes and 29 % is refused; a text that breaks
    // the chapter's syntax is refused.
    void rewriteChecks_data()
    {
        QTest::addColumn<QString>("oldBody");
        QTest::addColumn<QString>("newBody");
        QTest::addColumn<QString>("refusal"); // start of the message; empty when written
        // Ten significant words, of which the new text keeps three in another grammatical form: 3
        // / 10 = 30 %. The forms differ, so the words have to be compared by their stems.
        const QString ten = QStringLiteral("изкопа насипа багера валяка бетона арматура кофраж "
                                           "уплътняване пясъка чакъла.");
        // The final full stop is cut off to append seven more words. Of these 17 the longer new
        // text keeps five, and 5 / 17 = 29.4 is shown as 29 %.
        const QString seventeen = ten.chopped(1) + QStringLiteral(" тръбите шахтите капаците "
                                                                  "помпите кабелите стълбовете "
                                                                  "бордюрите.");
        const QString three = QStringLiteral("Изкопът, насипът и багерът.");
        QTest::newRow("30 %") << ten << three << QString();
        QTest::newRow("29 %")
            << seventeen << three + QStringLiteral(" Валякът и бетонът.")
            << QStringLiteral("Пренаписването на раздел 2.1 „Изкоп“ не е записано:\n- новият текст не е "
                              "пренаписване на стария: само 29 % от значещите му думи (термини, "
                              "машини, материали) са в новия — пренаписва се същото съдържание в "
                              "стила на ТП, не се пише друг текст\nПодай текста наново");
        // The old sentence stays whole, so the word share is met. What fails is the ::: line,
        // which no later ::: line closes.
        QTest::newRow("syntax") << kDigSentence << kDigSentence + QStringLiteral("\n::: каре Бележка\nТекст.")
                                << QStringLiteral("Пренаписването не е записано — дава грешка в синтаксиса: ред ");
    }

    void rewriteChecks()
    {
        QFETCH(QString, oldBody);
        QFETCH(QString, newBody);
        QFETCH(QString, refusal);
        StyleBed bed;
        bed.writeDoc(QStringLiteral("tp/glava-02"), earthworks(oldBody));
        const ToolResult r = bed.run(QStringLiteral("rewrite_section"),
                                     rewriteInput(QStringLiteral("2"), QStringLiteral("2.1"), newBody));
        QCOMPARE(r.isError, !refusal.isEmpty());
        // Every text starts with an empty string, so comparing with an empty refusal would prove
        // nothing. The written rows check the opening of the success reply instead.
        QVERIFY2(r.text.startsWith(refusal.isEmpty() ? QStringLiteral("Пренаписан е раздел 2.1") : refusal),
                 qPrintable(r.text));
        QCOMPARE(bed.version(QStringLiteral("tp/glava-02")), refusal.isEmpty() ? 2 : 1);
    }

    // In variant B the guarded write lists what is left to decide.
    void workingListAfterWrite()
    {
        StyleBed bed;
        bed.setParams({QStringLiteral("Вид на ТП: вариант Б")});
        bed.writeDoc(QStringLiteral("tp/glava-02"), earthworks(kDigSentence));
        // Markers and designations are allowed in a chapter, unlike in the style text; they are
        // written and then listed as open work.
        const ToolResult r = bed.run(
            QStringLiteral("rewrite_section"),
            rewriteInput(QStringLiteral("2"), QStringLiteral("2.1"),
                         kDigSentence + QStringLiteral("\nИзкопът се приема ⟦ПРОВЕРИ⟧ от [ЛИЦЕ].")));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.contains(QStringLiteral(
                     "\nОстава за решаване: 1 маркер (ПРОВЕРИ × 1) и 1 обозначение ([ЛИЦЕ] × 1) — на 1 "
                     "ред. ")),
                 qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("\n- ред 6: Изкопът се приема ⟦ПРОВЕРИ⟧ от [ЛИЦЕ].")));
    }

    void foreignLineRefused()
    {
        StyleBed bed;
        bed.writeDoc(QStringLiteral("tp/glava-02"), earthworks(kDigSentence));
        // The old sentence is kept, so the line about the contract is the one thing that can be
        // refused. The message quotes it, and the chapter stays at its first version.
        const ToolResult r = bed.run(
            QStringLiteral("rewrite_section"),
            rewriteInput(QStringLiteral("2"), QStringLiteral("2.1"),
                         kDigSentence + QStringLiteral("\nИзкопът се изпълнява по договор ФИДИК.")));
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral("Пренаписването не е записано — оставя чуждо съдържание: „")),
                 qPrintable(r.text));
        QCOMPARE(bed.version(QStringLiteral("tp/glava-02")), 1);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc file has to be included
// after it.
ZMO_TEST(TestStyleTools)
#include "tst_styletools.moc"
