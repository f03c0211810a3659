// Excerpt edits of a chapter: the verbatim, loose and near searches, their
// notes and refusals, and all-or-nothing application.
#include "domains/tp/chapters/excerptedits.h"
#include "support/testmain.h"

#include <QTest>

// Lets QTest carry a list of edits as a data column and hand it back through QFETCH.
Q_DECLARE_METATYPE(QList<tp::Edit>)

namespace {

const QString earthworks = QStringLiteral("# Земни работи\n\nИзкопът се извършва с багер до проектна кота.\n");

// A list with a single edit. With all left false the excerpt has to fit exactly one place in the
// chapter.
QList<tp::Edit> one(const QString &oldText, const QString &newText, bool all = false)
{
    return {tp::Edit{oldText, newText, all}};
}

// Shared middle of the not-found refusals. A row may add a hint after it: where a partial match
// broke off, or the closest line; the three-edit row adds none.
const QString notFoundTail = QStringLiteral(
    "го няма в главата (разлика от 1–2 букви в дума се прощава, по-голяма — не; копирайте откъса от "
    "главата с read_document, вкл. маркерите ⟦…⟧).");

// Stands in for the word list when the words are equal once look-alike letters are folded, so
// there is no pair of words to show.
const QString onlyInCharacters =
    QStringLiteral("само в знаците (латиница/кирилица, препинателни знаци, маркери)");

// The note expected for a near replacement. The edit number is fixed at 1, so it fits rows whose
// near edit comes first; line is where the place lies in the chapter.
QString nearNote(int line, const QString &differences)
{
    return QStringLiteral("Промяна 1 (ред %1): откъсът не е дословен — приложена на единственото близко "
                          "място; разлики: %2.")
        .arg(QString::number(line), differences);
}

} // namespace

