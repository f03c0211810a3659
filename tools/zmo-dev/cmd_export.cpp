// zmo-dev export ORDER ksa|ksc|srv|ptg xlsx|zm7 PATH
// zmo-dev export ORDER lkg msp|zm|xlsx PATH
// zmo-dev export ORDER zapitvane/NAME docx|xlsx PATH
// zmo-dev export ORDER akt act|docx PATH
// zmo-dev export ORDER aktove docx|act PATH
// zmo-dev export ORDER tablica/NAME xlsx PATH
// zmo-dev export ORDER raz xlsx PATH
// zmo-dev export ORDER kol|kola|kold|kolm|vik zmq|xlsx PATH
// saves an order's document as a file, as the program's save command does,
// and prints the path and the note. The comparison ("srv") and the sequence
// check ("ptg") are saved as workbooks only; the linear schedule as MS Project
// XML, for Zamrik or as the workbook with its diagrams, through the orders
// model's save of the schedule; an inquiry as its Word letter or its offer
// form, through the orders model's exporters with the Word template of the
// settings. The acts go into the acts XML file for Zamrik (".act" added when
// the name lacks it), with the notes on what could not be carried over, or
// into one Word document (".docx" added the same way) with the pictures of
// the drawings and the notice on machine-made content; "aktove" saves them
// through the orders model's exporters, as the save dialogs and save_file
// do, and prints the note. An own workbook is
// written as a new book or as a changed copy of its base (".xlsm" for a
// book over an .xlsm base), with the extension added when the path lacks it.
// The cost distribution is computed from its plan, the register and the bill
// and written as its workbook.
#include "devcommand.h"

#include "core/fileio.h"
#include "domains/akt/actsfile.h"
#include "domains/akt/docx.h"

#include "domains/an/export.h"
#include "domains/fak/documents.h"
#include "domains/fak/register.h"
#include "domains/kss/billload.h"
#include "domains/raz/document.h"
#include "domains/raz/workbook.h"
#include "domains/kc/compare.h"
#include "domains/xl/stored.h"
#include "models/exporters.h"
#include "models/exportresult.h"

#include <QFileInfo>
#include <QUrl>

namespace {

const char kUsage[] = "export ORDER ksa|ksc|srv|ptg xlsx|zm7 PATH | export ORDER lkg msp|zm|xlsx PATH"
                      " | export ORDER zapitvane/NAME docx|xlsx PATH | export ORDER akt act|docx PATH"
                      " | export ORDER aktove docx|act PATH"
                      " | export ORDER tablica/NAME xlsx PATH | export ORDER raz xlsx PATH"
                      " | export ORDER kol|kola|kold|kolm|vik zmq|xlsx PATH";

int exportSchedule(DevContext &ctx, const QString &order, const QString &format, const QString &path)
{
    if (format != u"msp" && format != u"zm" && format != u"xlsx")
        return devcmd::fail(QStringLiteral("export ORDER lkg msp|zm|xlsx PATH"));
    ResultExporters exporters(ctx.store);
    const QVariantMap r =
        exporters.saveSchedule(order, QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), format);
    if (r.contains(QStringLiteral("error")))
        return devcmd::fail(r.value(QStringLiteral("error")).toString());
    devcmd::out(QStringLiteral("path: %1\nnote: %2\n")
                    .arg(r.value(QStringLiteral("path")).toString(), r.value(QStringLiteral("note")).toString()));
    return 0;
}

// The sequence check through the orders model's exporter, as its save
// dialog and save_file reach it.
int exportSequenceCheck(DevContext &ctx, const QString &order, const QString &path)
{
    ResultExporters exporters(ctx.store);
    const QVariantMap r =
        exporters.saveSequenceCheck(order, QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (!r.value(QStringLiteral("ok")).toBool())
        return devcmd::fail(r.value(QStringLiteral("error")).toString());
    devcmd::out(QStringLiteral("path: %1\n").arg(r.value(QStringLiteral("path")).toString()));
    return 0;
}

// A result through the exporters as save_file reaches it: any other format
// is refused by them with the reason.
int exportSaved(DevContext &ctx, const QString &order, const QString &doc, const QString &format,
                const QString &path)
{
    ResultExporters exporters(ctx.store);
    const QVariantMap r = exportResult(exporters, order, doc, format, QFileInfo(path).absoluteFilePath());
    if (!r.value(QStringLiteral("ok")).toBool())
        return devcmd::fail(r.value(QStringLiteral("error")).toString());
    QString text = QStringLiteral("path: %1\n").arg(r.value(QStringLiteral("path")).toString());
    if (r.contains(QStringLiteral("note")))
        text += QStringLiteral("note: %1\n").arg(r.value(QStringLiteral("note")).toString());
    devcmd::out(text);
    return 0;
}

// The priced bill through the orders model's save, which writes the
// engineering estimate's workbook for a bill that is one.
int exportPriced(DevContext &ctx, const QString &order, const QString &path, const QString &format)
{
    ResultExporters exporters(ctx.store);
    const QVariantMap r =
        exporters.saveKsc(order, QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), format);
    if (!r.value(QStringLiteral("ok")).toBool())
        return devcmd::fail(r.value(QStringLiteral("error")).toString());
    devcmd::out(QStringLiteral("path: %1\nnote: %2\n")
                    .arg(r.value(QStringLiteral("path")).toString(), r.value(QStringLiteral("note")).toString()));
    return 0;
}

