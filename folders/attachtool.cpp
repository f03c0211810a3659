// attach_from_folder: copies folder files into the order's inputs, skipping
// files the order already holds and kinds the program cannot read.
#include "folders/foldertools.h"

#include "core/fileio.h"
#include "core/safepath.h"
#include "folders/resolve.h"
#include "formats/docreader.h"
#include "orders/orderstore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace folders {

namespace {

// The three outcomes of one call, in the order the paths came.
struct AttachReport
{
    QStringList attached;
    QStringList already;
    QStringList failed;
};

// A directory passes whatever its name. The suffix is what follows the last dot, compared in lower
// case, so "Plan.MPP" is accepted.
bool readableKind(const QFileInfo &fi)
{
    static const QStringList extra = {QStringLiteral("zm7"), QStringLiteral("zmgantt"),
                                      QStringLiteral("mpp"), QStringLiteral("zmq")};
    return fi.isDir() || DocReader::isSupported(fi.fileName())
           || extra.contains(fi.suffix().toLower());
}

// Whether two regular files hold the same bytes.
bool sameContent(const QString &a, const QString &b)
{
    QFile fa, fb;
    // A file that cannot be opened counts as different, so the caller goes on to attach it instead
    // of reporting it as already held. Comparing the sizes first avoids reading files that cannot
    // match.
    if (!openRegularFile(&fa, a) || !openRegularFile(&fb, b) || fa.size() != fb.size())
        return false;
    // Reading in pieces of 1 MiB keeps memory use small for large files.
    constexpr qint64 chunk = 1 << 20;
    while (!fa.atEnd()) {
        if (fa.read(chunk) != fb.read(chunk))
            return false;
    }
    return true;
}

// Whether the order holds an input of this file already: the same name
// (composed form), the same size and the same bytes.
bool alreadyAttached(const ToolContext &context, const QFileInfo &fi)
{
    // Directories are not compared, so one given again goes on to addInput again.
    if (!fi.isFile())
        return false;
    // The same letter can be stored as one code point or as a base letter with a combining mark,
    // for example "й". Composing the name first lets both spellings match the recorded one.
    const QString name = fi.fileName().normalized(QString::NormalizationForm_C);
    const QString orderDir = context.store->orderDir(context.orderId);
    for (const QJsonValue &v : context.store->inputs(context.orderId)) {
        const QJsonObject rec = v.toObject();
        // Name and size are cheap to compare and rule out most records before any bytes are read.
        // JSON numbers are doubles, which hold file sizes exactly up to 2^53 bytes.
        if (rec.value(QStringLiteral("name")).toString() != name
            || qint64(rec.value(QStringLiteral("size")).toDouble()) != fi.size())
            continue;
        // An empty result from the join means there is no usable path to the stored copy, and the
        // record is passed over.
        const QString copy = safepath::join(orderDir, rec.value(QStringLiteral("file")).toString());
        if (!copy.isEmpty() && sameContent(copy, fi.filePath()))
            return true;
    }
    return false;
}

// Looks up the name the order recorded for a new input, so the report shows that name and not the
// one in the folder. Returns an empty string when no record has the id.
QString inputName(const ToolContext &context, const QString &inputId)
{
    for (const QJsonValue &v : context.store->inputs(context.orderId)) {
        const QJsonObject rec = v.toObject();
        if (rec.value(QStringLiteral("id")).toString() == inputId)
            return rec.value(QStringLiteral("name")).toString();
    }
    return QString();
}

// Handles one path and adds exactly one entry to one of the report's lists. A failure ends only
// this path; the caller continues with the next.
void attachOne(const QList<Folder> &list, const QString &entry, const ToolContext &context,
               AttachReport *report)
{
    QString error;
    const QString path = resolve(list, entry, &error);
    if (path.isEmpty()) {
        report->failed.append(error);
        return;
    }
    const QFileInfo fi(path);
    // A FIFO or a device would block the copy: only regular files.
    if (!fi.isDir() && !isRegularFile(path)) {
        report->failed.append(QStringLiteral("„%1“ не е обикновен файл — не се прикачва.").arg(entry));
        return;
    }
    // Checked before the kind, so a file the order already holds is reported as such even if its
    // kind is not readable. The inputs are read anew for each path, so a file attached earlier in
    // the same call can match too.
    if (alreadyAttached(context, fi)) {
        report->already.append(fi.fileName());
        return;
    }
    if (!readableKind(fi)) {
        report->failed.append(QStringLiteral("Форматът на „%1“ не се поддържа.").arg(fi.fileName()));
        return;
    }
    const QString id = context.store->addInput(context.orderId, path, &error);
    if (id.isEmpty())
        report->failed.append(error);
    else
        report->attached.append(inputName(context, id));
}

QString failedLines(const QStringList &failed)
{
    // Joins without a leading dash, because both callers end their heading with "\n- " and so
    // supply the first one.
    return failed.join(QStringLiteral("\n- "));
}

ToolResult reportResult(const AttachReport &r)
{
    // An error is returned only when no path was attached or already present, which includes an
    // empty list of paths. A partial success is a normal result that lists the failures in its
    // text.
    if (r.attached.isEmpty() && r.already.isEmpty())
        return ToolResult::error(QStringLiteral("Нищо не е прикачено:\n- ") + failedLines(r.failed));
    ToolResult result;
    const QString sep = QStringLiteral("; ");
    if (!r.attached.isEmpty())
        result.text += QStringLiteral("Прикачени към обекта: %1. Текстът се извлича — read_input след "
                                      "малко.\n")
                           .arg(r.attached.join(sep));
    if (!r.already.isEmpty())
        result.text += QStringLiteral("Вече са прикачени: %1.\n").arg(r.already.join(sep));
    if (!r.failed.isEmpty())
        result.text += QStringLiteral("Не са прикачени:\n- ") + failedLines(r.failed);
    // The last branch is reached only with files already present, since the early return has dealt
    // with the case where both lists are empty.
    if (r.attached.size() >= 2)
        result.detail = QStringLiteral("%1 файла").arg(r.attached.size());
    else if (r.attached.size() == 1)
        result.detail = r.attached.first();
    else
        result.detail = QStringLiteral("вече са прикачени");
    // Limits the lines to twelve names: with 15 files attached the text still names all 15.
    result.lines = r.attached.mid(0, 12);
    return result;
}

} // namespace

