// An act's text on any text: read, and written back in its form's order and
// as the agent's blank, then read again. The forms are the act tests' small
// templates (the ordinances' own texts are not in the sources): form 2 with
// sections, form 4 without fields, every other form with fields, a table, a
// sketch and a signature.
#include "domains/akt/acttext.h"
#include "domains/akt/forms.h"
#include "fuzzinput.h"

#include <QDir>

#include <cstddef>
#include <cstdint>

namespace {

// Ids "2" and "4" get fixed texts; any other id falls through to the last template, where arg()
// puts it in place of %1. The comparison is exact, so "2а" is not taken for "2" and gets a text
// that opens with "@образец 2а".
QString formTemplate(const QString &id)
{
    if (id == u"2")
        return QStringLiteral("@образец 2\n@вид ПРОТОКОЛ\n@име ПРОБЕН ПРОТОКОЛ С РАЗДЕЛИ\n^ {Строеж*}\n"
                              "{Представител на строителя}\n~ (име и длъжност)\n@раздел I Откриване\n"
                              "Днес, {Дата} г., на адрес {Адрес}:\n@раздел II Определяне на строителна линия\n"
                              "Днес, {Дата} г., линията {Линия} и нивото {Ниво?}.\n{Геодезист към надзора}\n"
                              "[таблица Котировка: № | Кота на терена | Кота на изкопа]\n"
                              "[скица Скица на строежа: линия и ниво]\n"
                              "[подписи Съставили: 1=Представител на строителя | 2=Геодезист към надзора]\n"
                              "@общо\n{Забележка?*}\n");
    if (id == u"4")
        return QStringLiteral("@образец 4\n@вид ЗАПОВЕДНА КНИГА\n^^ ЗАПОВЕДНА КНИГА\n"
                              "Заверена на {Дата на заверката} г.\n[подпис (подпис и печат)]\n");
    return QStringLiteral("@образец %1\n@вид АКТ\n@име ПРОБЕН АКТ БЕЗ РАЗДЕЛИ\n@кратко Проба\n"
                          "^^ ПРОБЕН АКТ № {Номер на акта?}\n"
                          "Съставен на {Дата} г. за {Строеж*} с възложител {Възложител}.\n"
                          "~ (име на възложителя)\nМясто: {Място}\n[таблица СМР: № | Наименование | Мярка]\n"
                          "[скица Скица на строежа: разположение]\n{Бележка?*}\n[подпис (подпис и печат)]\n")
        .arg(id);
}

// Sets the forms up on the first call and returns that same result on later ones. The folder is
// static and declared before ready, because the lambda writes into it and the files must outlast
// this call.
bool useForms()
{
    static QTemporaryDir folder;
    static const bool ready = [] {
        // Paired by position with formFileIds(): files.at(i) names the file and ids.at(i) picks
        // its text, so a changed order here would put one form's text in another form's file. The
        // loop stops at the shorter list.
        const QStringList ids = {QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("2а"), QStringLiteral("3"),
                                 QStringLiteral("4"),  QStringLiteral("5"),  QStringLiteral("6"),  QStringLiteral("7"),
                                 QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
                                 QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"),
                                 QStringLiteral("16"), QStringLiteral("17")};
        const QStringList files = akt::formFileIds();
        for (qsizetype i = 0; i < files.size() && i < ids.size(); ++i) {
            // Lives for one round of the loop, so its destructor has flushed and closed the file
            // before setTemplateRoot() is called below.
            QFile f(QDir(folder.path()).filePath(QStringLiteral("obr-%1.txt").arg(files.at(i))));
            if (!f.open(QIODevice::WriteOnly) || f.write(formTemplate(ids.at(i)).toUtf8()) < 0)
                return false;
        }
        // The order matters: the root is set only for a valid folder, and forms() is asked only
        // once the root is set.
        return folder.isValid() && akt::setTemplateRoot(folder.path()) && !akt::forms().isEmpty();
    }();
    return ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Stops the run at once, as inputs tried without the templates would not exercise the forms.
    if (!useForms())
        std::abort();
    QList<QString> errors;
    const akt::Act act = akt::parseAct(fuzzText(data, size), &errors);
    // Both renderers take the form by reference, so an act whose form is not found ends here as an
    // ordinary input.
    const akt::Form *form = akt::findForm(act.form);
    if (!form)
        return 0;
    (void)akt::parseAct(akt::renderAct(act, *form), &errors);
    (void)akt::parseAct(akt::renderSkeleton(act, *form), &errors);
    return 0;
}
