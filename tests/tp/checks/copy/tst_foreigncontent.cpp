/*
 * Pins how a single line of text is tested for content that does not belong to the order. Each
 * data row hands a line and a list of allowed groups to chuzhdoVRed with a freshly built scope,
 * and the findings are flattened to string lists so that both their content and their order are
 * compared. What counts as foreign depends on the bill, inputs, curb class and expert in that
 * shared scope, so a change there shifts the expected rows. The remaining tests cover the wording
 * of reasons, the cutting of long matches, the marker built from findings, the groups allowed by
 * comments and the shortened key of a name.
 */
#include "domains/tp/checks/foreigncontent.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// A scope with a bill that holds no pipes, inputs naming one chainage, one
// document number and one class, curbs in C20/25 and one key expert.
tp::Obhvat scope()
{
    // The arguments are the bill, the documents, the text of the inputs, whether there is a
    // schedule, the key experts and the object. The inputs write the first class with a Cyrillic
    // letter and a blank, so a row with a Latin letter and no blank can show that both spellings
    // count as one class.
    tp::Obhvat o = tp::obhvatOtTekst(QStringLiteral("Изкоп\nБордюри\n"), QStringLiteral("Договор"),
                                     QStringLiteral("Начало км 12+345. Разрешение за строеж № 15/2019.\n"
                                                    "Бетон С 25/30 за фундаментите, С20/25 за бордюрите."),
                                     false, {QStringLiteral("Ръководител на обекта")}, QString());
    // Ties curbs to 20/25 alone, while the inputs also name 25/30. A class can therefore be known
    // to the order and still be wrong for curbs, which the rows about other elements rely on.
    tp::zadaiKlasove(o, QStringLiteral("Бордюри от бетон С20/25"));
    return o;
}

