// attach_from_folder: copies into the order's inputs, files already there,
// kinds the program cannot read, refusals of the order store and the bound
// on the number of paths.
#include "foldertoolbed.h"
#include "support/testmain.h"

#include <QTest>

namespace {

QJsonObject pathsInput(const QStringList &paths)
{
    return obj({{"paths", QJsonArray::fromStringList(paths)}});
}

} // namespace

// Each test builds its own FolderToolBed, so the input counts read from the store cover the calls
// of that test alone.
class TestAttachTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One unsupported kind does not fail the whole call: with two of the three paths attached
    // isError stays false, the refusal is listed in the text, and detail and lines speak of the
    // attached files.
    void attachesReadableKindsAndSkipsAttachedOnes()
    {
        FolderToolBed bed;
        bed.tree.file(QStringLiteral("Оферти/a.zmq"), "количества");
        bed.tree.file(QStringLiteral("Оферти/b.zm7"), "анализи");
        bed.tree.file(QStringLiteral("Оферти/x.dwg"), "чертеж");
        const QJsonObject input = pathsInput({"Оферти/a.zmq", "Оферти/b.zm7", "Оферти/x.dwg"});
        ToolResult r = bed.run(QStringLiteral("attach_from_folder"), input);
        QVERIFY(!r.isError);
        QCOMPARE(r.text, QStringLiteral("Прикачени към обекта: a.zmq; b.zm7. Текстът се извлича — read_input "
                                        "след малко.\nНе са прикачени:\n- Форматът на „x.dwg“ не се поддържа."));
        QCOMPARE(r.detail, QStringLiteral("2 файла"));
        QCOMPARE(r.lines, QStringList({"a.zmq", "b.zm7"}));
        QCOMPARE(bed.store.inputs(bed.order).size(), 2);

        // The same input again copies nothing: both names move to the list of files already there
        // and the store still has 2 inputs. The comparison covers just the beginning of the text.
        r = bed.run(QStringLiteral("attach_from_folder"), input);
        QVERIFY(!r.isError);
        QVERIFY(r.text.startsWith(QStringLiteral("Вече са прикачени: a.zmq; b.zm7.\n")));
        QCOMPARE(r.detail, QStringLiteral("вече са прикачени"));
        QCOMPARE(bed.store.inputs(bed.order).size(), 2);
    }

    // A file counts as already attached when its name, size and bytes all match an input. The
    // first call gives one path twice and then an equal file from another folder, so the check
    // must also see a copy made earlier in the same call: one file is attached and two are
    // reported as present.
    void aSecondCopyCountsOnlyWithTheSameBytes()
    {
        FolderToolBed bed;
        bed.tree.file(QStringLiteral("Оферти/ксс.xlsx"), "AAAA");
        bed.tree.file(QStringLiteral("Проект/ксс.xlsx"), "AAAA"); // same name, size and bytes
        bed.tree.file(QStringLiteral("Проект/Друга/ксс.xlsx"), "BBBB"); // same name and size only
        ToolResult r = bed.run(QStringLiteral("attach_from_folder"),
                               pathsInput({"Оферти/ксс.xlsx", "Оферти/ксс.xlsx", "Проект/ксс.xlsx"}));
        QCOMPARE(r.text, QStringLiteral("Прикачени към обекта: ксс.xlsx. Текстът се извлича — read_input след "
                                        "малко.\nВече са прикачени: ксс.xlsx; ксс.xlsx.\n"));
        QCOMPARE(r.detail, QStringLiteral("ксс.xlsx"));
        // BBBB is as long as AAAA, so the bytes alone tell the two files apart. The name is taken,
        // hence the new input is called "ксс (2).xlsx" and the store goes from 1 input to 2.
        r = bed.run(QStringLiteral("attach_from_folder"), pathsInput({"Проект/Друга/ксс.xlsx"}));
        QCOMPARE(r.detail, QStringLiteral("ксс (2).xlsx"));
        QCOMPARE(bed.store.inputs(bed.order).size(), 2);
    }

    void aDecomposedNameOnDiskMatchesTheComposedRecord()
    {
        FolderToolBed bed;
        // Form D writes й as и followed by a combining breve, so the name given to the file system
        // differs in its code points from the composed path passed to the tool.
        const QString name = QStringLiteral("й.txt").normalized(QString::NormalizationForm_D);
        bed.tree.file(QStringLiteral("Оферти/") + name, "текст");
        QCOMPARE(bed.run(QStringLiteral("attach_from_folder"), pathsInput({"Оферти/й.txt"})).detail,
                 QStringLiteral("й.txt"));
        const ToolResult r = bed.run(QStringLiteral("attach_from_folder"), pathsInput({"Оферти/й.txt"}));
        QCOMPARE(r.detail, QStringLiteral("вече са прикачени"));
    }

    // When no path could be attached the call is an error, unlike a partly successful one. The
    // existing folder is refused by its last name part, the missing file by the path as it was
    // given.
    void everyPathFailing()
    {
        FolderToolBed bed;
        bed.tree.dir(QStringLiteral("Оферти/Под"));
        const ToolResult r = bed.run(QStringLiteral("attach_from_folder"),
                                     pathsInput({"Оферти/Под", "Оферти/няма.pdf"}));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Нищо не е прикачено:\n- „Под“ не е файл.\n- В закачените папки няма "
                                        "„Оферти/няма.pdf“ — виж съдържанието с list_folder."));
    }

    void manyFiles()
    {
        FolderToolBed bed;
        QStringList paths;
        // Names are padded to two digits, f01 to f13. section with -2 keeps the last two parts of
        // the absolute path, which gives "Оферти/f01.txt", the form that the tool takes.
        for (int i = 1; i <= 13; ++i)
            paths << bed.tree.file(QStringLiteral("Оферти/f%1.txt").arg(i, 2, 10, QLatin1Char('0')),
                                   QByteArray::number(i))
                         .section(QLatin1Char('/'), -2);
        const ToolResult r = bed.run(QStringLiteral("attach_from_folder"), pathsInput(paths));
        QCOMPARE(r.detail, QStringLiteral("13 файла"));
        // The detail counts all 13 files while the list of lines stops at 12.
        QCOMPARE(r.lines.size(), 12);
        QCOMPARE(r.lines.first(), QStringLiteral("f01.txt"));

        // The limit applies to the entries given, not to distinct files: 61 mentions of one file
        // are refused as a whole, before anything is copied, so the store keeps its 13 inputs.
        QStringList tooMany;
        for (int i = 0; i < 61; ++i)
            tooMany << QStringLiteral("Оферти/f01.txt");
        const ToolResult refused = bed.run(QStringLiteral("attach_from_folder"), pathsInput(tooMany));
        QVERIFY(refused.isError);
        QCOMPARE(refused.text,
                 QStringLiteral("Подадени са 61 пътя — най-много 60 в едно извикване; раздели ги на части."));
        QCOMPARE(bed.store.inputs(bed.order).size(), 13);
    }

    // The file exists and its folder is attached, so the unknown order id is what the refusal is
    // about.
    void needsAnOrder()
    {
        FolderToolBed bed;
        bed.tree.file(QStringLiteral("Оферти/a.txt"));
        const ToolResult r = bed.runIn(QStringLiteral("непозната"), QStringLiteral("attach_from_folder"),
                                       pathsInput({"Оферти/a.txt"}));
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Този чат не е свързан с поръчка."));
    }
};

ZMO_TEST(TestAttachTool)
#include "tst_attachtool.moc"
