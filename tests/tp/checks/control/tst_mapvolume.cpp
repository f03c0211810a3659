// The volume the map expects of a chapter and its topics, from base chapters
// of the order and variants of the library behind fake base hooks.
#include "controlfixture.h"

#include "domains/tp/knowledge/baseaccess.h"
#include "domains/tp/checks/mapvolume.h"
#include "domains/tp/documentkinds.h"
#include "domains/tp/documents/tpkinds.h"
#include "orders/orderstore.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"

#include <QHash>

namespace {

// An id that isn't in the table reads as a default FakeVariant, with an empty file name and 0
// characters, so unknown ids such as 0 need no branch of their own in the hooks.
struct FakeVariant
{
    QString file;
    int chars = 0; // 0: the base has no text for it
};

// Ten variants: 412 and 414 of a typical theme family whose usual size is
// 9 000, 413 and 416 to 421 of an ordinary file, 415 without text.
const QHash<qint64, FakeVariant> &fakeVariants()
{
    // Built on the first call and then shared by reference, so the text, file and size hooks
    // answer from the same data and can't disagree about a variant.
    static const QHash<qint64, FakeVariant> variants {
        { 412, { QStringLiteral("reference/13-kofrazh.md"), 3000 } },
        { 413, { QStringLiteral("reference/05-obshti.md"), 2000 } },
        { 414, { QStringLiteral("reference/13-kofrazh-2.md"), 12000 } },
        { 415, { QStringLiteral("reference/05-obshti.md"), 0 } },
        { 416, { QStringLiteral("reference/05-obshti.md"), 600 } },
        { 417, { QStringLiteral("reference/05-obshti.md"), 700 } },
        { 418, { QStringLiteral("reference/05-obshti.md"), 800 } },
        { 419, { QStringLiteral("reference/05-obshti.md"), 900 } },
        { 420, { QStringLiteral("reference/05-obshti.md"), 100 } },
        { 421, { QStringLiteral("reference/05-obshti.md"), 200 } },
    };
    return variants;
}

// Installs the fake base for one test and empties the hooks afterwards.
struct FakeBase
{
    // The hooks are global to the program, so a test that needs the base keeps a FakeBase as a
    // local variable. Its destructor clears them even when a failed check returns early.
    FakeBase()
    {
        tp::setBaseVariantText([](qint64 id) {
            const int chars = fakeVariants().value(id).chars;
            // Variant 415 and unknown ids both get a null string, so a variant without text looks
            // the same as a missing one.
            return chars > 0 ? filler(chars) : QString();
        });
        tp::setBaseVariantFile([](qint64 id) { return fakeVariants().value(id).file; });
        tp::setBaseVariantChars([](qint64 id) { return fakeVariants().value(id).chars; });
        // Matching on part of the name gives 13-kofrazh.md and its "-2" supplement the same usual
        // size. A file outside the family answers 0, meaning no usual size.
        tp::setBaseFamilyMedian([](const QString &file) {
            return file.contains(QStringLiteral("13-kofrazh")) ? 9000 : 0;
        });
    }
    ~FakeBase()
    {
        tp::setBaseVariantText({});
        tp::setBaseVariantFile({});
        tp::setBaseVariantChars({});
        tp::setBaseFamilyMedian({});
    }
};

tp::MapSource variant(qint64 n)
{
    tp::MapSource s;
    s.kind = QStringLiteral("база");
    s.ref = QString::number(n);
    s.variant = n;
    return s;
}

// The section is stored with a closing dot while the label keeps the plain number: "3.1" becomes
// section "3.1." and label "tp/osnova-03 › 3.1". With the dot, "3.1." is not a prefix of "3.10.".
tp::MapSource baseSource(const QString &docId, const QString &section = {})
{
    tp::MapSource s;
    s.kind = QStringLiteral("основа");
    s.docId = docId;
    s.section = section.isEmpty() ? QString() : section + QLatin1Char('.');
    s.ref = section.isEmpty() ? docId : docId + QStringLiteral(" › ") + section;
    return s;
}

tp::MapTopic topic(const QString &title, int level, const QList<tp::MapSource> &sources)
{
    tp::MapTopic t;
    t.text = title;
    t.level = level;
    t.sources = sources;
    return t;
}

// The default `own` is an empty source, which stands for a chapter without a base chapter of its
// own.
tp::MapChapter chapterWith(const QList<tp::MapTopic> &topics, const tp::MapSource &own = {})
{
    tp::MapChapter c;
    c.title = QStringLiteral("Организация");
    c.base = own;
    c.topics = topics;
    return c;
}

// "## Раздел N" sections 3.1 to 3.10 of a base chapter, section N holding
// N × 100 characters.
QString sectionText(int n)
{
    return QStringLiteral("## Раздел %1\n\n%2\n\n").arg(QString::number(n), filler(n * 100));
}

// Expected sizes come from the chapter parser rather than from the raw string length, so the tests
// don't have to assume how headings and blank lines count.
int charsOf(const QString &text)
{
    return tp::parseChapter(text, 1).chars;
}

} // namespace

