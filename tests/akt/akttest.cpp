/*
 * Prepares what tests of construction acts need: a folder of small form templates, and an order in
 * a temporary store to write documents into. useStubCatalogue fills the folder with header-only
 * stubs, puts two fuller templates over them and makes it the template root of the akt code.
 * ActsOrder owns the store and one order, and its methods act on that order. The remaining
 * functions build the texts and attachments such tests pass in.
 */
#include "akt/akttest.h"

#include "core/fileio.h"
#include "domains/akt/documents.h"
#include "domains/akt/forms.h"
#include "orders/orderstore.h"
#include "orders/paramsdocument.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

namespace akttest {

QString plainTemplate(const QString &id)
{
    // Carries fields, a table, a sketch and a signature but no @раздел line, so it shows a form
    // without sections. The id replaces the single %1.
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
    // The date field stands in both sections. The signature line refers to people by field name:
    // the first is named above the sections, the second inside section II, so renaming a field
    // means changing it there too.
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

QString orderBookTemplate()
{
    return QStringLiteral("@образец 4\n"
                          "@вид ЗАПОВЕДНА КНИГА\n"
                          "^^ ЗАПОВЕДНА КНИГА\n"
                          "Заверена на {Дата на заверката} г.\n"
                          "[подпис (подпис и печат)]\n");
}

// Writes a stub for each known file id found in ids and passes over unknown ones without an error.
// An existing file is overwritten. The first file that cannot be opened ends the work with false,
// and those already written stay.
bool writeStubs(const QString &folder, const QStringList &ids)
{
    // Paired by position with akt::formFileIds(): entry i here is the form whose file id is entry
    // i there. Both lists must keep the same length and order.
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
        // The file name carries the file id and the header the form id, and the two can differ:
        // form 2 lives in obr-02.txt.
        QFile file(QDir(folder).filePath(QStringLiteral("obr-%1.txt").arg(fileIds.at(i))));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QString text = QStringLiteral("@образец %1\n@вид %2\n").arg(id, kind);
        // Form 12 names the point of the ordinance that tells who draws it up.
        if (id == u"12")
            text += QStringLiteral("@основание чл. 7, ал. 3, т. 12\n");
        file.write(text.toUtf8());
    }
    return true;
}

bool useStubCatalogue()
{
    // Static, so the folder lasts until the program ends and the template root stays valid for all
    // later tests.
    static QTemporaryDir folder;
    const auto put = [](const QString &path, const QString &text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
    };
    // Runs once, and later calls return the same outcome, even a failure. The stubs come first
    // because the two fuller templates overwrite obr-02.txt and obr-04.txt; the root is set last,
    // when all files are in place.
    static const bool ready = folder.isValid() && writeStubs(folder.path(), akt::formFileIds())
                              && put(folder.filePath(QStringLiteral("obr-02.txt")), sectionedTemplate())
                              && put(folder.filePath(QStringLiteral("obr-04.txt")), orderBookTemplate())
                              && akt::setTemplateRoot(folder.path());
    return ready;
}

akt::Attachment drawing(const QString &file, int page, const QString &sketch, const QString &caption)
{
    akt::Attachment a;
    a.kind = akt::Attachment::Drawing;
    a.file = file;
    a.page = page;
    a.sketch = sketch;
    a.caption = caption;
    return a;
}

ActsOrder::ActsOrder()
{
    // The document kinds are added before the order is created, so the store knows them by the
    // time a test writes.
    store = std::make_unique<OrderStore>(root.ordersDir());
    store->addType(new ParamsDocument(ParamsRecognisers{}));
    akt::addDocumentKinds(*store);
    // Attached files are read as one page of no text.
    store->setInputReader([](const QString &) {
        InputReading reading;
        reading.ok = true;
        reading.pages = 1;
        return reading;
    });
    QString error;
    order = store->create(QStringLiteral("Склад"), &error);
    // A constructor cannot return a failure, so it only warns and leaves order empty.
    if (order.isEmpty())
        qWarning("ActsOrder: the order was not made: %s", qPrintable(error));
}

// Defined where OrderStore is a complete type, which unique_ptr needs in order to delete it.
ActsOrder::~ActsOrder() = default;

bool ActsOrder::write(const QString &docId, const QString &text, QString *error)
{
    return store->write(order, docId, text, QStringLiteral("тест"), QStringLiteral("запис"), -1, error);
}

bool ActsOrder::setInputs(const QJsonArray &inputs)
{
    // Starts from the current record, so only "inputs" is replaced, as a whole, and the other keys
    // survive.
    QJsonObject record = store->orderRecord(order);
    record.insert(QStringLiteral("inputs"), inputs);
    if (!writeFileViaTemp(store->orderDir(order) + u'/' + OrderStore::RecordFile, QJsonDocument(record).toJson()))
        return false;
    // The record file was changed behind the store's back, so the store has to read it again. If
    // the write failed, this is skipped.
    store->reload();
    return true;
}

QString actText(const QString &form, int number, const QString &date, const QString &body)
{
    // An empty date drops its whole line: form "2", number 5 and no date give "Образец: 2",
    // "Номер: 5" and then the body. The body is appended, not passed to arg, so percent signs in
    // it stay as they are.
    QString text = QStringLiteral("Образец: %1\nНомер: %2\n").arg(form, QString::number(number));
    if (!date.isEmpty())
        text += QStringLiteral("Дата: ") + date + u'\n';
    return text + body;
}

} // namespace akttest
