// The text operations of the ready variants.
#include "domains/tp/knowledge/varianttexts.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A slot ending in _data fills a table of rows, and Qt Test runs the slot of the same base name
// once per row. QFETCH reads a column by name and type, so both must match the addColumn call. The
// slots without such a partner build their input in place.
class TestVariantText : public QObject
{
    Q_OBJECT
private slots:
    void facts_data();
    void facts();
    void captions_data();
    void captions();
    void pictures();
    void extractLevels_data();
    void extractLevels();
    void extractMarks();
    void folders();
    void kindClasses_data();
    void kindClasses();
};

void TestVariantText::facts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fact");
    // Takes the text as UTF-8 bytes and decodes it here, so the Cyrillic in the rows reaches the
    // function under test as proper letters.
    const auto row = [](const char *tag, const char *text, bool fact) {
        QTest::newRow(tag) << QString::fromUtf8(text) << fact;
    };
    row("percent", "до 15 %", true);
    // The space between number and sign is optional.
    row("percent tight", "до 15%", true);
    row("area", "общо 1 200 м2 покрив", true);
    row("storeys", "сграда на 3 етажа", true);
    row("days", "за 5 дни", true);
    // A text can count as a fact without any digit: referring to the design is enough here, and so
    // are the client's instructions in the next row.
    row("design", "изпълнява се по проекта", true);
    row("client", "Съгласно указанията на възложителя", true);
    // The unit has to end where the word ends. "5 дни" is a fact, but in "5 дните" the same three
    // letters run on into a longer word, so the row expects false.
    row("letter after unit", "през 5 дните", false);
    row("no digits", "Полагане на бетон с вибриране", false);
}

void TestVariantText::facts()
{
    QFETCH(QString, text);
    QFETCH(bool, fact);
    QCOMPARE(tp::varianti::imaFakt(text), fact);
}

void TestVariantText::captions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *tag, const char *text, const char *expected) {
        QTest::newRow(tag) << QString::fromUtf8(text) << QString::fromUtf8(expected);
    };
    // A caption holding nothing but the label has no content left once the label is dropped, so
    // the placeholder takes its place. The empty caption below ends the same way.
    row("label only", "![ФИГУРА: ](a.png)", "![⟦НАДПИС⟧](a.png)");
    // Only the label word goes; the number and the dash after it stay. In the next row the dash
    // follows the label directly, so it is dropped together with it, and the label is found in
    // lower case too.
    row("numbered", "![Фигура 3 – Кофраж](a.png)", "![3 – Кофраж](a.png)");
    row("lower case", "текст ![фигура - Разрез](b/c.png) още", "текст ![Разрез](b/c.png) още");
    row("empty", "![](a.png)", "![⟦НАДПИС⟧](a.png)");
    // A caption that cites a page of the source is replaced whole, including the usable word
    // "Детайл" before the comma.
    row("source page", "![Детайл, стр. 12 от източника](a.png)", "![⟦НАДПИС⟧](a.png)");
    row("space in path", "![Кофраж](a b.png)", "![Кофраж](a b.png)");
    row("no pictures", "само текст", "само текст");
}

void TestVariantText::captions()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(tp::varianti::nadpisi(text), expected);
}

void TestVariantText::pictures()
{
    const QString text = QStringLiteral("![a](x.png) ![b](y c.png)\n![](x.png)");
    // Paths come back in text order with duplicates kept, so x.png is listed twice, the second
    // time from a picture with an empty caption. The path with a space is left out.
    QCOMPARE(tp::varianti::snimki(text), (QList<QString> { "x.png", "x.png" }));
    // Folding lowers the case and turns a whole run of spaces, tabs and line breaks into one
    // space, so texts that differ only in layout compare equal.
    QCOMPARE(tp::varianti::foldForMatch(QStringLiteral("Бетон \t\n  КЛАС")),
        QStringLiteral("бетон клас"));
}

void TestVariantText::extractLevels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("expected");
    // The shallowest heading moves to the wanted level and the others shift by the same amount: 1
    // becomes 2, so 2 becomes 3 and 3 becomes 4.
    QTest::newRow("level 2") << QStringLiteral("# А\n## Б\n### В\n") << 2
                             << QStringLiteral("## А\n### Б\n#### В\n");
    // The shift is 5 - 2 = 3, which would take the second heading from 4 to 7. Markdown has six
    // levels, so it stops at 6.
    QTest::newRow("capped") << QStringLiteral("## А\n#### Б\n") << 5
                            << QStringLiteral("##### А\n###### Б\n");
    // Level 0 leaves the headings as they are.
    QTest::newRow("kept") << QStringLiteral("## А\n") << 0 << QStringLiteral("## А\n");
    // Without a space after the hash the line is plain text and is not shifted.
    QTest::newRow("no heading") << QStringLiteral("#А\n") << 2 << QStringLiteral("#А\n");
    // The source line is removed, and the result still ends in a single line break even when
    // nothing else remains.
    QTest::newRow("source only") << QStringLiteral("**ИЗТОЧНИК:** Поръчка") << 2
                                 << QStringLiteral("\n");
    // The blank lines after the source line go with it, and so do the closing rule and the white
    // space around it. The heading is at level 1 already, so its shift is 0.
    QTest::newRow("source and rule")
        << QStringLiteral("**ИЗТОЧНИК:** Поръчка\n\n\n# А\nтекст\n\n---\n  ") << 1
        << QStringLiteral("# А\nтекст\n");
}

