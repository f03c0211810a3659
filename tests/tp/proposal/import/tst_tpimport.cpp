/*
 * Tests the import of a finished proposal from a .docx or .pdf file in three stages. Reading cuts
 * the document into numbered parts, with part 0 for what precedes the first heading.
 * tp::storeImport then writes the parts and their record into the order's folder, and
 * tp::applyImport turns pairs of part and requirement into chapters. The last class drives the
 * same path through the import_tp tool and a real executor. Requirements have to exist before the
 * tool runs, and an import has to be stored before it can be applied.
 */
#include "agent/tools/documentlocks.h"
#include "agent/tools/toolexecutor.h"
#include "agent/tools/toolregistry.h"
#include "app/wiring.h"
#include "core/fileio.h"
#include "domains/tp/importtptool.h"
#include "domains/tp/documents/ordertexts.h"
#include "domains/tp/assembly/tpimport.h"
#include "domains/tp/documents/importrecord.h"
#include "formats/zipbuilder.h"
#include "orders/orderstore.h"
#include "support/orderedits.h"
#include "support/tempdataroot.h"
#include "support/testmain.h"
#include "support/toolcall.h"
#include "tp/assembly/finish/finishbed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTest>

namespace {

// Three chapters after an introduction; the first holds a picture with its
// caption below it.
QByteArray proposalDocx()
{
    // Reading this gives four parts: the introduction as 0, the chapter with the picture as 1,
    // then the ones with "с багер" and "при доставка" as 2 and 3. The tool tests refer to these
    // numbers and phrases, so the order of the chapters matters.
    return makeDocx({{"", "Увод към предложението на участника."},
                     {"H1", "Организация на строителството"},
                     {"", "Площадката се огражда и охранява."},
                     {"PIC:1", ""},
                     {"", "Фиг. 1: Схема на площадката"},
                     {"H1", "Технология на изпълнение"},
                     {"", "Изкопите се правят с багер."},
                     {"H1", "Контрол на качеството"},
                     {"", "Материалите се проверяват при доставка."}},
                    1);
}

// A PDF made by Qt with one line of text per entry, a new page at each
// empty entry.
void writePdf(const QString &path, const QStringList &lines)
{
    // At 72 dots per inch one pixel is one point. The painter is declared after the writer and so
    // is destroyed first; the file is complete only when the function has returned.
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    // The baseline moves down 20 pixels a line and is reset by a page break. Nothing wraps or
    // flows to the next page, so entries must be short and few per page.
    int y = 60;
    for (const QString &line : lines) {
        if (line.isEmpty()) {
            writer.newPage();
            y = 60;
            continue;
        }
        painter.drawText(40, y, line);
        y += 20;
    }
}

// The words of a text that hold a letter, sorted: page marks, markup,
// comments and picture paths left out; a number alone is left out as a
// heading's number.
QStringList letterWords(const QString &text)
{
    // Multiline mode lets the anchors match at each line, so a page mark is removed wherever it
    // fills a line of its own.
    static const QRegularExpression pageMark(QStringLiteral("^---\\s*стр\\.\\s*\\d+\\s*---$"),
                                             QRegularExpression::MultilineOption);
    // Only the path in brackets goes; the text before it stays, because a picture's caption is
    // kept there and its words must still be counted.
    static const QRegularExpression picturePath(QStringLiteral("\\]\\([^)]*\\)"));
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"));
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    QString plain = text;
    plain.replace(pageMark, QString()).replace(picturePath, QStringLiteral("]")).replace(comment, QString());
    QStringList out;
    for (auto it = word.globalMatch(plain); it.hasNext();) {
        const QString w = it.next().captured(0);
        // "2.1 Охрана" leaves just "Охрана", so a heading number that the import drops does not
        // count as a lost word, whereas "2а" would be kept.
        if (w.contains(letter))
            out.append(w);
    }
    // Sorting ignores where a word stands but keeps repeats, so a lost word and a doubled one both
    // make the lists differ.
    out.sort();
    return out;
}

// Nothing is put between the parts. A part's text has to end in a line break for the next heading
// to start a line, which the heading count in everyLineKept relies on.
QString partsText(const QList<tp::ImportedPart> &parts)
{
    QString all;
    for (const tp::ImportedPart &p : parts)
        all += p.text;
    return all;
}

// Each heading is one requirement, so n sets the highest number that an assignment may use.
QString requirementsText(int n)
{
    QString text;
    for (int i = 1; i <= n; ++i)
        text += QStringLiteral("# Изискване номер %1 на методиката\n\n").arg(i);
    return text;
}

// An order with the import tool behind the real executor.
struct ImportBed
{
    // Declared first and therefore destroyed last, so the folder outlives the store that works in
    // it.
    TempDataRoot root;
    std::unique_ptr<OrderStore> store;
    ToolRegistry registry;
    DocumentLocks locks;
    // Holds pointers to the registry and the locks, so it must stay below them: members are
    // destroyed in reverse order.
    std::unique_ptr<ToolExecutor> executor;
    QString order;