// Lets QList<tp::MapTopic> serve as a test data column, since Qt also handles a QList of a
// declared type. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(tp::MapTopic)

class TestMapVolume : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typicalTheme();
    void baseSections_data();
    void baseSections();
    void ownBase();
    void subtreeAndLabels();
    void withoutBase();

private:
    // The order of the members matters: m_store is initialised from m_root, and on destruction the
    // store goes before its folder does.
    TempDataRoot m_root;
    OrderStore m_store { m_root.ordersDir() };
    QString m_order;
    QString m_osnova3;
};

// Runs once before the other tests, which share this order and only read from it. A test that
// rewrote either document would change the sizes the others expect.
void TestMapVolume::initTestCase()
{
    tp::addDocumentKinds(m_store);
    m_order = m_store.create(QStringLiteral("Поръчка"));
    QVERIFY(!m_order.isEmpty());
    // Kept as a member because baseSections_data() measures the same text for the size of the
    // whole document.
    m_osnova3 = QStringLiteral("# Основа\n\n");
    for (int n = 1; n <= 10; ++n)
        m_osnova3 += sectionText(n);
    QString error;
    QVERIFY2(m_store.writeUnblocked(m_order, QStringLiteral("tp/osnova-03"), m_osnova3,
                 QStringLiteral("тест"), QString(), -1, &error),
        qPrintable(error));
    QVERIFY2(m_store.writeUnblocked(m_order, QStringLiteral("tp/osnova-05"),
                 QStringLiteral("# Друга\n\n") + filler(1500) + QLatin1Char('\n'),
                 QStringLiteral("тест"), QString(), -1, &error),
        qPrintable(error));
}

void TestMapVolume::typicalTheme()
{
    FakeBase fake;
    // Guards the plain numbers below: they hold only if filler text counts exactly as many
    // characters as were asked for.
    QCOMPARE(charsOf(filler(3000)), 3000);
    const tp::MapChapter chapter = chapterWith({
        topic(QStringLiteral("Кофраж"), 0, { variant(412) }),
        topic(QStringLiteral("Кофраж отново"), 0, { variant(412) }),
        topic(QStringLiteral("Голям кофраж"), 0, { variant(414) }),
    });
    const QList<tp::MapTopicVolume> volumes = tp::mapTopicVolumes(&m_store, m_order, chapter);
    QCOMPARE(volumes.size(), 3);
    QCOMPARE(volumes.at(0).title, QStringLiteral("Кофраж"));
    // The variant has 3000 characters, but its family's usual size of 9000 is larger and is
    // counted instead.
    QCOMPARE(volumes.at(0).chars, 9000);
    QVERIFY(volumes.at(0).typicalTheme);
    QCOMPARE(volumes.at(0).sources, QStringLiteral("база 412, обичайно за файл 13-kofrazh ~9000"));
    // A variant counted once in a chapter.
    QCOMPARE(volumes.at(1).chars, 0);
    QCOMPARE(volumes.at(1).sources, QString());
    QVERIFY(!volumes.at(1).typicalTheme);
    // A variant above its family's usual size stands for itself.
    QCOMPARE(volumes.at(2).chars, 12000);
    QCOMPARE(volumes.at(2).sources, QStringLiteral("база 414"));
    QVERIFY(!volumes.at(2).typicalTheme);
    // The total is 9000 + 0 + 12000, so the repeated variant adds nothing here either.
    QCOMPARE(tp::mapChapterChars(&m_store, m_order, chapter), 21000);
}

