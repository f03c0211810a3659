// Preparation of a base text for the current proposal.
#include "domains/tp/knowledge/basetext.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Opening for writing creates an empty file, which suffices because the path tests look at
// existence only. A failed QVERIFY returns from this helper, not from the calling test.
void touch(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

class TestBaseText : public QObject
{
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void picturePaths_data();
    void picturePaths();
    void countsAndNames();
    void imagesOnly();
};

void TestBaseText::lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("headingCaptions");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("flagged");
    // The last column is the number of marks added by this run, not the number of marks in the
    // resulting text.
    const auto row
        = [](const char *tag, const char *text, bool captions, const char *expected, int flagged) {
              QTest::newRow(tag) << QString::fromUtf8(text) << captions
                                 << QString::fromUtf8(expected) << flagged;
          };
    // The next three rows drop the old numbering in its Arabic, Roman and bracketed forms, while
    // the number of "#" signs stays.
    row("numbered heading", "## 3.2. Бетон", false, "## Бетон", 0);
    row("roman heading", "## IV. Общи положения", false, "## Общи положения", 0);
    row("bracket heading", "### 3) Кофраж", false, "### Кофраж", 0);
    // A heading takes its mark at the end, so the "##" keeps its place at the start of the line.
    // The other kinds of line take it in front of their text.
    row("marked heading", "## **Етап** за 5 дни [НОВА]", false,
        "## **Етап** за 5 дни [НОВА] ⟦ПРОВЕРИ⟧", 1);
    // Both the figure label in front and the page reference behind are removed, leaving the words
    // that describe the picture.
    row("caption cleaned", "![Фиг. 3 – Кофраж (стр. 12)](a.png)", false, "![Кофраж](a.png)", 0);
    // A caption that is nothing but a label has no words to keep. With the flag set it takes the
    // text of the heading above; without it, as in the next row, it becomes a placeholder.
    row("heading caption", "## Полагане на бетон\n![Снимка 4](b.png)", true,
        "## Полагане на бетон\n![Полагане на бетон](b.png)", 0);
    row("marker caption", "## Полагане на бетон\n![Снимка 4](b.png)", false,
        "## Полагане на бетон\n![⟦НАДПИС⟧](b.png)", 0);
    // The flag is set here too, but no heading precedes the picture, so the placeholder is used.
    row("empty caption", "![](b.png)", true, "![⟦НАДПИС⟧](b.png)", 0);
    row("title dropped", "![Кофраж](a.png \"заглавие\")", false, "![Кофраж](a.png)", 0);
    // The mark goes inside the first cell, after the bar, so the line remains a table row. One
    // mark serves the whole row.
    row("table row", "| Изкоп | 120 м3 |", false, "| ⟦ПРОВЕРИ⟧ Изкоп | 120 м3 |", 1);
    row("table rule", "|---|:--:|", false, "|---|:--:|", 0);
    row("indented row", "  |  Бетон | 15 % |", false, "  |  ⟦ПРОВЕРИ⟧ Бетон | 15 % |", 1);
    row("list item", "- Изкоп 1 200 м3", false, "- ⟦ПРОВЕРИ⟧ Изкоп 1 200 м3", 1);
    row("paragraph", "  Обектът е в гр. Перник.", false, "  ⟦ПРОВЕРИ⟧ Обектът е в гр. Перник.", 1);
    // A line that already carries the mark is neither marked nor counted again, which is what
    // makes a second run harmless.
    row("already marked", "Изкоп 120 м3 ⟦ПРОВЕРИ⟧", false, "Изкоп 120 м3 ⟦ПРОВЕРИ⟧", 0);
    // The quantity inside the comment spans a line of its own and stays unmarked; checking resumes
    // after the closing "-->".
    row("comment", "<!-- начало\n120 м3\n-->\n5 дни", false,
        "<!-- начало\n120 м3\n-->\n⟦ПРОВЕРИ⟧ 5 дни", 1);
    // Placeholders in braces, ":::" lines and rules pass through unchanged, even where they hold
    // something that a paragraph would be marked for.
    row("passing lines", "{{ 5 дни }}\n::: 5 дни\n---", false, "{{ 5 дни }}\n::: 5 дни\n---", 0);
    row("plain", "Полагане на бетон.", false, "Полагане на бетон.", 0);
    row("empty", "", false, "", 0);
}

void TestBaseText::lines()
{
    QFETCH(QString, text);
    QFETCH(bool, headingCaptions);
    QFETCH(QString, expected);
    QFETCH(int, flagged);
    // Starting from -1 shows that the call really wrote the counter, since an expected 0 could
    // otherwise pass untouched.
    int flags = -1, images = -1;
    const QString prepared = tp::prepareBaseText(
        text, QString(), nullptr, &flags, &images, QString(), headingCaptions);
    QCOMPARE(prepared, expected);
    QCOMPARE(flags, flagged);
    // Preparing the result once more must change nothing and add no marks, for each row of the
    // table.
    int again = -1;
    QCOMPARE(tp::prepareBaseText(
                 prepared, QString(), nullptr, &again, nullptr, QString(), headingCaptions),
        prepared);
    QCOMPARE(again, 0);
}

