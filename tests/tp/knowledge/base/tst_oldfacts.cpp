// Facts of another object, the old object's name patterns and the citation
// keys of standards and acts.
#include "domains/tp/chapters/normcitations.h"
#include "domains/tp/chapters/oldfacts.h"
#include "support/testmain.h"

class TestOldFacts : public QObject
{
    Q_OBJECT
private slots:
    void findsKinds_data();
    void findsKinds();
    void keepsNamesOnce();
    void oldObjectPatterns_data();
    void oldObjectPatterns();
    void citationKeys_data();
    void citationKeys();
};

void TestOldFacts::findsKinds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<QStringList>("names");
    const auto row
        = [](const char *tag, const char *text, QStringList kinds, QStringList names = {}) {
              QTest::newRow(tag) << QString::fromUtf8(text) << kinds << names;
          };
    // Here and in the next row the date belongs to a cited act or standard, not to the old object,
    // so nothing is reported.
    row("ordinance date", "съгласно Наредба № 2 от 22.03.2004 г.", {});
    row("standard year", "бетон по БДС EN 206 2013 г.", {});
    // The text holds two quantities, but a kind is listed once.
    row("quantity", "Изкоп 1 200 м3 за 12 дни", { "количество" });
    row("days", "в срок от 5 дни", { "количество" });
    row("date", "започва на 12.05.2023", { "дата" });
    row("year with г.", "изпълнено през 2019 г.", { "дата" });
    // A bare year is not taken for a date; the "г." after it, as in the row above, makes the
    // difference.
    row("bare year", "изпълнено през 2019", {});
    row("place", "гр. Перник, ул. „Кракра“", { "място" }, { "Перник", "Кракра" });
    row("firm", "изпълнител „Строй Инвест“ ЕООД", { "фирма" }, { "Строй Инвест" });
    // The firm is recognised, but its two-letter name is not kept.
    row("short firm", "„АБ“ ООД", { "фирма" });
    row("person", "инж. Иван Петров", { "лице" }, { "Иван Петров" });
    row("object", "сграда „Читалище Светлина“", { "обект" }, { "Читалище Светлина" });
    row("project", "изпълнява се по проекта", { "проект" });
    // "по проекта" has to end at a word boundary; this longer word merely begins with the same
    // letters.
    row("longer word", "по проектантски", {});
    // Kinds come in a fixed order and not in that of the text, where the project stands first and
    // the place last.
    row("order of kinds", "по проекта, 5 м2, гр. Перник", { "количество", "място", "проект" },
        { "Перник" });
    row("empty", "", {});
}

void TestOldFacts::findsKinds()
{
    QFETCH(QString, text);
    QFETCH(QStringList, kinds);
    QFETCH(QStringList, names);
    QList<QString> found;
    QCOMPARE(tp::findFacts(text, &found), kinds);
    QCOMPARE(found, names);
    // The list of names is optional, and leaving it out must not change the kinds.
    QCOMPARE(tp::findFacts(text), kinds);
}

void TestOldFacts::keepsNamesOnce()
{
    // The list starts with one name to show that findFacts adds to it: the known name is not
    // repeated, though the text has it twice, and the new one goes to the end.
    QList<QString> names { QStringLiteral("Перник") };
    const QList<QString> kinds
        = tp::findFacts(QStringLiteral("гр. Перник и гр. Радомир, после пак гр. Перник"), &names);
    QCOMPARE(kinds, QList<QString> { QStringLiteral("място") });
    QCOMPARE(names, (QList<QString> { QStringLiteral("Перник"), QStringLiteral("Радомир") }));
}