    ImportBed()
    {
        store = std::make_unique<OrderStore>(root.ordersDir());
        wiring::wireOrderStore(*store);
        registry.add(new ImportTpTool);
        executor = std::make_unique<ToolExecutor>(&registry, &locks);
        order = store->create(QStringLiteral("Тест"));
    }
    // Adding an input starts work that may still be running. Waiting here ends it before the store
    // and the folder go.
    ~ImportBed() { store->waitForExtractions(); }
    ToolResult run(const QJsonObject &input) const
    {
        return runToolCall(*executor, store.get(), order, QStringLiteral("import_tp"), input);
    }
    // QVERIFY2 returns from this helper only, so after a failure the calling test carries on and
    // fails again at its next step. The wait at the end means that a tool call made next finds the
    // input fully processed.
    void attach(const QString &name, const QByteArray &bytes)
    {
        const QString source = root.writeFile(QStringLiteral("src/") + name, bytes);
        QString error;
        QVERIFY2(!store->addInput(order, source, &error).isEmpty(), qPrintable(error));
        store->waitForExtractions();
    }
    QString tpDir() const { return tp::tpDir(store.get(), order); }
    QString read(const QString &rel) const { return readTextFile(tpDir() + QLatin1Char('/') + rel); }
    // Read anew on each call, so a test sees what the last import or assignment left behind.
    QJsonObject record() const { return tp::importInfo(store.get(), order); }
};

// Produces the array form that the tool takes as "assign". The order of the pairs is kept, which
// lets a test hand in parts out of sequence.
QJsonArray pairs(const QList<QPair<int, int>> &list)
{
    QJsonArray out;
    for (const auto &[part, requirement] : list)
        out.append(QJsonObject{{"part", part}, {"requirement", requirement}});
    return out;
}

} // namespace

namespace {

// The two empty entries are page breaks, giving a title page and one page per chapter. The heading
// lines must stay equal to those in pdfPartsHeadings, since the cut is made by them.
QStringList pdfPartsLines()
{
    return {QStringLiteral("Техническо предложение"), QString(),
            QStringLiteral("Организация на строителната площадка"), QStringLiteral("Площадката се огражда."),
            QString(), QStringLiteral("Технология на изпълнение на работите"),
            QStringLiteral("Изкопите са с багер.")};
}

QStringList pdfPartsHeadings()
{
    return {QStringLiteral("Организация на строителната площадка"),
            QStringLiteral("Технология на изпълнение на работите")};
}

} // namespace

