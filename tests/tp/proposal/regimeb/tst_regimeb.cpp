// Regime B: the six automatic checks, the state an order is in, and the
// rezhim_b tool's list and record.
#include "rezhimbbed.h"

#include "domains/tp/regimeb.h"
#include "support/testmain.h"

namespace {

using Issues = QList<tp::CheckIssue>;

tp::CheckIssue issue(const QString &code, const QString &message, int line = 3)
{
    return tp::CheckIssue{true, QStringLiteral("tp/glava-01"), line, code, message};
}

Issues many(int n, const QString &code, const QString &message)
{
    Issues out;
    for (int i = 1; i <= n; ++i)
        out << issue(code, message.arg(i), i);
    return out;
}

// A chapter with two lines of another order's contract and one own line.
const QString kForeignChapter = QStringLiteral(
    "# 1. Концепция и подход\n\nДоговорът се изпълнява по условията на FIDIC.\n\nФирмата е сертифицирана по "
    "ISO 9001 и ISO 14001.\n\nРаботите се изпълняват по графика.\n");

const QString kList = QStringLiteral("Режим Б — 21 урока за ТП (Ц, М, Д са за ценовата оферта, мострите и ЕЕДОП — "
                                     "прегледайте ги там).");

// Gives only the two fields a verdict needs. The place and the correction may be left out and then
// stand as empty cells in the written table.
QJsonObject row(const QString &id, const QString &verdict)
{
    return {{"urok", id}, {"rezultat", verdict}};
}

// The 21 lessons that concern a proposal without a schedule: 16 Т, 4 О and С1. The order is that
// of the register, because the texts about missing lessons are compared with these ids joined.
QStringList proposalIds()
{
    QStringList out;
    for (int n = 1; n <= 16; ++n)
        out << QStringLiteral("Т%1").arg(n);
    return out << "О1" << "О2" << "О3" << "О4" << "С1";
}

// One row per lesson: "ok", except "neprilozhimo" for the given ones.
QJsonArray rows(const QStringList &notApplicable = {}, const QHash<QString, QString> &other = {})
{
    QJsonArray out;
    // A verdict given in the second argument wins over the list of lessons that do not apply, and
    // the rest get "ok". Tests pass the automatic lessons other than Т1 as not applicable, since
    // "ok" against an automatic problem is refused.
    for (const QString &id : proposalIds())
        out.append(row(id, other.value(id, notApplicable.contains(id) ? QStringLiteral("neprilozhimo")
                                                                       : QStringLiteral("ok"))));
    return out;
}

} // namespace

