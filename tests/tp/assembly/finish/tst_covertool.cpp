/*
 * Follows a client's form from the order's inputs to the cover of the proposal. TestObrazec takes
 * the steps one at a time: obrazecNaTP picks the form, uvodOtObrazec turns its text into an
 * introduction, and proveriUvod reports what an introduction lacks against the form. TestSetCover
 * then runs the set_cover tool, which merges its fields into korica.json and answers with the
 * resulting cover and a verdict on the introduction. The form, the introduction expected from it
 * and its one declaration are shared constants and have to be changed together.
 */
#include "domains/tp/assembly/clientform.h"
#include "finishbed.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace covertest {

// A client's form: heading, blank for the participant with its hint, the
// address, one declaration, the place for the proposal, a note and the date.
const QString kForm = QStringLiteral(
    "ОБРАЗЕЦ № 3\n"
    "ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ\n"
    "| от ........................................... |\n"
    "(наименование на участника)\n"
    "УВАЖАЕМИ ДАМИ И ГОСПОДА,\n"
    "1. Декларираме, че сме запознати с документацията за участие и приемаме условията ѝ.\n"
    "Техническото предложение следва да съдържа описание на организацията.\n"
    "Предложението ни е:\n"
    "................................................................\n"
    "Забележка: Участникът следва да представи предложението си.\n"
    "Дата: ........\n");

// What is left of kForm: each line becomes a paragraph, the participant replaces the dots, and the
// table bars, the hint in brackets and the line on what the proposal should contain are gone. It
// stops before the long dotted line, so the note and the date are not in it.
const QString kUvod = QStringLiteral(
    "ОБРАЗЕЦ № 3\n\nТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ\n\nот „Тест ЕООД“\n\nУВАЖАЕМИ ДАМИ И ГОСПОДА,\n\n"
    "1. Декларираме, че сме запознати с документацията за участие и приемаме условията ѝ.\n\n"
    "Предложението ни е:");

// Without the "1. " it has in the form, because the messages quote a line without its number.
const QString kDeclaration =
    QStringLiteral("Декларираме, че сме запознати с документацията за участие и приемаме условията ѝ.");

// Gives an empty object when the file is absent or is not a JSON object, so a failed write shows
// up as empty values in the comparisons.
QJsonObject korica(const FinishBed &bed)
{
    return QJsonDocument::fromJson(bed.readTp(QStringLiteral("korica.json")).toUtf8()).object();
}

} // namespace covertest

