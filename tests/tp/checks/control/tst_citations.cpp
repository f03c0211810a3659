// Citations of acts, durations, the contract's defect deadlines and the
// heading that treats a topic of the map.
#include "controlfixture.h"

#include "domains/tp/chapters/normcitations.h"
#include "support/testmain.h"

class TestCitations : public QObject
{
    Q_OBJECT
private slots:
    void citations_data();
    void citations();
    void durations_data();
    void durations();
    void defectDeadlines();
    void topicSection_data();
    void topicSection();
};

// The position counts from 0 to the first character of the citation, prefix included: "БДС" in the
// first row starts at 9, after "Бетон по ".
void TestCitations::citations_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found"); // "key@pos"
    QTest::newRow("БДС EN once") << "Бетон по БДС EN 206." << QStringList { "std:206@9" };
    // A single blank joins "БДС EN" into one citation. With two blanks each prefix is found for
    // itself, at 0 and at 5, both with the key of the same number.
    QTest::newRow("two blanks give two") << "БДС  EN 206" << QStringList { "std:206@0", "std:206@5" };
    QTest::newRow("letter before EN") << "PREN 13790" << QStringList();
    // Only the year of the date goes into the key, giving the same form as a number with a slash
    // and a year.
    QTest::newRow("ordinance with date") << "Наредба № 3 от 31.07.2003" << QStringList { "nar:3/2003@0" };
    QTest::newRow("ordinance without year") << "Наредба № 7" << QStringList { "nar:7@0" };
    QTest::newRow("ordinance with slash year") << "Наредба № 15/2005" << QStringList { "nar:15/2005@0" };
    // The letters of the number are raised to capitals, so both spellings share one key.
    QTest::newRow("ordinance in lower case") << "наредба № рд-02-20-1" << QStringList { "nar:РД-02-20-1@0" };
    QTest::newRow("regulation")
        << "Регламент (ЕС) № 305/2011 на Европейския парламент и на Съвета"
        << QStringList { "reg:305/2011@0" };
    QTest::newRow("directive") << "директива 2010/31/ЕС" << QStringList { "dir:2010/31@0" };
    // Citations of different forms are merged by position, and a repeated key stays in the list.
    // The key holds the number without the prefix, so "EN ISO 9001" and "BDS 9001" are both
    // std:9001.
    QTest::newRow("text order across forms")
        << "EN ISO 9001, после Наредба № 2 и BDS 9001"
        << QStringList { "std:9001@0", "nar:2@19", "std:9001@33" };
    QTest::newRow("none") << "Без цитати." << QStringList();
}

void TestCitations::citations()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QStringList got;
    for (const tp::NormCitation &c : tp::normCitations(text))
        got << c.key + QLatin1Char('@') + QString::number(c.pos);
    QCOMPARE(got, found);
}

// A key is number|kind|unit, and the kind is empty when the text has none. Each key is listed
// once, in the order of the text.
void TestCitations::durations_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("repeated duration")
        << "в срок от 5 работни дни, но не повече от 5 работни дни" << QStringList { "5|работни|дни" };
    // "дена" is turned into "дни", so the two spellings fall together into one key.
    QTest::newRow("дена and дни alike") << "5 дена; 5 дни" << QStringList { "5||дни" };
    QTest::newRow("hours first") << "48 часа; 2 дни" << QStringList { "48||часа", "2||дни" };
    QTest::newRow("bracketed words skipped")
        << "10 (десет) работни дни" << QStringList { "10|работни|дни" };
    // Words are lowered and "час" becomes "часа", but the number stays as written: 007 is not the
    // same key as 7.
    QTest::newRow("capitals, leading zeros")
        << "007 Календарни ДНИ и 1 час" << QStringList { "007|календарни|дни", "1||часа" };
    // "денонощия" begins like a unit but goes on, so it must not be cut down to days.
    QTest::newRow("word going on") << "3 денонощия" << QStringList();
}

void TestCitations::durations()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    QCOMPARE(tp::durationKeys(text), keys);
}

