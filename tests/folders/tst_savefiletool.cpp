// save_file: a new file with the export's extension, missing subfolders
// made, an existing file replaced only after the user's yes (and kept in
// the no-interruption mode), and the exporter's refusals.
#include "foldertoolbed.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// An exporter that writes `bytes` as `file.<ext>` and answers with note.
folders::SaveFileTool::Exporter writing(const QString &ext, const QByteArray &bytes,
                                        const QString &note = QString())
{
    // Captured by value because the lambda stays in bed.exporter after writing has returned;
    // references to its parameters would dangle. The exporter adds its own extension to path and
    // reports the full name in "path".
    return [=](const OrderStore *, const QString &, const QString &, const QString &, const QString &path) {
        const QString out = path + QLatin1Char('.') + ext;
        QFile f(out);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QVariantMap{{"error", "тестът не можа да пише"}};
        return QVariantMap{{"ok", true}, {"path", out}, {"note", note}};
    };
}

// Writes no file, whatever the answer claims, so the tool's handling of the answer is tested
// alone.
folders::SaveFileTool::Exporter answering(const QVariantMap &answer)
{
    return [answer](const OrderStore *, const QString &, const QString &, const QString &, const QString &) {
        return answer;
    };
}

// The marker keeps a missing file apart from an empty one, which would also read as an empty
// array.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<няма>");
}

QJsonObject ksa(const QString &path)
{
    return obj({{"what", "ksa"}, {"format", "xlsx"}, {"path", path}});
}

} // namespace

