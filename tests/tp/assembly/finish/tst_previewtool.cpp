/*
 * Runs assemble_preview against a throwaway order and checks the answer text together with the
 * Word file on disk. A test builds its own FinishBed, writes chapters with writeDoc, runs the tool
 * and reads the ToolResult. draftPath links the two sides: a refused or failed run must leave
 * nothing there, and a successful run must leave a readable document whose size matches the
 * reported one.
 */
#include "finishbed.h"
#include "support/testmain.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

// assemble_preview: the draft in the order's folder and what the model reads.
class TestPreviewTool : public QObject
{
    Q_OBJECT

    static QString draftPath(const FinishBed &bed)
    {
        // The absence checks and the success test share this one path, so if the output were
        // renamed, draftWritten would fail instead of the absence checks passing for the wrong
        // reason.
        return bed.store->orderDir(bed.order) + QStringLiteral("/документи/тп/izhod/tp-chernova.docx");
    }

private Q_SLOTS:
    void refusals()
    {
        FinishBed bed;
        ToolResult r = bed.run(QStringLiteral("assemble_preview"), {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("ТП няма глави — няма какво да се сглоби."));
        r = bed.runIn(QStringLiteral("няма-такава"), QStringLiteral("assemble_preview"), {});
        QCOMPARE(r.text, QStringLiteral("Този чат не е свързан с поръчка."));
        // The chapter has to exist before the template is cleared; without it the first refusal,
        // about missing chapters, could answer again and the template check would not be reached.
        bed.writeDoc(QStringLiteral("tp/glava-01"), QStringLiteral("# Обхват\n\nТекст.\n"));
        bed.wordTemplate.clear();
        r = bed.run(QStringLiteral("assemble_preview"), {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Няма шаблон за Word (настройките)."));
        QVERIFY(!QFileInfo::exists(draftPath(bed)));
    }

    void draftWritten()
    {
        FinishBed bed;
        bed.writeDoc(QStringLiteral("tp/glava-01"), QStringLiteral("# Обхват\n\nТекст.\n"));
        const ToolResult r = bed.run(QStringLiteral("assemble_preview"), {});
        QVERIFY2(!r.isError, qPrintable(r.text));
        QFile draft(draftPath(bed));
        QVERIFY(draft.open(QIODevice::ReadOnly));
        const QByteArray bytes = draft.readAll();
        // A .docx is a ZIP archive, and those start with the letters PK.
        QVERIFY(bytes.startsWith("PK"));
        QVERIFY2(r.text.startsWith(QStringLiteral("ТП се сглобява: 1 глава, 1 заглавие, ")), qPrintable(r.text));
        // The size is whole kilobytes rounded down, so a draft of 5000 bytes is reported as 4 KB.
        QVERIFY2(r.text.contains(QStringLiteral(" абзаца, 0 снимки, 0 таблици (%1 KB). Черновата е в папката на поръчката;")
                                     .arg(bytes.size() / 1024)),
                 qPrintable(r.text));
        QVERIFY(r.text.endsWith(QStringLiteral("(тогава програмата пуска проверката и иска потвърждение при грешки).")));
        QCOMPARE(r.detail, QStringLiteral("1 глава · 0 снимки · 0 таблици"));
        QCOMPARE(r.ui.value(QStringLiteral("actions")).toStringList(),
                 QStringList({QStringLiteral("open-tp"), QStringLiteral("save-docx")}));

        // A second run replaces the draft with the current chapters.
        bed.writeDoc(QStringLiteral("tp/glava-02"), QStringLiteral("# Организация\n\nОще ⟦ПРОВЕРИ⟧ текст.\n"));
        const ToolResult again = bed.run(QStringLiteral("assemble_preview"), {});
        QVERIFY2(!again.isError, qPrintable(again.text));
        // A leftover marker is counted in the answer but does not stop the assembly.
        QVERIFY(again.text.contains(QStringLiteral(" KB); останали маркери ⟦…⟧: 1. Черновата")));
        QCOMPARE(again.detail, QStringLiteral("2 глави · 0 снимки · 0 таблици"));
        // The first readAll left this handle at the end of the file; reopening reads from the
        // start whatever the second run put at the path.
        draft.close();
        QVERIFY(draft.open(QIODevice::ReadOnly));
        QVERIFY(draft.readAll() != bytes);
    }

    // The frame's headline, then one "- " line per problem, at most 30.
    void failureLines_data()
    {
        QTest::addColumn<int>("missing");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("last");
        QTest::newRow("three") << 3 << 3 << QStringLiteral("- ");
        QTest::newRow("thirty") << 30 << 30 << QStringLiteral("- ");
        // 32 problems give 30 lines plus one that counts the other 2, so 31; exactly 30 still fit
        // without that extra line.
        QTest::newRow("thirty-two") << 32 << 31 << QStringLiteral("- … и още 2");
    }

    void failureLines()
    {
        QFETCH(int, missing);
        QFETCH(int, lines);
        QFETCH(QString, last);
        FinishBed bed;
        QString chapter = QStringLiteral("# Обхват\n\n");
        // Numbered file names make each picture a problem of its own; the single arg call fills
        // both %1 places.
        for (int i = 1; i <= missing; ++i)
            chapter += QStringLiteral("![Снимка %1](snimki/nyama-%1.png)\n\n").arg(i);
        bed.writeDoc(QStringLiteral("tp/glava-01"), chapter);
        const ToolResult r = bed.run(QStringLiteral("assemble_preview"), {});
        QVERIFY(r.isError);
        const QStringList parts = r.text.split(QLatin1Char('\n'));
        QVERIFY2(parts.first().startsWith(QStringLiteral("ТП не е сглобено: ")), qPrintable(parts.first()));
        // The extra part is the headline.
        QCOMPARE(parts.size(), lines + 1);
        for (const QString &line : parts.mid(1))
            QVERIFY(line.startsWith(QStringLiteral("- ")));
        QVERIFY2(parts.last().startsWith(last), qPrintable(parts.last()));
        QVERIFY(parts.at(1).contains(QStringLiteral("nyama-1.png")));
        QVERIFY(!QFileInfo::exists(draftPath(bed)));
    }
};

ZMO_TEST(TestPreviewTool)
#include "tst_previewtool.moc"