int exportActs(DevContext &ctx, const QString &order, const QString &format, QString path)
{
    if (format != u"act" && format != u"docx")
        return devcmd::fail(QStringLiteral("export ORDER akt act|docx PATH"));
    if (!ctx.store->hasOrder(order))
        return devcmd::fail(QStringLiteral("Няма поръчка „%1“.").arg(order));
    const QString suffix = u'.' + format;
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    path = QFileInfo(path).absoluteFilePath();
    QList<QString> notes;
    QByteArray bytes;
    if (format == u"act") {
        bytes = akt::orderActsFile(ctx.store, order, an::exportInfo(*ctx.store, order).object, &notes);
    } else {
        QString error;
        bytes = akt::orderDocx(ctx.store, order, QString(), &error);
        if (bytes.isEmpty())
            return devcmd::fail(error);
    }
    QString error;
    if (!writeFileViaTemp(path, bytes, &error))
        return devcmd::fail(QStringLiteral("Файлът не може да се запише: %1").arg(error));
    QString text = QStringLiteral("path: %1\n").arg(path);
    for (const QString &note : std::as_const(notes))
        text += QStringLiteral("note: %1\n").arg(note);
    devcmd::out(text);
    return 0;
}

int exportWorkbook(DevContext &ctx, const QString &order, const QString &doc, const QString &format,
                   QString path)
{
    if (format != u"xlsx")
        return devcmd::fail(QStringLiteral("export ORDER tablica/NAME xlsx PATH"));
    if (!ctx.store->hasOrder(order))
        return devcmd::fail(QStringLiteral("Няма поръчка „%1“.").arg(order));
    xl::Stored stored;
    if (!xl::loadBook(ctx.store, order, xl::bookName(doc), &stored))
        return devcmd::fail(QStringLiteral("Няма документ „%1“.").arg(doc));
    const QString extension = QLatin1Char('.') + xl::exportExtension(stored);
    if (!path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;
    path = QFileInfo(path).absoluteFilePath();
    QString error;
    QString note;
    if (!xl::exportBook(stored, path, &error, &note))
        return devcmd::fail(error);
    QString text = QStringLiteral("path: %1\n").arg(path);
    if (!note.isEmpty())
        text += QStringLiteral("note: %1\n").arg(note);
    devcmd::out(text);
    return 0;
}

int exportDistribution(DevContext &ctx, const QString &order, const QString &format, const QString &path)
{
    if (format != u"xlsx")
        return devcmd::fail(QStringLiteral("export ORDER raz xlsx PATH"));
    if (!ctx.store->hasOrder(order))
        return devcmd::fail(QStringLiteral("Няма поръчка „%1“.").arg(order));
    const raz::Plan plan = raz::load(ctx.store, order);
    const fak::Register reg = fak::load(ctx.store, order);
    const tp::Kss kss = tp::loadKss(ctx.store, order, true);
    const raz::Result result = raz::compute(plan, reg, kss);
    const QString file = QFileInfo(path).absoluteFilePath();
    QString error;
    if (!raz::writeXlsx(plan, reg, kss, result, fak::objectName(ctx.store, order), file, &error))
        return devcmd::fail(error);
    devcmd::out(QStringLiteral("path: %1\n").arg(file));
    return 0;
}

int devExport(DevContext &ctx)
{
    const QString usage = QStringLiteral("export ORDER ksa|ksc|srv|ptg xlsx|zm7 PATH");
    if (ctx.args.size() != 4)
        return devcmd::fail(QString::fromUtf8(kUsage));
    const QString &order = ctx.args.at(0);
    const QString &doc = ctx.args.at(1);
    const QString &format = ctx.args.at(2);
    const QString &path = ctx.args.at(3);
    if (doc == u"lkg")
        return exportSchedule(ctx, order, format, path);
    if (doc.startsWith(u"zapitvane/"))
        return exportSaved(ctx, order, doc, format, path);
    if (doc == u"akt")
        return exportActs(ctx, order, format, path);
    if (doc == u"aktove")
        return exportSaved(ctx, order, doc, format, path);
    if (doc == u"kol" || doc == u"kola" || doc == u"kold" || doc == u"kolm" || doc == u"vik")
        return exportSaved(ctx, order, doc, format, path);
    if (doc.startsWith(u"tablica/"))
        return exportWorkbook(ctx, order, doc, format, path);
    if (doc == u"raz")
        return exportDistribution(ctx, order, format, path);
    if (doc != u"ksa" && doc != u"ksc" && doc != u"srv" && doc != u"ptg")
        return devcmd::fail(
            QStringLiteral("Документът „%1“ не се записва като файл; засега: ksa, ksc, srv, lkg, ptg, zapitvane/ИМЕ, akt, aktove, tablica/ИМЕ, raz, kol, kola, kold, kolm, vik.")
                .arg(doc));
    const bool workbookOnly = doc == u"srv" || doc == u"ptg";
    if (format != u"xlsx" && (format != u"zm7" || workbookOnly))
        return devcmd::fail(usage);
    if (doc == u"ptg")
        return exportSequenceCheck(ctx, order, path);
    if (doc == u"ksc")
        return exportPriced(ctx, order, path, format);
    const an::SaveResult r = doc == u"srv" ? cmp::saveComparison(*ctx.store, order, path)
                                           : an::saveAnalyses(*ctx.store, order, path, format);
    if (!r.ok)
        return devcmd::fail(r.error);
    devcmd::out(QStringLiteral("path: %1\nnote: %2\n").arg(r.path, r.note));
    return 0;
}
ZMO_DEV_COMMAND("export", kUsage, devExport)

} // namespace