// The client's form among the inputs, the introduction built from it and
// checked against it.
class TestObrazec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row lists the inputs in the order they are attached, and the order matters: in the rows
    // where one input beats another, the winner comes second, so it cannot win merely by being
    // first.
    void findForm_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("form");
        // The extra line above the form stops its text from counting, so an input with this text
        // scores by its name alone.
        const QString letterhead = QStringLiteral("Община Бургас\n") + covertest::kForm;
        const QString named = QStringLiteral("Образец техническо предложение");
        QTest::newRow("no inputs") << QStringList() << QStringList() << QString();
        QTest::newRow("not a form") << QStringList{QStringLiteral("указания.txt")}
                                    << QStringList{QStringLiteral("Указания към участниците.")} << QString();
        QTest::newRow("name and text beat name alone")
            << QStringList{named + QStringLiteral(" (1).txt"), named + QStringLiteral(".txt")}
            << QStringList{letterhead, covertest::kForm} << named + QStringLiteral(".txt");
        QTest::newRow("name and text beat text alone")
            << QStringList{QStringLiteral("приложение.txt"), named + QStringLiteral(".txt")}
            << QStringList{covertest::kForm, covertest::kForm} << named + QStringLiteral(".txt");
        // A match by text alone ties with a match by name alone, and the tie goes to the input
        // attached first.
        QTest::newRow("equal scores: the earlier")
            << QStringList{QStringLiteral("приложение.txt"), named + QStringLiteral(".txt")}
            << QStringList{covertest::kForm, letterhead} << QStringLiteral("приложение.txt");
        QTest::newRow("word file scores one more")
            << QStringList{named + QStringLiteral(".txt"), named + QStringLiteral(".docx")}
            << QStringList{covertest::kForm, covertest::kForm} << named + QStringLiteral(".docx");
        // The first line is right, but the phrase stands on the sixth line; in kForm it is on the
        // second. Neither the text nor the file name then makes this a form.
        QTest::newRow("heading phrase too far down")
            << QStringList{QStringLiteral("приложение.txt")}
            << QStringList{QStringLiteral("ОБРАЗЕЦ\n1\n2\n3\n4\nТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ\n")} << QString();
    }

    void findForm()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, texts);
        QFETCH(QString, form);
        FinishBed bed;
        for (qsizetype i = 0; i < names.size(); ++i) {
            // A Word input has to be a real document, so each line of the text becomes a paragraph
            // of its own. Other names are attached as UTF-8 text.
            if (names.at(i).endsWith(QStringLiteral(".docx"))) {
                QList<QPair<QString, QString>> paragraphs;
                for (const QString &line : texts.at(i).split(QLatin1Char('\n')))
                    paragraphs.append({QString(), line});
                bed.attach(names.at(i), makeDocx(paragraphs));
            } else {
                bed.attach(names.at(i), texts.at(i).toUtf8());
            }
        }
        const tp::Obrazec found = tp::obrazecNaTP(bed.store.get(), bed.order);
        QCOMPARE(found.name, form);
        // Name and text go together: either a form was found and both are filled, or both are
        // empty.
        QCOMPARE(found.text.isEmpty(), form.isEmpty());
    }

    void introduction_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("participant");
        QTest::addColumn<QString>("uvod");
        QTest::newRow("filled, hints dropped") << covertest::kForm << QStringLiteral("Тест ЕООД") << covertest::kUvod;
        // An empty participant leaves a visible placeholder in the quotes instead of an empty
        // name.
        QTest::newRow("no participant")
            << QStringLiteral("Образец\nот ......\nДекларираме.") << QString()
            << QStringLiteral("Образец\n\nот „…………“\n\nДекларираме.");
        // A note ends the introduction, so a form that begins with one yields nothing, even though
        // ordinary text follows.
        QTest::newRow("note first") << QStringLiteral("Забележка: попълва се.\nТекст") << QStringLiteral("А")
                                    << QString();
        // With nothing to stop at, the whole text is kept. The blank line in the input does not
        // turn into an extra paragraph.
        QTest::newRow("no fill line, no note")
            << QStringLiteral("Първо\n\nВторо") << QStringLiteral("А") << QStringLiteral("Първо\n\nВторо");
        // A line of dots has to be longer than this to mark the place for the proposal. At
        // nineteen it is kept as a paragraph and the text after it is kept too.
        QTest::newRow("nineteen dots are text")
            << QStringLiteral("Първо\n...................\nВторо") << QStringLiteral("А")
            << QStringLiteral("Първо\n\n...................\n\nВторо");
    }

    void introduction()
    {
        QFETCH(QString, form);
        QFETCH(QString, participant);
        QFETCH(QString, uvod);
        QCOMPARE(tp::uvodOtObrazec(form, participant), uvod);
    }

    void check_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("introduction");
        QTest::addColumn<QStringList>("messages");
        const QString missing = QStringLiteral("Липсва дословно от образеца на Възложителя: „%1“");
        // Ties the two functions together: an introduction built from the form must pass the check
        // against that same form.
        QTest::newRow("built introduction") << covertest::kForm << covertest::kUvod << QStringList();
        // Case, commas and brackets are ignored. The text also stops before the last two words of
        // the declaration and still passes, so the end of a line is not required.
        QTest::newRow("other case and punctuation")
            << covertest::kForm
            << QStringLiteral("декларираме че сме ЗАПОЗНАТИ с документацията (за участие) и приемаме")
            << QStringList();
        // Only the declaration is reported. The title, the salutation and the line on what the
        // proposal should contain are absent as well, but are not demanded.
        QTest::newRow("declaration missing")
            << covertest::kForm << QStringLiteral("ОБРАЗЕЦ № 3 от „Тест ЕООД“")
            << QStringList{missing.arg(covertest::kDeclaration)};
        // 30 words of 5 characters, less the last space, make 149. The message quotes the first
        // 110 and an ellipsis.
        const QString longLine = QStringLiteral("Дума ").repeated(30).trimmed();
        // Two missing lines share one message, joined inside the quotes. The second has 31
        // characters, which is enough to be demanded and short enough to be quoted whole.
        QTest::newRow("long line quoted short")
            << longLine + QStringLiteral("\nПоследен ред е тук, но е кратък") << QString()
            << QStringList{missing.arg(longLine.left(110) + QStringLiteral("…") + QStringLiteral("“; „")
                                       + QStringLiteral("Последен ред е тук, но е кратък"))};
        // The form is too short to demand anything, so only the blanks speak. Runs of full stops
        // and of ellipsis characters both count, and together they give one message.
        QTest::newRow("unfilled place")
            << QStringLiteral("Кратко") << QStringLiteral("Участникът „Тест ЕООД“ с ЕИК ........ и срок ……… дни")
            << QStringList{QStringLiteral("Незапълнено място в текста на образеца („Участникът „Тест ЕООД“ с ЕИК "
                                          "........ и срок ……… дни“) — участник, ЕИК, срок…")};
    }

    void check()
    {
        QFETCH(QString, form);
        QFETCH(QString, introduction);
        QFETCH(QStringList, messages);
        QCOMPARE(tp::proveriUvod(form, introduction), messages);
    }
};