QJsonObject AttachFromFolderTool::schema() const
{
    const QJsonObject paths{
        {QStringLiteral("type"), QStringLiteral("array")},
        {QStringLiteral("items"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}},
        {QStringLiteral("minItems"), 1},
        {QStringLiteral("maxItems"), MaxPaths},
        {QStringLiteral("description"), QStringLiteral("„Име на папката/…/файл“")},
    };
    return {{QStringLiteral("type"), QStringLiteral("object")},
            {QStringLiteral("properties"), QJsonObject{{QStringLiteral("paths"), paths}}},
            {QStringLiteral("required"), QJsonArray{QStringLiteral("paths")}},
            {QStringLiteral("additionalProperties"), false}};
}

QString AttachFromFolderTool::title(const QJsonObject &input) const
{
    // A missing or non-array "paths" counts as 0 and takes the plural form, so the title does not
    // depend on valid input.
    const qsizetype n = input.value(QStringLiteral("paths")).toArray().size();
    return n == 1 ? QStringLiteral("Прикачва файл от папка")
                  : QStringLiteral("Прикачва %1 файла от папка").arg(n);
}

ToolResult AttachFromFolderTool::run(const QJsonObject &input, const ToolContext &context)
{
    if (!context.store || context.orderId.isEmpty() || !context.store->hasOrder(context.orderId))
        return ToolResult::error(QStringLiteral("Този чат не е свързан с поръчка."));
    const QJsonArray paths = input.value(QStringLiteral("paths")).toArray();
    // The input check does not apply maxItems: the bound is kept here.
    if (paths.size() > MaxPaths)
        return ToolResult::error(
            QStringLiteral("Подадени са %1 пътя — най-много %2 в едно извикване; раздели ги на части.")
                .arg(paths.size())
                .arg(MaxPaths));
    // Fetched once, so all paths of the call are resolved against the same list of folders.
    const QList<Folder> list = m_registry->forOrder(context.orderId);
    AttachReport report;
    // An entry that is not a string becomes an empty one and is left to resolve to judge.
    for (const QJsonValue &entry : paths)
        attachOne(list, entry.toString(), context, &report);
    return reportResult(report);
}

} // namespace folders