// Each case and data row builds its own FolderToolBed, so a file written in one is not there in
// the next.
class TestSaveFileTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesANewFileWithTheExportsExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("written");
        QTest::newRow("known extension replaced") << "Проект/КСС.pdf" << "xlsx" << "Проект/КСС.xlsx";
        QTest::newRow("upper case") << "Проект/КСС.XLSX" << "xlsx" << "Проект/КСС.xlsx";
        // ".1" is not a known extension and stays; cutting at the last dot would give КСС 2.xlsx.
        QTest::newRow("unknown ending kept") << "Проект/КСС 2.1" << "xlsx" << "Проект/КСС 2.1.xlsx";
        // msp is a value of format, yet the exporter writes xml, so the ending is kept as part of
        // the name and .xml is added after it.
        QTest::newRow("msp is no extension") << "Проект/График.msp" << "xml" << "Проект/График.msp.xml";
        // The dot belongs to a folder; cutting the whole path at its last dot would give
        // Проект/етап 1.xlsx and lose the file name.
        QTest::newRow("dot in a folder") << "Проект/етап 1.2/КСС" << "xlsx" << "Проект/етап 1.2/КСС.xlsx";
        QTest::newRow("missing folders made") << " Проект/Нова/Под/КСС.xlsx " << "xlsx" << "Проект/Нова/Под/КСС.xlsx";
    }
    void writesANewFileWithTheExportsExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, ext);
        QFETCH(QString, written);
        FolderToolBed bed;
        bed.exporter = writing(ext, "нов");
        const ToolResult r = bed.run(QStringLiteral("save_file"), ksa(path));
        QVERIFY2(!r.isError, qPrintable(r.text));
        // нов is 6 bytes in UTF-8 and is shown as 1 KB, so a small size is not rounded down to 0.
        // The name in the message has the extension really written, not the one asked for.
        QCOMPARE(r.text, QStringLiteral("Записан е нов файл: „%1“ (1 KB).").arg(written));
        QCOMPARE(r.detail, QStringLiteral("„%1“ (1 KB)").arg(written));
        QCOMPARE(bytesOf(bed.tree.abs(written)), QByteArray("нов"));
    }

    void theExportersNoteFollowsTheSize()
    {
        FolderToolBed bed;
        // 3 * 1048576 / 2 is 1572864 bytes, or 1.5 MB of 1048576 bytes. The product comes first: 3
        // / 2 in integers would give 1.
        bed.exporter = writing(QStringLiteral("xlsx"), QByteArray(3 * 1048576 / 2, 'x'), QStringLiteral("бележка"));
        QCOMPARE(bed.run(QStringLiteral("save_file"), ksa(QStringLiteral("Проект/КСС"))).text,
                 QStringLiteral("Записан е нов файл: „Проект/КСС.xlsx“ (1.5 MB; бележка)."));
    }

    void anExistingFileWaitsForTheUser()
    {
        FolderToolBed bed;
        const QString target = bed.tree.file(QStringLiteral("Проект/КСС.xlsx"), "стар");
        bed.exporter = writing(QStringLiteral("xlsx"), "нов");
        // Asks for .pdf while the file on disk is .xlsx: the clash appears once the extension is
        // replaced, so the check must use the final name.
        const QJsonObject input = ksa(QStringLiteral("Проект/КСС.pdf"));
        const ToolResult r = bed.run(QStringLiteral("save_file"), input);
        QVERIFY(!r.isError);
        // A question is no error: the run ends with asksUser and the target untouched, and the
        // write happens later in onAnswer with the same input.
        QVERIFY(r.asksUser);
        QCOMPARE(r.text, QStringLiteral("Чака разрешение от потребителя за презаписване."));
        QCOMPARE(r.ui.value("question").toString(),
                 QStringLiteral("В папката вече има файл „Проект/КСС.xlsx“. Да го презапиша ли с новия?"));
        QCOMPARE(r.ui.value("options").toStringList(),
                 QStringList({"Да, презапиши", "Не, запази под друго име"}));
        QCOMPARE(bytesOf(target), QByteArray("стар"));

        Tool *tool = bed.tools.find(QStringLiteral("save_file"));
        const ToolContext ctx = bed.context(bed.order);
        const QString refused = QStringLiteral("Потребителят НЕ разреши презаписването — файлът не е пипнат. "
                                               "Запиши под друго име (или попитай под какво), ако файлът още "
                                               "му трябва.");
        QCOMPARE(tool->onAnswer(input, QStringLiteral("Не, запази под друго име"), ctx), refused);
        // The option is compared with case: the lower-case first letter makes this a refusal, and
        // the file is left alone.
        QCOMPARE(tool->onAnswer(input, QStringLiteral("да, презапиши"), ctx), refused);
        QCOMPARE(bytesOf(target), QByteArray("стар"));

        QCOMPARE(tool->onAnswer(input, QStringLiteral("  Да, презапиши "), ctx),
                 QStringLiteral("Потребителят разреши — файлът е презаписан: „Проект/КСС.xlsx“ (1 KB)."));
        QCOMPARE(bytesOf(target), QByteArray("нов"));
        // Nothing beside the file: no temporary copy is left behind.
        QCOMPARE(QDir(bed.tree.abs("Проект")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"КСС.xlsx"});

        // The file disappears between the question and the answer. onAnswer goes by what is on
        // disk now, so it says записан and not презаписан.
        QVERIFY(QFile::remove(target));
        QCOMPARE(tool->onAnswer(input, QStringLiteral("Да, презапиши"), ctx),
                 QStringLiteral("Потребителят разреши — файлът е записан: „Проект/КСС.xlsx“ (1 KB)."));
    }

    void noInterruptionModeKeepsTheFile()
    {
        FolderToolBed bed;
        const QString target = bed.tree.file(QStringLiteral("Проект/КСС.xlsx"), "стар");
        bed.exporter = writing(QStringLiteral("xlsx"), "нов");
        FakeScript script;
        script.calls({{"save_file", ksa(QStringLiteral("Проект/КСС.xlsx"))}}).reply(QStringLiteral("ок"));
        auto loop = bed.loop(script);
        loop->send(QStringLiteral("запиши"), true);
        // Both conditions are needed: an idle loop alone doesn't show that the scripted steps were
        // used up.
        QVERIFY(bed.spin([&] { return loop->status() == AgentLoop::Idle && script.steps.isEmpty(); }));
        QVERIFY(FolderToolBed::replyTo(*loop, QStringLiteral("toolu_1"))
                    .contains(QStringLiteral("Режим без прекъсвания — на това място вече има файл, ")));
        QCOMPARE(bytesOf(target), QByteArray("стар"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<QString>("message");
        // The real order id is known once the bed is built in refusals, after the rows; "bed" is
        // swapped for it there.
        const QString order = QStringLiteral("bed");
        const QJsonObject input = ksa(QStringLiteral("Проект/КСС"));
        // The list shown stops at 15: г16 is left out, and the exact comparison shows that no
        // remark about it is added.
        QVariantList sixteen;
        for (int i = 1; i <= 16; ++i)
            sixteen << QStringLiteral("г%1").arg(i);
        QStringList fifteen;
        for (int i = 1; i <= 15; ++i)
            fifteen << QStringLiteral("г%1").arg(i);
        const QString checkHead =
            QStringLiteral("Файлът не е записан — проверката е с грешки, които се оправят първо:\n- ");
        QTest::newRow("no order") << "непозната" << input << QVariantMap() << "Няма поръчка за този чат.";
        QTest::newRow("no what") << order << obj({{"what", " "}, {"path", "Проект/a"}}) << QVariantMap()
                                 << "Нужни са what (кой резултат) и path („Име на закачена папка/…/име на файла“).";
        QTest::newRow("bad path") << order << ksa("Склад/a") << QVariantMap()
                                  << "Пътят започва с името на закачена папка: „Оферти“, „Проект“.";
        // A format is one of the exporters' forms: "../../sh" would reach the
        // exporter's file name.
        QTest::newRow("format outside the list")
            << order << obj({{"what", "tp"}, {"format", "../../sh"}, {"path", "Проект/ТП"}})
            << QVariantMap{{"ok", true}, {"path", "/няма/file.docx"}}
            << "Непознат формат „../../sh“ — format е едно от: xlsx, docx, pdf, zm7, zm, msp, zmq, act, detail.";
        // A mark that turns the text's direction would show another name.
        const QString turned = QStringLiteral("КСС") + QChar(0x202E) + QStringLiteral("xslx.exe");
        // U+202E makes the text after it run right to left, so КСС followed by xslx.exe is
        // displayed as КССexe.xlsx, an executable that looks like a spreadsheet.
        QTest::newRow("direction mark in the name")
            << order << ksa(QStringLiteral("Проект/") + turned) << QVariantMap()
            << QStringLiteral("„%1“ не става за име на файл или папка.").arg(turned);
        QTest::newRow("error passed on") << order << input
                                         << QVariantMap{{"error", "Този запис още не е наличен в програмата."}}
                                         << "Този запис още не е наличен в програмата.";
        // "ok" is not enough: there is no file at "path", so the tool reports that it could not be
        // made.
        QTest::newRow("nothing useful") << order << input << QVariantMap{{"ok", true}, {"path", "/няма/file.xlsx"}}
                                        << "Файлът не можа да се направи.";
        QTest::newRow("error list") << order << input
                                    << QVariantMap{{"needConfirm", true}, {"errors", sixteen}}
                                    << checkHead + fifteen.join(QStringLiteral("\n- "));
        // "errors" may be a list of texts or a count. With a count the texts come from
        // "errorTexts"; without those, as in the next row, the count is put in a sentence and the
        // warning is left out.
        QTest::newRow("count and texts") << order << input
                                         << QVariantMap{{"needConfirm", true}, {"errors", 2},
                                                        {"errorTexts", QStringList{"а", "б"}}}
                                         << checkHead + QStringLiteral("а\n- б");
        QTest::newRow("count only") << order << input
                                    << QVariantMap{{"needConfirm", true}, {"errors", 3}, {"warnings", 1}}
                                    << checkHead + QStringLiteral("проверката на ТП намери 3 грешки");
    }
    void refusals()
    {
        QFETCH(QString, order);
        QFETCH(QJsonObject, input);
        QFETCH(QVariantMap, answer);
        FolderToolBed bed;
        bed.exporter = answering(answer);
        const ToolResult r = bed.runIn(order == QLatin1String("bed") ? bed.order : order,
                                       QStringLiteral("save_file"), input);
        QVERIFY(r.isError);
        QTEST(r.text, "message");
        // After a refusal Проект is still empty, hidden entries included, so neither a partial
        // file nor a new subfolder stays behind.
        QCOMPARE(QDir(bed.tree.abs("Проект")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void withoutAnExporter()
    {
        FolderToolBed bed;
        folders::SaveFileTool tool(&bed.registry, nullptr);
        // Starts true so that save has to clear it; otherwise a caller could take this failure for
        // a question to the user.
        bool needConfirm = true;
        QString error;
        QVERIFY(tool.save(ksa(QStringLiteral("Проект/КСС")), bed.context(bed.order), false, &needConfirm, &error)
                    .isEmpty());
        QVERIFY(!needConfirm);
        QCOMPARE(error, QStringLiteral("Няма временна папка за файла."));
    }
};

ZMO_TEST(TestSaveFileTool)
#include "tst_savefiletool.moc"