void TestMapVolume::baseSections_data()
{
    QTest::addColumn<QList<tp::MapTopic>>("topics");
    QTest::addColumn<QList<int>>("chars");
    const QString doc = QStringLiteral("tp/osnova-03");
    const int s1 = charsOf(sectionText(1));
    const int s2 = charsOf(sectionText(2));
    const int s10 = charsOf(sectionText(10));
    const int whole = charsOf(m_osnova3);
    // The section is listed before the document that contains it, so the result can't depend on
    // the wider source coming first.
    QTest::newRow("3 and 3.3 in one topic count 3 only")
        << QList<tp::MapTopic> { topic("А", 0, { baseSource(doc, "3.3"), baseSource(doc, "3") }) }
        << QList<int> { whole };
    QTest::newRow("3.10 is no sub-section of 3.1")
        << QList<tp::MapTopic> { topic("А", 0, { baseSource(doc, "3.1"), baseSource(doc, "3.10") }) }
        << QList<int> { s1 + s10 };
    // Both topics are at level 0, so the first one takes the whole document and nothing is left
    // for the second.
    QTest::newRow("whole document first, then its section")
        << QList<tp::MapTopic> { topic("А", 0, { baseSource(doc) }), topic("Б", 0, { baseSource(doc, "3.2") }) }
        << QList<int> { whole, 0 };
    // The same sources as in the row above, but the second topic is now nested in the first. It
    // keeps its section, and the parent shows the whole document plus that subtree, so s2 appears
    // in both numbers.
    QTest::newRow("deeper section first, whole document still in full")
        << QList<tp::MapTopic> { topic("А", 0, { baseSource(doc) }), topic("Б", 1, { baseSource(doc, "3.2") }) }
        << QList<int> { whole + s2, s2 };
    // The document ends at section 3.10 and tp/osnova-07 is never written. Sources that can't be
    // found count 0, as do the two kinds that have no text behind them.
    QTest::newRow("missing section, document, schedule and new text")
        << QList<tp::MapTopic> { topic("А", 0,
               { baseSource(doc, "3.11"), baseSource(QStringLiteral("tp/osnova-07")),
                   { QStringLiteral("график"), {}, {}, {}, 0 }, { QStringLiteral("ново"), {}, {}, {}, 0 } }) }
        << QList<int> { 0 };
}

void TestMapVolume::baseSections()
{
    QFETCH(QList<tp::MapTopic>, topics);
    QFETCH(QList<int>, chars);
    QList<int> got;
    for (const tp::MapTopicVolume &v : tp::mapTopicVolumes(&m_store, m_order, chapterWith(topics)))
        got << v.chars;
    QCOMPARE(got, chars);
}

void TestMapVolume::ownBase()
{
    const int own = charsOf(m_store.document(m_order, QStringLiteral("tp/osnova-05")));
    const int s2 = charsOf(sectionText(2));
    const tp::MapSource chapterBase = baseSource(QStringLiteral("tp/osnova-05"));
    // A chapter without topics still counts its own base, although there is no topic volume to
    // show it in.
    QCOMPARE(tp::mapChapterChars(&m_store, m_order, chapterWith({}, chapterBase)), own);
    QVERIFY(tp::mapTopicVolumes(&m_store, m_order, chapterWith({}, chapterBase)).isEmpty());
    // A topic naming any section of the chapter's own base takes its place.
    const tp::MapChapter named = chapterWith(
        { topic("А", 0, { baseSource(QStringLiteral("tp/osnova-05"), "2.1") }) }, chapterBase);
    // tp/osnova-05 has no section 2.1, so the topic itself counts 0, yet naming the document is
    // enough to drop the chapter's own base from the total.
    QCOMPARE(tp::mapChapterChars(&m_store, m_order, named), 0);
    const tp::MapChapter other = chapterWith(
        { topic("А", 0, { baseSource(QStringLiteral("tp/osnova-03"), "3.2") }) }, chapterBase);
    QCOMPARE(tp::mapChapterChars(&m_store, m_order, other), own + s2);
    // Starts at a value no size can have, so the comparison below fails if the call leaves it
    // untouched.
    int ownOut = -1;
    const QList<tp::TopicSources> sources
        = tp::topicSourceVolumes(&m_store, m_order, other, &ownOut);
    QCOMPARE(ownOut, own);
    QCOMPARE(sources.size(), 1);
    QCOMPARE(sources.first().labels, QStringList { "tp/osnova-03 › 3.2" });
}

