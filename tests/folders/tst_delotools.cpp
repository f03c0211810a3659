// folder_inventory, search_folder_text, read_folder_files and
// view_folder_file: titles, the input filter with its dates, the jobs'
// texts through a real agent loop, the counts of a many-file read, and the
// page viewer's answers.
#include "delotoolbed.h"
#include "pdf/pdffixtures.h"
#include "support/testmain.h"

#include <QImage>
#include <QTest>

namespace {

// Plays one call of the tool through a loop of the bed; the model's reply
// to it, with the step card's last change.
struct Played
{
    // Stays empty when the loop does not settle, so a caller's comparison with the expected text
    // fails by itself.
    QString reply;
    bool isError = false;
    // Replaced as a whole at each updateUi, so after play() it holds the card's state at the end
    // of the call, with its "st", "detail" and "lines".
    QVariantMap card;
};

// Scripts two model steps, the tool call and then a closing "ок", and drives a new loop until both
// are used up. A bed can be played more than once: each call makes its own script and loop, while
// the tree and the registry carry over from the call before.
Played play(DeloToolBed &bed, const QString &tool, const QJsonObject &input)
{
    FakeScript script;
    script.calls({{tool, input}}).reply(QStringLiteral("ок"));
    auto loop = bed.loop(script);
    Played p;
    // The handler writes into the local p. The loop is declared after p and so is let go before
    // it, and the loop is also the context object, which ends the connection with it.
    QObject::connect(loop.get(), &AgentLoop::updateUi, loop.get(),
                     [&p](const QString &, const QVariantMap &ch) { p.card = ch; });
    // The jobs are hooked up before send(), so that the hook is in place when the scripted call
    // asks for its job.
    bed.startJobs(loop.get());
    loop->send(QStringLiteral("работи"));
    // Both conditions are needed: the empty step list shows that the closing "ок" was taken, and
    // Idle that the loop has finished with it. Waiting for one alone could end the wait in the
    // middle of the exchange.
    if (!bed.settle([&] { return loop->status() == AgentLoop::Idle && script.steps.isEmpty(); }))
        return p;
    // The script is new in each play(), so its single call has the id toolu_1 even when the same
    // bed is played again.
    p.reply = FolderToolBed::replyTo(*loop, QStringLiteral("toolu_1"), &p.isError);
    return p;
}

} // namespace