// set_cover: korica.json merged and the answer the model reads.
class TestSetCover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The calls build on one another: each one merges into the korica.json left by the one before,
    // so their order cannot be changed.
    void writesCover()
    {
        FinishBed bed;
        // The participant is not passed to the tool in the first call; the name in the answer
        // comes from these parameters.
        bed.setParams({QStringLiteral("Участник: Тест ЕООД")});
        const ToolResult r = bed.run(QStringLiteral("set_cover"),
                                     {{"obekt", QStringLiteral("Ремонт на ДГ „Слънце“")},
                                      {"zaglavie", QStringLiteral("ТЕХНИЧЕСКО\nПРЕДЛОЖЕНИЕ")},
                                      {"uvod", QStringLiteral("  Първи ред\nвтори ред\n")}});
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The line break in the title becomes a space, while the introduction is only trimmed at
        // its ends and keeps its inner break. The line after the title was not given and is a
        // default.
        QCOMPARE(r.text, QStringLiteral("Корицата е записана:\nОБЕКТ: Ремонт на ДГ „Слънце“\nТЕХНИЧЕСКО "
                                        "ПРЕДЛОЖЕНИЕ\nПРЕДЛОЖЕНИЕ ЗА ИЗПЪЛНЕНИЕ НА ПОРЪЧКАТА\nУчастник: Тест "
                                        "ЕООД\nУвод:\nПърви ред\nвтори ред"));
        QCOMPARE(r.detail, QStringLiteral("Ремонт на ДГ „Слънце“"));
        QCOMPARE(covertest::korica(bed).value("zaglavie").toString(), QStringLiteral("ТЕХНИЧЕСКО ПРЕДЛОЖЕНИЕ"));
        QCOMPARE(covertest::korica(bed).value("uvod").toString(), QStringLiteral("Първи ред\nвтори ред"));

        // Fields not given keep their values; an empty value is stored empty.
        const QString longObject = QStringLiteral("О").repeated(120);
        const ToolResult again = bed.run(QStringLiteral("set_cover"),
                                         {{"obekt", longObject}, {"uchastnik", QString()},
                                          {"prilozhenie", QStringLiteral("Образец № 2")}});
        // The detail is cut to 80 of the 120 characters; the answer itself carries the whole name.
        QCOMPARE(again.detail, longObject.left(80));
        QVERIFY(again.text.contains(QStringLiteral("ОБЕКТ: ") + longObject + QLatin1Char('\n')));
        // The empty participant just stored does not blank the cover: the answer falls back to the
        // one in the parameters. The attachment line goes between the participant and the
        // introduction.
        QVERIFY(again.text.contains(QStringLiteral("\nУчастник: Тест ЕООД\nОбразец № 2\nУвод:\n")));
        const QJsonObject stored = covertest::korica(bed);
        QCOMPARE(stored.value("uvod").toString(), QStringLiteral("Първи ред\nвтори ред"));
        QVERIFY(stored.contains("uchastnik"));
        QCOMPARE(stored.value("uchastnik").toString(), QString());

        // Now both sources are empty, the stored field and the parameter, so the answer says that
        // the participant is not filled in. The call passes no fields and still returns the cover.
        bed.setParams({QStringLiteral("Участник: ")});
        QVERIFY(bed.run(QStringLiteral("set_cover"), {}).text.contains(QStringLiteral("\nУчастник: (не е попълнен)\n")));
    }

    void refusals()
    {
        FinishBed bed;
        // The word as the introduction asks for the text of the client's form, and this order has
        // none. The whole call is refused, so the valid obekt is not stored either and no file
        // appears.
        ToolResult r = bed.run(QStringLiteral("set_cover"), {{"obekt", QStringLiteral("Х")}, {"uvod", QStringLiteral("Образец")}});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Сред входящите няма образец „Техническо предложение“ — подайте текста на увода "
                                        "сами или го оставете празен."));
        QVERIFY(!QFile::exists(bed.tpDir() + QStringLiteral("/korica.json")));

        // A damaged file is kept as it is: its other fields are not dropped.
        bed.writeTp(QStringLiteral("korica.json"), "{\"obekt\": \"Стар\", ");
        r = bed.run(QStringLiteral("set_cover"), {{"obekt", QStringLiteral("Нов")}});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Файлът korica.json е повреден — корицата не е записана."));
        QCOMPARE(bed.readTp(QStringLiteral("korica.json")), QStringLiteral("{\"obekt\": \"Стар\", "));
        // Valid JSON, but an array has no fields to merge into, so it is refused like the damaged
        // file.
        bed.writeTp(QStringLiteral("korica.json"), "[1, 2]");
        QVERIFY(bed.run(QStringLiteral("set_cover"), {{"obekt", QStringLiteral("Нов")}}).isError);

        r = bed.runIn(QStringLiteral("няма-такава"), QStringLiteral("set_cover"), {});
        QCOMPARE(r.text, QStringLiteral("Този чат не е свързан с поръчка."));
    }

    // The answer depends on how the introduction stands against the form: missing, complete, or
    // lacking a declaration. The steps share one korica.json, and the first verdict needs it to be
    // without an introduction.
    void formVerdicts()
    {
        FinishBed bed;
        bed.setParams({QStringLiteral("Участник: Тест ЕООД")});
        const QString name = QStringLiteral("Образец техническо предложение.txt");
        bed.attach(name, covertest::kForm.toUtf8());
        const QString head = QStringLiteral("\nУводът по образеца „%1“").arg(name);

        ToolResult r = bed.run(QStringLiteral("set_cover"), {{"obekt", QStringLiteral("Обект")}});
        QVERIFY(r.text.endsWith(QStringLiteral("\nВНИМАНИЕ: Възложителят е дал образец („%1“), а уводът по него "
                                               "липсва — set_cover с uvod: \"образец\" (или текстът му дословно); "
                                               "главите на ТП са предложението в него.")
                                    .arg(name)));

        // The keyword is replaced by the text built from the form before storing, so korica.json
        // holds the introduction and not the word.
        r = bed.run(QStringLiteral("set_cover"), {{"uvod", QStringLiteral("образец")}});
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(covertest::korica(bed).value("uvod").toString(), covertest::kUvod);
        QVERIFY(r.text.endsWith(head + QStringLiteral(" е пълен (декларациите — дословно).\nУвод:\n") + covertest::kUvod));

        // The participant given in the same call fills the form.
        r = bed.run(QStringLiteral("set_cover"), {{"uvod", QStringLiteral("ОБРАЗЕЦ")}, {"uchastnik", QStringLiteral(" Друг ООД ")}});
        QVERIFY(covertest::korica(bed).value("uvod").toString().contains(QStringLiteral("от „Друг ООД“")));

        // Text of one's own is not refused when it lacks the declaration: the answer lists what is
        // missing and still shows the introduction after it.
        r = bed.run(QStringLiteral("set_cover"), {{"uvod", QStringLiteral("Само обръщение.")}});
        QVERIFY(r.text.endsWith(head + QStringLiteral(":\n- Липсва дословно от образеца на Възложителя: „%1“\nУвод:\n"
                                                      "Само обръщение.")
                                           .arg(covertest::kDeclaration)));
    }
};

ZMO_TEST(TestObrazec)
ZMO_TEST(TestSetCover)
#include "tst_covertool.moc"
