// The check of an act against its form, the nearest field name, and the
// filled sections and empty fields that the cross-check asks for.
#include "akt/akttest.h"
#include "support/testmain.h"

#include "domains/akt/acttext.h"
#include "domains/akt/forms.h"
#include "domains/akt/validation.h"

using akt::Act;

namespace {

// Form 5 has no sections; its fields, its table „СМР“ and its sketch stand at the top level. Each
// call parses the template anew, so a test shares no form with another.
akt::Form plainForm()
{
    return akt::parseForm(akttest::plainTemplate(QStringLiteral("5")), nullptr);
}

akt::Form sectionedForm()
{
    return akt::parseForm(akttest::sectionedTemplate(), nullptr);
}

// The number defaults to 1, the lowest that passes, and the date, fields, tables and attachments
// stay empty. A test therefore sees only the messages of what it adds itself.
Act actOf(const QString &form, int number = 1)
{
    Act act;
    act.form = form;
    act.number = number;
    return act;
}

} // namespace

// Nearly every check compares the whole list of messages, so the wording, the order and the
// absence of further messages are all fixed here.
class TestValidation : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots and skips them all if it fails, so no form is
    // checked without the stub catalogue.
    void initTestCase() { QVERIFY(akttest::useStubCatalogue()); }

    // One act with several mistakes: all are reported in one pass, in the order number, date,
    // sections, fields.
    void header()
    {
        Act act = actOf(QStringLiteral("5"), 0);
        // The shape is right but there is no 32nd day, so the date is checked against the calendar
        // too.
        act.date = QStringLiteral("32.01.2024");
        // The same unknown section twice gives two messages: the entries are checked one by one
        // and repeats are not merged.
        act.onlySections = {QStringLiteral("IV"), QStringLiteral("IV")};
        act.fields.insert(QStringLiteral("Възложтел"), QStringLiteral("Община"));
        // This value lacks the leading zeros yet brings no message, so the dd.mm.yyyy rule holds
        // for the act's own date and not for the field.
        act.fields.insert(QStringLiteral("Дата"), QStringLiteral("1.1.2024"));
        QCOMPARE(akt::validateAct(act, plainForm()),
                 (QStringList{"Номерът трябва да е цяло число от 1 нагоре.", "Датата „32.01.2024“ трябва да е дд.мм.гггг.",
                              "Образец 5 няма раздел „IV“.", "Образец 5 няма раздел „IV“.",
                              "Образец 5 няма поле „Възложтел“ — може би „Възложител“."}));

        // The form's name is compared whole: "2а" is not accepted for 2 although it begins with
        // it.
        QCOMPARE(akt::validateAct(actOf(QStringLiteral("2а")), sectionedForm()),
                 QStringList{"Образецът „2а“ не е 2."});
        // "Дата" passes even where the form has none; an empty date is not checked.
        akt::Form noDate = akt::parseForm(QStringLiteral("@образец 3\n{Строеж}"), nullptr);
        Act dated = actOf(QStringLiteral("3"));
        dated.fields.insert(QStringLiteral("Дата"), QStringLiteral("5.3.2025"));
        QCOMPARE(akt::validateAct(dated, noDate), QStringList());
    }

    // Each row is one field key with the single message it must give. The part before the slash is
    // looked up as a section first, the field name only within a section that was found.
    void fieldKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("sectioned");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown section of a form without sections")
            << "Строителна/линия" << false << "Образец 5 няма раздел „Строителна“ (разделите са: няма).";
        // „Дата“ does not help here: an unknown section is reported whatever field follows it.
        QTest::newRow("unknown section")
            << "III/Дата" << true << "Образец 2 няма раздел „III“ (разделите са: I, II).";
        // „Адрес“ belongs to section I. Suggestions come only from the section named in the key,
        // so the message ends without one.
        QTest::newRow("field of another section is not offered")
            << "II/Адрес" << true << "Образец 2 няма поле „Адрес“ в раздел II.";
        QTest::newRow("misspelt in a section")
            << "II/Линиа" << true << "Образец 2 няма поле „Линиа“ в раздел II — може би „Линия“.";
        QTest::newRow("short name, one off") << "Мяст" << false << "Образец 5 няма поле „Мяст“ — може би „Място“.";
        // The full name is 12 characters longer, far too many for a misspelling; it is offered
        // because it contains the key.
        QTest::newRow("contained in a longer name")
            << "II/Геодезист" << true
            << "Образец 2 няма поле „Геодезист“ в раздел II — може би „Геодезист към надзора“.";
        // „Представител на строителя“ contains "тел", but a key this short would fit too many
        // names.
        QTest::newRow("three letters contained, no suggestion") << "тел" << true << "Образец 2 няма поле „тел“.";
        QTest::newRow("far from everything") << "Проектант на част Конструкции" << false
                                             << "Образец 5 няма поле „Проектант на част Конструкции“.";
        // From „Лино“ to „Линия“ takes two edits, о to и and an added я, which is still near
        // enough for a suggestion.
        QTest::newRow("earlier of two at the same distance")
            << "II/Лино" << true << "Образец 2 няма поле „Лино“ в раздел II — може би „Линия“.";
    }
    void fieldKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, sectioned);
        QFETCH(QString, message);
        const akt::Form form = sectioned ? sectionedForm() : plainForm();
        // Taking the number from the form keeps the form check silent, so the one message comes
        // from the key.
        Act act = actOf(form.id);
        act.fields.insert(key, QStringLiteral("x"));
        QCOMPARE(akt::validateAct(act, form), QStringList{message});
    }

    void tables()
    {
        Act act = actOf(QStringLiteral("5"));
        // Rows of two, three and four cells against three columns: the first and third are
        // reported, counted from 1, and the second fits.
        act.tables.insert(QStringLiteral("СМР"), {{"1", "Изкоп"}, {"2", "Насип", "м3"}, {"3", "Бетон", "м3", "x"}});
        QCOMPARE(akt::validateAct(act, plainForm()),
                 (QStringList{"Таблица „СМР“, ред 1: 2 клетки, а колоните са 3 (№ | Наименование | Мярка).",
                              "Таблица „СМР“, ред 3: 4 клетки, а колоните са 3 (№ | Наименование | Мярка)."}));

        // By the slot's name too; an unknown table names the slots.
        Act sectioned = actOf(QStringLiteral("2"));
        // The slot is II/Котировка; the bare name finds it, so the message is about the row's
        // cells and not about an unknown table.
        sectioned.tables.insert(QStringLiteral("Котировка"), {{"1"}});
        // A table without rows is still reported, since its name is checked apart from its cells.
        sectioned.tables.insert(QStringLiteral("СМР"), {});
        QCOMPARE(akt::validateAct(sectioned, sectionedForm()),
                 (QStringList{"Таблица „Котировка“, ред 1: 1 клетки, а колоните са 3 (№ | Кота на терена | Кота на изкопа).",
                              "Образец 2 няма таблица „СМР“ (таблиците са: II/Котировка)."}));

        const akt::Form bare = akt::parseForm(QStringLiteral("@образец 3\n{Строеж}"), nullptr);
        Act none = actOf(QStringLiteral("3"));
        none.tables.insert(QStringLiteral("СМР"), {});
        QCOMPARE(akt::validateAct(none, bare), QStringList{"Образец 3 няма таблица „СМР“ (няма таблици)."});
    }

    void attachments()
    {
        akt::Attachment drawing;
        drawing.kind = akt::Attachment::Drawing;
        drawing.file = QStringLiteral("plan.pdf");
        drawing.page = 0;
        drawing.sketch = QStringLiteral("Скица");
        // Same faulty page and an unknown sketch as the drawing, but the kind is left at its
        // default. It adds no message, so both rules hold for drawings only.
        akt::Attachment document;
        document.page = 0;
        document.sketch = QStringLiteral("x");
        Act act = actOf(QStringLiteral("5"));
        act.attachments = {drawing, document};
        QCOMPARE(akt::validateAct(act, plainForm()),
                 (QStringList{"Приложение „plan.pdf“: страницата е от 1 нагоре.",
                              "Образец 5 няма скица „Скица“ (скиците са: Скица на строежа)."}));
        const akt::Form bare = akt::parseForm(QStringLiteral("@образец 3\n{Строеж}"), nullptr);
        act.form = QStringLiteral("3");
        // This changes the copy held by the act. With the page valid, only the sketch message is
        // left to compare.
        act.attachments.first().page = 1;
        QCOMPARE(akt::validateAct(act, bare),
                 QStringList{"Образец 3 няма скица „Скица“ (няма скици — приложи чертежа без „в …“)."});
    }

    // The same act is filled step by step, so each check builds on the entries made before it.
    void filledAndEmpty()
    {
        const akt::Form form = sectionedForm();
        Act act = actOf(QStringLiteral("2"));
        act.fields.insert(QStringLiteral("I/Адрес"), QStringLiteral("   "));
        QCOMPARE(akt::filledSections(act, form), QStringList());
        QCOMPARE(akt::emptyFields(act, form), (QStringList{"Строеж", "Представител на строителя"}));

        // A table row alone makes section II filled, and from then on its empty fields are listed
        // after the ones outside the sections.
        act.tables.insert(QStringLiteral("II/Котировка"), {{"1", "2", "3"}});
        QCOMPARE(akt::filledSections(act, form), QStringList{"II"});
        QCOMPARE(akt::emptyFields(act, form), (QStringList{"Строеж", "Представител на строителя", "II/Дата", "II/Линия", "II/Геодезист към надзора"}));

        act.onlySections = {QStringLiteral("I")};
        act.fields.insert(QStringLiteral("Строеж"), QStringLiteral("Къща"));
        act.fields.insert(QStringLiteral("Представител на строителя"), QStringLiteral("инж. Иванов"));
        act.fields.insert(QStringLiteral("I/Дата"), QStringLiteral("5.3.2025"));
        QCOMPARE(akt::emptyFields(act, form), QStringList{"I/Адрес"});
        QCOMPARE(akt::filledSections(Act(), plainForm()), QStringList());
    }
};

ZMO_TEST(TestValidation)
#include "tst_validation.moc"