// The tests reach the tools in two ways. bed.run() gives the direct ToolResult, which for
// inventory, search and many-file read is just a job request; their finished texts are seen
// through play(). view_folder_file answers within run() itself, so its tests need no loop. Each
// test function, and each row of a table, builds its own bed.
class TestDeloTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The titles are made from the input alone, so the paths in these rows need not exist in the
    // bed's tree.
    void titles_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("title");
        QTest::newRow("inventory") << "folder_inventory" << QJsonObject() << "Прави опис на закачените папки";
        // Only the last part of the path is shown: "Проект/Чертежи" becomes „Чертежи“.
        QTest::newRow("inventory path") << "folder_inventory" << obj({{"path", "Проект/Чертежи"}})
                                        << "Прави опис на папка „Чертежи“";
        // The duplicates flag changes the verb of the title, while the path still decides which
        // folder it names.
        QTest::newRow("duplicates") << "folder_inventory"
                                    << obj({{"path", "Проект/Чертежи"}, {"duplicates", true}})
                                    << "Търси еднакви файлове на папка „Чертежи“";
        QTest::newRow("duplicates all") << "folder_inventory" << obj({{"duplicates", true}})
                                        << "Търси еднакви файлове на закачените папки";
        // A long query is cut for the title: of 70 letters the first 60 stay, with no mark for the
        // cut.
        QTest::newRow("search") << "search_folder_text" << obj({{"query", QString(70, QChar(u'б'))}})
                                << QStringLiteral("Търси в документите: ") + QString(60, QChar(u'б'));
        // One path is named by its file name, without the folders before it; with more paths, as
        // in the next row, the title gives their number instead.
        QTest::newRow("read one") << "read_folder_files" << obj({{"paths", QJsonArray{"Оферти/2024/a.pdf"}}})
                                  << "Чете началото на „a.pdf“";
        QTest::newRow("read three") << "read_folder_files" << obj({{"paths", QJsonArray{"a", "b", "c"}}})
                                    << "Чете началото на 3 файла от папка";
        QTest::newRow("view") << "view_folder_file" << obj({{"path", "Проект/план.pdf"}})
                              << "Гледа „план.pdf“";
        // Page 1 gives the same title as no page at all; the page is added for a later one, as in
        // the row for page 3.
        QTest::newRow("view page 1") << "view_folder_file" << obj({{"path", "Проект/план.pdf"}, {"page", 1}})
                                     << "Гледа „план.pdf“";
        QTest::newRow("view page 3") << "view_folder_file" << obj({{"path", "Проект/план.pdf"}, {"page", 3}})
                                     << "Гледа „план.pdf“, стр. 3";
    }
    void titles()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        DeloToolBed bed;
        // QTEST compares with the "title" column of the current row.
        QTEST(bed.tools.find(tool)->title(input), "title");
    }

    void jobRequests_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("detail");
        QTest::newRow("inventory") << "folder_inventory" << QJsonObject() << "Обхожда папката…";
        QTest::newRow("duplicates") << "folder_inventory" << obj({{"duplicates", true}}) << "Сравнява файловете…";
        QTest::newRow("search") << "search_folder_text" << obj({{"query", "x"}}) << "Чете документите…";
        QTest::newRow("read") << "read_folder_files" << obj({{"paths", QJsonArray{"a"}}}) << "Чете файловете…";
    }
    // run() does not do the work here. It returns a request of the kind "folder", which the loop
    // has to start, and a detail to show while the job is under way. The row "read" names a file
    // that the test does not create and still gets no error, so a missing path is not refused at
    // this stage.
    void jobRequests()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        DeloToolBed bed;
        const ToolResult r = bed.run(tool, input);
        QVERIFY(!r.isError);
        QCOMPARE(r.job, obj({{"kind", "folder"}}));
        QTEST(r.detail, "detail");
    }

    // The date columns count only in rows with an empty error, because readFilter() compares them
    // only after a successful read. A null QDate means that this end of the range is open.
    void readFilter_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("error");
        // One day in all accepted spellings, so a swap of day and month would show as 3 January.
        const QDate d(2024, 3, 1);
        QTest::newRow("iso") << obj({{"from", "2024-03-01"}}) << d << QDate() << "";
        // Blanks around the date are dropped before it is read, in the ISO form and in the dotted
        // one below.
        QTest::newRow("iso with blanks") << obj({{"to", " 2024-03-01 "}}) << QDate() << d << "";
        QTest::newRow("dotted") << obj({{"from", " 01.03.2024 "}}) << d << QDate() << "";
        // Day and month may have one digit, and a range may begin and end on the same day.
        QTest::newRow("short dotted") << obj({{"from", "1.3.2024"}, {"to", "1.3.2024"}}) << d << d << "";
        // A value of blanks alone counts as no date given, not as a bad date.
        QTest::newRow("blank") << obj({{"from", "  "}}) << QDate() << QDate() << "";
        QTest::newRow("slashes") << obj({{"from", "2024/03/01"}}) << QDate() << QDate()
                                 << "Датата „2024/03/01“ не се чете — пиши я като ГГГГ-ММ-ДД или ДД.ММ.ГГГГ.";
        // 31.02.2024 has the dotted form but is no day of the calendar, so it is refused too. With
        // both ends bad the message speaks of "from" alone, and it quotes the value as typed, with
        // its leading blank.
        QTest::newRow("both bad") << obj({{"from", " 31.02.2024"}, {"to", "вчера"}}) << QDate() << QDate()
                                  << "Датата „ 31.02.2024“ не се чете — пиши я като ГГГГ-ММ-ДД или ДД.ММ.ГГГГ.";
    }
    void readFilter()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, error);
        delo::Filter filter;
        QString message;
        // The return value and the message must agree: true goes with an empty message, false with
        // the full text that the model will get.
        QCOMPARE(folders::readFilter(input, &filter, &message), error.isEmpty());
        QCOMPARE(message, error);
        if (error.isEmpty()) {
            QTEST(filter.from, "from");
            QTEST(filter.to, "to");
        }
    }

    void readFilterTakesPathKindsWordsAndSort()
    {
        delo::Filter filter;
        QString error;
        QVERIFY(folders::readFilter(obj({{"path", "Оферти/2024"},
                                         {"kinds", QJsonArray{"pdf", "word"}},
                                         {"name", "  оферта \t бетон  "},
                                         {"sort", "newest"}}),
                                    &filter, &error));
        QCOMPARE(filter.path, QStringLiteral("Оферти/2024"));
        QCOMPARE(filter.kinds, (QStringList{"pdf", "word"}));
        // The name is split at runs of white space, tabs included, and the blanks at both ends
        // give no empty words.
        QCOMPARE(filter.words, (QStringList{"оферта", "бетон"}));
        QCOMPARE(filter.sort, QStringLiteral("newest"));
    }

    // The first call covers the whole way of a job, from the scripted call to the reply and the
    // card. The second shows that a refusal takes the same way and marks both as an error.
    void inventoryThroughTheLoop()
    {
        DeloToolBed bed;
        bed.tree.file(QStringLiteral("Оферти/a.pdf"));
        bed.tree.file(QStringLiteral("Проект/Чертежи/b.dwg"));
        Played p = play(bed, QStringLiteral("folder_inventory"), QJsonObject());
        QVERIFY2(!p.isError, qPrintable(p.reply));
        // The number in brackets counts the attached folders, here the two the bed starts with;
        // the one after the dash counts the files created above.
        QVERIFY2(p.reply.startsWith(QStringLiteral("Опис на закачените папки (2) — 2 файла")),
                 qPrintable(p.reply));
        QCOMPARE(p.card.value("st").toString(), QStringLiteral("done"));
        QVERIFY(p.card.value("detail").toString().startsWith(QStringLiteral("2 файла, ")));
        QCOMPARE(p.card.value("lines").toStringList().size(), 2);

        // The same bed with a new loop. The filter's message must arrive word for word as the
        // reply, since it tells the model how to write the date.
        p = play(bed, QStringLiteral("folder_inventory"), obj({{"from", "2024/03/01"}}));
        QVERIFY(p.isError);
        QCOMPARE(p.reply, QStringLiteral("Датата „2024/03/01“ не се чете — пиши я като ГГГГ-ММ-ДД или "
                                         "ДД.ММ.ГГГГ."));
        QCOMPARE(p.card.value("st").toString(), QStringLiteral("error"));
    }

    void searchThroughTheLoop()
    {
        DeloToolBed bed;
        // Two hits in one file, so that the number of files and the number of hits differ in the
        // detail.
        bed.tree.file(QStringLiteral("Оферти/a.txt"), "бетон B25 и бетон B30");
        // Has text but not the word: it counts among the 2 files with text and adds nothing to the
        // files found.
        bed.tree.file(QStringLiteral("Оферти/b.txt"), "арматура");
        const Played p = play(bed, QStringLiteral("search_folder_text"),
                              obj({{"query", "бетон"}, {"path", "Оферти"}}));
        QVERIFY2(!p.isError, qPrintable(p.reply));
        QCOMPARE(p.card.value("detail").toString(),
                 QStringLiteral("намерено в 1 файл (2 попадения), от 2 файла с текст"));
        const QStringList lines = p.card.value("lines").toStringList();
        // Files without a hit get no line on the card, so b.txt is absent although it was
        // searched.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("Оферти/a.txt")), qPrintable(lines.first()));
    }

    // Asks for three files with three different outcomes in one call: one with text, one without a
    // text layer and one that is not there.
    void readCountsTextScansAndUnread()
    {
        DeloToolBed bed;
        bed.tree.file(QStringLiteral("Оферти/a.txt"), "Договор № 5");
        // Built from two empty strings, so no text can be read from it and it is counted as
        // scanned.
        bed.tree.file(QStringLiteral("Оферти/скан.pdf"), pdfText({QString(), QString()}).toUtf8());
        const Played p = play(bed, QStringLiteral("read_folder_files"),
                              obj({{"paths", QJsonArray{"Оферти/a.txt", "Оферти/скан.pdf", "Оферти/няма.txt"}}}));
        // The missing file does not turn the whole answer into an error. It is counted as unread,
        // and the excerpts of the others still reach the model.
        QVERIFY2(!p.isError, qPrintable(p.reply));
        // Just the first line is compared, because the excerpts follow below it.
        QCOMPARE(p.reply.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Извадки от 3 файла — 1 с текст, 1 без текст (сканирани), 1 непрочетени:"));
        QCOMPARE(p.card.value("detail").toString(),
                 QStringLiteral("1 с текст, 1 без текст (сканирани), 1 непрочетени"));
        // One line for each path asked for, the unread one included.
        QCOMPARE(p.card.value("lines").toStringList().size(), 3);

        // With a single file the header uses the singular and leaves out the counts that are zero;
        // the excerpt then starts under a heading with its path.
        const Played one = play(bed, QStringLiteral("read_folder_files"),
                                obj({{"paths", QJsonArray{"Оферти/a.txt"}}}));
        QVERIFY2(one.reply.startsWith(QStringLiteral("Извадки от 1 файл — 1 с текст:\n\n### Оферти/a.txt")),
                 qPrintable(one.reply));
        QVERIFY(one.reply.contains(QStringLiteral("Договор № 5")));
    }

    // Takes away the folders the bed attached for its order, so that both tools meet an order
    // without folders.
    void withoutFolders()
    {
        DeloToolBed bed;
        for (const folders::Folder &f : bed.registry.forOrder(bed.order))
            bed.registry.remove(f.id);
        // One text for both tools: it tells the model what the user has to do, whatever tool was
        // called.
        const QString none =
            QStringLiteral("Няма закачени папки. Потребителят ги закача от „+“ → „Папка“ в полето за задача.");
        Played p = play(bed, QStringLiteral("read_folder_files"), obj({{"paths", QJsonArray{"Оферти/a.txt"}}}));
        QVERIFY(p.isError);
        QCOMPARE(p.reply, none);
        p = play(bed, QStringLiteral("search_folder_text"), obj({{"query", "бетон"}}));
        QVERIFY(p.isError);
        QCOMPARE(p.reply, none);
        // The refusal comes before the reader is used at all, for the file read as well as for the
        // search.
        QCOMPARE(bed.reader.calls(), 0);
    }

    void readRefusesMoreThanThirtyPaths()
    {
        DeloToolBed bed;
        QJsonArray paths;
        // Runs from 0 to 30, which makes 31 paths, one above the limit.
        for (int i = 0; i < 31; ++i)
            paths.append(QStringLiteral("Оферти/%1.txt").arg(i));
        const ToolResult r = bed.run(QStringLiteral("read_folder_files"), obj({{"paths", paths}}));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Подадени са 31 пътя — най-много 30 в едно извикване; раздели ги на части."));
        // Leaves exactly 30, which is still accepted. The files do not exist, but run() only makes
        // the job request here, so nothing but their number matters.
        paths.removeLast();
        QVERIFY(!bed.run(QStringLiteral("read_folder_files"), obj({{"paths", paths}})).isError);
    }

    void viewAPicture()
    {
        DeloToolBed bed;
        // A name stored decomposed is shown composed.
        const QString name = QStringLiteral("снимка й.png").normalized(QString::NormalizationForm_D);
        // Width and height differ, so the expected "40 × 30" also proves their order.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(bed.tree.abs(QStringLiteral("Оферти/") + name)));
        // Asks with the composed й, while the file was saved with и and a combining breve. The
        // lookup has to treat both as the same name.
        const ToolResult r = bed.run(QStringLiteral("view_folder_file"), obj({{"path", "Оферти/снимка й.png"}}));
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.images.size(), 1);
        // The first bytes of every PNG file. The hex escape ends before the P, as P is no hex
        // digit.
        QVERIFY(r.images.first().startsWith("\x89PNG"));
        // The text is the file name, a dash and then the same words as the detail.
        QCOMPARE(r.text, QStringLiteral("„снимка й.png“ — стр. 1 от 1 · 40 × 30 px"));
        QCOMPARE(r.detail, QStringLiteral("стр. 1 от 1 · 40 × 30 px"));
        // A finished answer, unlike the other tools of this test: there is no job to start, and
        // the card gets no lines.
        QVERIFY(r.lines.isEmpty() && r.job.isEmpty());
    }

    // The "text" column is a piece that the answer must contain, not the whole of it, since the
    // size of the drawn page is not fixed here.
    void viewAPdfPage_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        // A PDF of a single page, so that page 1 is the default and page 3 lies past the end.
        const QByteArray text = pdffix::textPage("1 0 0 1 100 700", "Dogovor 5", 0);
        QTest::newRow("text") << text << obj({{"path", "Проект/план.pdf"}})
                              << "\nТекстът на страницата:\nDogovor 5" << false;
        QTest::newRow("top") << text << obj({{"path", "Проект/план.pdf"}, {"part", "top"}})
                             << " (горната половина) · " << false;
        // This sample has no text to give, so the answer tells the model to read from the picture.
        QTest::newRow("scan") << pdffix::sample("paths") << obj({{"path", "Проект/план.pdf"}})
                              << "\nТекстов слой: няма (сканирана) — четете от картината." << false;
        // A page past the end is an error that gives the number of pages; it is not moved to the
        // last page.
        QTest::newRow("page 3") << text << obj({{"path", "Проект/план.pdf"}, {"page", 3}})
                                << "„план.pdf“ има 1 стр." << true;
        // Has the header of a PDF but no valid body. The row ends at the colon, so the reason that
        // follows it is left open.
        QTest::newRow("damaged") << QByteArray("%PDF-1.4 не") << obj({{"path", "Проект/план.pdf"}})
                                 << "„план.pdf“ не се отваря: " << true;
    }
    void viewAPdfPage()
    {
        QFETCH(QByteArray, pdf);
        QFETCH(QJsonObject, input);
        QFETCH(QString, text);
        QFETCH(bool, isError);
        DeloToolBed bed;
        bed.tree.file(QStringLiteral("Проект/план.pdf"), pdf);
        const ToolResult r = bed.run(QStringLiteral("view_folder_file"), input);
        QVERIFY2(r.text.contains(text), qPrintable(r.text));
        QCOMPARE(r.isError, isError);
        // Exactly one picture for a page that opens, with or without a text layer, and none beside
        // an error.
        QCOMPARE(r.images.size(), isError ? 0 : 1);
        if (!isError)
            QVERIFY2(r.detail.startsWith(QStringLiteral("стр. 1 от 1 · ")), qPrintable(r.detail));
    }

    // The "error" column holds the beginning of the message. The files for all rows are made in
    // viewRefusals(), so a new row may need its file added there.
    void viewRefusals_data()
    {
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("error");
        QTest::newRow("word") << obj({{"path", "Оферти/оферта.docx"}})
                              << "„оферта.docx“ не е PDF или снимка — текста му чети с read_folder_file.";
        QTest::newRow("folder") << obj({{"path", "Оферти/2024"}})
                                << "„Оферти/2024“ е папка — съдържанието ѝ е в folder_inventory.";
        // a.png itself is a good picture; it is refused because a picture has no second page.
        QTest::newRow("picture page 2") << obj({{"path", "Оферти/a.png"}, {"page", 2}})
                                        << "„a.png“ е снимка — една страница.";
        // The name ends in .png but the content is plain text, so the refusal comes from decoding
        // and not from the name.
        QTest::newRow("not a picture") << obj({{"path", "Оферти/b.png"}})
                                       << "„b.png“ не се чете като картина: форматът на картината не се поддържа.";
        // Its picture data cut short: Qt's own words are English.
        QTest::newRow("cut picture") << obj({{"path", "Оферти/c.png"}})
                                     << "„c.png“ не се чете като картина: данните на картината са повредени или непълни.";
        QTest::newRow("missing") << obj({{"path", "Оферти/няма.pdf"}}) << "В закачените папки няма „Оферти/няма.pdf“";
        // Refused for its value: the message names the tool and not the file, although a.png can
        // be viewed.
        QTest::newRow("part") << obj({{"path", "Оферти/a.png"}, {"part", "middle"}})
                              << "Невалиден вход за „view_folder_file“";
    }
    void viewRefusals()
    {
        QFETCH(QJsonObject, input);
        QFETCH(QString, error);
        DeloToolBed bed;
        bed.tree.file(QStringLiteral("Оферти/оферта.docx"), "PK");
        bed.tree.dir(QStringLiteral("Оферти/2024"));
        bed.tree.file(QStringLiteral("Оферти/b.png"), "не е картина");
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QVERIFY(picture.save(bed.tree.abs(QStringLiteral("Оферти/a.png"))));
        QFile whole(bed.tree.abs(QStringLiteral("Оферти/a.png")));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // A PNG starts with 8 bytes of signature and a 25-byte header chunk, 33 in all. The first
        // 50 bytes therefore keep the format and the size readable but break off in what follows,
        // which gives another message than b.png.
        bed.tree.file(QStringLiteral("Оферти/c.png"), whole.read(50));
        const ToolResult r = bed.run(QStringLiteral("view_folder_file"), input);
        QVERIFY(r.isError);
        QVERIFY(r.images.isEmpty());
        QVERIFY2(r.text.startsWith(error), qPrintable(r.text));
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the moc output has to be included after it.
ZMO_TEST(TestDeloTools)
#include "tst_delotools.moc"
