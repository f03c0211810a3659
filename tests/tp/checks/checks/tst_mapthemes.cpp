/*
 * Covers the lookup tables behind the map checks: which base themes a text touches, which kinds a
 * chapter has, and how a base file name leads to its family. Themes and kinds are recognised from
 * Bulgarian wording, so the rows mostly fix which rule wins when several could match. The file
 * name functions look at the path string alone and need no files on disk.
 */
#include "domains/tp/knowledge/basesuggestion.h"
#include "domains/tp/documents/mapthemes.h"
#include "support/testmain.h"

#include <QTest>

class TestMapThemes : public QObject
{
    Q_OBJECT

    static QString themes(const QString &text)
    {
        // Flattens the result to „theme=prefix,prefix|theme=prefix“, so that one string comparison
        // covers themes, prefixes and their order.
        QStringList out;
        for (const auto &t : tp::methodThemes(text))
            out << t.first + QLatin1Char('=') + t.second.join(QLatin1Char(','));
        return out.join(QLatin1Char('|'));
    }

private Q_SLOTS:
    void methodThemes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The word for quality alone would give the 14- theme. A text about a responsible person
        // or an expert is about people, so the human resources theme must suppress the others.
        QTest::newRow("responsible person is human resources only")
            << "Отговорник по качеството" << "човешки ресурс и механизация=12-";
        QTest::newRow("any expert too") << "Експерт по контрола на качеството"
                                         << "човешки ресурс и механизация=12-";
        // 15- comes before 14-: the themes are not sorted by file prefix.
        QTest::newRow("table order") << "Управление на рисковете и контрол на качеството"
                                      << "управление на рисковете=15-|качество и контрол=14-";
        QTest::newRow("two prefixes") << "Приемане на обекта"
                                       << "приемане и въвеждане в експлоатация=10-,11-";
        QTest::newRow("none") << "Заключение" << "";
    }
    void methodThemes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(themes(text), expected);
    }

    void chapterKinds_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("topics");
        QTest::addColumn<QStringList>("kinds");
        // The title contains words for both kinds; the team wins and organisation is not added.
        QTest::newRow("team over organisation") << "Организация и ключов екип" << QStringList()
                                                << QStringList{"ekip"};
        QTest::newRow("communication") << "Комуникация и координация" << QStringList()
                                       << QStringList{"komunikacia"};
        QTest::newRow("work programme") << "Работна програма" << QStringList()
                                        << QStringList{"organizacia"};
        QTest::newRow("nothing") << "Декларации" << QStringList() << QStringList();
        // Once the title has given a main kind, a climate topic adds nothing. In the next row the
        // title gives none, and a similar topic decides.
        QTest::newRow("main kind hides the topics")
            << "Работна програма" << QStringList{"мерки за устойчивост към климата"}
            << QStringList{"organizacia"};
        QTest::newRow("topic gives the extra kind")
            << "Мерки" << QStringList{"устойчивост към климата"} << QStringList{"klimat"};
        // The two extra kinds do not exclude each other, unlike team and organisation above.
        QTest::newRow("both extra kinds in order")
            << "Климатичната устойчивост и значителни вреди" << QStringList()
            << QStringList{"klimat", "dnsh"};
    }
    void chapterKinds()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, topics);
        QFETCH(QStringList, kinds);
        QCOMPARE(tp::chapterKinds(title, topics), kinds);
    }

    void deepTopicsGiveNoExtraKind()
    {
        tp::MapChapter chapter;
        chapter.title = QStringLiteral("Мерки");
        tp::MapTopic deep;
        deep.text = QStringLiteral("устойчивост към климата");
        // Level 2 is a nested topic, which must not turn the whole chapter into a climate one. The
        // same topic raised to level 1 does.
        deep.level = 2;
        chapter.topics << deep;
        QVERIFY(tp::extraChapterKinds(chapter).isEmpty());
        chapter.topics[0].level = 1;
        QCOMPARE(tp::extraChapterKinds(chapter), QStringList{"klimat"});
    }

    void placesTable()
    {
        const QList<tp::MapPlace> &places = tp::mapPlaces();
        QCOMPARE(places.size(), 31);
        // Equal addresses mean the table is shared between calls, so callers may keep references
        // to its places.
        QCOMPARE(&places, &tp::mapPlaces());
        QCOMPARE(places.at(12).title,
                 QStringLiteral("времетраене, последователност и критичен път (описанието на графика)"));
        QCOMPARE(places.at(30).base, QStringLiteral("16, 35"));
        // An invalid QRegularExpression simply matches nothing, so a typing error in a pattern
        // would make its place look missing in maps that cover it.
        for (const tp::MapPlace &place : places)
            QVERIFY2(QRegularExpression(place.pattern).isValid(), qPrintable(place.title));
    }

    void baseFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("typical");
        QTest::newRow("file") << "baza/17-zbut.md" << "17-zbut" << true;
        // The folder, the extension and the continuation number „-2“ all fall away, which joins
        // the parts of a split file into one family.
        QTest::newRow("continuation") << "/b/17-zbut-2.md" << "17-zbut" << true;
        // The extension is recognised in lower case only. With „.MD“ the name stays whole,
        // continuation number included, but its leading number still makes it typical.
        QTest::newRow("suffix case") << "17-zbut-2.MD" << "17-zbut-2.MD" << true;
        QTest::newRow("not typical") << "05-zemni.md" << "05-zemni" << false;
        QTest::newRow("34") << "34-x.md" << "34-x" << true;
        // The number must open the file name; one in the folder name does not count.
        QTest::newRow("folder only") << "17-x/readme.md" << "readme" << false;
        QTest::newRow("empty") << "" << "" << false;
    }
    void baseFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, family);
        QFETCH(bool, typical);
        QCOMPARE(tp::baseFamily(path), family);
        QCOMPARE(tp::isTypicalThemeFile(path), typical);
    }
};

ZMO_TEST(TestMapThemes)
#include "tst_mapthemes.moc"
