/*
 * Tests for the proposal map, a text with ## chapters, „key: value“ lines and topics that point to
 * their sources after an arrow. tp::parseMapSource is tested alone on single sources, then
 * tp::parseMap on whole texts for its findings, its messages and the structure it builds. Parsing
 * goes on after a mistake: problems are collected as issues with the line they belong to, so one
 * text can show several. The tables compare short forms, "line code" for issues and a joined
 * string for sources.
 */
#include "chaptertestutil.h"
#include "domains/tp/documents/proposalmap.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// "kind ref docId section variant" of each source, the short form the tables compare.
QStringList sourceForms(const QList<tp::MapSource> &sources)
{
    // A base source gives „основа|tp/osnova-03 › 3.3|tp/osnova-03|3.3.|0“ and a variant
    // „база|412|||412“. Fields that a kind does not use stay empty, and the variant is then 0, so
    // a stray value shows up in the comparison.
    QStringList out;
    for (const tp::MapSource &s : sources)
        out << QStringLiteral("%1|%2|%3|%4|%5").arg(s.kind, s.ref, s.docId, s.section).arg(s.variant);
    return out;
}

} // namespace

class TestMap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void source_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("form"); // empty when refused
        QTest::addColumn<QString>("error");
        // The %1 is filled in by each row with the part after the colon, because that is what the
        // message quotes, not the whole source.
        const QString baseError = QStringLiteral(
            "основа: очаква се tp/osnova-NN и по избор раздел, напр. „tp/osnova-03 › 3.3“ (дадено: „%1“)");
        const QString variantError = QStringLiteral(
            "база: очаква се номерът на варианта (от search_base), напр. „база: 412“; няколко "
            "варианта — „база: 412; база: 415“ (дадено: „%1“)");
        // The section is stored with a point at its end whether or not it was typed: 3.3 here and
        // 3.3. in the next row both give „3.3.“. The reference keeps the wording as typed.
        QTest::newRow("base with section") << "основа: tp/osnova-03 › 3.3"
                                           << "основа|tp/osnova-03 › 3.3|tp/osnova-03|3.3.|0" << "";
        QTest::newRow("base, word and point") << "основа: tp/osnova-03 раздел 3.3."
                                              << "основа|tp/osnova-03 раздел 3.3.|tp/osnova-03|3.3.|0"
                                              << "";
        QTest::newRow("base without section") << "основа: tp/osnova-03"
                                              << "основа|tp/osnova-03|tp/osnova-03||0" << "";
        // The kind may be in capitals and is stored in lower case. The document id is stricter:
        // the rows below refuse capitals and a single digit in it.
        QTest::newRow("kind in capitals") << "  Основа: tp/osnova-02 › 4 "
                                          << "основа|tp/osnova-02 › 4|tp/osnova-02|4.|0" << "";
        QTest::newRow("one-digit base") << "основа: tp/osnova-3" << "" << baseError.arg("tp/osnova-3");
        QTest::newRow("base in capitals") << "основа: TP/osnova-03" << ""
                                          << baseError.arg("TP/osnova-03");
        QTest::newRow("variant") << "база: 412" << "база|412|||412" << "";
        QTest::newRow("variant without colon") << "база 412" << "база|412|||412" << "";
        // Brackets and a comment after a dash are allowed around the number; they stay in the
        // reference, and only 412 becomes the variant.
        QTest::newRow("variant in brackets, dash comment")
            << "база: [412] — покриви" << "база|[412] — покриви|||412" << "";
        // A digit in the comment makes the source refused, even though 412 could be read from its
        // start.
        QTest::newRow("variant comment with a digit")
            << "база: 412 — 2 етажа" << "" << variantError.arg("412 — 2 етажа");
        // 90 characters go in and the message quotes the first 80.
        QTest::newRow("variant message cut at 80")
            << "база: " + QString(90, QLatin1Char('x')) << ""
            << variantError.arg(QString(80, QLatin1Char('x')));
        QTest::newRow("schedule") << "график: etap-1" << "график|etap-1|||0" << "";
        QTest::newRow("schedule alone") << "график" << ""
                                        << "график: очаква се какво се генерира (напр. etap-1, "
                                           "pozicii, legenda)";
        // The only kind that may stand without anything after it; график alone is refused in the
        // row above.
        QTest::newRow("new alone") << "ново" << "ново||||0" << "";
        QTest::newRow("unknown") << " непознато " << ""
                                 << "непознат източник „непознато“ — допустими са основа:, база:, "
                                    "график:, ново:";
    }
    void source()
    {
        QFETCH(QString, text);
        QFETCH(QString, form);
        QFETCH(QString, error);
        tp::MapSource s;
        QString message;
        const bool ok = tp::parseMapSource(text, &s, &message);
        // The error column decides both checks: an empty text means the source is accepted and
        // that the message stays empty too.
        QCOMPARE(ok, error.isEmpty());
        QCOMPARE(message, error);
        if (ok)
            QCOMPARE(sourceForms({s}).constFirst(), form);
    }

    void findings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("issues");
        const QString chapter = QStringLiteral("## Глава\nизискване: 1\n");
        QTest::newRow("empty") << "" << QStringList{"1 map-empty"};
        QTest::newRow("title only") << "# Карта" << QStringList{"1 map-empty"};
        // A third-level heading and a ## without a title are wrong levels, while a single # is
        // accepted anywhere. The empty ## opens no chapter, or it would also lack a requirement.
        QTest::newRow("levels") << chapter + "- т → ново\n### x\n##\n# заглавие"
                                << QStringList{"4 map-level", "5 map-level"};
        // A value that is no number gives two findings: the line itself, and the chapter that
        // still has no requirement.
        QTest::newRow("requirement in words")
            << "## Глава\nизискване: три\n- т → ново"
            << QStringList{"1 map-no-requirement", "2 map-requirement"};
        QTest::newRow("before the first chapter")
            << "текст\n- т → ново\nизискване: 1\n" + chapter + "- т → ново"
            << QStringList{"1 map-text-first", "2 map-topic-first", "3 map-key-first"};
        QTest::newRow("no topics") << chapter << QStringList{"1 map-no-topics"};
        QTest::newRow("sources") << chapter + "- без стрелка\n- празно →\n- x → график\n"
                                              "- y → основа: tp/osnova-02; непознато"
                                 << QStringList{"3 map-no-source", "4 map-no-source",
                                                "5 map-source", "6 map-source"};
        // That the requirement is absent is known only at the end of the chapter, after the topic
        // was read, yet its finding comes first because issues are ordered by line.
        QTest::newRow("sorted by line")
            << "\n\n\n\n## Глава\n\n- т → база: x"
            << QStringList{"5 map-no-requirement", "7 map-source"};
        QTest::newRow("comments hide their lines")
            << chapter + "<!-- ### a -->\n<!-- начало\n### b\nкрай --> ### c\n### d"
            << QStringList{"1 map-no-topics", "7 map-level"};
    }
    void findings()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, issues);
        QCOMPARE(issueCodes(tp::parseMap(text).issues), issues);
    }

    void messages()
    {
        // Four lines with one finding each. The title has 70 letters to show that the message cuts
        // it at 60.
        const tp::Map m = tp::parseMap(QStringLiteral("бележка: x\n## %1\n- без стрелка\n- празно →")
                                           .arg(QString(70, QChar(u'Г'))));
        const QString title60(60, QChar(u'Г'));
        QCOMPARE(issueMessage(m.issues, "map-key-first"),
                 QStringLiteral("„бележка:“ преди първата глава (##)."));
        QCOMPARE(issueMessage(m.issues, "map-no-requirement"),
                 QStringLiteral("Главата „%1“ няма „изискване: N“.").arg(title60));
        QCOMPARE(m.issues.at(2).message,
                 QStringLiteral("Темата „без стрелка“ няма източник: „тема → основа: … | база: … | "
                                "график: … | ново: …“."));
        QCOMPARE(m.issues.at(3).message, QStringLiteral("Темата „празно“ няма източник."));
        // All four findings are errors; the messages above are reached by code for the first two
        // and by position for the others.
        QCOMPARE(m.errors(), 4);
        QCOMPARE(m.warnings(), 0);
    }

    void structure()
    {
        // The numbers beside the strings are the lines of the text, which the expected values
        // below refer to. The first line ends in \r\n and must count as one line like the others.
        const tp::Map m = tp::parseMap(
            QStringLiteral("# Карта\r\n"                                                   // 1
                           "## Качество\n"                                                 // 2
                           "Изискване : 2 (подточки 1 и 2)\n"                              // 3
                           "основа: tp/osnova-01 › 2\n"                                    // 4
                           "бележка:\n"                                                    // 5
                           "изискване 2\n"                                                 // 6
                           "- Качество → база: 412 (покриви), 415 и 420; основа: tp/osnova-01 раздел 2.1\n"
                           " * Под → ново: текст\n"                                        // 8
                           "  • Две -> график: etap-1\n"                                   // 9
                           "    - Четири → ново\n"                                         // 10
                           "\t- Таб → ново\n"                                              // 11
                           "-Тема\n"                                                       // 12
                           "   ## Втора\n"                                                 // 13
                           "   изискване: 1\n"                                             // 14
                           "## Втора\n"));                                                 // 15
        QCOMPARE(m.chapters.size(), 3);
        const tp::MapChapter &c = m.chapters.at(0);
        QCOMPARE(c.title, QStringLiteral("Качество"));
        QCOMPARE(c.line, 2);
        // The key is accepted with a capital and a blank before the colon, and the number is read
        // without the comment after it.
        QCOMPARE(c.requirement, 2);
        QCOMPARE(sourceForms({c.base}), QStringList{"основа|tp/osnova-01 › 2|tp/osnova-01|2.|0"});
        // An empty note is kept as an empty string. A key without its colon and a dash without a
        // blank after it are no errors; both lines are kept as notes.
        QCOMPARE(c.notes, QStringList({"", "изискване 2", "-Тема"}));
        QCOMPARE(c.topics.size(), 5);
        QCOMPARE(c.topics.at(0).text, QStringLiteral("Качество"));
        QCOMPARE(c.topics.at(0).line, 7);
        // One „база“ with three numbers becomes three sources, each with its own variant, in the
        // order written; the base after the semicolon follows them.
        QCOMPARE(sourceForms(c.topics.at(0).sources),
                 QStringList({"база|412|||412", "база|415|||415", "база|420|||420",
                              "основа|tp/osnova-01 раздел 2.1|tp/osnova-01|2.1.|0"}));
        QList<int> levels;
        for (const tp::MapTopic &t : c.topics)
            levels << t.level;
        // Two blanks make one level and an odd blank is ignored: indents of 0, 1, 2 and 4 give 0,
        // 0, 1 and 2. A tab counts like four blanks.
        QCOMPARE(levels, QList<int>({0, 0, 1, 2, 2}));
        QCOMPARE(c.topics.at(2).text, QStringLiteral("Две"));
        QCOMPARE(m.chapters.at(1).requirement, 1);
        // A heading indented by three blanks still opens a chapter. The next chapter has the same
        // title and stays a separate one.
        QCOMPARE(m.chapters.at(1).line, 13);
        QCOMPARE(m.chapters.at(2).title, QStringLiteral("Втора"));
        QCOMPARE(issueCodes(m.issues), QStringList({"13 map-no-topics", "15 map-no-requirement",
                                                    "15 map-no-topics"}));
    }

    void variantLists_data()
    {
        QTest::addColumn<QString>("after");
        QTest::addColumn<QList<qint64>>("variants");
        // Commas and the word „и“ both separate variants of one source.
        QTest::newRow("comma and и") << "база: 412, 415 и 420" << QList<qint64>{412, 415, 420};
        QTest::newRow("comment then another") << "база: 412 (покриви); база: 415"
                                              << QList<qint64>{412, 415};
        // The kind is in capitals and has no colon, and each number has its own comment in
        // brackets, which is dropped.
        QTest::newRow("comments dropped") << "БАЗА 1 (а), 2 (б)" << QList<qint64>{1, 2};
    }
    void variantLists()
    {
        QFETCH(QString, after);
        QFETCH(QList<qint64>, variants);
        const tp::Map m = tp::parseMap("## Г\nизискване: 1\n- т → " + after);
        // The text around the sources is complete, so an issue here can only come from the row's
        // own sources.
        QVERIFY(m.issues.isEmpty());
        QList<qint64> got;
        for (const tp::MapSource &s : m.chapters.at(0).topics.at(0).sources)
            got << s.variant;
        QCOMPARE(got, variants);
    }
};

ZMO_TEST(TestMap)
#include "tst_proposalmap.moc"
