// save_file: puts a finished export of the order into an attached folder as
// a new file; an existing file is replaced only after the user agreed.
#include "folders/foldertools.h"

#include "core/bgcount.h"
#include "core/fileio.h"
#include "folders/files.h"
#include "folders/log.h"
#include "folders/resolve.h"
#include "orders/orderstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

namespace folders {

namespace {

// Serves both as the button text run() offers and as the text onAnswer() compares the reply with,
// so the two must keep sharing this one constant.
const QString kYesOverwrite = QStringLiteral("Да, презапиши");

// The file extensions the exporters produce: an agent's path ending in one
// of them has it replaced by the export's own.
const QStringList &knownExtensions()
{
    static const QStringList list = {
        QStringLiteral("docx"), QStringLiteral("xlsx"),    QStringLiteral("xlsm"),
        QStringLiteral("pdf"),  QStringLiteral("zm7"),     QStringLiteral("zmgantt"),
        QStringLiteral("xml"),  QStringLiteral("zmq"),     QStringLiteral("act"),
        QStringLiteral("detail")};
    return list;
}

// The folder path with the exported file's extension: a known extension of
// the agent's own is cut first; any other ending stays part of the name.
QString withExtension(QString path, const QString &exported)
{
    // suffix() takes only what follows the last dot of the exported file's name. With an export
    // ending in .docx, "Docs/offer.PDF" becomes "Docs/offer.docx", while "Docs/v1.2" becomes
    // "Docs/v1.2.docx" because "2" is no known extension.
    const QString ext = QFileInfo(exported).suffix().toLower();
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot has to stand after the last slash, or a folder called "a.pdf" would be cut in
    // "a.pdf/report". With neither a dot nor a slash both positions are -1 and nothing is cut.
    if (dot > path.lastIndexOf(QLatin1Char('/'))
        && knownExtensions().contains(path.mid(dot + 1).toLower()))
        path.truncate(dot);
    return path + QLatin1Char('.') + ext;
}

// The refusal of an export whose check found errors. The proposal export
// gives "errors" as a count; its texts then come under "errorTexts".
QString checkRefusal(const QVariantMap &answer)
{
    // The type of "errors" tells the two shapes apart: a list holds the texts themselves, anything
    // else is read as a number. Without "errorTexts" that number alone makes one general sentence.
    const QVariant errors = answer.value(QStringLiteral("errors"));
    QStringList texts;
    if (errors.typeId() == QMetaType::QStringList || errors.typeId() == QMetaType::QVariantList)
        texts = errors.toStringList();
    else if (answer.contains(QStringLiteral("errorTexts")))
        texts = answer.value(QStringLiteral("errorTexts")).toStringList();
    else
        texts = {QStringLiteral("проверката на ТП намери %1")
                     .arg(bgnum::counted(errors.toInt(), QStringLiteral("грешка"), QStringLiteral("грешки")))};
    // At most 15 errors are listed, and those beyond that are dropped without a mark.
    return QStringLiteral("Файлът не е записан — проверката е с грешки, които се оправят първо:\n- ")
           + texts.mid(0, 15).join(QStringLiteral("\n- "));
}

// Puts the exported file at the target. A new file is copied (a copy never
// replaces a file that appeared meanwhile); an existing one is replaced
// through a uniquely named temporary file beside it, renamed over it, so
// that the old file is never removed first and stays whole on failure.
bool placeFile(const QString &exported, const QString &target, bool replace,
               const QString &shownPath, QString *error)
{
    if (!replace) {
        if (QFile::copy(exported, target))
            return true;
        *error = QStringLiteral("„%1“ не можа да се запише (има ли право на запис в папката?).")
                     .arg(shownPath);
        return false;
    }
    QFile in(exported);
    QString why;
    if (!in.open(QIODevice::ReadOnly) || !writeFileViaTemp(target, in.readAll(), &why)) {
        // The absolute path and the technical reason go to the log alone; the message for the
        // agent names the file by its folder path.
        qCWarning(lcFolders) << "save_file could not replace" << target << why;
        *error = QStringLiteral("„%1“ не можа да се презапише (отворен ли е в друга програма?).")
                     .arg(shownPath);
        return false;
    }
    return true;
}

} // namespace

// "format" is left out of the required list because save() accepts an empty one. The values its
// description names are the ones save() checks against, so the two lists have to change together.
QJsonObject SaveFileTool::schema() const
{
    const auto prop = [](const QString &description) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")},
                           {QStringLiteral("description"), description}};
    };
    return {
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"),
         QJsonObject{
             {QStringLiteral("what"), prop(QStringLiteral("Резултатът: tp, ksa, lkg, tablica/<име>…"))},
             {QStringLiteral("format"),
              prop(QStringLiteral("xlsx, docx, pdf, zm7, zm, msp, zmq, act, detail"))},
             {QStringLiteral("path"), prop(QStringLiteral("„Име на закачена папка/…/име на файла“"))},
         }},
        {QStringLiteral("required"), QJsonArray{QStringLiteral("what"), QStringLiteral("path")}},
        {QStringLiteral("additionalProperties"), false}};
}

