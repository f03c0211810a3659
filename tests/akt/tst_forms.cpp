// Form templates: the parser over small inline templates, the catalogue over
// stub templates, and the templates the program ships among the resources.
#include "akt/akttest.h"
#include "support/testmain.h"

#include "domains/akt/forms.h"
#include "resources/naredbi/naredbi.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

using akt::Form;
using akt::FormLine;

namespace {

// Lines and fields of a form as comparable text.
QStringList describe(const Form &form)
{
    // Signatures, tables and sketches are left out, so two forms with equal lists here can still
    // differ in those. The text of a line is filled in by one multi-argument arg() call, so a
    // percent sign inside it is not taken for a later placeholder. The two flags of a field print
    // side by side: an optional long field ends in "|11".
    QStringList out;
    for (const FormLine &line : form.lines)
        out << QStringLiteral("%1|%2|%3|%4|%5").arg(line.kind).arg(line.section, line.text, line.ref, line.label);
    for (const akt::FormField &f : form.fields)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6%7")
                   .arg(f.key, f.name, f.section, f.hint, f.context)
                   .arg(f.optional)
                   .arg(f.isLong);
    return out;
}

} // namespace

// Qt Test runs the private slots in the order of declaration, and a slot ending in _data supplies
// the rows for the slot named before the suffix. The stub catalogue serves the whole class, while
// realCatalogue() opens the shipped templates itself.
class TestForms : public QObject
{
    Q_OBJECT

private slots:
    // Must come before the first use of akt::forms() or akt::findForm(): once the catalogue is
    // built, its template folder can no longer be changed, as catalogue() checks.
    void initTestCase() { QVERIFY(akttest::useStubCatalogue()); }