class TestTpImportRead : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The key is lower case, with runs of punctuation, spaces and underscores reduced to one space
    // and none left at the ends. Numbers stay, so "1.2." becomes "1 2", and text without letters
    // or digits gives an empty key.
    void headingKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("numbered") << "1.2. Организация на строителната площадка:"
                                  << "1 2 организация на строителната площадка";
        QTest::newRow("quotes and dashes") << "  „ГЛАВА“ — Ⅳ  Étape_2 " << "глава ⅳ étape 2";
        QTest::newRow("nothing") << " .,;— " << "";
    }
    void headingKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(tp::headingKey(text), key);
    }

    // Page numbers go (case-sensitive), words hyphenated over a line join,
    // sentences after a full stop start a paragraph.
    void cleanAndJoin()
    {
        // "строител-" and "ство" join into one word, while the dash after "увода " follows a space
        // and stays. "стр. 3 от 45" and the bare "12" are dropped as page numbers, but "Стр. 3"
        // with a capital is kept as text. A line after a full stop opens a new paragraph; the
        // others are joined by a space.
        const QString text = QStringLiteral(
            "\n--- стр. 1 ---\nУводът е за строител-\nство на сграда.\nстр. 3 от 45\n12\nСтр. 3\n"
            "Край на увода -\nБлок.\nНов абзац.");
        const QList<tp::ImportedPart> parts = tp::splitPlainText(text, {});
        QCOMPARE(parts.size(), 1);
        // With no heading found, the whole text becomes the one part that holds cover and
        // introduction.
        QCOMPARE(parts.at(0).title, QStringLiteral("Корица и увод"));
        QCOMPARE(parts.at(0).text, QStringLiteral("Уводът е за строителство на сграда.\n\nСтр. 3 Край на увода - "
                                                  "Блок.\n\nНов абзац.\n\n"));
        // The character count leaves out white space, so it does not change with the way
        // paragraphs are joined.
        QCOMPARE(parts.at(0).chars, QString(parts.at(0).text).remove(QRegularExpression("\\s")).size());
    }

    // A running head on every page of more than three is dropped; with
    // three pages in all nothing is.
    void runningHeads_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("5 pages") << 5 << true;
        // Three pages are enough here for the repeated line to be dropped; with two it stays.
        QTest::newRow("3 pages") << 3 << true;
        QTest::newRow("2 pages") << 2 << false;
    }
    void runningHeads()
    {
        QFETCH(int, pages);
        QFETCH(bool, dropped);
        QString text;
        for (int p = 1; p <= pages; ++p)
            text += QStringLiteral("\n--- стр. %1 ---\nОферта на Строител ООД\n\nТекст %1.\n").arg(p);
        const QString part0 = tp::splitPlainText(text, {}).at(0).text;
        QCOMPARE(part0.contains(QStringLiteral("Оферта на Строител ООД")), !dropped);
        // "Текст 1." and "Текст 2." differ only in the number, yet they are content. The last
        // page's line must survive the removal of the repeated head.
        QVERIFY(part0.contains(QStringLiteral("Текст %1.").arg(pages)));
    }

    // The caller's headings cut the text only where a line begins with
    // them, not where a paragraph quotes them.
    void callerHeadings()
    {
        // The heading appears first in the middle of a sentence, which must not cut, and then on a
        // line of its own behind "1.", which must. The number is left out of the title. "2.1
        // Охрана на площадката" is not among the caller's headings, so it does not start a part
        // and becomes a "##" heading within the current one.
        const QString text = QStringLiteral(
            "\n--- стр. 1 ---\nКорица\n\nТук в текста се цитира Организация на строителната площадка в изречение.\n\n"
            "1. Организация на строителната площадка\nПлощадката се огражда.\n\n"
            "2.1 Охрана на площадката\nПазач денонощно.\n\n"
            "2. Технология на изпълнение на работите\nБагер.");
        const QList<tp::ImportedPart> parts = tp::splitPlainText(
            text, {QStringLiteral("Организация на строителната площадка"),
                   QStringLiteral("Технология на изпълнение на работите")});
        QCOMPARE(parts.size(), 3);
        QVERIFY(parts.at(0).text.contains(QStringLiteral("се цитира Организация")));
        QCOMPARE(parts.at(1).title, QStringLiteral("Организация на строителната площадка"));
        QCOMPARE(parts.at(1).text, QStringLiteral("# Организация на строителната площадка\n\nПлощадката се огражда.\n\n"
                                                  "## 2.1 Охрана на площадката\n\nПазач денонощно.\n\n"));
        // The number counts from the cover as 0, so the second chapter has number 2 and here also
        // index 2.
        QCOMPARE(parts.at(2).no, 2);
        QCOMPARE(parts.at(2).text, QStringLiteral("# Технология на изпълнение на работите\n\nБагер.\n\n"));
    }

    // Without the caller's headings the table of contents gives them; an
    // entry wrapped over two lines keeps both halves.
    void contentsHeadings()
    {
        // The second entry is split after "Технология и", and only its second line has the dots
        // and the page number. Both halves are needed to recognise the heading on page 3. The
        // contents page itself belongs to part 0 and does not start a part.
        const QString text = QStringLiteral(
            "\n--- стр. 1 ---\nСъдържание\nОрганизация на работата ........ 2\nТехнология и\n"
            "последователност на работите ....... 3\n"
            "\n--- стр. 2 ---\nОрганизация на работата\nЕкипи.\n"
            "\n--- стр. 3 ---\nТехнология и последователност на работите\nИзкопи.");
        const QList<tp::ImportedPart> parts = tp::splitPlainText(text, {});
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(1).title, QStringLiteral("Организация на работата"));
        QCOMPARE(parts.at(2).title, QStringLiteral("Технология и последователност на работите"));
        QCOMPARE(parts.at(2).text, QStringLiteral("# Технология и последователност на работите\n\nИзкопи.\n\n"));
    }

    // A heading whose next line would continue it leaves that line alone
    // when it is the next heading's own line.
    void continuationIsNeverTheNextHeading()
    {
        // The first heading given covers both lines of the text, so the second line looks like its
        // continuation. That line is also the second heading, and taking it in would leave two
        // parts where three are expected.
        const QString text = QStringLiteral("\n--- стр. 1 ---\nУвод\nОрганизация на строителството\n"
                                            "Технология на строителството\nТекст.");
        const QList<tp::ImportedPart> parts = tp::splitPlainText(
            text, {QStringLiteral("Организация на строителството технология на строителството"),
                   QStringLiteral("Технология на строителството")});
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(2).text, QStringLiteral("# Технология на строителството\n\nТекст.\n\n"));
    }

    void capitalHeadings()
    {
        // Each body is 41 characters, so the later candidates follow the first by far less than
        // the 1500 needed for a new part. No headings are given and there is no contents page,
        // which leaves only the look of the lines to go by.
        const QString body = QString(40, QChar(u'а')) + QLatin1Char('.');
        const QString text = QStringLiteral("\n--- стр. 1 ---\nЧАСТ 1 ОРГАНИЗАЦИЯ\n%1\nЧАСТ 2 ТЕХНОЛОГИЯ\n%1\n"
                                            "ОРГАНИЗАЦИЯ НА ПЛОЩАДКАТА\n%1")
                                 .arg(body);
        const QList<tp::ImportedPart> parts = tp::splitPlainText(text, {});
        // The second ЧАСТ and the line in capitals come under 1500 characters
        // after the first: they stay text.
        QCOMPARE(parts.size(), 2);
        QVERIFY(parts.at(1).text.contains(QStringLiteral("ЧАСТ 2 ТЕХНОЛОГИЯ")));
    }

    // The name's ending decides, in any letter case, and the path is consulted only when the name
    // is empty. So "Предложение" without an ending is refused although the path ends in .pdf. The
    // bytes are the same document in each row.
    void formats_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("error");
        QTest::newRow("docm by name") << "a.bin" << "Предложение.DOCM" << "docx" << "";
        QTest::newRow("name decides") << "a.pdf" << "Предложение" << ""
                                      << "Готовото ТП се внася от .docx или .pdf.";
        QTest::newRow("path decides") << "a.docx" << "" << "docx" << "";
    }
    void formats()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(QString, error);
        TempDataRoot root;
        const QString path = root.writeFile(file, proposalDocx());
        const tp::ImportedTp tp = tp::readFinishedTp(path, name, {});
        // The source is the name as given, even when it is empty and the format came from the
        // path.
        QCOMPARE(tp.source, name);
        QCOMPARE(tp.format, format);
        QCOMPARE(tp.error, error);
        QCOMPARE(tp.ok, error.isEmpty());
    }

    void docxParts()
    {
        TempDataRoot root;
        const tp::ImportedTp tp = tp::readFinishedTp(root.writeFile("tp.docx", proposalDocx()), "tp.docx", {});
        QVERIFY2(tp.ok, qPrintable(tp.error));
        QCOMPARE(tp.parts.size(), 4);
        QCOMPARE(tp.parts.at(1).title, QStringLiteral("Организация на строителството"));
        QCOMPARE(tp.parts.at(1).images, 1);
        QCOMPARE(tp.images.size(), 1);
        // The caption below the picture becomes its description and is no longer a paragraph of
        // its own; otherwise the count below would be 2. At this stage the path has no folder for
        // the import, which is added when the import is stored.
        const QString picture = QStringLiteral("![Фиг. 1: Схема на площадката](snimki/vnos/%1)").arg(tp.images.at(0).name);
        QVERIFY2(tp.parts.at(1).text.contains(picture), qPrintable(tp.parts.at(1).text));
        QCOMPARE(tp.parts.at(1).text.count(QStringLiteral("Фиг. 1")), 1);
    }

    // A document the reader refuses says why, naming it once.
    void refusedDocx_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // The smallest document with one line of text. Both rows are built from it, so what gets
        // them refused is the size or the nesting and not the content.
        const QByteArray body = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                                "main\"><w:body><w:p><w:r><w:t>Текст</w:t></w:r></w:p></w:body></w:document>";
        ZipBuilder big;
        big.add("[Content_Types].xml", "<Types/>");
        // The body is a few hundred bytes. The 300 MB given beside it is above the 256 MB named in
        // the message, so the test needs no huge file.
        big.addDeflated("word/document.xml", ZipBuilder::deflate(body), 300ULL * 1024 * 1024);
        QTest::newRow("over the part cap")
            << big.build()
            << QStringLiteral("„tp.docx“ е твърде голям: текстът на документа (word/document.xml) надхвърля 256 MB.");
        QByteArray deep = body;
        // The one paragraph is wrapped in 100 000 nested elements, and the next line closes as
        // many, so the XML stays well formed and depth is the only objection. The limit in the
        // message is 256.
        deep.replace("<w:p>", QByteArray("<w:sdt>").repeated(100000) + "<w:p>");
        deep.replace("</w:p>", "</w:p>" + QByteArray("</w:sdt>").repeated(100000));
        ZipBuilder nested;
        nested.add("[Content_Types].xml", "<Types/>");
        nested.add("word/document.xml", deep);
        QTest::newRow("nested 100 000 levels")
            << nested.build() << QStringLiteral("„tp.docx“ е вложен по-дълбоко от 256 нива — документът не се чете.");
    }
    void refusedDocx()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        TempDataRoot root;
        const tp::ImportedTp tp = tp::readFinishedTp(root.writeFile("tp.docx", bytes), "tp.docx", {});
        QVERIFY(!tp.ok);
        QCOMPARE(tp.error, error);
        // The same bytes go through the tool as well, whose answer must be the reader's message
        // and nothing more. The requirements are written first, because without them the tool
        // stops before it looks at the document.
        ImportBed bed;
        orderedits::writeDoc(bed.store.get(), bed.order, "tp/iziskvania", requirementsText(2));
        bed.attach("tp.docx", bytes);
        const ToolResult r = bed.run({{"input", "tp.docx"}});
        QVERIFY(r.isError);
        QCOMPARE(r.text, error);
    }

    void docxWithOneChapter()
    {
        TempDataRoot root;
        // One heading with nothing before it leaves a single chapter, which counts as no division
        // at all.
        const QString path = root.writeFile("a.docx", makeDocx({{"H1", "Единствена глава"}, {"", "Текст."}}));
        const tp::ImportedTp tp = tp::readFinishedTp(path, "a.docx", {});
        QVERIFY(!tp.ok);
        QCOMPARE(tp.error, QStringLiteral("В документа не се откриха глави (заглавия) — не може да се нагласи по "
                                          "изискванията."));
    }

    // A PDF made by Qt: its pages' text read back and cut at the headings.
    void pdfParts()
    {
        TempDataRoot root;
        const QString path = root.path() + "/tp.pdf";
        // The title page gives part 0 and the two headings give parts 1 and 2, so a word from the
        // last page must be found in part 2.
        writePdf(path, pdfPartsLines());
        const tp::ImportedTp tp = tp::readFinishedTp(path, "tp.pdf", pdfPartsHeadings());
        QVERIFY2(tp.ok, qPrintable(tp.error));
        QCOMPARE(tp.format, QStringLiteral("pdf"));
        QCOMPARE(tp.parts.size(), 3);
        QVERIFY(tp.parts.at(2).text.contains(QStringLiteral("Изкопите са с багер.")));
        QVERIFY(tp.images.isEmpty());
    }

    // Every word of the input stays in exactly one part: none lost, none
    // doubled. The headings are the documents' own heading lines, so the
    // titles carry their words.
    void everyLineKept_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("parts");
        QTest::addColumn<int>("count");
        // The folder lasts for this function only. That is enough, because the documents are read
        // here and each row carries plain text, not a path.
        TempDataRoot root;
        const QStringList headings{QStringLiteral("Организация на строителната площадка"),
                                   QStringLiteral("Контрол на качеството на работите")};
        // The short last line of a paragraph just before a heading: the
        // heading's key begins within 15 characters of it and the next line.
        const QStringList pdfLines{QStringLiteral("Техническо предложение"),
                                   QString(),
                                   QStringLiteral("Организация на строителната площадка"),
                                   QStringLiteral("Площадката се огражда и се осигурява охрана денем и"),
                                   QStringLiteral("нощем."),
                                   QStringLiteral("Контрол на качеството на работите"),
                                   QStringLiteral("Материалите се проверяват при доставка.")};
        const QString pdf = root.path() + "/ohrana.pdf";
        writePdf(pdf, pdfLines);
        const tp::ImportedTp fromPdf = tp::readFinishedTp(pdf, "ohrana.pdf", headings);
        QTest::newRow("pdf, paragraph end before a heading")
            << pdfLines.join(QLatin1Char('\n')) << partsText(fromPdf.parts) << 3;
        const QString text = QStringLiteral("\n--- стр. 1 ---\nКорица\n\nОрганизация на строителната площадка\n"
                                            "Площадката се огражда и се осигурява охрана денем и\nнощем.\n"
                                            "Контрол на качеството на работите\nПроверки.");
        QTest::newRow("text, paragraph end before a heading")
            << text << partsText(tp::splitPlainText(text, headings)) << 3;

        const QList<QPair<QString, QString>> paragraphs{
            {"", "Увод към предложението."},
            {"H1", "Организация на строителната площадка"},
            {"", "Площадката се огражда и се осигурява охрана денем и"},
            {"", "нощем."},
            {"H1", "Контрол на качеството на работите"},
            {"", "Материалите се проверяват при доставка."}};
        QString docxInput;
        // The input for the comparison is built from the same list as the document, so the two
        // cannot drift apart.
        for (const auto &p : paragraphs)
            docxInput += p.second + QLatin1Char('\n');
        const tp::ImportedTp fromDocx =
            tp::readFinishedTp(root.writeFile("ohrana.docx", makeDocx(paragraphs)), "ohrana.docx", headings);
        QTest::newRow("docx") << docxInput << partsText(fromDocx.parts) << 3;

        // The fixtures of the other cases, unchanged.
        const tp::ImportedTp proposal =
            tp::readFinishedTp(root.writeFile("tp.docx", proposalDocx()), "tp.docx", {});
        // The caption is listed once although the import moves it into the picture's description:
        // letterWords keeps the description and drops the path.
        QTest::newRow("proposal docx")
            << QStringLiteral("Увод към предложението на участника. Организация на строителството Площадката се "
                              "огражда и охранява. Фиг. 1: Схема на площадката Технология на изпълнение Изкопите "
                              "се правят с багер. Контрол на качеството Материалите се проверяват при доставка.")
            << partsText(proposal.parts) << 4;
        const QString pdfParts = root.path() + "/tp.pdf";
        writePdf(pdfParts, pdfPartsLines());
        QTest::newRow("pdf parts") << pdfPartsLines().join(QLatin1Char('\n'))
                                   << partsText(tp::readFinishedTp(pdfParts, "tp.pdf", pdfPartsHeadings()).parts)
                                   << 3;
        // The chapter titles occur twice in this input, in the contents and as headings. Both
        // copies must come through, so the contents page may not be thrown away after it has been
        // used.
        const QString contents = QStringLiteral(
            "\n--- стр. 1 ---\nСъдържание\nОрганизация на работата ........ 2\nТехнология и\n"
            "последователност на работите ....... 3\n"
            "\n--- стр. 2 ---\nОрганизация на работата\nЕкипи.\n"
            "\n--- стр. 3 ---\nТехнология и последователност на работите\nИзкопи.");
        QTest::newRow("contents") << contents << partsText(tp::splitPlainText(contents, {})) << 3;
    }
    void everyLineKept()
    {
        QFETCH(QString, input);
        QFETCH(QString, parts);
        QFETCH(int, count);
        // Part 0 has no heading, hence one fewer than the number of parts. The pattern wants "# "
        // right at the start of a line, so "##" headings inside a part are not counted.
        QCOMPARE(parts.count(QRegularExpression(QStringLiteral("(?:^|\n)# "))), count - 1);
        const QString got = letterWords(parts).join(QLatin1Char(' '));
        const QString want = letterWords(input).join(QLatin1Char(' '));
        QVERIFY2(got == want, qPrintable(got + QStringLiteral("\n≠\n") + want));
    }
};

class TestTpImportStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A part's headings go one level down under the requirement; a heading
    // that repeats the requirement goes; five "#" become bold.
    void chapterText_data()
    {
        QTest::addColumn<QString>("requirement");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("chapter");
        // "Организация" is only the beginning of the requirement and still counts as repeating it.
        // In the next row nothing matches, so the heading is kept one level lower.
        QTest::newRow("repeated heading") << "Организация на строителството" << "# Организация\n\nТекст."
                                          << "# Организация на строителството\n\nТекст.\n\n";
        QTest::newRow("own heading") << "Контрол на качеството" << "# Организация\n\nТекст."
                                     << "# Контрол на качеството\n\n## Организация\n\nТекст.\n\n";
        // "##### Дума " loses its trailing space along with the marks. "#Без" has no space after
        // the mark, so it is not a heading and stays as it is, while "# Първо" moves down to "##".
        QTest::newRow("deep and bare") << "Контрол" << "Текст.\n##### Дума \n#Без\n# Първо"
                                       << "# Контрол\n\nТекст.\n**Дума**\n#Без\n## Първо\n\n";
    }
    void chapterText()
    {
        QFETCH(QString, requirement);
        QFETCH(QString, part);
        QFETCH(QString, chapter);
        ImportBed bed;
        orderedits::writeDoc(bed.store.get(), bed.order, "tp/iziskvania", "# " + requirement + "\n");
        tp::ImportedTp tp;
        tp.source = "x.docx";
        tp.format = "docx";
        tp.parts = {{0, "Корица и увод", "Увод.", 5, 0, 0}, {1, "Част", part, 1, 0, 0}};
        // Applying works from what has been stored for the order and not from this object, so this
        // step has to come first.
        QVERIFY(tp::storeImport(bed.store.get(), bed.order, tp, "агент"));
        QStringList notes;
        QString error;
        // In a pair the part comes first and the requirement second; requirement 1 is written as
        // "tp/glava-01".
        QVERIFY2(tp::applyImport(bed.store.get(), bed.order, {{1, 1}}, "агент", &notes, &error), qPrintable(error));
        QCOMPARE(bed.store->document(bed.order, "tp/glava-01"), chapter);
        // Part 0 was not assigned either, but an unused cover is not worth a note.
        QVERIFY(notes.isEmpty());
    }

    // The cover's parts go to the introduction; an empty assignment removes
    // the applied chapters and lists what was left out.
    void introductionAndEmptyAssignment()
    {
        ImportBed bed;
        orderedits::writeDoc(bed.store.get(), bed.order, "tp/iziskvania", requirementsText(2));
        tp::ImportedTp tp;
        tp.format = "pdf";
        // The numbers jump from 1 to 5. Parts are found by their number and not by their place in
        // the list, so 5 must work although there are three parts.
        tp.parts = {{0, "Корица и увод", "Корица.", 7, 0, 0}, {1, "А", "# А\n\nПърва.", 7, 0, 0},
                    {5, "Б", "# Б\n\nПета.", 6, 0, 0}};
        QVERIFY(tp::storeImport(bed.store.get(), bed.order, tp, "агент"));
        // The file is written even if there is nothing to put in it, and then holds a single line
        // break.
        QCOMPARE(bed.read("vnos/chuzhdi-vnos.txt"), QStringLiteral("\n"));
        QCOMPARE(tp::importPartText(bed.store.get(), bed.order, 5), QStringLiteral("# Б\n\nПета."));
        // The picture folder is created even though this import has no pictures.
        QVERIFY(QFileInfo(bed.tpDir() + "/snimki/vnos").isDir());
        // Requirement 0 stands for the introduction: part 5 goes to vnos/uvod.md, and part 1
        // becomes the chapter for requirement 2.
        QVERIFY(tp::applyImport(bed.store.get(), bed.order, {{5, 0}, {1, 2}}, "агент"));
        QCOMPARE(bed.read("vnos/uvod.md"), QStringLiteral("# Б\n\nПета.\n"));
        QVERIFY(bed.store->version(bed.order, "tp/glava-02") >= 1);
        QStringList notes;
        QVERIFY(tp::applyImport(bed.store.get(), bed.order, {}, "агент", &notes));
        // Version 0 means that the order has no such document, so the chapter written by the
        // earlier assignment is gone.
        QCOMPARE(bed.store->version(bed.order, "tp/glava-02"), 0);
        // Parts 1 and 5 are listed but 0 is not, and both requirements are now without a part.
        QCOMPARE(notes, QStringList({"Неразпределени части (не влизат в главите): 1, 5.",
                                     "Изисквания без част в ТП (проверката ще ги отчете като липсващи): 1, 2."}));
        QCOMPARE(bed.record().value("assign").toObject(), QJsonObject());
    }

    void refusals_data()
    {
        QTest::addColumn<QJsonArray>("assign");
        QTest::addColumn<QString>("error");
        // Each row starts with a valid pair, so an assignment that was carried out up to the wrong
        // pair would leave a chapter behind and be noticed.
        QTest::newRow("requirement 9 of 8") << pairs({{1, 1}, {2, 9}}) << "Изискване 9 няма (изискванията са 8).";
        QTest::newRow("no such part") << pairs({{1, 1}, {7, 2}}) << "Няма част 7 във внесеното ТП.";
    }
    void refusals()
    {
        QFETCH(QJsonArray, assign);
        QFETCH(QString, error);
        ImportBed bed;
        orderedits::writeDoc(bed.store.get(), bed.order, "tp/iziskvania", requirementsText(8));
        QString why;
        QList<QPair<int, int>> list;
        for (const QJsonValue &v : assign)
            list.append({v["part"].toInt(), v["requirement"].toInt()});
        // The same list is tried before anything is stored. The missing import is reported then,
        // ahead of the wrong number in the list.
        QVERIFY(!tp::applyImport(bed.store.get(), bed.order, list, "агент", nullptr, &why));
        QCOMPARE(why, QStringLiteral("Още няма внесено ТП."));
        tp::ImportedTp tp;
        tp.parts = {{0, "Корица", "", 0, 0, 0}, {1, "А", "А", 1, 0, 0}, {2, "Б", "Б", 1, 0, 0}};
        QVERIFY(tp::storeImport(bed.store.get(), bed.order, tp, "агент"));
        QVERIFY(!tp::applyImport(bed.store.get(), bed.order, list, "агент", nullptr, &why));
        QCOMPARE(why, error);
        // A refused assignment changes nothing: the chapter for the valid first pair was not
        // written, and the record does not mention an assignment.
        QCOMPARE(bed.store->version(bed.order, "tp/glava-01"), 0);
        QVERIFY(!bed.record().contains("assign"));
    }

    // The removal of an earlier import never reaches outside the order.
    void removalStaysInsideTheOrder()
    {
        ImportBed bed;
        TempDataRoot outside;
        outside.writeFile("keep/vnos.json", "{}");
        // The parent folder has to exist before the link can be made in it.
        QVERIFY(QDir().mkpath(bed.tpDir()));
        // The order's "vnos" is now a link to a folder elsewhere that looks like an earlier
        // import. Storing would normally replace that import; here it has to fail with an error
        // and leave the file behind the link in place.
        QVERIFY(QFile::link(outside.path() + "/keep", bed.tpDir() + "/vnos"));
        tp::ImportedTp tp;
        tp.parts = {{0, "Корица", "", 0, 0, 0}, {1, "А", "А", 1, 0, 0}};
        QString error;
        QVERIFY(!tp::storeImport(bed.store.get(), bed.order, tp, "агент", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo::exists(outside.path() + "/keep/vnos.json"));
    }
};