void TestVariantText::extractLevels()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(QString, expected);
    // Marking is switched on by the last argument, but no row holds a fact or a replacement. That
    // is why text and clean must be equal and the count stays 0.
    const tp::varianti::Izvadka x = tp::varianti::izvadi(text, level, {}, false);
    QCOMPARE(x.text, expected);
    QCOMPARE(x.clean, expected);
    QCOMPARE(x.checkMarks, 0);
}

void TestVariantText::extractMarks()
{
    // The five kinds of block here are treated differently: plain paragraphs can be marked, while
    // the table row with "15 %", the heading with "5 дни" and the picture must stay unmarked.
    const QString text = QStringLiteral(
        "Обект Перник.\n\n  Изкоп 120 м3.\n\n| Изкоп | 15 % |\n\n## Етап 2 с 5 дни\n\n"
        "Обект Перник Юг.\n\n![ФИГУРА](a.png)");
    // One key is the beginning of the other, and QMap yields the shorter one first. The longer key
    // still has to win: replacing "Перник" first would turn "Перник Юг" into "Ямбол Юг".
    const QMap<QString, QString> replacements { { QStringLiteral("Перник"),
                                                    QStringLiteral("Ямбол") },
        { QStringLiteral("Перник Юг"), QStringLiteral("Ямбол Север") } };
    const tp::varianti::Izvadka x = tp::varianti::izvadi(text, 0, replacements, false);
    // The first and the last paragraph are marked although they hold no number, because a name was
    // replaced in them. The mark goes after the indent of the second paragraph, which keeps its
    // two spaces.
    QCOMPARE(x.text,
        QStringLiteral("⟦ПРОВЕРИ⟧ Обект Ямбол.\n\n  ⟦ПРОВЕРИ⟧ Изкоп 120 м3.\n\n"
                       "| Изкоп | 15 % |\n\n## Етап 2 с 5 дни\n\n"
                       "⟦ПРОВЕРИ⟧ Обект Ямбол Север.\n\n![⟦НАДПИС⟧](a.png)\n"));
    QCOMPARE(x.checkMarks, 3);
    // The clean text keeps the original names; replacements go only into text.
    QVERIFY(x.clean.contains(QStringLiteral("Обект Перник Юг.")));

    // With the last argument true the names are still replaced, but no marks are written or
    // counted.
    const tp::varianti::Izvadka quiet = tp::varianti::izvadi(text, 0, replacements, true);
    QCOMPARE(quiet.checkMarks, 0);
    QVERIFY(quiet.text.startsWith(QStringLiteral("Обект Ямбол.\n")));

    // A key spanning a blank line is never replaced.
    const tp::varianti::Izvadka apart = tp::varianti::izvadi(
        QStringLiteral("а\n\nб"), 0, { { QStringLiteral("а\n\nб"), QStringLiteral("в") } }, true);
    QCOMPARE(apart.text, QStringLiteral("а\n\nб\n"));
}

void TestVariantText::folders()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(QDir().mkpath(root + QStringLiteral("/karti")));
    QFile list(root + QStringLiteral("/karti/ne-polzvai.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // A hash followed by a space starts a comment, while "#вход" is an entry. Entries are trimmed,
    // which also removes the carriage return, blank lines are skipped, and the repeated name
    // collapses in the set.
    list.write("# коментар\n  #вход\n   \nkarta-1.md\r\nkarta-1.md\n");
    // Closing flushes the buffered text to disk before zabraneni opens the same file.
    list.close();
    QCOMPARE(tp::varianti::zabraneni(root),
        (QSet<QString> { QStringLiteral("#вход"), QStringLiteral("karta-1.md") }));
    QVERIFY(tp::varianti::zabraneni(root + QStringLiteral("/nyama")).isEmpty());

    QCOMPARE(tp::varianti::referencesVKorena(root), QString());
    QVERIFY(QDir().mkpath(root + QStringLiteral("/rabotna-programa-4/references")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/rabotna-programa-5/references")));
    // With two matching folders the one with the higher number is chosen.
    QCOMPARE(tp::varianti::referencesVKorena(root),
        root + QStringLiteral("/rabotna-programa-5/references"));

    // The numbered folders made so far hold "references", not "reference", so the root itself is
    // the only base. This check has to come before the folder below is created.
    QCOMPARE(tp::varianti::baziVKorena(root), QList<QString> { root });
    QVERIFY(tp::varianti::baziVKorena(QString()).isEmpty());
    QVERIFY(QDir().mkpath(root + QStringLiteral("/rabotna-programa-3/reference")));
    // value(0) yields an empty string for an empty list, so a missing result fails the comparison
    // instead of stopping the program.
    QCOMPARE(tp::varianti::baziVKorena(root).value(0),
        root + QStringLiteral("/rabotna-programa-3/reference"));
}

void TestVariantText::kindClasses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("classes");
    const auto row = [](const char *tag, const char *text, QStringList classes) {
        QTest::newRow(tag) << QString::fromUtf8(text) << classes;
    };
    row("housing", "Енергийна ефективност на многофамилни жилищни сгради", { "сграда" });
    // One text can belong to several classes, and streets count as "път".
    row("water and streets", "ВиК мрежи и улици", { "вик", "път" });
    // The short class word must stand alone: it is not found at the start of "виктория" or at the
    // end of "обвик".
    row("inside a word", "виктория и обвик", {});
    row("furnishing", "Доставка на обзавеждане", { "доставка" });
}

void TestVariantText::kindClasses()
{
    QFETCH(QString, text);
    QFETCH(QStringList, classes);
    // Compared as sets, so the order of the classes in a row has no meaning.
    const QSet<QString> expected(classes.cbegin(), classes.cend());
    QCOMPARE(tp::varianti::kindClassesOf(text), expected);
}

ZMO_TEST(TestVariantText)
#include "tst_varianttext.moc"