QString SaveFileTool::title(const QJsonObject &input) const
{
    const QString path = input.value(QStringLiteral("path")).toString();
    // Without a slash lastIndexOf() gives -1, so the cut starts at 0 and the whole text is shown.
    // The ending is still the agent's own here, as the export has not been made yet.
    return QStringLiteral("Записва „%1“").arg(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

// Tries the save without leave to overwrite. The text save() returns has two meanings: with
// needConfirm set it is the folder path of the file in the way and nothing was written, otherwise
// it is the finished description of the new file.
ToolResult SaveFileTool::run(const QJsonObject &input, const ToolContext &context)
{
    // save() and exportFile() use context.store without a check of their own, so this one has to
    // come first.
    if (!context.store || !context.store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Няма поръчка за този чат."));
    bool needConfirm = false;
    QString error;
    const QString report = save(input, context, false, &needConfirm, &error);
    if (report.isEmpty())
        return ToolResult::error(error);
    ToolResult r;
    if (needConfirm) {
        r.text = QStringLiteral("Чака разрешение от потребителя за презаписване.");
        r.asksUser = true;
        r.ui.insert(QStringLiteral("question"),
                    QStringLiteral("В папката вече има файл „%1“. Да го презапиша ли с новия?").arg(report));
        r.ui.insert(QStringLiteral("options"),
                    QStringList{kYesOverwrite, QStringLiteral("Не, запази под друго име")});
        return r;
    }
    r.text = QStringLiteral("Записан е нов файл: %1.").arg(report);
    r.detail = report;
    return r;
}

// Repeats the whole save with overwriting allowed. The file exported before the question went away
// with its temporary folder, so the export is made again from the same input.
QString SaveFileTool::onAnswer(const QJsonObject &input, const QString &answer,
                               const ToolContext &context)
{
    // Anything but the exact consent, such as a reply typed in other words, counts as a refusal
    // and leaves the disk untouched.
    if (answer.trimmed() != kYesOverwrite)
        return QStringLiteral("Потребителят НЕ разреши презаписването — файлът не е пипнат. Запиши под "
                              "друго име (или попитай под какво), ако файлът още му трябва.");
    // Tells whether a file stood there at this second attempt. It may have been removed while the
    // question was open, and then the answer says written instead of overwritten.
    bool existed = false;
    QString error;
    const QString report = save(input, context, true, &existed, &error);
    if (report.isEmpty())
        return QStringLiteral("Потребителят разреши презаписването, но файлът НЕ е записан: %1").arg(error);
    return QStringLiteral("Потребителят разреши — файлът е %1: %2.")
        .arg(existed ? QStringLiteral("презаписан") : QStringLiteral("записан"), report);
}

// Runs the exporter into tempDir and returns the path of the file it made. The full answer stays
// in *answer because save() takes the note from it. m_exporter is called unchecked, so the caller
// must have made sure that it is set.
QString SaveFileTool::exportFile(const QJsonObject &input, const ToolContext &context,
                                 const QString &tempDir, QVariantMap *answer, QString *error) const
{
    const QString what = input.value(QStringLiteral("what")).toString().trimmed();
    const QString format = input.value(QStringLiteral("format")).toString().trimmed().toLower();
    *answer = m_exporter(context.store, context.orderId, what, format,
                         tempDir + QStringLiteral("/file"));
    const QString exported = answer->value(QStringLiteral("path")).toString();
    // A claim of success is not enough: the named path must also be an existing file, since save()
    // goes on to copy it.
    if (answer->value(QStringLiteral("ok")).toBool() && !exported.isEmpty()
        && QFileInfo(exported).isFile())
        return exported;
    // This is the exporter's own "needConfirm", raised by its check. It becomes a refusal, not a
    // question to the user, and is unrelated to the needConfirm of save().
    if (answer->value(QStringLiteral("needConfirm")).toBool())
        *error = checkRefusal(*answer);
    else if (const QString e = answer->value(QStringLiteral("error")).toString(); !e.isEmpty())
        *error = e;
    else
        *error = QStringLiteral("Файлът не можа да се направи.");
    return QString();
}

// Checks the input, exports into a temporary folder, then places the file. Returns empty with
// *error set on failure. *needConfirm means that a file stands at the target: without overwrite
// the result is then just its folder path, with overwrite that file is replaced.
QString SaveFileTool::save(const QJsonObject &input, const ToolContext &context, bool overwrite,
                           bool *needConfirm, QString *error) const
{
    *needConfirm = false;
    const QString what = input.value(QStringLiteral("what")).toString().trimmed();
    const QString path = input.value(QStringLiteral("path")).toString().trimmed();
    if (what.isEmpty() || path.isEmpty()) {
        *error = QStringLiteral("Нужни са what (кой резултат) и path („Име на закачена папка/…/име на "
                                "файла“).");
        return QString();
    }
    // The format names one of the exporters' forms and nothing else: it
    // would otherwise reach the exporter's file name as it stands.
    static const QStringList formats = {
        QStringLiteral("xlsx"), QStringLiteral("docx"), QStringLiteral("pdf"),
        QStringLiteral("zm7"),  QStringLiteral("zm"),   QStringLiteral("msp"),
        QStringLiteral("zmq"),  QStringLiteral("act"),  QStringLiteral("detail")};
    // Compared in lower case, so "PDF" passes. An empty format is let through to the exporter as
    // it is.
    const QString format = input.value(QStringLiteral("format")).toString().trimmed().toLower();
    if (!format.isEmpty() && !formats.contains(format)) {
        *error = QStringLiteral("Непознат формат „%1“ — format е едно от: %2.")
                     .arg(input.value(QStringLiteral("format")).toString(),
                          formats.join(QStringLiteral(", ")));
        return QString();
    }
    const QList<Folder> list = m_registry->forOrder(context.orderId);
    // Refuses a bad path before the costly export. The result is not kept, because the final
    // extension is known only from the exported file.
    if (resolveNew(list, path, error).isEmpty())
        return QString();
    // Deletes the folder and the export in it when save() returns, so it has to live until
    // placeFile() is done.
    const QTemporaryDir temp;
    if (!temp.isValid() || !m_exporter) {
        *error = QStringLiteral("Няма временна папка за файла.");
        return QString();
    }
    QVariantMap answer;
    const QString exported = exportFile(input, context, temp.path(), &answer, error);
    if (exported.isEmpty())
        return QString();
    const QString fixed = withExtension(path, exported);
    QList<QString> missing;
    // Resolved again because the name may have changed: for "Docs/offer.pdf" and a docx export, it
    // is an existing "Docs/offer.docx" that calls for the question.
    const QString target = resolveNew(list, fixed, error, needConfirm, &missing);
    if (target.isEmpty() || (*needConfirm && !overwrite))
        return target.isEmpty() ? QString() : fixed;
    // Subfolders are made only after the export succeeded and the target was accepted, so a
    // refused save leaves no empty folders behind.
    if (!missing.isEmpty() && !QDir().mkpath(QFileInfo(target).path())) {
        *error = QStringLiteral("Подпапката „%1“ не може да се създаде.").arg(missing.join(QLatin1Char('/')));
        return QString();
    }
    // *needConfirm can be true here only together with overwrite, so it serves as the replace
    // flag.
    if (!placeFile(exported, target, *needConfirm, fixed, error))
        return QString();
    const QString note = answer.value(QStringLiteral("note")).toString();
    return QStringLiteral("„%1“ (%2%3)")
        .arg(fixed, sizeText(QFileInfo(target).size()),
             note.isEmpty() ? QString() : QStringLiteral("; ") + note);
}

} // namespace folders