void TestCitations::defectDeadlines()
{
    // Five sentences with a term. Two are expected: the repair in 5 working days and the reaction
    // in 48 hours. The payment in 30 days is not about defects, the fourth sentence repeats the
    // key of the first, and the last does not name the contractor.
    const QString contract = QStringLiteral(
        "Чл. 5. Изпълнителят  отстранява дефектите в срок от 5 работни дни. Възложителят плаща в "
        "срок от 30 дни. При рекламация изпълнителят реагира в 48 часа; Недостатъците се "
        "отстраняват от изпълнителя до 5 работни дни.\nДефектите се описват в протокол в 3 дни.");
    const QList<tp::DefectDeadline> deadlines = tp::contractDefectDeadlines(contract);
    QCOMPARE(deadlines.size(), 2);
    QCOMPARE(deadlines.at(0).key, QStringLiteral("5|работни|дни"));
    // The double blank of the contract is folded, and "Чл. 5." is not part of the sentence.
    QCOMPARE(deadlines.at(0).sentence,
        QStringLiteral("Изпълнителят отстранява дефектите в срок от 5 работни дни."));
    QCOMPARE(deadlines.at(1).key, QStringLiteral("48||часа"));
    // A semicolon ends a sentence too and stays with it.
    QCOMPARE(deadlines.at(1).sentence,
        QStringLiteral("При рекламация изпълнителят реагира в 48 часа;"));
    // A duty to repair without a duration gives no deadline.
    QVERIFY(tp::contractDefectDeadlines(QStringLiteral("Изпълнителят отстранява дефектите.")).isEmpty());
}

// The score is the number of shared stems divided by the smaller stem count of topic and heading.
// "Контрол бетона температура" shares 2 with a topic of 5 stems: 2 / 3, enough. The heading of ten
// words also shares 2, but 2 / 5 is too little.
void TestCitations::topicSection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("heading"); // "title@line"; empty for none
    const QString p = QStringLiteral("\n\nтекст.\n\n");
    QTest::newRow("one stem each") << "# Глава" + p + "## Бетониране на плочи" + p << "Бетонирането"
                                   << "Бетониране на плочи@5";
    // Words this short give no stems, so even identical text does not match.
    QTest::newRow("short words only") << "# Глава" + p + "## На от до" + p << "на от до" << "";
    QTest::newRow("one different stem") << "# Глава" + p + "## Кофраж" + p << "Армировка" << "";
    // The level 1 heading is the requirement itself and is never offered as the section for a
    // topic.
    QTest::newRow("requirement heading skipped") << "# Бетониране" + p << "Бетониране" << "";
    QTest::newRow("two of three stems qualify")
        << "# Глава" + p + "## Контрол бетона температура" + p
        << "Контрол качеството бетона армировката кофража" << "Контрол бетона температура@5";
    QTest::newRow("two of five stems do not")
        << "# Глава" + p
            + "## Контрол бетона доставка приемане полагане уплътняване грижи транспорт помпа "
              "вибратор"
            + p
        << "Контрол качеството бетона армировката кофража" << "";
    QTest::newRow("equal ratio, more stems wins")
        << "# Глава" + p + "## Контрол на бетона" + p + "## Контрол качеството бетона" + p
        << "Контрол качеството бетона армировката кофража" << "Контрол качеството бетона@9";
    QTest::newRow("higher ratio wins")
        << "# Глава" + p + "## Контрол бетона температура" + p + "## Контрол на бетона" + p
        << "Контрол качеството бетона армировката кофража" << "Контрол на бетона@9";
    // Both share the same two stems; neither word order nor heading level breaks the tie, only the
    // position.
    QTest::newRow("full tie keeps the earlier")
        << "# Глава" + p + "## Контрол на бетона" + p + "### Бетона контрол" + p
        << "Контрол качеството бетона армировката кофража" << "Контрол на бетона@5";
}

void TestCitations::topicSection()
{
    QFETCH(QString, text);
    QFETCH(QString, topic);
    QFETCH(QString, heading);
    const std::optional<tp::OutlineEntry> found
        = tp::matchTopicSection(tp::parseChapter(text, 1), topic);
    // No match becomes a null QString, which compares equal to the empty text in the rows.
    QCOMPARE(found ? found->title + QLatin1Char('@') + QString::number(found->line) : QString(), heading);
}

ZMO_TEST(TestCitations)
#include "tst_citations.moc"