void TestOldFacts::oldObjectPatterns_data()
{
    // The pattern column is a position in the list, so inserting or moving a pattern means
    // renumbering these rows.
    QTest::addColumn<int>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("match");
    const auto row = [](const char *tag, int pattern, const char *text, const char *match) {
        QTest::newRow(tag) << pattern << QString::fromUtf8(text) << QString::fromUtf8(match);
    };
    row("street", 0, "на ул. „Кракра“ № 12А, вход", "ул. „Кракра“ № 12А");
    row("village", 1, "в с. Мало Бучино е", "с. Мало Бучино");
    // The "с." after another abbreviation is an ordinary preposition before a capitalised word,
    // not a village, so nothing may match.
    row("sentence word", 1, "… съгл. с. Преди началото", "");
    row("municipality", 2, "Община Перник възлага", "Община Перник");
    // The numeral is typed in Cyrillic letters that look Latin; the next row has the Latin ones,
    // and both spellings must match.
    row("plot Cyrillic numeral", 7, "имот УПИ ІХ-123, кв. 5", "УПИ ІХ-123");
    row("plot Latin numeral", 7, "УПИ XII-45.", "УПИ XII-45");
    row("cadastral", 8, "ПИ 68134.4082.123 в", "68134.4082.123");
    // Three numbers joined by dots are not enough: a section number must not pass for a cadastral
    // one.
    row("not cadastral", 8, "раздел 1.2.3 от", "");
    row("quarter number", 9, "в кв. 15 на", "кв. 15");
    row("permit", 12, "Разрешение за строеж № 12/2020 г.", "Разрешение за строеж № 12/2020");
}

void TestOldFacts::oldObjectPatterns()
{
    QFETCH(int, pattern);
    QFETCH(QString, text);
    QFETCH(QString, match);
    // Checked before at(), which needs a valid index, and it also reveals a changed list whose
    // positions may have shifted.
    QCOMPARE(tp::oldObjectPatterns().size(), 13);
    const QRegularExpression &re = tp::oldObjectPatterns().at(pattern);
    QVERIFY(re.isValid());
    // Without a match captured(0) is a null string, which compares equal to the empty expected
    // text.
    QCOMPARE(re.match(text).captured(0), match);
}

void TestOldFacts::citationKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");
    const auto row = [](const char *tag, const char *text, QStringList keys) {
        QTest::newRow(tag) << QString::fromUtf8(text) << keys;
    };
    row("bds en", "бетон по БДС EN 206 и", { "std:206" });
    // With two blanks the single phrase gives two entries under one key; they start at different
    // places, as citationKeys requires.
    row("two blanks", "БДС  EN 206", { "std:206", "std:206" });
    // "EN" inside a longer word does not start a citation.
    row("pren", "PREN 13790", {});
    // The key keeps the number alone, so the same number under different prefixes gives the same
    // key. Repeats are not removed.
    row("iso", "EN ISO 9001 и BDS 9001", { "std:9001", "std:9001" });
    // A full date is reduced to its year, giving the same form of key as the slash notation two
    // rows below.
    row("ordinance date", "Наредба № 2 от 22.03.2004", { "nar:2/2004" });
    row("ordinance", "Наредба № 7", { "nar:7" });
    row("ordinance slash", "Наредба № 15/2005", { "nar:15/2005" });
    // Matching ignores case, and the letters of the number are raised in the key, so both
    // spellings meet in one key.
    row("ordinance lower", "наредба № рд-02-20-1", { "nar:РД-02-20-1" });
    row("regulation", "Регламент (ЕС) № 305/2011 на Европейския парламент и на Съвета",
        { "reg:305/2011" });
    row("directive", "директива 2010/31/ЕС", { "dir:2010/31" });
    // Entries follow the text and are not grouped by the kind of act.
    row("text order", "Наредба № 7 и БДС EN 206", { "nar:7", "std:206" });
}

void TestOldFacts::citationKeys()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    QStringList got;
    int last = -1;
    for (const tp::NormCitation &c : tp::normCitations(text)) {
        got << c.key;
        // Starting from -1 lets a citation at position 0 pass; after that each one must begin
        // strictly later than the one before.
        QVERIFY(c.pos > last);
        // The citation's text has its blanks collapsed while pos refers to the raw text, so the
        // raw tail is simplified before the two are compared.
        QCOMPARE(text.mid(c.pos).simplified().left(c.text.size()), c.text);
        last = c.pos;
    }
    QCOMPARE(got, keys);
}

ZMO_TEST(TestOldFacts)
#include "tst_oldfacts.moc"
