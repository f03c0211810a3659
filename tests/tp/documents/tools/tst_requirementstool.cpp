/*
 * Puts write_requirements through the executor and checks both what is stored and what is
 * reported. An accepted text becomes a version of the document, and its titles and attributes are
 * then looked up word for word in the attached files, so attachments must be in place before the
 * call. Wording that is not found is only reported. A stale base version, an invalid text, or
 * exclusion grounds among the risks in the fast variant stop the write.
 */
#include "tptoolsbed.h"

#include "support/testmain.h"

#include <QTest>

namespace {

// The base is 0 for the first write and afterwards the version last read, which lets a stale call
// be detected.
QJsonObject requirementsCall(const QString &text, int base)
{
    return QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("base_version"), base}};
}

// A requirement whose title is in the method and whose attributes are not.
QString withAttributes(int count, int longAt = -1)
{
    // The attribute at index longAt becomes one of 209 characters, 9 of prefix and 200 of filler.
    // The default of -1 matches no index, so then they are all short and numbered from 1.
    QStringList attributes;
    for (int i = 0; i < count; ++i)
        attributes << (i == longAt ? QStringLiteral("съставка ") + QString(200, QChar(u'ж'))
                                   : QStringLiteral("съставка номер %1").arg(i + 1));
    return oneRequirement() + QStringLiteral("атрибути: ") + attributes.join(QStringLiteral("; "))
           + QLatin1Char('\n');
}

} // namespace

class TestRequirementsTool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesAndReportsVerbatim()
    {
        TpToolsBed bed;
        bed.setParams({QStringLiteral("Вид на ТП: вариант А")});
        bed.attach(QStringLiteral("методика.txt"), QStringLiteral("Концепция и подход"));
        ToolResult r = bed.run(QStringLiteral("write_requirements"), requirementsCall(oneRequirement(), 0));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The title is the only item to look up, and the attached file contains it, hence 1 of 1.
        QCOMPARE(r.text, QStringLiteral("Записано (версия 1): 1 изисквания, 0 подточки.\n"
                                        "Дословно от входящите документи: 1 от 1."));
        QCOMPARE(r.detail, QStringLiteral("1 изисквания · дословно 1 от 1"));
        QVERIFY(r.lines.isEmpty());

        // A stale version is the store's refusal; the same text again is no new version.
        r = bed.run(QStringLiteral("write_requirements"), requirementsCall(oneRequirement(), 0));
        // The base is still 0 while version 1 is stored, so the call is refused even though its
        // text is identical.
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Документът „Изисквания на методиката“ е променен междувременно (текуща "
                                        "версия 1, прочетена 0). Прочетете го отново и повторете "
                                        "промяната."));
        // With the right base the unchanged text is accepted and the version stays at 1.
        r = bed.run(QStringLiteral("write_requirements"), requirementsCall(oneRequirement(), 1));
        QVERIFY(r.text.startsWith(QStringLiteral("Записано (версия 1):")));
        QCOMPARE(bed.version(QStringLiteral("tp/iziskvania")), 1);
    }

    void listsWhatIsNotVerbatim()
    {
        TpToolsBed bed;
        bed.attach(QStringLiteral("методика.txt"), QStringLiteral("Концепция и подход"));
        // Thirty attributes and the title make 31 items, of which only the title is in the
        // attached file. The first attribute is the long one.
        const ToolResult r =
            bed.run(QStringLiteral("write_requirements"), requirementsCall(withAttributes(30, 0), 0));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("Дословно от входящите документи: 1 от 31.\nНЕ са "
                                               "намерени дословно (сверете с документа и поправете с "
                                               "думите на Възложителя):\n- атрибут „съставка ")));
        // The list stops after 25 entries: the long attribute and numbers 2 to 25. The remaining 5
        // of the 30 are only counted.
        QVERIFY2(r.text.endsWith(QStringLiteral("- атрибут „съставка номер 25“ (ред 1)\n… и още 5")),
                 qPrintable(r.text.right(200)));
        QCOMPARE(r.text.count(QStringLiteral("\n- атрибут")), 25);
        // The long one is quoted by its first 120 characters.
        QVERIFY(r.text.contains(QStringLiteral("съставка ") + QString(111, QChar(u'ж')) + QStringLiteral("“")));
        QCOMPARE(r.detail, QStringLiteral("1 изисквания · дословно 1 от 31"));
        // The card carries a shorter list than the text: 8 lines against 25 entries.
        QCOMPARE(r.lines.size(), 8);
        QCOMPARE(r.lines.at(1), QStringLiteral("- атрибут „съставка номер 2“ (ред 1)"));
    }

    void withoutInputTexts()
    {
        TpToolsBed bed;
        const ToolResult r =
            bed.run(QStringLiteral("write_requirements"), requirementsCall(oneRequirement(), 0));
        // With nothing to compare against, the write still succeeds, and the report says the
        // wording was not checked instead of claiming 0 matches.
        QCOMPARE(r.text, QStringLiteral("Записано (версия 1): 1 изисквания, 0 подточки.\n"
                                        "Няма входящи документи с текст — дословността не е проверена."));
        QCOMPARE(r.detail, QStringLiteral("1 изисквания · дословността не е проверена"));
    }

    // Exclusion grounds among the risks stop only the fast variant.
    void fastVariantCheck_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("refused");
        QTest::newRow("А") << QStringLiteral("вариант А") << false;
        QTest::newRow("Б") << QStringLiteral("вариант Б") << true;
    }
    void fastVariantCheck()
    {
        QFETCH(QString, variant);
        QFETCH(bool, refused);
        TpToolsBed bed;
        bed.setParams({QStringLiteral("Вид на ТП: ") + variant});
        // The risk line describes a participant who fails to present a declaration, which is a
        // ground for exclusion and not a risk of the work.
        const QString text = oneRequirement()
                             + QStringLiteral("рискове:\n- Участник, който не представи декларация\n");
        const ToolResult r = bed.run(QStringLiteral("write_requirements"), requirementsCall(text, 0));
        QCOMPARE(r.isError, refused);
        // The same text is stored as version 1 under variant А and leaves nothing behind under
        // variant Б.
        QCOMPARE(bed.version(QStringLiteral("tp/iziskvania")), refused ? 0 : 1);
        if (refused) {
            QVERIFY(r.text.startsWith(QStringLiteral(
                "Изискванията не са записани:\n- „Участник, който не представи декларация“ (под "
                "„Концепция и подход“) е основание за отстраняване на офертата")));
            QVERIFY(r.text.contains(QStringLiteral("\n„рискове:“ са само рисковете")));
        }
    }

    void refusals()
    {
        TpToolsBed bed;
        ToolContext none;
        // The tool is run directly with an empty context, past the executor, because this refusal
        // needs a chat with no order and the bed has one.
        QCOMPARE(bed.registry.find(QStringLiteral("write_requirements"))
                     ->run(requirementsCall(oneRequirement(), 0), none)
                     .text,
                 QStringLiteral("Този чат не е свързан с поръчка."));
        // The document kind's validation refuses with its line numbers.
        const ToolResult r = bed.run(QStringLiteral("write_requirements"),
                                     requirementsCall(QStringLiteral("Текст без заглавие\n"), 0));
        QVERIFY(r.isError);
        QVERIFY2(r.text.startsWith(QStringLiteral("Документът „Изисквания на методиката“ не е записан: ред ")),
                 qPrintable(r.text));
        // A text refused by validation must not create a first version.
        QCOMPARE(bed.version(QStringLiteral("tp/iziskvania")), 0);
    }
};
ZMO_TEST(TestRequirementsTool)

#include "tst_requirementstool.moc"