    void messages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("unknown directive") << QStringLiteral("@образец 1\n@вид2 АКТ") << QStringList{QStringLiteral("Непознато: @вид2 АКТ")};
        // Directives match by exact case. The refused line also sets no id, so one mistake gives
        // two messages, the missing id coming last.
        QTest::newRow("directive in another case")
            << QStringLiteral("@Образец 1")
            << QStringList{QStringLiteral("Непознато: @Образец 1"), QStringLiteral("Образецът няма @образец")};
        QTest::newRow("unknown bracket word")
            << QStringLiteral("@образец 1\n[схема Скица на терена]")
            << QStringList{QStringLiteral("Непознат ред: [схема Скица на терена]")};
        // The word must be followed by a space. With the colon straight after it the line is not
        // taken for a signature line, and the message quotes the whole line.
        QTest::newRow("no space after the word")
            << QStringLiteral("@образец 1\n[подписи: А=Б]") << QStringList{QStringLiteral("Непознат ред: [подписи: А=Б]")};
        QTest::newRow("no closing bracket at the end")
            << QStringLiteral("@образец 1\n[подпис (печат)] г.")
            << QStringList{QStringLiteral("Непознат ред: [подпис (печат)] г.")};
        // The line is well formed, but the template declares no field of that name. The message
        // starts with the form id, 7, and quotes the name sought.
        QTest::newRow("signer of no field")
            << QStringLiteral("@образец 7\n[подписи Съставили: 1=Технически ръководител]")
            << QStringList{QStringLiteral("Образец 7: подпис за непознато поле „Технически ръководител“")};
        QTest::newRow("no id") << QStringLiteral("@вид АКТ\nТекст {Поле}") << QStringList{QStringLiteral("Образецът няма @образец")};
        // A directive has to start at the first character of its line. Two leading spaces make it
        // ordinary text, so nothing is reported.
        QTest::newRow("indented directive is text") << QStringLiteral("@образец 1\n  @вид АКТ") << QStringList();
        QTest::newRow("plain inline form") << akttest::plainTemplate(QStringLiteral("5")) << QStringList();
        QTest::newRow("sectioned inline form") << akttest::sectionedTemplate() << QStringList();
    }
    void messages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QList<QString> errors;
        const Form form = akt::parseForm(text, &errors);
        // Compared as whole lists, so an extra message, a missing one or a changed order fails the
        // row.
        QCOMPARE(errors, expected);
        // A dropped line leaves no entry.
        for (const FormLine &line : form.lines)
            QVERIFY(!line.text.startsWith(u'@') && !line.text.startsWith(u'['));
    }

    void unknownSignerKeptWithEmptyField()
    {
        // A null error list is allowed and the form is still built. Signers are split at "|" and
        // then at "=": 1 names an undeclared field and loses the name, 2 matches the field above,
        // 3 has nothing after the sign. The three keep their places and marks.
        const Form form = akt::parseForm(QStringLiteral("@образец 7\n{Надзор}\n[подписи Съставили: 1=Технически ръководител | 2=Надзор | 3=]"), nullptr);
        QCOMPARE(form.lines.size(), 2);
        const FormLine &line = form.lines.at(1);
        QCOMPARE(line.kind, FormLine::Signatures);
        QCOMPARE(line.label, QStringLiteral("Съставили"));
        QCOMPARE(line.signatures.size(), 3);
        QCOMPARE(line.signatures.at(0).mark, QStringLiteral("1"));
        QCOMPARE(line.signatures.at(0).field, QString());
        QCOMPARE(line.signatures.at(1).field, QStringLiteral("Надзор"));
        QCOMPARE(line.signatures.at(2).mark, QStringLiteral("3"));
        QCOMPARE(line.signatures.at(2).field, QString());
    }

    // The rule running through these checks is that a name inside a section gets the section id
    // and a slash in front, while a name outside the sections stays bare.
    void sectionedForm()
    {
        QList<QString> errors;
        const Form form = akt::parseForm(akttest::sectionedTemplate(), &errors);
        QVERIFY(errors.isEmpty());
        QCOMPARE(form.id, QStringLiteral("2"));
        QCOMPARE(form.kindWord(), QStringLiteral("Протокол"));
        QCOMPARE(form.sections.size(), 2);
        QCOMPARE(form.sections.at(1).id, QStringLiteral("II"));
        QCOMPARE(form.sections.at(1).title, QStringLiteral("Определяне на строителна линия"));

        QStringList keys;
        for (const akt::FormField &f : form.fields)
            keys << f.key;
        // Дата occurs in both sections and yields two separate fields. Забележка comes last yet
        // has a bare key, so a late position does not by itself put a field in section II.
        QCOMPARE(keys, (QStringList{QStringLiteral("Строеж"), QStringLiteral("Представител на строителя"),
                                    QStringLiteral("I/Дата"), QStringLiteral("I/Адрес"), QStringLiteral("II/Дата"),
                                    QStringLiteral("II/Линия"), QStringLiteral("II/Ниво"), QStringLiteral("II/Геодезист към надзора"),
                                    QStringLiteral("Забележка")}));

        const akt::FormField *date = form.field(QStringLiteral("II/Дата"));
        QVERIFY(date);
        QCOMPARE(date->name, QStringLiteral("Дата"));
        QCOMPARE(date->section, QStringLiteral("II"));
        // The context is the field's own line, with its placeholder shown as the bare name in
        // square brackets and the other placeholders as "…". The final "…." is such an ellipsis
        // plus the full stop of the sentence. II/Ниво, from the same line, gets its own version.
        QCOMPARE(date->context, QStringLiteral("Днес, [Дата] г., линията … и нивото …."));
        QCOMPARE(form.field(QStringLiteral("II/Ниво"))->context, QStringLiteral("Днес, … г., линията … и нивото [Ниво]."));
        QVERIFY(form.field(QStringLiteral("II/Ниво"))->optional);
        QCOMPARE(form.field(QStringLiteral("Представител на строителя"))->hint, QStringLiteral("(име и длъжност)"));
        const akt::FormField *note = form.field(QStringLiteral("Забележка"));
        QVERIFY(note && note->optional && note->isLong && note->section.isEmpty());

        const FormLine *dateLine = nullptr;
        for (const FormLine &line : form.lines)
            if (line.section == u"II" && line.kind == FormLine::Text && !dateLine)
                dateLine = &line;
        QVERIFY(dateLine);
        // The stored text carries full keys in its placeholders, so it can be filled in without
        // looking up the section. No optional mark remains on Ниво, although the field is
        // optional.
        QCOMPARE(dateLine->text, QStringLiteral("Днес, {II/Дата} г., линията {II/Линия} и нивото {II/Ниво}."));
        QCOMPARE(form.lines.first().kind, FormLine::Centered);
        QCOMPARE(form.lines.first().text, QStringLiteral("{Строеж}"));

        QCOMPARE(form.tables.size(), 1);
        QCOMPARE(form.tables.at(0).key, QStringLiteral("II/Котировка"));
        QCOMPARE(form.tables.at(0).columns.size(), 3);
        QCOMPARE(form.sketches.size(), 1);
        QCOMPARE(form.sketches.at(0).description, QStringLiteral("линия и ниво"));
        // The lookups differ: sketch() finds this entry by bare name and with the section id,
        // whereas table() gives null for the bare name although II/Котировка exists. Addresses are
        // compared, so the result points into form.sketches and is valid only while that list
        // lives unchanged.
        QCOMPARE(form.sketch(QStringLiteral("Скица на строежа")), &form.sketches.at(0));
        QCOMPARE(form.sketch(QStringLiteral("II/Скица на строежа")), &form.sketches.at(0));
        QCOMPARE(form.table(QStringLiteral("Котировка")), nullptr);

        const FormLine *signatures = nullptr;
        for (const FormLine &line : form.lines)
            if (line.kind == FormLine::Signatures)
                signatures = &line;
        QVERIFY(signatures);
        // A signer's field is stored as a full key too: bare when declared outside the sections,
        // with II/ in front when inside.
        QCOMPARE(signatures->signatures.at(0).field, QStringLiteral("Представител на строителя"));
        QCOMPARE(signatures->signatures.at(1).field, QStringLiteral("II/Геодезист към надзора"));

        // Line ends in carriage returns and trailing spaces change nothing.
        QString crlf = akttest::sectionedTemplate();
        crlf.replace(u'\n', QStringLiteral("  \r\n"));
        QCOMPARE(describe(akt::parseForm(crlf, nullptr)), describe(form));
    }

    void placeholdersAndSlots()
    {
        // The place of a "~" line matters: the first one has no field before it and is kept as a
        // Hint line, while those after the line with Възложител supply a field's hint.
        const Form form = akt::parseForm(
            QStringLiteral("@образец 9\n"
                           "~ (бележка без поле)\n"
                           "{Забележка?*} и { Име? } и {Друго ?}\n"
                           "Съставен на {Дата}, {Строеж} и {Възложител}\n"
                           "~ първо\n"
                           "~ второ\n"
                           "[таблица СМР: № | Наименование | | Мярка]\n"
                           "[таблица Без колони]\n"
                           "[скица Схема]\n"
                           "[подпис (име, подпис и печат) ]\n"),
            nullptr);
        // "?" makes a field optional and "*" makes it long. Both are cut from the key.
        const akt::FormField *note = form.field(QStringLiteral("Забележка"));
        QVERIFY(note && note->optional && note->isLong);
        const akt::FormField *name = form.field(QStringLiteral("Име"));
        QVERIFY(name && name->optional && !name->isLong);
        // Blanks just inside the braces are trimmed, as in "{ Име? }", but a blank before "?" is
        // not at the outer end and stays: "{Друго ?}" is found as "Друго " with its final space.
        QVERIFY(form.field(QStringLiteral("Друго ")));
        QCOMPARE(form.field(QStringLiteral("Дата"))->hint, QString());
        QCOMPARE(form.field(QStringLiteral("Строеж"))->hint, QString());
        // Of the three fields on the line, the last gets the hint. The two hint lines are joined
        // with one space, so neither replaces the other.
        QCOMPARE(form.field(QStringLiteral("Възложител"))->hint, QStringLiteral("първо второ"));
        QCOMPARE(form.lines.at(0).kind, FormLine::Hint);

        // The empty cell between two bars is kept as an empty title, which leaves four columns
        // with Мярка in the fourth place.
        QCOMPARE(form.tables.at(0).columns,
                 (QStringList{QStringLiteral("№"), QStringLiteral("Наименование"), QString(), QStringLiteral("Мярка")}));
        QCOMPARE(form.tables.at(1).name, QStringLiteral("Без колони"));
        // Without a colon the rest of the line is the table's name, and the column list holds one
        // empty title instead of being empty, so its size is 1.
        QCOMPARE(form.tables.at(1).columns, QStringList{QString()});
        QCOMPARE(form.sketches.at(0).description, QString());
        QCOMPARE(form.lines.last().kind, FormLine::Signature);
        QCOMPARE(form.lines.last().text, QStringLiteral("(име, подпис и печат)"));
    }

    void catalogue()
    {
        const QList<Form> &all = akt::forms();
        // Eighteen forms with numbers up to 17, since 2а takes a place of its own at index 2. The
        // list is held by reference because findForm() has to return an element of it, not a copy.
        QCOMPARE(all.size(), 18);
        QCOMPARE(all.at(2).id, QStringLiteral("2а"));
        QCOMPARE(all.last().id, QStringLiteral("17"));
        const Form *form = akt::findForm(QStringLiteral("Образец № 2А"));
        QVERIFY(form);
        QCOMPARE(form, &all.at(2));
        QCOMPARE(akt::findForm(QStringLiteral("18")), nullptr);
        // The catalogue is built: the template folder stays as it was.
        QVERIFY(!akt::setTemplateRoot(QStringLiteral("/nonexistent")));
    }

    void missingTemplatesAreLogged()
    {
        QTemporaryDir folder;
        // File ids are padded and use a Latin letter, as in 02a, unlike the form id 2а with its
        // Cyrillic one. They are removed in the order 05, 02a, but the warning has to list 02a
        // first.
        QStringList ids = akt::formFileIds();
        ids.removeAll(QStringLiteral("05"));
        ids.removeAll(QStringLiteral("02a"));
        QVERIFY(akttest::writeStubs(folder.path(), ids));
        // Has to be set before the load that warns. The test fails if the message does not come,
        // and the "$" rejects a longer list of missing ids.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("only 16 of 18 .*missing: 02a, 05$")));
        const QList<Form> loaded = akt::loadForms(folder.path());
        QCOMPARE(loaded.size(), 16);
        // Forms after a gap move up: with 2а absent, index 2 holds form 3, so an index is no
        // substitute for the form id.
        QCOMPARE(loaded.at(2).id, QStringLiteral("3"));

        QVERIFY(akttest::writeStubs(folder.path(), akt::formFileIds()));
        // The stubs now complete the same folder. From here a warning with any text fails the
        // test, so the full load has to be silent.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QCOMPARE(akt::loadForms(folder.path()).size(), 18);
    }

    // The templates the program ships among the resources.
    // The column titles of each table of the catalogue, by form id and table key.
    static QHash<QString, QString> tableColumns()
    {
        // Declared among the private slots, but Qt Test runs slots that return void, so this one
        // is not taken for a test. Keys join form id and table key with a slash, and titles are
        // joined with " | ", the same text realCatalogue() builds from the parsed columns.
        const QString levels = QStringLiteral("№ на точка | Кота на терена");
        const QString damage = QStringLiteral(" | Мярка | Количество | Забележка");
        // A table absent from this list gets an empty string from value(), so its titles fail the
        // comparison instead of being passed over.
        return {
            {QStringLiteral("5/Котировка"), levels},
            {QStringLiteral("6/Котировка"), levels + QStringLiteral(" | Кота на изкопа")},
            {QStringLiteral("9/Машини и съоръжения"),
             QStringLiteral("№ по ред | Наименование на машините и съоръженията | Количество | Вид на опаковката")},
            {QStringLiteral("12/СМР"),
             QStringLiteral("№ по ред | Наименование на СМР | По проект: ед. мярка | По проект: количество | "
                            "Изпълнено: ед. мярка | Изпълнено: количество | Оценка за постигнати показатели")},
            {QStringLiteral("13/Щети по конструкции и СМР"), QStringLiteral("№ по ред | Конструкции и СМР") + damage},
            {QStringLiteral("13/Щети по материали, инвентар и съоръжения"),
             QStringLiteral("№ по ред | Наименование на материалите, инвентара и съоръженията") + damage},
            {QStringLiteral("17/Основни параметри"),
             QStringLiteral("№ по ред | Наименование на машината или съоръжението | Производителност (по проект и паспорт) | "
                            "Фактическа промяна (измерена при пробата) | Забележка")},
            {QStringLiteral("17/Технологични натоварвания"),
             QStringLiteral("№ по ред | Водещи машини и съоръжения | Време от … до … | "
                            "Натоварвания (номинални по проект или паспорт) | Фактическа промяна | Забележка")},
        };
    }

    void realCatalogue_data()
    {
        // The values of a row must follow this order and these types; a plain literal is stored as
        // a QString. An entry of sections reads "id: title", and one of tables reads "key: number
        // of columns".
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("sketches");
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("pageBreaks");

        const QString protocol = QStringLiteral("ПРОТОКОЛ");
        const QString act = QStringLiteral("АКТ");
        const QString finding = QStringLiteral("КОНСТАТИВЕН АКТ");
        const QStringList none;
        const QStringList sketches2 = {QStringLiteral("I/Окомерна скица на площадката"), QStringLiteral("II/Окомерна скица")};
        const QString opening = QStringLiteral("I: Откриване на строителната площадка");
        const QString line = QStringLiteral("II: Определяне на строителна линия и ниво на строежа");
        const QString pit = QStringLiteral("III.1.1: Проверка при ниво изкоп");
        // The last two numbers count fields and page breaks exactly, so a field added to or
        // removed from a shipped template needs a change in its row.
        QTest::newRow("1") << "01" << "1" << protocol << "Предаване на проекта и разрешението за строеж" << none << none << none << 21 << 0;
        QTest::newRow("2") << "02" << "2" << protocol << "Откриване на площадката, строителна линия и ниво"
                           << QStringList{opening, line, pit, QStringLiteral("III.1.2: Проверка при ниво цокъл"),
                                          QStringLiteral("III.1.3: Проверка при ниво корниз (стреха)"),
                                          QStringLiteral("III.1.4: Проверка при ниво било")}
                           << none << sketches2 << 116 << 0;
        // The file id has a Latin a and the form id a Cyrillic one. They look alike, but swapping
        // them breaks either the resource path or the id comparison.
        QTest::newRow("2а") << "02a" << "2а" << protocol << "Откриване на площадката — техническа инфраструктура"
                            << QStringList{opening, line, pit, QStringLiteral("III.1.2: Проверка на изпълнения провод (съоръжение)")}
                            << none << sketches2 << 91 << 0;
        QTest::newRow("3") << "03" << "3" << finding << "Съответствие след фундаментите (ПУП приложен)" << none << none << none << 9 << 0;
        QTest::newRow("4") << "04" << "4" << QStringLiteral("ЗАПОВЕДНА КНИГА") << "Заповедна книга — корица и данни" << none << none << none << 50 << 1;
        QTest::newRow("5") << "05" << "5" << act << "Строителен терен и основен репер" << none
                           << QStringList{QStringLiteral("Котировка: 2")} << QStringList{QStringLiteral("Скица на строежа")} << 25 << 0;
        QTest::newRow("6") << "06" << "6" << act << "Земна основа и коти на изкопа" << none
                           << QStringList{QStringLiteral("Котировка: 3")} << QStringList{QStringLiteral("Скица на постройката")} << 27 << 0;
        QTest::newRow("7") << "07" << "7" << act << "Конструкция по нива и елементи" << none << none << none << 13 << 0;
        QTest::newRow("8") << "08" << "8" << act << "Фундаменти за монтаж" << none << none << none << 15 << 0;
        QTest::newRow("9") << "09" << "9" << act << "Машини и съоръжения" << none
                           << QStringList{QStringLiteral("Машини и съоръжения: 4")} << none << 18 << 0;
        QTest::newRow("10") << "10" << "10" << act << "Спиране на строителството" << none << none << none << 24 << 0;
        QTest::newRow("11") << "11" << "11" << act << "Продължаване на строителството" << none << none << none << 21 << 0;
        QTest::newRow("12") << "12" << "12" << act << "Скрити работи" << none << QStringList{QStringLiteral("СМР: 7")} << none << 9 << 0;
        QTest::newRow("13") << "13" << "13" << act << "Щети от непреодолима сила" << none
                            << QStringList{QStringLiteral("Щети по конструкции и СМР: 5"),
                                           QStringLiteral("Щети по материали, инвентар и съоръжения: 5")}
                            << none << 13 << 0;
        QTest::newRow("14") << "14" << "14" << act << "Приемане на конструкцията" << none << none << none << 11 << 0;
        QTest::newRow("15") << "15" << "15" << finding << "Годност за приемане на строежа" << none << none << none << 38 << 0;
        QTest::newRow("16") << "16" << "16" << protocol << "Годност за ползване (ДПК)"
                            << QStringList{QStringLiteral("I: I Вариант — приема строежа"),
                                           QStringLiteral("II: II Вариант — отказва приемането")}
                            << none << none << 44 << 0;
        QTest::newRow("17") << "17" << "17" << protocol << "72-часова проба" << none
                            << QStringList{QStringLiteral("Основни параметри: 5"), QStringLiteral("Технологични натоварвания: 6")}
                            << none << 24 << 0;
    }
    void realCatalogue()
    {
        QFETCH(QString, file);
        QFETCH(QString, id);
        QFETCH(QString, kind);
        QFETCH(QString, shortName);
        QFETCH(QStringList, sections);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, sketches);
        QFETCH(int, fields);
        QFETCH(int, pageBreaks);

        // Opens the resource directly, since the catalogue in this program is built from stubs.
        // arg() applies to the literal alone, before the folder goes in front: "02a" gives
        // "/obr-02a.txt".
        QFile resource(naredbi::formTemplatesRoot() + QStringLiteral("/obr-%1.txt").arg(file));
        QVERIFY2(resource.open(QIODevice::ReadOnly), qPrintable(resource.fileName() + QStringLiteral(" is not among the resources")));
        QList<QString> errors;
        const Form form = akt::parseForm(QString::fromUtf8(resource.readAll()), &errors);
        // Comes before the other checks, so a template with a refused line fails with the parser's
        // own message and not with a puzzling count.
        QCOMPARE(errors, QList<QString>());
        QCOMPARE(form.id, id);
        QCOMPARE(form.kind, kind);
        QCOMPARE(form.shortName, shortName);
        QCOMPARE(form.fields.size(), fields);

        QStringList gotSections, gotTables, gotSketches;
        for (const akt::FormSection &s : form.sections)
            gotSections << s.id + QStringLiteral(": ") + s.title;
        for (const akt::FormTable &t : form.tables)
            gotTables << QStringLiteral("%1: %2").arg(t.key).arg(t.columns.size());
        for (const akt::FormSketch &s : form.sketches)
            gotSketches << s.key;
        QCOMPARE(gotSections, sections);
        QCOMPARE(gotTables, tables);
        QCOMPARE(gotSketches, sketches);
        // The columns of every table, as the acts' rows are checked against them.
        for (const akt::FormTable &t : form.tables)
            QCOMPARE(t.columns.join(QStringLiteral(" | ")), tableColumns().value(id + u'/' + t.key));

        int breaks = 0;
        for (const FormLine &line : form.lines) {
            if (line.kind == FormLine::PageBreak)
                ++breaks;
            if (line.kind != FormLine::Signatures)
                continue;
            // Each signer has to lead to a field of the form through the key stored in the
            // signature. The failure text gives label and mark, as the field name itself may be
            // empty.
            for (const akt::FormSignature &signature : line.signatures)
                QVERIFY2(form.field(signature.field), qPrintable(line.label + u' ' + signature.mark));
        }
        QCOMPARE(breaks, pageBreaks);
    }
};

// The moc output is included below the class because TestForms is defined in this source file and
// the generated code needs its full definition.
ZMO_TEST(TestForms)
#include "tst_forms.moc"
