#include "akt/akttest.h"

#include "domains/akt/forms.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace akttest {

QString plainTemplate(const QString &id)
{
    return QStringLiteral("@образец %1\n"
                          "@вид АКТ\n"
                          "@име ПРОБЕН АКТ БЕЗ РАЗДЕЛИ\n"
                          "@кратко Проба\n"
                          "^^ ПРОБЕН АКТ № {Номер на акта?}\n"
                          "Съставен на {Дата} г. за {Строеж*} с възложител {Възложител}.\n"
                          "~ (име на възложителя)\n"
                          "Място: {Място}\n"
                          "[таблица СМР: № | Наименование | Мярка]\n"
                          "[скица Скица на строежа: разположение]\n"
                          "{Бележка?*}\n"
                          "[подпис (подпис и печат)]\n")
        .arg(id);
}

QString sectionedTemplate()
{
    return QStringLiteral("@образец 2\n"
                          "@вид ПРОТОКОЛ\n"
                          "@име ПРОБЕН ПРОТОКОЛ С РАЗДЕЛИ\n"
                          "^ {Строеж*}\n"
                          "{Представител на строителя}\n"
                          "~ (име и длъжност)\n"
                          "@раздел I Откриване\n"
                          "Днес, {Дата} г., на адрес {Адрес}:\n"
                          "@раздел II Определяне на строителна линия\n"
                          "Днес, {Дата} г., линията {Линия} и нивото {Ниво?}.\n"
                          "{Геодезист към надзора}\n"
                          "[таблица Котировка: № | Кота на терена | Кота на изкопа]\n"
                          "[скица Скица на строежа: линия и ниво]\n"
                          "[подписи Съставили: 1=Представител на строителя | 2=Геодезист към надзора]\n"
                          "@общо\n"
                          "{Забележка?*}\n");
}

bool writeStubs(const QString &folder, const QStringList &ids)
{
    const QStringList formIds = {QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("2а"),
                                 QStringLiteral("3"),  QStringLiteral("4"),  QStringLiteral("5"),
                                 QStringLiteral("6"),  QStringLiteral("7"),  QStringLiteral("8"),
                                 QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
                                 QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"),
                                 QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("17")};
    const QStringList fileIds = akt::formFileIds();
    for (qsizetype i = 0; i < fileIds.size(); ++i) {
        if (!ids.contains(fileIds.at(i)))
            continue;
        const QString &id = formIds.at(i);
        QString kind = QStringLiteral("АКТ");
        if (id == u"1" || id == u"2" || id == u"2а" || id == u"16" || id == u"17")
            kind = QStringLiteral("ПРОТОКОЛ");
        else if (id == u"3" || id == u"15")
            kind = QStringLiteral("КОНСТАТИВЕН АКТ");
        else if (id == u"4")
            kind = QStringLiteral("ЗАПОВЕДНА КНИГА");
        QFile file(QDir(folder).filePath(QStringLiteral("obr-%1.txt").arg(fileIds.at(i))));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QStringLiteral("@образец %1\n@вид %2\n").arg(id, kind).toUtf8());
    }
    return true;
}

bool useStubCatalogue()
{
    static QTemporaryDir folder;
    static const bool ready = folder.isValid() && writeStubs(folder.path(), akt::formFileIds())
                              && akt::setTemplateRoot(folder.path());
    return ready;
}

} // namespace akttest
