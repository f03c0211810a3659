// The lessons register: where it is found, how its lessons and the critical
// marks are read, and which lessons concern the proposal.
#include "rezhimbbed.h"

#include "domains/tp/knowledge/lessons.h"
#include "support/testmain.h"

#include <QDir>

namespace {

// Puts the text in a folder laid out as the search for the register expects it and gives back the
// path of the file, so a case can hand it straight to chetiUroci.
QString writeRegister(const TempDataRoot &root, const QString &text)
{
    return root.writeFile(QStringLiteral("r/uroci-ot-protokoli/SKILL.md"), text.toUtf8());
}

// Keeps file order and repeated ids, so a comparison also shows lessons read twice or out of
// order.
QStringList ids(const QList<tp::Urok> &uroci, bool criticalOnly = false)
{
    QStringList out;
    for (const tp::Urok &u : uroci)
        if (!criticalOnly || u.kritichen)
            out << u.id;
    return out;
}

} // namespace

class TestUroci : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void criticalMarks_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("critical");
        // Five Т lessons, two О and one С: enough for a range, a whole letter and a single id to
        // give different results.
        const QString lessons = QStringLiteral("- **Т1. А** а\n- **Т2. Б** б\n- **Т3. В** в\n- **Т4. Г** г\n"
                                               "- **Т5. Д** д\n- **О1. Е** е\n- **О2. Ж** ж\n- **С1. З** з\n");
        // Т3–Т5 stands for three lessons and the bare О for both О1 and О2. Т2 is in no part of
        // the list, so it stays unmarked.
        QTest::newRow("ids, range, group, single")
            << QStringLiteral("Критичните (Т1, Т3–Т5, О, С1)\n") + lessons
            << QStringList{"Т1", "Т3", "Т4", "Т5", "О1", "О2", "С1"};
        QTest::newRow("range backwards") << QStringLiteral("Критичните (Т5–Т3)\n") + lessons << QStringList{};
        QTest::newRow("hyphen, second letter left out")
            << QStringLiteral("Критичните (Т2-3)\n") + lessons << QStringList{"Т2", "Т3"};
        // The first range ends beyond a signed 32-bit integer and the second spans 1001 ids. Each
        // is dropped whole, not cut to the lessons that exist, while Т5 from the same list still
        // counts.
        QTest::newRow("absurd range ignored")
            << QStringLiteral("Критичните (Т1–Т4000000000, Т2–Т1002, Т5)\n") + lessons << QStringList{"Т5"};
        // Т4 stays unmarked, since a later list neither adds to the first nor replaces it.
        QTest::newRow("first list holds")
            << QStringLiteral("Критичните (Т2)\nКритичните (Т4)\n") + lessons << QStringList{"Т2"};
        // With no list at all the title decides. Т2 has the word with a capital and Т3 has it only
        // in the description, so neither is marked.
        QTest::newRow("title word, lower case only")
            << QStringLiteral("- **Т1. критично важно** а\n- **Т2. Критично** б\n- **Т3. Обикновен** критично\n")
            << QStringList{"Т1"};
    }

    void criticalMarks()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, critical);
        TempDataRoot root;
        QCOMPARE(ids(tp::chetiUroci(writeRegister(root, list)), true), critical);
    }

    // Lines of the lesson form in file order; a continuation indented by two
    // blanks joins its lesson until an empty line closes it; repeated ids
    // stay twice.
    void lessonLines()
    {
        TempDataRoot root;
        // The first lesson has no blank after its dot and spare blanks after its title, and its
        // second continuation is indented by three. Title and text must still come out trimmed and
        // joined by single blanks.
        const QString path = writeRegister(
            root, QStringLiteral("# Уроци\nУвод без урок.\n- **Т1.Заглавие  ** Описание\n  продължено\n"
                                 "   и още.\n\n  след празния ред\n- **Т1. Пак** второ\n- *Т2. Не е урок* х\n"
                                 "- **Т3. Без описание**\n"));
        const QList<tp::Urok> uroci = tp::chetiUroci(path);
        QCOMPARE(ids(uroci), (QStringList{"Т1", "Т1", "Т3"}));
        QCOMPARE(uroci.at(0).zaglavie, QStringLiteral("Заглавие"));
        QCOMPARE(uroci.at(0).tekst, QStringLiteral("Описание продължено и още."));
        QCOMPARE(uroci.at(2).tekst, QString());
        // A missing file and a file without lessons both read as an empty list.
        QVERIFY(tp::chetiUroci(root.path() + QStringLiteral("/няма.md")).isEmpty());
        QVERIFY(tp::chetiUroci(root.writeFile(QStringLiteral("празен.md"), "# Нищо\n")).isEmpty());
    }

    // The register in a root, its parent or grandparent; a folder named
    // SKILL.md is passed over; the first root that leads to one wins.
    void findsRegister()
    {
        TempDataRoot root;
        // The folder named like the register lies in the nearest place searched, so the search
        // from a/b/c has to go on up to a.
        QVERIFY(QDir().mkpath(root.path() + QStringLiteral("/a/b/c/uroci-ot-protokoli/SKILL.md")));
        const QString parents = root.writeFile(QStringLiteral("a/uroci-ot-protokoli/SKILL.md"), "- **Т1. А** а\n");
        const QString other = root.writeFile(QStringLiteral("z/uroci-ot-protokoli/SKILL.md"), "- **Т1. Б** б\n");
        QDir().mkpath(root.path() + QStringLiteral("/a/b/c"));
        QCOMPARE(tp::urociSkill({root.path() + QStringLiteral("/a/b/c")}), QFileInfo(parents).canonicalFilePath());
        // The missing root is skipped. Then z comes before a/b, which would lead to the other
        // register through its parent, so the order of the roots decides.
        QCOMPARE(tp::urociSkill({root.path() + QStringLiteral("/нищо"), root.path() + QStringLiteral("/z"),
                                 root.path() + QStringLiteral("/a/b")}),
                 QFileInfo(other).canonicalFilePath());
        QCOMPARE(tp::urociSkill({}), QString());
        QCOMPARE(tp::urociSkill({QString()}), QString());
    }

    void proposalLessons()
    {
        TempDataRoot root;
        // The two added ids begin with Latin letters that look like the Cyrillic ones. If they
        // were taken for Т and С lessons, the count below would be more than 21.
        const QList<tp::Urok> all = tp::chetiUroci(root.writeFile(
            QStringLiteral("u.md"), lessonsRegister() + "- **T9. Латиница** х\n- **C1. Латиница** х\n"));
        const QStringList withoutSchedule = ids(tp::urociZaTP(all, false));
        QCOMPARE(withoutSchedule.size(), 21);
        QVERIFY(!withoutSchedule.contains(QStringLiteral("Г1")));
        QVERIFY(!withoutSchedule.contains(QStringLiteral("С2")));
        QVERIFY(withoutSchedule.contains(QStringLiteral("С1")));
        QVERIFY(!withoutSchedule.contains(QStringLiteral("Ц1")));
        const QStringList withSchedule = ids(tp::urociZaTP(all, true));
        // The schedule lesson is added behind the others: index 20 is С1, the last of the 21, and
        // Г1 follows it.
        QCOMPARE(withSchedule.mid(20), (QStringList{"С1", "Г1"}));
    }
};

ZMO_TEST(TestUroci)
#include "tst_lessons.moc"