void TestMapVolume::subtreeAndLabels()
{
    FakeBase fake;
    const tp::MapChapter levels = chapterWith({
        topic("А", 0, { variant(413) }),
        topic("Б", 1, { variant(416) }),
        topic("В", 2, { variant(417) }),
        topic("Г", 1, { variant(418) }),
        topic("Д", 0, { variant(419) }),
    });
    QList<int> sums;
    for (const tp::MapTopicVolume &v : tp::mapTopicVolumes(&m_store, m_order, levels))
        sums << v.chars;
    // A topic's number includes the deeper topics that follow it, up to the next one at its own
    // level or above: "Б" takes in "В" (600 + 700 = 1300) but stops at "Г".
    QCOMPARE(sums, (QList<int> { 2000 + 600 + 700 + 800, 600 + 700, 700, 800, 900 }));
    // Each variant counts once in the chapter, giving 5000. Adding up the topic numbers above
    // would give 7800, because nested topics are repeated in their parents.
    QCOMPARE(tp::mapChapterChars(&m_store, m_order, levels), 2000 + 600 + 700 + 800 + 900);

    const tp::MapChapter many = chapterWith({ topic("А", 0,
        { variant(413), variant(416), variant(417), variant(418), variant(419), variant(420),
            variant(421), variant(412) }) });
    const tp::MapTopicVolume v = tp::mapTopicVolumes(&m_store, m_order, many).first();
    // The label shows six of the eight sources and ends in "…". Variant 412 is listed last but
    // still appears, with its usual size, while 420 and 421 are left out.
    QCOMPARE(v.sources,
        QStringLiteral("база 413, база 416, база 417, база 418, база 419, обичайно за файл "
                       "13-kofrazh ~9000 …"));
    // The shortened label doesn't affect the size: all eight sources count, 14300 in total.
    QCOMPARE(v.chars, 2000 + 600 + 700 + 800 + 900 + 100 + 200 + 9000);
    QVERIFY(v.typicalTheme);
}

void TestMapVolume::withoutBase()
{
    const tp::MapChapter chapter = chapterWith({ topic("А", 0, { variant(412), variant(0) }) });
    // This must come before FakeBase is created: with the hooks empty, even variant 412 counts 0.
    // It also relies on earlier tests having cleared their hooks.
    QCOMPARE(tp::mapChapterChars(&m_store, m_order, chapter), 0);
    FakeBase fake;
    const tp::MapChapter empty = chapterWith({ topic("А", 0, { variant(415), variant(0) }) });
    // With the hooks installed, 415 has a file but neither text nor a usual size for it, so it
    // adds neither characters nor a label.
    const tp::MapTopicVolume v = tp::mapTopicVolumes(&m_store, m_order, empty).first();
    QCOMPARE(v.chars, 0);
    QCOMPARE(v.sources, QString());
    // No store: base chapters count nothing, variants still do.
    const tp::MapChapter mixed = chapterWith(
        { topic("А", 0, { baseSource(QStringLiteral("tp/osnova-03")), variant(413) }) });
    QCOMPARE(tp::mapChapterChars(nullptr, m_order, mixed), 2000);
}

ZMO_TEST(TestMapVolume)
#include "tst_mapvolume.moc"
