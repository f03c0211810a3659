/*
 * Runs decompose_base on small .docx files and checks the base it leaves in the order: one
 * tp/osnova-NN document per chapter, a manifest, side files and numbered pictures. Most tests go
 * through FinishBed and the real executor; refusedChapters calls tp::storeBase directly to hand it
 * chapters that a .docx would not easily give. The common thread is replacement: a new base
 * removes what the old one no longer needs, while a refusal leaves the old one as it was.
 */
#include "core/clock.h"
#include "domains/tp/knowledge/basechapterstore.h"
#include "finishbed.h"
#include "support/testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>

namespace basetest {

using Paragraphs = QList<QPair<QString, QString>>;

// Text before the first heading, three chapters, two pictures.
const Paragraphs kFourChapters{{QString(), QStringLiteral("Въведение към разработката.")},
                               {QStringLiteral("H1"), QStringLiteral("Организация")},
                               {QString(), QStringLiteral("Текст за организацията.")},
                               {QStringLiteral("PIC:1"), QString()},
                               {QStringLiteral("H1"), QStringLiteral("Технология")},
                               {QString(), QStringLiteral("Текст за технологията.")},
                               {QStringLiteral("PIC:2"), QString()},
                               {QStringLiteral("H1"), QStringLiteral("Контрол")},
                               {QString(), QStringLiteral("Текст за контрола.")}};

// Two parts, split whatever the count of headings.
const Paragraphs kTwoChapters{{QStringLiteral("H1"), QStringLiteral("ЧАСТ 1 Подход")},
                              {QString(), QStringLiteral("Текст за подхода.")},
                              {QStringLiteral("PIC:1"), QString()},
                              {QStringLiteral("H1"), QStringLiteral("ЧАСТ 2 Ресурси")},
                              {QString(), QStringLiteral("Текст за ресурсите.")}};

// Keeps the order in which the store lists the ids; the comparisons below rely on it being
// ascending. Chapters of the proposal itself, such as tp/glava-01, are left out by the prefix.
QStringList baseIds(const FinishBed &bed)
{
    QStringList ids;
    for (const QString &id : bed.store->documentIds(bed.order)) {
        if (id.startsWith(QStringLiteral("tp/osnova-")))
            ids << id;
    }
    return ids;
}

QStringList pictures(const FinishBed &bed)
{
    // Sorted by name, so the lists compare the same on any file system. A folder that does not
    // exist gives an empty list.
    return QDir(bed.tpDir() + QStringLiteral("/snimki/osnova")).entryList(QDir::Files, QDir::Name);
}

tp::DecomposedChapter chapter(int number, const QString &markup)
{
    // The number decides the document id: 2 is stored as tp/osnova-02. The other fields keep their
    // defaults.
    tp::DecomposedChapter c;
    c.number = number;
    c.title = QStringLiteral("Глава %1").arg(number);
    c.markup = markup;
    return c;
}

} // namespace basetest