using Findings = QList<QStringList>; // vid, tekst, pravilno per finding

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, so the two must
// be renamed together. The class is declared in a source file, which is why the moc output is
// included at the end.
class TestChuzhdoVRed : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The column names and types must match the QFETCH calls in line(). An empty third string in a
    // finding means that there is no correct wording to offer instead.
    void line_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<Findings>("findings");
        const QStringList none;
        const QString water = QStringLiteral("Полагане на нов водопровод от PE100 тръби");
        QTest::newRow("blank") << QStringLiteral("   \t") << none << Findings{};
        // The placeholder names a pipe that would be foreign as plain text, so the row shows that
        // text inside the marker brackets is not tested.
        QTest::newRow("markers only") << QStringLiteral("⟦ПОПЪЛНИ: водопровод от PE100⟧ ") << none << Findings{};
        // The line names both a water main and PE100 pipes, yet one finding is expected for the
        // kind, quoting the match that starts first in the line.
        QTest::newRow("work kind: earliest match")
            << water << none << Findings{{QStringLiteral("водопровод"), QStringLiteral("Полагане на нов водопровод"), QString()}};
        // An allowed group and a rule name agree without regard to case when either one begins
        // with the other. That is why the short "вод" and the longer "водопровод и канал" in the
        // next rows also switch the rule off, while "газ" leaves it on.
        QTest::newRow("allowed group") << water << QStringList{QStringLiteral("Водопровод")} << Findings{};
        QTest::newRow("allowed prefix of the rule") << water << QStringList{QStringLiteral("вод")} << Findings{};
        QTest::newRow("allowed longer than the rule")
            << water << QStringList{QStringLiteral("водопровод и канал")} << Findings{};
        QTest::newRow("other allowed group") << water << QStringList{QStringLiteral("газ")}
                                             << Findings{{QStringLiteral("водопровод"), QStringLiteral("Полагане на нов водопровод"), QString()}};
        // The inputs hold 12+345, so just the second chainage is reported. Each number in a line
        // is looked up by itself.
        QTest::newRow("chainage not in the inputs")
            << QStringLiteral("от км 12+345 до км 13+100") << none
            << Findings{{QStringLiteral("километраж"), QStringLiteral("км 13+100"), QString()}};
        // 2+345 occurs as a piece of 12+345 in the inputs. A plain substring search would accept
        // it, so the digit before the match has to count.
        QTest::newRow("chainage inside a longer number")
            << QStringLiteral("на км 2+345") << none
            << Findings{{QStringLiteral("километраж"), QStringLiteral("км 2+345"), QString()}};
        QTest::newRow("document number held") << QStringLiteral("съгласно разрешение за строеж № 15/2019.")
                                              << none << Findings{};
        // The same trap for document numbers: 5/2019 is the tail of 15/2019. The quoted text keeps
        // the full stop that follows the number.
        QTest::newRow("document number inside a longer one")
            << QStringLiteral("съгласно разрешение за строеж № 5/2019.") << none
            << Findings{{QStringLiteral("№ на документ"), QStringLiteral("разрешение за строеж № 5/2019."), QString()}};
        QTest::newRow("class held, Latin letter") << QStringLiteral("бетон C25/30 за плочата") << none << Findings{};
        // The inputs name 25/30 and 20/25 but not 30/37, so this class is foreign whatever element
        // it is used for.
        QTest::newRow("class not held") << QStringLiteral("бетон C30/37 за плочата") << none
                                        << Findings{{QStringLiteral("клас на бетона"), QStringLiteral("C30/37"), QString()}};
        // A lower-case letter followed by a blank is the preposition "with", and 18/35 is the size
        // of the curb, so no class may be read here.
        QTest::newRow("preposition and a size") << QStringLiteral("бордюри с 18/35") << none << Findings{};
        // 25/30 is in the inputs, but the curbs of this scope take 20/25. The finding comes from
        // the pairing of element and class, not from an unknown class.
        QTest::newRow("class of another element")
            << QStringLiteral("Бордюрите се полагат върху бетон C25/30.") << none
            << Findings{{QStringLiteral("клас на бетона"), QStringLiteral("C25/30"), QString()}};
        // 25/30 next to curbs is a finding in the row above. Here it closes a range that starts
        // with the curbs' own 20/25, and the line has to pass.
        QTest::newRow("range ends") << QStringLiteral("бетон от C20/25 до C25/30 за бордюрите") << none << Findings{};
        // The curbs are named at the far end of a long sentence, so the class at its start must
        // not be paired with them.
        QTest::newRow("group word too far")
            << QStringLiteral("Бетон C25/30 се доставя с миксер и се полага на слоеве с дебелина до тридесет сантиметра, бордюрите") << none
            << Findings{};
        // Class findings obey the allowed list as table rules do: "клас" is the beginning of the
        // kind "клас на бетона".
        QTest::newRow("class switched off") << QStringLiteral("Бордюрите върху бетон C25/30.")
                                            << QStringList{QStringLiteral("клас")} << Findings{};
        // This kind of finding fills the third string, with the name that the scope's expert list
        // gives.
        QTest::newRow("expert under another name")
            << QStringLiteral("Техническият ръководител контролира изкопа.") << none
            << Findings{{QStringLiteral("експерт"), QStringLiteral("Техническият ръководител"),
                         QStringLiteral("Ръководител на обекта")}};
        // The line uses the definite form of the listed name. It still matches, so names are not
        // compared letter for letter.
        QTest::newRow("expert as the contract names him")
            << QStringLiteral("Ръководителят на обекта контролира изкопа.") << none << Findings{};
        QTest::newRow("expert switched off") << QStringLiteral("Техническият ръководител контролира.")
                                             << QStringList{QStringLiteral("Експерт")} << Findings{};
        // Slag stands first in the line but second in the result, because findings follow the
        // order of the rules and not the position in the text. The quoted texts may end inside a
        // word, as "Шлак" does.
        QTest::newRow("several rules in table order")
            << QStringLiteral("Шлака под водопроводни тръби, км 99+000") << none
            << Findings{{QStringLiteral("водопровод"), QStringLiteral("водопроводни тръб"), QString()},
                        {QStringLiteral("шлака"), QStringLiteral("Шлак"), QString()},
                        {QStringLiteral("километраж"), QStringLiteral("км 99+000"), QString()}};
    }
    void line()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, allowed);
        QFETCH(Findings, findings);
        Findings got;
        // Only the presence of a reason is checked for each finding here; its exact wording is
        // pinned in reasons().
        for (const tp::ChuzhdoNahodka &n : tp::chuzhdoVRed(line, scope(), allowed, false)) {
            got << QStringList{n.vid, n.tekst, n.pravilno};
            QVERIFY(!n.prichina.isEmpty());
        }
        QCOMPARE(got, findings);
    }

    void reasons()
    {
        // The reason has to name the element and the class the order gives for it, so a reader can
        // correct the line without opening the bill.
        const QList<tp::ChuzhdoNahodka> cls =
            tp::chuzhdoVRed(QStringLiteral("Бордюрите се полагат върху бетон C25/30."), scope(), {});
        QCOMPARE(cls.size(), 1);
        QCOMPARE(cls.first().prichina,
                 QStringLiteral("за бордюри ТС/КСС дават С20/25 — един клас за един елемент навсякъде"));
        // The second expert is added after the scope was built. The reason must list both names,
        // while the marker checked below offers the first one alone.
        tp::Obhvat o = scope();
        o.eksperti << QStringLiteral("Главният инженер");
        const QList<tp::ChuzhdoNahodka> expert =
            tp::chuzhdoVRed(QStringLiteral("Техническият ръководител контролира."), o, {});
        QCOMPARE(expert.size(), 1);
        QCOMPARE(expert.first().prichina,
                 QStringLiteral("по договора ключовият експерт е „Ръководител на обекта“ / „Главният "
                                "инженер“ — едно наименование навсякъде (01, раздел 9)"));
        QCOMPARE(tp::chuzhdMarker(expert),
                 QStringLiteral("⟦ЧУЖДО: експерт „Техническият ръководител“ → „Ръководител на обекта“⟧"));
    }

    // Table-rule texts are cut after 80 characters; the class and expert
    // findings never are.
    void longMatch_data()
    {
        // The fixed words of the match have 9 and 7 characters, so 64 letters between them give
        // exactly 80 and 65 give 81. The limit itself is kept whole and one character more is cut.
        QTest::addColumn<int>("letters");
        QTest::addColumn<bool>("cut");
        QTest::newRow("80 characters") << 64 << false;
        QTest::newRow("81 characters") << 65 << true;
    }
    void longMatch()
    {
        QFETCH(int, letters);
        QFETCH(bool, cut);
        const QString match = QStringLiteral("управител") + QString(letters, QLatin1Char('x'))
                              + QStringLiteral("експерт");
        // The full stop lies outside the match and must not appear in the quoted text. A cut text
        // is 80 characters plus the ellipsis, 81 in all.
        const QList<tp::ChuzhdoNahodka> found = tp::chuzhdoVRed(match + QStringLiteral("."), scope(), {});
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().vid, QStringLiteral("управител като експерт"));
        QCOMPARE(found.first().tekst, cut ? match.left(80) + QStringLiteral("…") : match);
    }

    void marker_data()
    {
        QTest::addColumn<Findings>("findings");
        QTest::addColumn<QString>("marker");
        // An empty list still gives a marker with nothing after the colon, so callers that want no
        // marker must check for findings first.
        QTest::newRow("empty") << Findings{} << QStringLiteral("⟦ЧУЖДО: ⟧");
        // Without a correct name an item is the kind alone, so two different classes collapse into
        // one entry.
        QTest::newRow("same kind once")
            << Findings{{QStringLiteral("клас на бетона"), QStringLiteral("C30/37"), QString()},
                        {QStringLiteral("клас на бетона"), QStringLiteral("C25/30"), QString()}}
            << QStringLiteral("⟦ЧУЖДО: клас на бетона⟧");
        // With a correct name the item carries both names, so two experts stay apart although
        // their kind is the same. Items are joined by a semicolon.
        QTest::newRow("two experts, two items")
            << Findings{{QStringLiteral("експерт"), QStringLiteral("ТР"), QStringLiteral("РО")},
                        {QStringLiteral("експерт"), QStringLiteral("ГИ"), QStringLiteral("РО")},
                        {QStringLiteral("шлака"), QStringLiteral("шлак"), QString()}}
            << QStringLiteral("⟦ЧУЖДО: експерт „ТР“ → „РО“; експерт „ГИ“ → „РО“; шлака⟧");
    }
    void marker()
    {
        QFETCH(Findings, findings);
        QFETCH(QString, marker);
        QList<tp::ChuzhdoNahodka> list;
        // The finding takes its reason before the correct name, so the third string of a row goes
        // into the fourth place.
        for (const QStringList &f : findings)
            list.append({f.at(0), f.at(1), QStringLiteral("причина"), f.at(2)});
        QCOMPARE(tp::chuzhdMarker(list), marker);
    }

    void allowedGroups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("groups");
        // The group ends at the dash that introduces the ground. A long dash, a short dash and a
        // hyphen all work across these rows, and the ground may be left out.
        QTest::newRow("with ground") << QStringLiteral("Текст\n<!-- в обхвата: Водопровод — КСС, поз. 12 -->")
                                     << QStringList{QStringLiteral("Водопровод")};
        QTest::newRow("capitals, no ground") << QStringLiteral("<!-- В ОБХВАТА: Водопровод -->")
                                             << QStringList{QStringLiteral("Водопровод")};
        // A group allowed twice is returned once, in the order of first appearance, and blanks
        // around the comment's parts are optional.
        QTest::newRow("twice, then another")
            << QStringLiteral("<!-- в обхвата: шлака – ТС -->\n<!-- в обхвата: шлака - КСС -->\n"
                              "<!--в обхвата:ОВК-->")
            << QStringList{QStringLiteral("шлака"), QStringLiteral("ОВК")};
        // Nothing is left of the group after trimming, so no entry may result. An empty one would
        // be the beginning of every rule name.
        QTest::newRow("blank group") << QStringLiteral("<!-- в обхвата:   — КСС -->") << QStringList{};
        QTest::newRow("no comment") << QStringLiteral("в обхвата: шлака") << QStringList{};
    }
    void allowedGroups()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, groups);
        QCOMPARE(tp::dopusnatiGrupi(text), groups);
    }

    void nameKey()
    {
        // Each word is put in lower case and cut to five letters, so "обекта" becomes "обект" and
        // grammatical endings drop out. Shorter words stay whole, and extra blanks and the comma
        // disappear.
        QCOMPARE(tp::imeKluch(QStringLiteral("Технически ръководител")), QStringLiteral("техни ръков"));
        QCOMPARE(tp::imeKluch(QStringLiteral(" Ръководител на  обекта,")), QStringLiteral("ръков на обект"));
    }
};
ZMO_TEST(TestChuzhdoVRed)

#include "tst_foreigncontent.moc"