class TestImportTpTool : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void needsRequirementsAndInput()
    {
        // Both the requirements and the document are missing, and the answer is about the
        // requirements, so they are checked first.
        ImportBed bed;
        ToolResult r = bed.run({{"input", "tp.docx"}});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Няма изисквания от методиката за оценка — първо ги извлечи дословно с "
                                        "write_requirements (read_order_file на методиката), после import_tp."));
        orderedits::writeDoc(bed.store.get(), bed.order, "tp/iziskvania", requirementsText(3));
        // The name is trimmed before the search, as the message without the spaces shows.
        r = bed.run({{"input", " nope "}});
        QCOMPARE(r.text, QStringLiteral("Няма входящ документ „nope“. Вижте списъка с get_order."));
    }

    void storesThenApplies()
    {
        ImportBed bed;
        orderedits::writeDoc(bed.store.get(), bed.order, "tp/iziskvania", requirementsText(8));
        bed.attach("tp.docx", proposalDocx());
        // Without "assign" the call stores the document and answers with its parts and the
        // requirements, from which the caller picks the numbers for the next call.
        ToolResult r = bed.run({{"input", "tp.docx"}});
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY2(r.text.startsWith(QStringLiteral("Внесено „tp.docx“ (docx): 4 части.\n\nЧАСТИ (№ · заглавие · знаци · "
                                                  "снимки/таблици · начало):\n0 · ")),
                 qPrintable(r.text));
        QVERIFY(r.text.contains(QStringLiteral("\n1 · Организация на строителството · ")));
        QVERIFY(r.text.contains(QStringLiteral("\nИЗИСКВАНИЯ ОТ МЕТОДИКАТА:\n1. Изискване номер 1 на методиката\n")));
        QCOMPARE(r.detail, QStringLiteral("4 части"));
        for (const QString &file : QStringList{"chast-00.md", "chast-01.md", "chast-02.md", "chast-03.md", "uvod.md",
                                    "chuzhdi-vnos.txt", "vnos.json"})
            QVERIFY2(QFileInfo::exists(bed.tpDir() + "/vnos/" + file), qPrintable(file));
        // The record gets an assignment only once one has been applied, so its absence marks an
        // import that is stored but not yet used.
        QVERIFY(!bed.record().contains("assign"));
        // The part's picture lies in this import's own folder.
        const QString part1 = bed.read("vnos/chast-01.md");
        // The pattern demands one more folder between "snimki/vnos" and the file. Reading alone
        // gives no such folder, so storing has to change the paths in the text as well as place
        // the files.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\\]\\((snimki/vnos/[^/)]+/[^)]+)\\)")).match(part1);
        QVERIFY2(m.hasMatch(), qPrintable(part1));
        const QString picture = bed.tpDir() + "/" + m.captured(1);
        QVERIFY(QFileInfo::exists(picture));

        // There are eight requirements, so part 9 and requirement 9 are both wrong; the part is
        // the one reported. The stored import survives this refusal, and the next call can use it
        // without reading the document again.
        r = bed.run({{"input", "tp.docx"}, {"assign", pairs({{3, 1}, {2, 1}, {9, 9}})}});
        QCOMPARE(r.text, QStringLiteral("Няма част 9 във внесеното ТП."));
        r = bed.run({{"input", "tp.docx"}, {"assign", pairs({{3, 1}, {2, 1}})}});
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(r.text.startsWith(QStringLiteral("Внесеното ТП „tp.docx“ е нагласено по изискванията — главите са "
                                                 "записани.\nПо поръчката няма график — текстът не се сверява с "
                                                 "график.\nНеразпределени части (не влизат в главите): 1.\n")));
        QCOMPARE(r.detail, QStringLiteral("2 части по изискванията"));
        const QString chapter = bed.store->document(bed.order, "tp/glava-01");
        QVERIFY(chapter.startsWith(QStringLiteral("# Изискване номер 1 на методиката\n\n")));
        // Part 3 was named before part 2, but the chapter follows the document: "с багер" is from
        // part 2 and must come first.
        QVERIFY(chapter.indexOf(QStringLiteral("с багер")) < chapter.indexOf(QStringLiteral("при доставка")));
        QVERIFY(tp::isImported(bed.store.get(), bed.order));

        // A new import of the same document: the chapter applied from part 1
        // keeps its picture.
        r = bed.run({{"input", "tp.docx"}, {"assign", pairs({{1, 2}})}});
        QVERIFY(!r.isError);
        // The chapters present now come from an import, so no consent is asked for. The new import
        // gets its own pictures, but the older one is still used by a chapter and may not be
        // removed with the rest of the earlier import.
        r = bed.run({{"input", "tp.docx"}});
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(bed.store->document(bed.order, "tp/glava-02").contains(m.captured(1)));
        QVERIFY(QFileInfo::exists(picture));
    }

    // Chapters written in the program are replaced only with consent, and
    // consent given with the first call holds for the second.
    void replaceNeedsConsent()
    {
        ImportBed bed;
        orderedits::writeDoc(bed.store.get(), bed.order, "tp/iziskvania", requirementsText(3));
        // Chapters 1 and 3 are written directly and not by an import, which makes them the two
        // that the refusal counts.
        orderedits::writeDoc(bed.store.get(), bed.order, "tp/glava-01", "# Първа\n\nТекст.\n");
        orderedits::writeDoc(bed.store.get(), bed.order, "tp/glava-03", "# Трета\n\nТекст.\n");
        bed.attach("tp.docx", proposalDocx());
        ToolResult r = bed.run({{"input", "tp.docx"}});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("По поръчката има 2 глави, писани в програмата — вносът ще ги замести "
                                        "(историята им остава). Попитай потребителя и повтори с replace: true."));
        // The refusal comes before anything is stored, so no trace of the import may be left.
        QVERIFY(!QFileInfo::exists(bed.tpDir() + "/vnos"));
        r = bed.run({{"input", "tp.docx"}, {"replace", true}});
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(bed.record().value("replace").toBool());
        // This call does not repeat "replace". It succeeds because the consent was saved in the
        // record by the call before it.
        r = bed.run({{"input", "tp.docx"}, {"assign", pairs({{1, 1}, {2, 2}})}});
        QVERIFY2(!r.isError, qPrintable(r.text));
        QVERIFY(bed.store->document(bed.order, "tp/glava-01").contains(QStringLiteral("огражда")));
        // Requirement 3 received no part, yet its old chapter is removed: consent covers all
        // chapters written in the program and not just those that get a successor.
        QCOMPARE(bed.store->version(bed.order, "tp/glava-03"), 0);
    }

    void assignForAnotherDocumentIsRefused()
    {
        ImportBed bed;
        orderedits::writeDoc(bed.store.get(), bed.order, "tp/iziskvania", requirementsText(3));
        bed.attach("tp.docx", proposalDocx());
        // Nothing has been imported yet, so the caller cannot know the part numbers and the pairs
        // are not applied. The document is stored all the same and its parts are listed, and the
        // answer counts as an error so that the assignment is sent again.
        const ToolResult r = bed.run({{"input", "tp.docx"}, {"assign", pairs({{1, 1}})}});
        QVERIFY(r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("Документът е внесен наново — виж частите по-долу и подай assign "
                                                 "отново.\n0 · ")));
        QCOMPARE(bed.store->version(bed.order, "tp/glava-01"), 0);
        QVERIFY(!bed.record().isEmpty());
    }
};

ZMO_TEST(TestTpImportRead)
ZMO_TEST(TestTpImportStore)
ZMO_TEST(TestImportTpTool)
#include "tst_tpimport.moc"