class TestRezhimB : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void automaticChecks_data()
    {
        QTest::addColumn<Issues>("issues");
        QTest::addColumn<QString>("chapters");
        QTest::addColumn<QString>("kss");
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<QStringList>("lines"); // empty: "ok"

        const QString foreign = QStringLiteral("Чуждо съдържание — ФИДИК („FIDIC“): друго.");
        // The first line of a result is its summary and the findings follow, each with chapter and
        // line: one summary and two findings make three lines.
        QTest::newRow("Т1 foreign lines")
            << Issues{issue("foreign-scope", foreign, 3), issue("foreign-scope", foreign, 5)} << QString() << QString()
            << "Т1"
            << QStringList{"2 реда с чуждо съдържание и 0 маркера ⟦ЧУЖДО⟧", "tp/glava-01:3 " + foreign,
                           "tp/glava-01:5 " + foreign};
        // A marker left in the text is a problem even when the check has found nothing.
        QTest::newRow("Т1 marker alone") << Issues{} << "Ред ⟦ЧУЖДО: х⟧.\n" << QString() << "Т1"
                                         << QStringList{"0 реда с чуждо съдържание и 1 маркер ⟦ЧУЖДО⟧"};
        // Both findings have the code foreign-scope; only the message tells which lesson they
        // belong to. This case and the next make sure that a finding about the concrete class is
        // counted once, under Т7.
        const QString concrete = QStringLiteral("Чуждо съдържание — клас на бетона („С30/37“): друг.");
        QTest::newRow("concrete class counts for Т7, not Т1")
            << Issues{issue("foreign-scope", concrete)} << QString() << QString() << "Т7"
            << QStringList{"1 несъответствия (експерти, схема, класове)", "tp/glava-01:3 " + concrete};
        QTest::newRow("…and leaves Т1") << Issues{issue("foreign-scope", concrete)} << QString() << QString() << "Т1"
                                        << QStringList{};
        // The message has 190 equal letters before its number. Cut to 140 characters, the number
        // is gone and the four examples differ only in their line.
        const QString longMessage = QString(200, QChar(0x0436));
        // The summary counts all six findings although only four are shown.
        QTest::newRow("Т12 six, four examples cut to 140")
            << many(6, "chapter-missing", longMessage.left(190) + "%1") << QString() << QString() << "Т12"
            << QStringList{"6 забележки за изискванията/образеца", "tp/glava-01:1 " + longMessage.left(140),
                           "tp/glava-01:2 " + longMessage.left(140), "tp/glava-01:3 " + longMessage.left(140),
                           "tp/glava-01:4 " + longMessage.left(140)};
        // Of two findings with the code docx only the one about a required element that is missing
        // counts for Т12, so the summary says 1 and not 2. The start of the message makes the
        // difference.
        const QString element = QStringLiteral("Липсва изискуем елемент (документ): няма заглавие 1 за „Охрана“");
        QTest::newRow("Т12 an element the document lacks")
            << Issues{issue("docx", element), issue("docx", "Колонтитул (документ): липсва.")} << QString()
            << QString() << "Т12" << QStringList{"1 забележка за изискванията/образеца", "tp/glava-01:3 " + element};
        // A missing matrix is missing once, however many findings report it. The answer is one
        // line that names the block to insert, without count or examples.
        QTest::newRow("Т16 one line for two")
            << many(2, "matrix-oku", "Няма матрица %1.") << QString() << QString() << "Т16"
            << QStringList{"няма матрица „отговаря / контролира / участва“ (insert_block tablica_tp: oku)"};
        QTest::newRow("Т6") << Issues{issue("matrix-komunikacia", "Няма.")} << QString() << QString() << "Т6"
                            << QStringList{"няма матрица на комуникацията (insert_block tablica_tp: komunikacia)"};
        QTest::newRow("О4 five dots are no place") << Issues{} << "Подпис: .....\n" << QString() << "О4"
                                                   << QStringList{};
        // The places add up as 2 for the dots and 1 for the bracket. The html finding goes into
        // the other number, that of markers and defects.
        QTest::newRow("О4 seven dots are two, a bracket one")
            << Issues{issue("html", "HTML.")} << "Подпис: .......\n[Попълнете името]\n" << QString() << "О4"
            << QStringList{"1 маркер/дефект и 3 места за попълване", "tp/glava-01:3 HTML."};
        // ОВК stands twice in the chapters and nowhere in the bill, hence "×2". The asphalt is in
        // the bill and is not named. The note asks for a reason but does not make the lesson a
        // problem.
        QTest::newRow("Т1 words absent from the bill: a note, still ok")
            << Issues{} << "Системата ОВК и още ОВК; полагане на асфалт.\n"
            << "Полагане на асфалт\nИзкоп\n" << "Т1"
            << QStringList{"думите от урока, които ги няма в КСС (оправдай с позиция или махни): „ОВК“ ×2"};
        // Without a bill there is nothing to compare with, so the words are not reported as
        // absent.
        QTest::newRow("Т1 words without a bill: nothing")
            << Issues{} << "Системата ОВК.\n" << QString() << "Т1" << QStringList{};
    }

    void automaticChecks()
    {
        QFETCH(Issues, issues);
        QFETCH(QString, chapters);
        QFETCH(QString, kss);
        QFETCH(QString, lesson);
        QFETCH(QStringList, lines);
        const QHash<QString, tp::AvtoRezultat> results = tp::avtoRezultati(issues, chapters, kss);
        // All six lessons have a result for any input, even one without findings. Callers can look
        // an id up without asking whether it is there.
        QCOMPARE(results.size(), 6);
        for (const QString &id : tp::avtoUroci())
            QVERIFY(results.contains(id));
        const tp::AvtoRezultat &r = results.value(lesson);
        // A single line beginning with this word is the note on words absent from the bill, the
        // only text that goes together with "ok".
        const bool wordNoteOnly = lines.size() == 1 && lines.first().startsWith(QStringLiteral("думите"));
        QCOMPARE(r.status, lines.isEmpty() || wordNoteOnly ? QStringLiteral("ok") : QStringLiteral("проблем"));
        QCOMPARE(r.belezhki, lines);
    }

    void state_data()
    {
        QTest::addColumn<bool>("withRegister");
        QTest::addColumn<QByteArray>("stateFile"); // "-": none; "V" stands for the current versions
        QTest::addColumn<bool>("rewriteChapter");
        QTest::addColumn<QString>("answer");
        const QString notPassed = QStringLiteral("Режим Б на uroci-ot-protokoli не е минат — rezhim_b (уроците с "
                                                 "автоматичните резултати), после rezhim_b с redove.");
        const QString changed = QStringLiteral("Главите са променени след Режим Б — rezhim_b наново (уроците, после redove).");
        QTest::newRow("no register, no file") << false << QByteArray("-") << false << QString();
        // Without a register regime B asks for nothing, so even a state file that counts three
        // problems gives no step.
        QTest::newRow("no register, problems") << false << QByteArray("{\"problemi\": 3}") << false << QString();
        QTest::newRow("not passed") << true << QByteArray("-") << false << notPassed;
        // The versions are compared first and the count of problems after them, so the count is
        // reported only while the chapters are those that were reviewed.
        QTest::newRow("two problems") << true << QByteArray("{\"versii\": V, \"problemi\": 2}") << false
                                      << QStringLiteral("Режим Б: 2 урока с резултат „problem“ — поправи и мини "
                                                        "rezhim_b наново; каквото остава, потребителят го приема "
                                                        "изрично (ask_user → „prieto“).");
        QTest::newRow("passed") << true << QByteArray("{\"versii\": V, \"problemi\": 0}") << false << QString();
        // A missing count reads as no problems.
        QTest::newRow("passed, no count") << true << QByteArray("{\"versii\": V}") << false << QString();
        QTest::newRow("chapter written after") << true << QByteArray("{\"versii\": V, \"problemi\": 0}") << true
                                               << changed;
        // A file that cannot be read has no versions that would fit the chapters. So the answer is
        // that they have changed, not that the review was never done.
        QTest::newRow("damaged file") << true << QByteArray("{не е JSON") << false << changed;
    }

    void state()
    {
        QFETCH(bool, withRegister);
        QFETCH(QByteArray, stateFile);
        QFETCH(bool, rewriteChapter);
        QFETCH(QString, answer);
        RezhimBBed bed;
        if (withRegister)
            bed.addRegister();
        // The chapter has to exist before the versions are taken, or the state file would not fit
        // it.
        bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# 1. А\n\nТекст.\n"));
        // Each capital V in the bytes is replaced. The key "versii" is in lower case and stays
        // whole, so new test data must not use a capital V for anything else.
        if (stateFile != "-")
            bed.putTp(QStringLiteral("rezhim-b.json"),
                      QByteArray(stateFile).replace(
                          "V", QJsonDocument(tp::versiiNaGlavite(bed.store.get(), bed.order)).toJson()));
        // Different text under the same name gives another version, and the stored ones stop
        // matching.
        if (rewriteChapter)
            bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# 1. А\n\nДруг текст.\n"));
        QCOMPARE(tp::rezhimBSastoyanie(bed.store.get(), bed.order, bed.roots), answer);
    }

    // The verdicts read the recorded check of the document while the
    // chapters are as it found them; after a change, the rules run now.
    void recordedCheckDecides()
    {
        RezhimBBed bed;
        bed.addRegister();
        bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# 1. Охрана\n\nРаботите се изпълняват.\n"));
        // The finding is made up: it names a heading that the rules for this chapter do not
        // report. If it appears in the list, it can only have come from the record.
        const QString element = QStringLiteral("Липсва изискуем елемент (документ): няма заглавие 1 за „Контрол“");
        bed.recordCheck({issue("docx", element)}, true);
        const QString t12 = QStringLiteral("Описание на урок Т12 за техническото предложение.\n   Автоматично: ");
        ToolResult r = bed.run(QStringLiteral("rezhim_b"), {});
        QVERIFY2(r.text.contains(t12 + QStringLiteral("проблем — 1 забележка за изискванията/образеца")),
                 qPrintable(r.text));
        QVERIFY(r.text.contains(element));
        // One more word is enough for the record to be set aside. The rules then run on the
        // chapters, and the made-up finding disappears.
        bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# 1. Охрана\n\nРаботите се изпълняват денем.\n"));
        r = bed.run(QStringLiteral("rezhim_b"), {});
        QVERIFY(!r.text.contains(element));
    }

    void listOfLessons()
    {
        RezhimBBed bed;
        // Without the register the tool answers with an error, not with an empty list. An empty
        // list could be taken for nothing left to review.
        ToolResult r = bed.run(QStringLiteral("rezhim_b"), {});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Умението uroci-ot-protokoli го няма в базата на програмата."));
        bed.addRegister();
        bed.write(QStringLiteral("tp/glava-01"), kForeignChapter);
        r = bed.run(QStringLiteral("rezhim_b"), {});
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.detail, QStringLiteral("21 урока"));
        QVERIFY(r.text.startsWith(kList));
        QVERIFY(r.text.endsWith(QStringLiteral("\nЗапиши: rezhim_b с redove — по един ред за всеки урок по-горе.")));
        // The critical mark stands before the id, and the automatic result on its own line
        // directly under the lesson. The foreign chapter gives Т1 its two lines.
        QVERIFY(r.text.contains(QStringLiteral("\n[КРИТИЧЕН] Т1. Проверка 1 Описание на урок Т1 за техническото "
                                               "предложение.\n   Автоматично: проблем — 2 реда с чуждо съдържание")));
        QVERIFY(r.text.contains(QStringLiteral("\nТ2. Проверка 2 ")));
        QVERIFY(r.text.contains(QStringLiteral("\n[КРИТИЧЕН] О2. ")));
        QVERIFY(r.text.contains(QStringLiteral("\n[КРИТИЧЕН] С1. Срок Срокът е този на договора.")));
        // A lesson that runs over several lines in the register is shown on one line.
        QVERIFY(r.text.contains(QStringLiteral("Описание на урок Т16 за техническото предложение. Продължение")));
        QVERIFY(!r.text.contains(QStringLiteral("Г1.")));
        QVERIFY(!r.text.contains(QStringLiteral("С2.")));
        // The automatic line stands under exactly the six lessons.
        QStringList automatic;
        const QStringList lines = r.text.split(QLatin1Char('\n'));
        // Starts at 1 because each hit looks at the line before it. Taking off the critical mark
        // and cutting at the first dot leaves the bare id, such as "Т1".
        for (int i = 1; i < lines.size(); ++i)
            if (lines.at(i).startsWith(QStringLiteral("   Автоматично: ")))
                automatic << QString(lines.at(i - 1)).remove(QStringLiteral("[КРИТИЧЕН] ")).section(QLatin1Char('.'), 0, 0);
        QCOMPARE(automatic, (QStringList{"Т1", "Т6", "Т7", "Т12", "Т16", "О4"}));
        // The list writes nothing of regime B, nor records the check.
        QVERIFY(!QFile::exists(bed.tpFile(QStringLiteral("rezhim-b.json"))));
        // The rules have run to give the automatic results, but a mere listing must not leave a
        // record that would later pass for the full check of the document.
        QVERIFY(!QFile::exists(bed.tpFile(QStringLiteral("proverka.json"))));
    }

    void registerWithoutProposalLessons()
    {
        RezhimBBed bed;
        // Both lessons exist and are read, but neither belongs to the proposal: Ц is outside it
        // and so is С2.
        bed.addRegister("Критичните (Ц)\n- **Ц1. Цена** х\n- **С2. График** у\n");
        // Rows are passed, though empty, so this is a request to record. The missing lessons are
        // noticed first and nothing is written.
        const ToolResult r = bed.run(QStringLiteral("rezhim_b"), {{"redove", QJsonArray{}}});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("В регистъра няма уроци за ТП."));
        QVERIFY(!QFile::exists(bed.tpFile(QStringLiteral("rezhim-b.json"))));
    }

    void refusedRecords()
    {
        RezhimBBed bed;
        bed.addRegister();
        bed.write(QStringLiteral("tp/glava-01"), kForeignChapter);
        // The presence of redove, not its content, makes the call a record. An empty array is
        // therefore refused with all 21 lessons missing instead of bringing up the list.
        ToolResult r = bed.run(QStringLiteral("rezhim_b"), {{"redove", QJsonArray{}}});
        QVERIFY(r.isError);
        QCOMPARE(r.text, QStringLiteral("Прегледът не е записан.\nЛипсват уроците: ") + proposalIds().join(", ") + ".");
        // "ok" for Т1 against its automatic problem; a lesson outside the
        // proposal is ignored; the later of two rows counts.
        QJsonArray all = rows({"Т6", "Т7", "Т12", "Т16", "О4"});
        all.append(row("Ц1", "ok"));
        all.append(row("Т3", "problem"));
        // The blanks around the id are trimmed, so this row replaces the problem verdict for Т3
        // given just before it.
        all.append(row(" Т3 ", "ok"));
        r = bed.run(QStringLiteral("rezhim_b"), {{"redove", all}});
        QVERIFY(r.isError);
        // Only the first three lines are compared: the refusal, its reason and Т1 with its
        // automatic summary. The reviewer may call such a lesson a problem, accepted or not
        // applicable, but not "ok".
        QCOMPARE(r.text.section(QLatin1Char('\n'), 0, 2),
                 QStringLiteral("Прегледът не е записан.\n„ok“, а програмата намира проблем:\n- Т1 — автоматично: 2 "
                                "реда с чуждо съдържание и 0 маркера ⟦ЧУЖДО⟧"));
        // A refused record leaves neither the table nor the state file, so an incomplete review
        // cannot pass for a finished one.
        QVERIFY(!QFile::exists(bed.tpFile(QStringLiteral("rezhim-b.md"))));
        QVERIFY(!QFile::exists(bed.tpFile(QStringLiteral("rezhim-b.json"))));
    }

    void cleanRecord()
    {
        RezhimBBed bed;
        bed.addRegister();
        bed.write(QStringLiteral("tp/glava-01"), kForeignChapter);
        // Т1 has an automatic problem in this chapter. "prieto", accepted by the user, is a
        // verdict that may stand against it.
        QJsonArray all = rows({"Т6", "Т7", "Т12", "Т16", "О4"}, {{"Т1", "prieto"}});
        // A second row for Т2 takes the place of the plain one. Its bar and line break would tear
        // the table apart, so they must come out as a slash and a blank.
        all.append(QJsonObject{{"urok", "Т2"}, {"rezultat", "ok"}, {"kade", "гл. 1 | т. 2"}, {"korekcia", "няма\nнужда"}});
        const ToolResult r = bed.run(QStringLiteral("rezhim_b"), {{"redove", all}});
        QVERIFY2(!r.isError, qPrintable(r.text));
        // Lessons that were accepted or do not apply pass as well, so the total is 21, and only
        // the accepted one is named separately.
        QCOMPARE(r.text, QStringLiteral("Режим Б е записан (документи/тп/rezhim-b.md): всички 21 урока минават (1 приет "
                                        "от потребителя)."));
        QCOMPARE(r.detail, QStringLiteral("минава"));
        const QString md = QString::fromUtf8(bed.readTp(QStringLiteral("rezhim-b.md")));
        QVERIFY(md.startsWith(QStringLiteral("# Режим Б — контролен лист преди подаване (uroci-ot-protokoli)\n\n| Урок "
                                             "| Проверка | Резултат | Къде | Корекция |\n|---|---|---|---|---|\n| Т1 "
                                             "(критичен) | Проверка 1 | прието от потребителя |  |  |\n| Т2 | Проверка "
                                             "2 | минава | гл. 1 / т. 2 | няма нужда |\n")));
        QVERIFY(md.endsWith(QStringLiteral("\n\nЦ, М, Д (цена, мостри, ЕЕДОП) — извън ТП: прегледайте ги в ценовата "
                                           "оферта, мострите и ЕЕДОП.\n")));
        const QJsonObject state = QJsonDocument::fromJson(bed.readTp(QStringLiteral("rezhim-b.json"))).object();
        // The default of -1 makes a missing field fail here, since it would otherwise read as the
        // 0 that is expected.
        QCOMPARE(state.value("problemi").toInt(-1), 0);
        QCOMPARE(state.value("prieti").toInt(), 1);
        QCOMPARE(state.value("rezultati").toObject().size(), 21);
        // The record holds the versions of the chapters as they are now, so no step is left until
        // the next line changes a chapter.
        QCOMPARE(tp::rezhimBSastoyanie(bed.store.get(), bed.order, bed.roots), QString());
        bed.write(QStringLiteral("tp/glava-01"), kForeignChapter + QStringLiteral("\nОще един ред.\n"));
        QCOMPARE(tp::rezhimBSastoyanie(bed.store.get(), bed.order, bed.roots),
                 QStringLiteral("Главите са променени след Режим Б — rezhim_b наново (уроците, после redove)."));
    }

    void recordWithProblems()
    {
        RezhimBBed bed;
        bed.addRegister();
        // There is no chapter yet, so Т1 has no foreign lines and its "ok" is not refused.
        const ToolResult r = bed.run(
            QStringLiteral("rezhim_b"),
            {{"redove", rows({"Т6", "Т7", "Т12", "Т16", "О4"}, {{"Т9", "problem"}, {"Т3", "problem"}})}});
        // An honest "problem" is no reason for refusal. The review is written and the order's
        // state goes on asking for the repair.
        QVERIFY2(!r.isError, qPrintable(r.text));
        QCOMPARE(r.text, QStringLiteral("Режим Б е записан: 2 урока с проблем (Т3, Т9) — поправи ги и мини rezhim_b "
                                        "наново."));
        QCOMPARE(r.detail, QStringLiteral("2 проблема"));
        // The first 31 characters reach just into the verdict's name, enough to tell this answer
        // from the other states without repeating its whole text.
        QCOMPARE(tp::rezhimBSastoyanie(bed.store.get(), bed.order, bed.roots).left(31),
                 QStringLiteral("Режим Б: 2 урока с резултат „pr"));
    }

    // The fast variant keeps the earlier verdicts that still hold; the other
    // variant asks for every lesson again.
    void fastVariantCarriesVerdicts_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<bool>("foreignNow");
        QTest::addColumn<QString>("missing"); // empty: written
        QTest::newRow("fast, Т1 still clean") << true << false << QString();
        // The earlier "ok" for Т1 no longer agrees with the automatic result, so this one verdict
        // falls away. The others are kept although their chapter has changed too.
        QTest::newRow("fast, Т1 now foreign") << true << true << QStringLiteral("Т1");
        // Nothing is carried over here. Only Т2 is sent, so the other 20 lessons are missing.
        QTest::newRow("variant A") << false << false << proposalIds().join(", ").remove("Т2, ");
    }

    void fastVariantCarriesVerdicts()
    {
        QFETCH(bool, fast);
        QFETCH(bool, foreignNow);
        QFETCH(QString, missing);
        RezhimBBed bed;
        bed.addRegister();
        bed.params({fast ? QStringLiteral("Вид на ТП: вариант Б") : QStringLiteral("Вид на ТП: вариант А")});
        bed.write(QStringLiteral("tp/glava-01"), QStringLiteral("# 1. А\n\nТекст.\n"));
        QJsonObject previous;
        // The earlier review has Т2 as a problem, Т3 as accepted and the automatic lessons except
        // Т1 as not applicable. The rows are stored by id, the form in which the tool keeps them.
        for (const QJsonValue &v : rows({"Т6", "Т7", "Т12", "Т16", "О4"}, {{"Т2", "problem"}, {"Т3", "prieto"}}))
            previous.insert(v.toObject().value("urok").toString(), v.toObject());
        // The versions must be taken before the foreign chapter is written. Only then does the
        // list name tp/glava-01 as changed after the review.
        bed.putTp(QStringLiteral("rezhim-b.json"),
                  QJsonDocument(QJsonObject{{"versii", tp::versiiNaGlavite(bed.store.get(), bed.order)},
                                            {"problemi", 1}, {"rezultati", previous}})
                      .toJson());
        if (foreignNow)
            bed.write(QStringLiteral("tp/glava-01"), kForeignChapter);
        const ToolResult list = bed.run(QStringLiteral("rezhim_b"), {});
        // The comparison works for both variants: the fast one must begin with this text, and
        // variant A must not. Where no chapter has changed, the place of the names says "няма".
        QCOMPARE(list.text.startsWith(QStringLiteral("БЪРЗО ТЕХНИЧЕСКО — има предишен преглед (21 урока). Променени "
                                                     "след него: %1. Подай в redove само уроците, които проверяваш "
                                                     "наново: проблемните (Т2)")
                                          .arg(foreignNow ? "tp/glava-01" : "няма")),
                 fast);
        // Only the lesson that had the problem is sent again. Whether the other 20 are found in
        // the earlier review decides between the two outcomes below.
        const ToolResult r = bed.run(QStringLiteral("rezhim_b"), {{"redove", QJsonArray{row("Т2", "ok")}}});
        if (missing.isEmpty()) {
            QVERIFY2(!r.isError, qPrintable(r.text));
            // The one accepted lesson is Т3 from the earlier review, so a verdict carried over
            // keeps its kind and is not turned into a plain "ok".
            QCOMPARE(r.text, QStringLiteral("Режим Б е записан (документи/тп/rezhim-b.md): всички 21 урока минават (1 "
                                            "приет от потребителя)."));
        } else {
            QVERIFY(r.isError);
            QCOMPARE(r.text, QStringLiteral("Прегледът не е записан.\nЛипсват уроците: %1.").arg(missing));
        }
    }
};

ZMO_TEST(TestRezhimB)
#include "tst_regimeb.moc"
