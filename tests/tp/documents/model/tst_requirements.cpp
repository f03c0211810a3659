/*
 * Pins down how tp::parseRequirements turns the requirements text into items with sub-points,
 * notes and keyed lists, and which issues it reports on the way. Issues are compared as "line
 * code" strings made by issueCodes, so both the position and the order count. Other tests check
 * the stored structure, the exact messages and the title length limit. tp::isScoringText is also
 * tested by itself, since wording about scoring is reported and kept out of the attributes.
 */
#include "chaptertestutil.h"
#include "domains/tp/documents/requirements.h"
#include "support/testmain.h"

#include <QTest>

class TestRequirements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("issues");
        QTest::newRow("empty") << "" << QStringList{"1 no-requirements"};
        QTest::newRow("text first, sorted before no-requirements")
            << "текст" << QStringList{"1 text-first", "1 no-requirements"};
        // The sub-point has no parent yet and is reported, but the "# И" after it still opens a
        // requirement, so no-requirements is absent.
        QTest::newRow("sub-point first") << "## П\n# И" << QStringList{"1 subpoint-first"};
        QTest::newRow("key first") << "Атрибути: схема\n# И" << QStringList{"1 key-first"};
        QTest::newRow("level 3") << "# И\n### x" << QStringList{"2 requirements-level"};
        // Marks followed by nothing or only by spaces are reported at both levels.
        QTest::newRow("marks only") << "# И\n#\n##   " << QStringList{"2 heading-empty", "3 heading-empty"};
        // The blank line does not end the requirement, so the second key is still a repeat, and
        // the issue points at the repeat rather than at the first use.
        QTest::newRow("key repeated")
            << "# И\nатрибути: а\n\nатрибути: б" << QStringList{"4 key-repeated"};
        // Values are split at semicolons only: the comma in "2,5" stays inside its value, which
        // gives one issue and not two.
        QTest::newRow("scoring in a key line")
            << "# И\nатрибути: 2,5 точки; схема" << QStringList{"2 requirement-attribute-scoring"};
        // For a bulleted value the issue points at the bullet's own line, not at the key above it.
        QTest::newRow("scoring in an item")
            << "# И\nатрибути:\n- да / не" << QStringList{"3 requirement-attribute-scoring"};
        // A comment may span lines and hide a heading. Were it read as text, its first line would
        // raise text-first.
        QTest::newRow("comments skipped")
            << "<!-- бележка\n# скрито\n-->\n# И\n<!-- ### x -->" << QStringList();
    }
    void findings()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, issues);
        QCOMPARE(issueCodes(tp::parseRequirements(text).issues), issues);
    }

    void structure()
    {
        // One text covers many rules. The \r must not reach the title, the empty value between
        // semicolons is dropped, and a space before the colon still makes a key. The blank line
        // after "аспекти:" does not end its list.
        const tp::Requirements r = tp::parseRequirements(QStringLiteral("# Изискване\r\n" // 1
                                                                        "пълен текст\n"   // 2
                                                                        "атрибути: график; ; схема\n"
                                                                        "Рискове : закъснение\n"
                                                                        "### дълбоко\n"   // 5
                                                                        "бележка\n"       // 6
                                                                        "## Подточка\n"   // 7
                                                                        "аспекти:\n"      // 8
                                                                        "\n"
                                                                        "- качество\n"    // 10
                                                                        "текст\n"         // 11
                                                                        "- още\n"         // 12
                                                                        "# Второ\n"       // 13
                                                                        "- точка"));      // 14
        QCOMPARE(r.items.size(), 2);
        const tp::Requirement &first = r.items.at(0);
        QCOMPARE(first.title, QStringLiteral("Изискване"));
        QCOMPARE(first.line, 1);
        // The level 3 heading opens nothing, so the "бележка" after it still belongs to the first
        // requirement.
        QCOMPARE(first.notes, QStringList({"пълен текст", "бележка"}));
        QCOMPARE(first.attributes, QStringList({"график", "схема"}));
        QCOMPARE(first.risks, QStringList{"закъснение"});
        QCOMPARE(first.subpoints.size(), 1);
        const tp::Requirement &sub = first.subpoints.at(0);
        QCOMPARE(sub.line, 7);
        QCOMPARE(sub.aspects, QStringList{"качество"});
        // The plain line "текст" closes the aspects list. The bullet after it is therefore a note
        // and keeps its dash, while the bullet before it became an aspect.
        QCOMPARE(sub.notes, QStringList({"текст", "- още"}));
        // A key under a sub-point fills that sub-point only, never its parent.
        QVERIFY(first.aspects.isEmpty());
        QCOMPARE(r.items.at(1).notes, QStringList{"- точка"}); // no key: a note, bullet and all
        // The single error comes from the "### дълбоко" heading.
        QCOMPARE(r.errors(), 1);
        QCOMPARE(r.warnings(), 0);
    }

    void scoringValuesAreNotStored()
    {
        // The bullet follows a key that already has values on its own line and is still taken as a
        // further attribute; that is why "да / не" is reported as well.
        const tp::Requirements r =
            tp::parseRequirements(QStringLiteral("# И\nатрибути: 2,5 точки; схема\n- да / не"));
        QCOMPARE(r.items.at(0).attributes, QStringList{"схема"});
        QCOMPARE(r.issues.size(), 2);
        // In this text the first message carries the full explanation and the second only the
        // short instruction.
        QCOMPARE(r.issues.at(0).message,
                 QStringLiteral("„2,5 точки“ е от начина на оценка в ЦАИС ЕОП, не атрибут на "
                                "съдържанието — махнете го (атрибутите са това, което ТП трябва да "
                                "съдържа; оценката Да/Не се отбелязва в платформата)."));
        QCOMPARE(r.issues.at(1).message,
                 QStringLiteral("„да / не“ е от начина на оценка в ЦАИС ЕОП, не атрибут на "
                                "съдържанието — махнете го."));
    }

    void longTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("offer");
        const QString head40 = QString(40, QChar(u'а'));
        // 40 + 2 + 158 makes a title of 200 characters. The offer is the part before the full
        // stop, without the stop itself.
        QTest::newRow("full stop at 40")
            << head40 + QStringLiteral(". ") + QString(158, QChar(u'б'))
            << QStringLiteral(" („# %1“)").arg(head40);
        // The full stop is at index 170 and the comma at 176, both beyond the 160 characters a
        // title may have, so no shorter title is offered.
        QTest::newRow("comma when no full stop fits")
            << QString(170, QChar(u'в')) + QStringLiteral(". край, ") + QString(20, QChar(u'г'))
            << QString();
        // With no full stop in the title the first comma serves as the cut, even when it leaves
        // only 10 characters.
        QTest::newRow("comma at 10")
            << QString(10, QChar(u'д')) + QStringLiteral(", ") + QString(160, QChar(u'е'))
            << QStringLiteral(" („# %1“)").arg(QString(10, QChar(u'д')));
        // One character over the limit that titleOf160IsFine sets from the other side.
        QTest::newRow("neither") << QString(161, QChar(u'ж')) << QString();
    }
    void longTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, offer);
        const tp::Requirements r = tp::parseRequirements(QStringLiteral("# ") + title);
        QCOMPARE(issueCodes(r.issues), QStringList{"1 requirement-title-long"});
        QCOMPARE(r.items.size(), 1); // still opened
        // The count leaves out the "# " mark. Passing both strings to one arg() call fills them in
        // a single pass, so a percent sign in the offered title would not be taken for a
        // placeholder.
        QCOMPARE(r.issues.at(0).message,
                 QStringLiteral("Заглавието на изискването е целият му текст (%1 знака). „# …“ е "
                                "наименованието на елемента с думите на Възложителя%2, а пълният "
                                "текст — дословно на реда под заглавието; подточките — „## …“.")
                     .arg(QString::number(title.size()), offer));
    }

    void titleOf160IsFine()
    {
        // 160 is the last accepted length. The test also shows that a requirement with a title and
        // nothing else raises no issue.
        const tp::Requirements r = tp::parseRequirements(QStringLiteral("# ") + QString(160, u'а'));
        QVERIFY(r.issues.isEmpty());
    }

    void scoringText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scoring");
        QTest::newRow("оценка тип") << "Оценка тип А" << true;
        QTest::newRow("decimal points") << "3.5 точки" << true;
        QTest::newRow("points word") << "до 20 Точки" << true;
        // Only the whole word "точки" counts, so content that merely mentions points of the
        // schedule is kept.
        QTest::newRow("points inside a word") << "точките на графика" << false;
        QTest::newRow("yes/no") << "  да/ не " << true;
        // Yes/no must be the whole text apart from spaces; with more words after it the text is
        // content.
        QTest::newRow("yes/no with more") << "да / не и още" << false;
        QTest::newRow("възможно отстраняване") << "възможно отстраняване на" << true;
        QTest::newRow("въпрос за прилагане") << "въпрос за прилагане" << true;
        QTest::newRow("content") << "схема на организацията" << false;
    }
    void scoringText()
    {
        QFETCH(QString, text);
        QFETCH(bool, scoring);
        QCOMPARE(tp::isScoringText(text), scoring);
    }
};

ZMO_TEST(TestRequirements)
#include "tst_requirements.moc"