// The text is taken to come from folder "x". Relative picture paths are rewritten from the library
// root only where the rows below show it.
void TestBaseText::picturePaths_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("withRoot");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("only under dir") << QStringList { "x/img/a.png" } << true
                                    << QStringLiteral("img/a.png") << QStringLiteral("x/img/a.png");
    // When the file exists both under the root and under the folder, the path as written wins.
    QTest::newRow("under root") << QStringList { "x/img/a.png", "img/a.png" } << true
                                << QStringLiteral("img/a.png") << QStringLiteral("img/a.png");
    QTest::newRow("neither") << QStringList {} << true << QStringLiteral("img/a.png")
                             << QStringLiteral("img/a.png");
    // Without a root, existence cannot be checked, so the folder is simply put in front.
    QTest::newRow("no root") << QStringList {} << false << QStringLiteral("img/a.png")
                             << QStringLiteral("x/img/a.png");
    QTest::newRow("url") << QStringList {} << false << QStringLiteral("http://h/a.png")
                         << QStringLiteral("http://h/a.png");
    QTest::newRow("absolute") << QStringList {} << false << QStringLiteral("/a.png")
                              << QStringLiteral("/a.png");
    // From "x" this path leads to "../out.png", a file that does exist but lies outside the root,
    // so the path is left as written.
    QTest::newRow("out of root") << QStringList { "../out.png" } << true
                                 << QStringLiteral("../../out.png")
                                 << QStringLiteral("../../out.png");
}

void TestBaseText::picturePaths()
{
    QFETCH(QStringList, files);
    QFETCH(bool, withRoot);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/root");
    // Made explicitly because some rows list no files, and because the "../" row needs the folder
    // in place to step out of it.
    QVERIFY(QDir().mkpath(root));
    for (const QString &f : files)
        touch(root + QLatin1Char('/') + f);
    const QString text = QStringLiteral("![Кофраж](%1)").arg(path);
    QCOMPARE(tp::prepareBaseText(
                 text, QStringLiteral("x"), nullptr, nullptr, nullptr, withRoot ? root : QString()),
        QStringLiteral("![Кофраж](%1)").arg(expected));
}

void TestBaseText::countsAndNames()
{
    const QString text = QStringLiteral("## 1. Обект в гр. Перник\n![Фиг. 1](a.png)\n"
                                        "Изпълнител „Строй“ ЕООД.\n![Снимка 2](b.png)");
    QList<QString> names;
    int flagged = 0, images = 0;
    const QString prepared = tp::prepareBaseText(text, QString(), &names, &flagged, &images);
    // The heading is marked for the place and the paragraph for the firm. The two pictures are
    // counted apart and add no marks.
    QCOMPARE(flagged, 2);
    QCOMPARE(images, 2);
    // Names come without their quotes and in text order, the place from the heading first.
    QCOMPARE(names, (QList<QString> { QStringLiteral("Перник"), QStringLiteral("Строй") }));
    // The heading-caption argument is left out here, and the bare label becomes the placeholder
    // although a heading stands right above it: the default is off.
    QVERIFY(
        prepared.startsWith(QStringLiteral("## Обект в гр. Перник ⟦ПРОВЕРИ⟧\n![⟦НАДПИС⟧](a.png)")));
}

void TestBaseText::imagesOnly()
{
    // Only captioned pictures are tested; a caption holding "]" falls through
    // to the paragraph rule and is tested like a paragraph.
    const QString text = QStringLiteral("## Етап за 5 дни\n| Изкоп | 120 м3 |\n- 5 дни\n5 дни\n"
                                        "![Етап [2] за 5 дни](a.png)");
    int flagged = -1;
    // The last two arguments turn on heading captions and the pictures-only mode. The first four
    // lines each hold a fact that the full mode would mark, so a count of 1 proves that they were
    // skipped.
    const QString prepared
        = tp::prepareBaseText(text, QString(), nullptr, &flagged, nullptr, QString(), true, true);
    QCOMPARE(flagged, 1);
    QCOMPARE(prepared,
        QStringLiteral("## Етап за 5 дни\n| Изкоп | 120 м3 |\n- 5 дни\n5 дни\n"
                       "⟦ПРОВЕРИ⟧ ![Етап [2] за 5 дни](a.png)"));
}

ZMO_TEST(TestBaseText)
#include "tst_basetext.moc"