// Tests the excerpt edits from the outside in: applied and refused drive tp::applyEdits as a
// whole, while nearMatch, containsLoose, tokenCost and tokens pin down the parts of the inexact
// search, so a failing row in the first two can be traced to a rule in the others.
class TestExcerptEdits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows cover three degrees of matching. Verbatim and loose matches leave no note; a near
    // match, where words or letters differ, must report what it forgave.
    void applied_data()
    {
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<QList<tp::Edit>>("edits");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("notes");

        // The excerpt stops before the full stop, so the chapter's own stop stays behind the new
        // text.
        QTest::newRow("near: one letter wrong")
            << earthworks
            << one("Изкопът се извършва с багар до проектна кота", "Изкопът се извършва с багер до кота 0,00")
            << "# Земни работи\n\nИзкопът се извършва с багер до кота 0,00.\n" << 1
            << QStringList{nearNote(3, "„багар“ → в главата „багер“")};
        // Both places are verbatim, so all replaces them and the count is 2, although there is one
        // edit.
        QTest::newRow("verbatim twice with all")
            << "Бетон B20.\nБетон B20 за плочата.\n" << one("B20", "C16/20", true)
            << "Бетон C16/20.\nБетон C16/20 за плочата.\n" << 2 << QStringList();
        QTest::newRow("straight quotes")
            << "Фирма „Строй“ ЕООД изпълнява.\n" << one("Фирма \"Строй\" ЕООД", "Фирма „Нова“ ЕООД")
            << "Фирма „Нова“ ЕООД изпълнява.\n" << 1 << QStringList();
        QTest::newRow("hyphen for a dash")
            << "Срок – 30 дни.\n" << one("Срок - 30 дни", "Срок – 40 дни") << "Срок – 40 дни.\n" << 1
            << QStringList();
        // Two characters stand for one here, so the replaced range has to be measured in the
        // chapter and not by the length of the excerpt.
        QTest::newRow("<= for ≤") << "Наклон ≤ 2 %.\n" << one("Наклон <= 2 %", "Наклон ≤ 3 %")
                                  << "Наклон ≤ 3 %.\n" << 1 << QStringList();
        // The whole … goes with its word; if a part of the match were left out, punctuation would
        // remain after the new full stop.
        QTest::newRow("... for …") << "Бетон, арматура, кофраж…\n" << one("кофраж...", "кофраж.")
                                   << "Бетон, арматура, кофраж.\n" << 1 << QStringList();
        // One space in the excerpt matches both the double space and the line break. The break
        // lies inside the match, so it disappears with it.
        QTest::newRow("other spacing across lines")
            << "Земните  работи\nзапочват рано.\n" << one("Земните работи започват", "Работите започват")
            << "Работите започват рано.\n" << 1 << QStringList();
        // Unit spelling and the space before it are both forgiven in the search, but the new text
        // goes in exactly as given, with its space.
        QTest::newRow("5 Ом matches 5Ω") << "Заземяване до 5Ω.\n" << one("до 5 Ом", "до 4 Ω")
                                         << "Заземяване до 4 Ω.\n" << 1 << QStringList();
        QTest::newRow("table bars without spaces")
            << "| Дейност | Срок |\n" << one("|Дейност|Срок|", "| Работа | Срок |") << "| Работа | Срок |\n"
            << 1 << QStringList();
        // Chapter, excerpt and new text all come down to LF, so the match can span the line break
        // and no CR reaches the result.
        QTest::newRow("CR LF everywhere")
            << "Ред едно\r\nРед две\r\n" << one("едно\r\nРед", "1\r\nРед") << "Ред 1\nРед две\n" << 1
            << QStringList();
        // An empty list is a success: line ends are still normalised, the count is 0, and the text
        // comes back instead of a null string.
        QTest::newRow("no edits") << "а\r\nб\r\n" << QList<tp::Edit>() << "а\nб\n" << 0 << QStringList();
        QTest::newRow("Latin look-alike in a Cyrillic word")
            << "Бетонът се полага на пластове.\n" << one("Бетонът сe полага", "Бетонът се излива")
            << "Бетонът се излива на пластове.\n" << 1 << QStringList{nearNote(1, onlyInCharacters)};
        // A one-letter word too many is forgiven but named in the note, since dropping it could
        // change the meaning.
        QTest::newRow("short word the chapter lacks")
            << "Изкопът се извършва с багер.\n" << one("Изкопът се извършва и с багер", "Изкопът се извършва ръчно")
            << "Изкопът се извършва ръчно.\n" << 1 << QStringList{nearNote(1, "„и“ го няма в главата")};
        QTest::newRow("short word the excerpt lacks")
            << "Изкопът се извършва с багер.\n" << one("Изкопът се извършва багер", "Изкопът се извършва ръчно")
            << "Изкопът се извършва ръчно.\n" << 1 << QStringList{nearNote(1, "в главата има и „с“")};
        // кафрожа and кофража differ in two letters, which a word of seven letters may.
        QTest::newRow("seven letters, two wrong")
            << "Полага се в кофража.\n" << one("Полага се в кафрожа", "Полага се")
            << "Полага се.\n" << 1 << QStringList{nearNote(1, "„кафрожа“ → в главата „кофража“")};
        // all is accepted on a loose match as long as there is one place; with two places the same
        // kind of edit is refused, see refused_data.
        QTest::newRow("all with one loose place")
            << "Срок – 30 дни.\n" << one("Срок - 30 дни", "Срок – 45 дни", true) << "Срок – 45 дни.\n" << 1
            << QStringList();
        // The marker is not a token, so the token match begins at Бетонът. The place must then
        // grow to the left over the marker, or it would survive in front of the new text.
        QTest::newRow("near place widened over a marker")
            << "Текст ⟦ПРОВЕРИ⟧ Бетонът се полага на пластове.\n"
            << one("⟦ПРОВЕРИ⟧ Бетонът сe полага на", "Бетонът се полага на")
            << "Текст Бетонът се полага на пластове.\n" << 1 << QStringList{nearNote(1, onlyInCharacters)};
        // The hashes are no tokens either. Without the widening the result would read "## ##
        // Изкопни работи" and the heading would be broken.
        QTest::newRow("near place widened over heading hashes")
            << "Увод\n## Земни работи и изкопи\n" << one("## Земни работи и изкопй", "## Изкопни работи")
            << "Увод\n## Изкопни работи\n" << 1
            << QStringList{nearNote(2, "„изкопй“ → в главата „изкопи“")};
    }

    // The outputs start with values a success must treat differently: error has to keep its text,
    // while replaced must be overwritten even when the count is 0.
    void applied()
    {
        QFETCH(QString, chapter);
        QFETCH(QList<tp::Edit>, edits);
        QFETCH(QString, result);
        QFETCH(int, count);
        QFETCH(QStringList, notes);
        QString error = QStringLiteral("untouched");
        int replaced = -1;
        QList<QString> written;
        QCOMPARE(tp::applyEdits(chapter, edits, &error, &replaced, &written), result);
        QCOMPARE(replaced, count);
        QCOMPARE(QStringList(written), notes);
        QCOMPARE(error, QStringLiteral("untouched"));
    }

    // The notes column is the number of near notes that remain after the refusal, not the number
    // of edits that were tried.
    void refused_data()
    {
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<QList<tp::Edit>>("edits");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("notes");

        QTest::newRow("empty excerpt") << earthworks << one("", "x") << "Промяна 1: празен откъс за замяна." << 0;
        QTest::newRow("verbatim twice")
            << "Бетон B20.\nБетон B20 за плочата.\n" << one("Бетон B20", "x")
            << "Промяна 1: откъсът „Бетон B20“ се среща 2 пъти — дайте по-дълъг откъс или all: true." << 0;
        // Two different dashes both match the hyphen, so the place is ambiguous although neither
        // line holds the excerpt verbatim.
        QTest::newRow("loose twice")
            << "Срок – 30 дни.\nСрок — 30 дни.\n" << one("Срок - 30 дни", "x")
            << "Промяна 1: откъсът „Срок - 30 дни“ се среща 2 пъти — дайте по-дълъг откъс или all: true." << 0;
        // all does not spread an inexact match over several places; the text has to be copied
        // exactly or the edit split, one for each place.
        QTest::newRow("loose twice with all")
            << "Срок – 30 дни.\nСрок — 30 дни.\n" << one("Срок - 30 дни", "x", true)
            << "Промяна 1: откъсът „Срок - 30 дни“ не е дословен и се среща 2 пъти в неточен вид — all: true "
               "заменя само дословен откъс; копирайте го от главата точно или дайте отделна промяна за всяко "
               "място."
            << 0;
        // Digits are not forgiven, since 2,50 and 2,60 are different levels. The comma splits the
        // number into the tokens 2 and 50, so the hint ends at 2 and sets 50 against 60.
        QTest::newRow("a number differs")
            << "Изкопът се извършва до кота 2,50 м.\n" << one("Изкопът се извършва до кота 2,60 м", "x")
            << "Промяна 1: откъсът „Изкопът се извършва до кота 2,60 м“ " + notFoundTail
                   + " Съвпада до „…извършва до кота 2“; след това в главата (ред 1) е „50“, а в откъса — „60“."
            << 0;
        // One letter off in a three-letter word is already another word: бял and бол do not match.
        QTest::newRow("three-letter word wrong")
            << "Стените се боядисват с бял латекс.\n" << one("Стените се боядисват с бол латекс", "x")
            << "Промяна 1: откъсът „Стените се боядисват с бол латекс“ " + notFoundTail
                   + " Съвпада до „…Стените се боядисват с“; след това в главата (ред 1) е „бял“, а в откъса "
                     "— „бол“."
            << 0;
        // 29 characters of text and 250 points make 279, which is over the 240 that the quoted
        // closest line may show, so the row also covers the cut and its ….
        const QString longLine = QStringLiteral("Бетонната настилка се полага ") + QString(250, QLatin1Char('.'));
        QTest::newRow("two tokens: no near search, closest line")
            << "Увод.\n" + longLine + "\n" << one("Бетонната настилкаа", "x")
            << "Промяна 1: откъсът „Бетонната настилкаа“ " + notFoundTail
                   + " Най-близкото в главата: ред 2: „" + longLine.left(240) + "…“"
            << 0;
        // Five tokens with one misspelt are enough for the near search, but both lines fit equally
        // well and it must not choose between them.
        QTest::newRow("two near places")
            << "Изкопът се извършва с багер.\nИзкопът се извършва с багер.\n"
            << one("Изкопът се извършва с багар", "x")
            << "Промяна 1: откъсът „Изкопът се извършва с багар“ не е дословен и прилича на 2 места в главата "
               "— дайте по-дълъг откъс, копиран от главата."
            << 0;
        // The first edit matches nearly and leaves a note, the second is verbatim and leaves none,
        // the third is not found. The text is dropped as a whole, yet the one note is still
        // reported.
        QTest::newRow("third edit fails, the near note stays")
            << earthworks
            << QList<tp::Edit>{{"Изкопът се извършва с багар", "Изкоп с багер"},
                               {"проектна", "работна"},
                               {"няма такъв текст тук", "x"}}
            << "Промяна 3: откъсът „няма такъв текст тук“ " + notFoundTail << 1;
        // The first edit would succeed alone; the refusal of the second must still give a null
        // result and not a half-changed chapter.
        QTest::newRow("a failing second edit leaves nothing of the first")
            << earthworks << QList<tp::Edit>{{"багер", "булдозер"}, {"", "x"}}
            << "Промяна 2: празен откъс за замяна." << 0;
        // One character over the limit. The count in the message has a space between the
        // thousands.
        QTest::newRow("excerpt over 20 000 characters")
            << earthworks << one(QString(20001, QChar(u'а')), "x")
            << "Промяна 1: откъсът е от 20 001 знака — допустими са до 20 000; разделете промяната на "
               "по-кратки откъси."
            << 0;
        // 19 999 letters and one that differs make exactly 20 000, so the length limit lets the
        // excerpt through. A plain search would compare nearly 20 000 letters at each of about 40
        // 000 starts before failing, some 800 million steps, so the search has to give up. The
        // message quotes the first 70 characters.
        QTest::newRow("loose search over its step limit")
            << QString(60000, QChar(u'а')) << one(QString(19999, QChar(u'а')) + QStringLiteral("б"), "x")
            << "Промяна 1: откъсът „" + QString(70, QChar(u'а'))
                   + "…“ не може да се потърси в неточен вид — търсенето надхвърли лимита си. Копирайте "
                     "откъса от главата дословно или дайте по-кратък."
            << 0;
    }

    // A refusal is told by a null string, which is not the same as an empty chapter. The replaced
    // counter must keep its starting value of -1, so a caller cannot take it for a count.
    void refused()
    {
        QFETCH(QString, chapter);
        QFETCH(QList<tp::Edit>, edits);
        QFETCH(QString, error);
        QFETCH(int, notes);
        QString message;
        int replaced = -1;
        QList<QString> written;
        const QString result = tp::applyEdits(chapter, edits, &message, &replaced, &written);
        QVERIFY(result.isNull());
        QCOMPARE(message, error);
        QCOMPARE(replaced, -1);
        QCOMPARE(written.size(), notes);
        // Null pointers are allowed everywhere.
        QVERIFY(tp::applyEdits(chapter, edits, nullptr, nullptr, nullptr).isNull());
    }

    // The near search alone: how many places, the one place's text and
    // differences, or the hint where a partial match broke off.
    void nearMatch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("excerpt");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QStringList>("differences");
        QTest::addColumn<QString>("hint");
        // Eight tokens with one misspelt. The place ends with the last token, without the
        // chapter's full stop.
        QTest::newRow("one place") << earthworks << "Изкопът се извършва с багар до проектна кота" << 1
                                   << "Изкопът се извършва с багер до проектна кота"
                                   << QStringList{"„багар“ → в главата „багер“"} << "";
        QTest::newRow("five tokens, one misspelt")
            << earthworks << "Изкопът се извършва с багар" << 1 << "Изкопът се извършва с багер"
            << QStringList{"„багар“ → в главата „багер“"} << "";
        QTest::newRow("a Latin look-alike costs nothing")
            << earthworks << "Изкопът се извършв\u0061 с багар" << 1 << "Изкопът се извършва с багер"
            << QStringList{"„багар“ → в главата „багер“"} << "";
        // извършвъ and багар cost 1 each, so the sum of 2 is over the budget, though either one
        // alone would pass.
        QTest::newRow("two misspelt words over a budget of one")
            << earthworks << "Изкопът се извършвъ с багар" << 0 << "" << QStringList() << "";
        // Two words are too little to tell a place apart, so the near search finds nothing even
        // though Изкопът is right.
        QTest::newRow("two tokens") << earthworks << "Изкопът багар" << 0 << "" << QStringList() << "";
    }

    // start and end are offsets into the text with end exclusive. They and the differences are
    // compared when there is exactly one place, since no single place exists otherwise.
    void nearMatch()
    {
        QFETCH(QString, text);
        QFETCH(QString, excerpt);
        QFETCH(int, count);
        QFETCH(QString, place);
        QFETCH(QStringList, differences);
        QFETCH(QString, hint);
        const tp::NearMatch near = tp::nearMatch(text, excerpt);
        QCOMPARE(near.count, count);
        QCOMPARE(near.hint, hint);
        if (count == 1) {
            QCOMPARE(text.mid(near.start, near.end - near.start), place);
            QCOMPARE(near.differences, differences);
        }
    }

    // Column c is a string for ease of writing, but its first character is what gets tested, so it
    // must not be empty.
    void containsLoose_data()
    {
        QTest::addColumn<QString>("s");
        QTest::addColumn<QString>("c");
        QTest::addColumn<bool>("holds");
        QTest::newRow("straight for typographic quote") << "„" << "\"" << true;
        QTest::newRow("guillemet for closing quote") << "«" << "”" << true;
        QTest::newRow("non-breaking hyphen for a dash") << "—" << "\u2011" << true;
        // Quotes fold within their own kind; single and double ones stay apart.
        QTest::newRow("single quotes are not double") << "\"" << "’" << false;
        QTest::newRow("plain character") << "#⟦" << "#" << true;
        QTest::newRow("absent") << "#" << "⟧" << false;
        QTest::newRow("empty string") << "" << "\"" << false;
    }

    void containsLoose()
    {
        QFETCH(QString, s);
        QFETCH(QString, c);
        QFETCH(bool, holds);
        QCOMPARE(tp::containsLoose(s, c.at(0)), holds);
    }

    // The results fall into three: 0 for equal words, 1 for a forgiven misspelling whether one or
    // two letters are off, and 1000 for words that must not match. The last is far over a budget
    // of one, so one such word is enough to rule out a place.
    void tokenCost_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("cost");
        QTest::newRow("equal") << "багер" << "багер" << 0;
        QTest::newRow("five letters, one off") << "багар" << "багер" << 1;
        QTest::newRow("three letters") << "бял" << "бол" << 1000;
        // работи and робота differ in two letters, but six letters allow one; the second is
        // allowed from the seven letters of the next row.
        QTest::newRow("six letters, two off") << "работи" << "робота" << 1000;
        QTest::newRow("seven letters, two off") << "кафрожа" << "кофража" << 1;
        QTest::newRow("eight letters, three off") << "проектна" << "пруактно" << 1000;
        // One character off in a token with digits is another concrete class, not a misspelling.
        QTest::newRow("digits") << "c20" << "c25" << 1000;
        QTest::newRow("lengths too far apart") << "бетон" << "бетонната" << 1000;
        // An added letter counts like a wrong one, so the lengths need not be equal.
        QTest::newRow("one letter added") << "кофраж" << "кофража" << 1;
    }

    void tokenCost()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, cost);
        QCOMPARE(tp::tokenCost(a, b), cost);
        // The cost must not depend on which word comes from the chapter and which from the
        // excerpt.
        QCOMPARE(tp::tokenCost(b, a), cost);
    }

    // Markers are no tokens; a Latin look-alike inside a Cyrillic word is
    // read as its Cyrillic partner, a Latin word stays Latin.
    void tokens()
    {
        // "Бетoн" with a Latin "o"; U+1D7D8 is a digit outside the BMP.
        const QString text = QStringLiteral("Бет\u006Fн ⟦ПРОВЕРИ: клас⟧ C25/30, \U0001D7D8 cap");
        // Each token becomes "norm|written|start-end", so one comparison covers the folded form,
        // the original spelling and the offsets.
        QStringList seen;
        for (const tp::EditToken &t : tp::editTokens(text))
            seen << QStringLiteral("%1|%2|%3-%4").arg(t.norm, t.written).arg(t.start).arg(t.end);
        // Offsets are looked up in the text and not counted by hand; it finds the first
        // occurrence, so a word must not appear earlier in the text.
        const auto at = [&](const char *word) { return int(text.indexOf(QString::fromUtf8(word))); };
        // The slash splits C25/30 into two tokens. The digit outside the BMP takes two UTF-16
        // units, hence start + 2. cap has only letters with Cyrillic look-alikes and still stays
        // Latin, as no Cyrillic letter stands beside them.
        QCOMPARE(seen, (QStringList{
                           QStringLiteral("бетон|Бет\u006Fн|0-5"),
                           QStringLiteral("c25|C25|%1-%2").arg(at("C25")).arg(at("C25") + 3),
                           QStringLiteral("30|30|%1-%2").arg(at("30")).arg(at("30") + 2),
                           QStringLiteral("\U0001D7D8|\U0001D7D8|%1-%2").arg(at("\U0001D7D8")).arg(at("\U0001D7D8") + 2),
                           QStringLiteral("cap|cap|%1-%2").arg(at("cap")).arg(at("cap") + 3),
                       }));
    }
};

ZMO_TEST(TestExcerptEdits)
#include "tst_excerptedits.moc"