// decompose_base and the base it stores.
class TestBaseStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusals_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<bool>("withRoot");
        QTest::addColumn<QString>("error");
        const QString either = QStringLiteral("Подай или input (прикачен .docx), или path (файл в базата) — едното от двете.");
        const QString relative = QStringLiteral("Пътят трябва да е относителен спрямо папката на базата — без „..“.");
        // Spaces alone count as no input, so this row gets the same message as a call with neither
        // argument.
        QTest::newRow("neither") << QJsonObject{{"input", QStringLiteral("  ")}} << true << either;
        QTest::newRow("both") << QJsonObject{{"input", QStringLiteral("x")}, {"path", QStringLiteral("y")}} << true << either;
        // The name is trimmed before the search, as the message quotes it without the spaces.
        QTest::newRow("no such input") << QJsonObject{{"input", QStringLiteral(" няма ")}} << true
                                       << QStringLiteral("Няма входящ документ „няма“. Вижте списъка с get_order.");
        QTest::newRow("no library") << QJsonObject{{"path", QStringLiteral("a.docx")}} << false
                                    << QStringLiteral("Базата с технически не е избрана в настройките.");
        QTest::newRow("parent") << QJsonObject{{"path", QStringLiteral("../a.docx")}} << true << relative;
        QTest::newRow("absolute") << QJsonObject{{"path", QStringLiteral("/etc/a.docx")}} << true << relative;
        // The hidden file does exist in the library, so the refusal must come from the dot folder
        // in its path and not from a failed lookup.
        QTest::newRow("hidden") << QJsonObject{{"path", QStringLiteral(".skrito/a.docx")}} << true << relative;
        // The message names the file without its folder.
        QTest::newRow("missing") << QJsonObject{{"path", QStringLiteral("папка/липсва.docx")}} << true
                                 << QStringLiteral("Файлът не е намерен: липсва.docx");
        QTest::newRow("folder") << QJsonObject{{"path", QStringLiteral("папка.docx")}} << true
                                << QStringLiteral("Файлът не е намерен: папка.docx");
        QTest::newRow("old word") << QJsonObject{{"path", QStringLiteral("стар.doc")}} << true
                                  << QStringLiteral("Основата се разлага от .docx (Word). Помолете потребителя да "
                                                    "запише „стар.doc“ като .docx.");
        // An empty expected text means that some error is required but its wording is left open.
        QTest::newRow("not a package") << QJsonObject{{"path", QStringLiteral("счупен.docx")}} << true << QString();
    }

    void refusals()
    {
        QFETCH(QJsonObject, input);
        QFETCH(bool, withRoot);
        QFETCH(QString, error);
        FinishBed bed;
        bed.root.writeFile(QStringLiteral("lib/стар.doc"), "x");
        bed.root.writeFile(QStringLiteral("lib/счупен.docx"), "не е zip");
        bed.root.writeFile(QStringLiteral("lib/.skrito/a.docx"), makeDocx(basetest::kTwoChapters));
        // A folder with a .docx name: a check that the path merely exists would let it through.
        QDir().mkpath(bed.root.path() + QStringLiteral("/lib/папка.docx"));
        // With withRoot false the library root stays empty, which is the state before the user
        // picks one in the settings.
        if (withRoot)
            bed.libraryRoot = bed.root.path() + QStringLiteral("/lib");
        const ToolResult r = bed.run(QStringLiteral("decompose_base"), input);
        QVERIFY(r.isError);
        if (!error.isEmpty())
            QCOMPARE(r.text, error);
        // A refusal must leave nothing behind, neither chapter documents nor a manifest.
        QVERIFY(basetest::baseIds(bed).isEmpty());
        QVERIFY(!QFileInfo::exists(bed.tpDir() + QStringLiteral("/osnova/osnova.json")));
    }

    void title()
    {
        FinishBed bed;
        const Tool *tool = bed.registry.find(QStringLiteral("decompose_base"));
        QCOMPARE(tool->title({{"path", QStringLiteral("ВСИЧКИ РАБОТНИ ПРОГРАМИ/2024/Проект.docx")}}),
                 QStringLiteral("Разлага основата „Проект.docx“"));
        // The title is made from the raw input, so the spaces stay, although the run itself trims
        // them. For a path, only the last part is shown.
        QCOMPARE(tool->title({{"input", QStringLiteral(" разработка ")}}), QStringLiteral("Разлага основата „ разработка “"));
    }

    void replacesBase()
    {
        // The clock stays fixed until the end of the test, which makes the manifest's "created"
        // value predictable.
        zclock::Override clock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
        FinishBed bed;
        bed.attach(QStringLiteral("Разработка.DOCX"), makeDocx(basetest::kFourChapters, 2));
        // Part of the name in lower case is enough to find "Разработка.DOCX", and the upper-case
        // extension is accepted as Word.
        ToolResult r = bed.run(QStringLiteral("decompose_base"), {{"input", QStringLiteral("разработ")}});
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Text before the first heading becomes chapter 00, so three headings give four documents.
        QCOMPARE(basetest::baseIds(bed), QStringList({"tp/osnova-00", "tp/osnova-01", "tp/osnova-02", "tp/osnova-03"}));
        QJsonObject manifest = tp::baseManifest(bed.store.get(), bed.order);
        const QJsonArray chapters = manifest.value("chapters").toArray();
        QCOMPARE(chapters.size(), 4);
        // The number of places to check depends on the decomposer's own rules, so the expected
        // total is summed from the manifest and only its agreement with the detail line is tested.
        int checks = 0;
        for (const QJsonValue &c : chapters)
            checks += c.toObject().value("checks").toInt();
        QCOMPARE(r.detail, QStringLiteral("4 глави · 2 снимки · %1 за проверка").arg(checks));
        // Index 1 is chapter 01 because the introduction, chapter 00, comes first in the list.
        QCOMPARE(r.lines.at(1), QStringLiteral("tp/osnova-01 — Организация"));
        QVERIFY(r.text.contains(QStringLiteral("\nГлавите са документи tp/osnova-NN — четат се с read_document")));
        QCOMPARE(manifest.value("label").toString(), QStringLiteral("входящ документ „Разработка.DOCX“"));
        QCOMPARE(manifest.value("created").toString(), QStringLiteral("2026-03-04T05:06:07"));
        QCOMPARE(manifest.value("by").toString(), QStringLiteral("агент"));
        QCOMPARE(manifest.value("images").toInt(), 2);
        QCOMPARE(basetest::pictures(bed), QStringList({"s001.png", "s002.png"}));
        QVERIFY(bed.store->document(bed.order, "tp/osnova-02").contains(QStringLiteral("snimki/osnova/s002.png")));
        // No foreign names were found, yet the file is written with a single line break.
        QCOMPARE(bed.readTp(QStringLiteral("osnova/chuzhdi-osnova.txt")), QStringLiteral("\n"));
        QVERIFY(bed.readTp(QStringLiteral("stari/osnova.md")).contains(QStringLiteral("Текст за контрола.")));
        QVERIFY(!bed.readTp(QStringLiteral("osnova/00-sadarzhanie.md")).isEmpty());

        // A chapter of the proposal still shows the second picture: it stays,
        // and the new base's picture follows it.
        bed.writeDoc(QStringLiteral("tp/glava-01"), QStringLiteral("# Организация\n\n![Площадка](snimki/osnova/s002.png)\n"));
        bed.libraryRoot = bed.root.path() + QStringLiteral("/lib");
        bed.root.writeFile(QStringLiteral("lib/2024/Проект.docx"), makeDocx(basetest::kTwoChapters, 1));
        r = bed.run(QStringLiteral("decompose_base"), {{"path", QStringLiteral("2024/Проект.docx")}});
        QVERIFY2(!r.isError, qPrintable(r.text));
        // The second document opens with a heading, so it has no chapter 00. The old 00 and 03
        // have no successor and must be removed, not left beside the new chapters.
        QCOMPARE(basetest::baseIds(bed), QStringList({"tp/osnova-01", "tp/osnova-02"}));
        // Version 0 stands for a document that the store no longer has.
        QCOMPARE(bed.store->version(bed.order, "tp/osnova-00"), 0);
        // s001.png is gone because no text shows it any more. s002.png is still used by
        // tp/glava-01, so the new picture takes the next number, 3; reusing 2 would put a
        // different picture into that chapter.
        QCOMPARE(basetest::pictures(bed), QStringList({"s002.png", "s003.png"}));
        QVERIFY(bed.store->document(bed.order, "tp/osnova-01").contains(QStringLiteral("snimki/osnova/s003.png")));
        manifest = tp::baseManifest(bed.store.get(), bed.order);
        QCOMPARE(manifest.value("chapters").toArray().size(), 2);
        // The label records where the base came from, with the path inside the library, while
        // "source" holds the bare file name.
        QCOMPARE(manifest.value("label").toString(), QStringLiteral("базата: 2024/Проект.docx"));
        QCOMPARE(manifest.value("source").toString(), QStringLiteral("Проект.docx"));
    }

    // Chapters that fail their check are listed; when none passes the old
    // base stays whole.
    void refusedChapters()
    {
        FinishBed bed;
        QString error;
        // A null store is answered with a message and false, before an order is touched.
        QVERIFY(!tp::storeBase(nullptr, bed.order, {}, {}, {}, &error));
        QCOMPARE(error, QStringLiteral("Няма такава поръчка."));
        // An order without a base has an empty manifest, which is how callers can tell.
        QVERIFY(tp::baseManifest(bed.store.get(), bed.order).isEmpty());

        // Filled by hand, so the test controls the chapters and names exactly. This good base is
        // the one that the failing calls below are measured against.
        tp::Decomposition d;
        d.ok = true;
        d.source = QStringLiteral("стара.docx");
        d.names = {QStringLiteral("гр. Бургас"), QStringLiteral("УПИ III-45")};
        d.chapters = {basetest::chapter(0, QStringLiteral("Начало.\n")),
                      basetest::chapter(1, QStringLiteral("# Първа\n\nТекст.\n"))};
        QVERIFY(tp::storeBase(bed.store.get(), bed.order, d, QStringLiteral("етикет"), QStringLiteral("потребителят"), &error));
        // Names are stored one to a line in the order given, with a line break after the last.
        QCOMPARE(bed.readTp(QStringLiteral("osnova/chuzhdi-osnova.txt")), QStringLiteral("гр. Бургас\nУПИ III-45\n"));

        // The ⟦ marker is opened and not closed, which the syntax check refuses.
        const QString broken = QStringLiteral("# Втора\n\nТекст ⟦ПРОВЕРИ\n");
        tp::Decomposition bad = d;
        bad.chapters = {basetest::chapter(2, broken)};
        // Cleared before each call, so that the text checked afterwards can only come from that
        // call.
        error.clear();
        QVERIFY(!tp::storeBase(bed.store.get(), bed.order, bad, QStringLiteral("е"), QStringLiteral("п"), &error));
        QVERIFY2(error.startsWith(QStringLiteral("Глави, които не минаха проверката на синтаксиса: tp/osnova-02: ")),
                 qPrintable(error));
        QVERIFY(error.endsWith(QStringLiteral(". Старата основа остава непроменена.")));
        // The sole new chapter failed, so both old chapters and the old label must still be there.
        QCOMPARE(basetest::baseIds(bed), QStringList({"tp/osnova-00", "tp/osnova-01"}));
        QCOMPARE(tp::baseManifest(bed.store.get(), bed.order).value("label").toString(), QStringLiteral("етикет"));

        bad.chapters = {basetest::chapter(1, QStringLiteral("# Първа\n\nДруг текст.\n")), basetest::chapter(2, broken)};
        error.clear();
        // False does not mean that nothing changed. Chapter 1 passes and is stored, the old
        // chapter 00 goes, and the error names just the chapter that failed.
        QVERIFY(!tp::storeBase(bed.store.get(), bed.order, bad, QStringLiteral("е"), QStringLiteral("п"), &error));
        QVERIFY(error.startsWith(QStringLiteral("Глави, които не минаха проверката на синтаксиса: tp/osnova-02: ")));
        QCOMPARE(basetest::baseIds(bed), QStringList({"tp/osnova-01"}));
        const QJsonObject manifest = tp::baseManifest(bed.store.get(), bed.order);
        // The manifest still lists both chapters although one document was stored, so its chapter
        // count is not the number of documents; "failed" tells which one is absent and why.
        QCOMPARE(manifest.value("chapters").toArray().size(), 2);
        QCOMPARE(manifest.value("failed").toArray().size(), 1);
        QVERIFY(manifest.value("failed").toArray().at(0).toString().startsWith(QStringLiteral("tp/osnova-02: ")));
    }

    // A document that gives no chapter never replaces the base: the old
    // chapters, the manifest, the names and the old text stay as they were.
    void noChapterKeepsTheBase_data()
    {
        QTest::addColumn<QByteArray>("docx");
        const QString textBox = QStringLiteral(
            "<w:p><w:r><w:pict><w:txbxContent><w:p><w:r><w:t>Организация на работата</w:t></w:r></w:p>"
            "<w:p><w:r><w:t>Текст само в полето.</w:t></w:r></w:p></w:txbxContent></w:pict></w:r></w:p>");
        // Content controls nested 5000 deep around one paragraph. Code that calls itself for each
        // level could run out of stack here; the expected result is the same plain refusal as for
        // a blank document.
        const QString nested = QStringLiteral("<w:sdt><w:sdtContent>").repeated(5000)
            + QStringLiteral("<w:p><w:r><w:t>Дълбоко.</w:t></w:r></w:p>")
            + QStringLiteral("</w:sdtContent></w:sdt>").repeated(5000);
        QTest::newRow("blank") << makeDocx({});
        // Paragraphs without text, or with spaces alone, do not make a chapter.
        QTest::newRow("empty paragraphs") << makeDocx({{QString(), QString()}, {QString(), QStringLiteral("  ")}});
        // Text that exists only inside a text box does not count as chapter text either.
        QTest::newRow("text boxes only") << makeDocx({{QStringLiteral("XML"), textBox}});
        QTest::newRow("5000 nested controls") << makeDocx({{QStringLiteral("XML"), nested}});
    }

    void noChapterKeepsTheBase()
    {
        QFETCH(QByteArray, docx);
        FinishBed bed;
        bed.attach(QStringLiteral("Стара.docx"), makeDocx(basetest::kTwoChapters, 1));
        QVERIFY(!bed.run(QStringLiteral("decompose_base"), {{"input", QStringLiteral("Стара")}}).isError);
        bed.attach(QStringLiteral("Празна.docx"), docx);
        // The state is recorded after the second file is attached but before it is decomposed, so
        // whatever differs later was done by the refused run.
        const QStringList ids = basetest::baseIds(bed);
        QStringList texts;
        for (const QString &id : ids)
            texts << bed.store->document(bed.order, id);
        const QStringList sideFiles{QStringLiteral("osnova/osnova.json"), QStringLiteral("osnova/chuzhdi-osnova.txt"),
                                    QStringLiteral("osnova/00-sadarzhanie.md"), QStringLiteral("stari/osnova.md")};
        QStringList sides;
        for (const QString &rel : sideFiles)
            sides << bed.readTp(rel);
        const QStringList pictures = basetest::pictures(bed);

        const ToolResult r = bed.run(QStringLiteral("decompose_base"), {{"input", QStringLiteral("Празна")}});
        QVERIFY(r.isError);
        // The start names the file and the end promises that the old base is unchanged; the
        // wording between them is left free.
        QVERIFY2(r.text.startsWith(QStringLiteral("В „Празна.docx“ не е намерена нито една глава с текст")),
                 qPrintable(r.text));
        QVERIFY(r.text.endsWith(QStringLiteral("Старата основа остава непроменена.")));
        QCOMPARE(basetest::baseIds(bed), ids);
        // The ids were compared first, so both lists have the same length and order here.
        // Comparing the texts as well catches a chapter overwritten under its old id.
        for (qsizetype i = 0; i < ids.size(); ++i)
            QCOMPARE(bed.store->document(bed.order, ids.at(i)), texts.at(i));
        for (qsizetype i = 0; i < sideFiles.size(); ++i)
            QCOMPARE(bed.readTp(sideFiles.at(i)), sides.at(i));
        QCOMPARE(basetest::pictures(bed), pictures);
    }

    void options()
    {
        // An empty library root must give no base folders at all, not a list with an empty path in
        // it. The picture folder is relative to the proposal folder, which is why the chapters can
        // refer to snimki/osnova/s002.png.
        const tp::DecomposeOptions o = tp::decomposeOptions(QString());
        QCOMPARE(o.imageFolder, QStringLiteral("snimki/osnova"));
        QVERIFY(o.baseFolders.isEmpty());
        QVERIFY(o.hashFile.endsWith(QStringLiteral("/base-dhash.json")));
        QVERIFY(!o.ownProposal);
    }
};

ZMO_TEST(TestBaseStore)
#include "tst_basestore.moc"
