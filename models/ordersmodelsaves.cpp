// The file names that the save dialogs offer and the saves they call: each
// save goes to the exporter of its kind, which writes only the file the user
// chose. Both answer a request of the user, so a store not open yet is
// waited for.
#include "models/ordersmodel.h"

#include "domains/an/document.h"
#include "domains/an/export.h"
#include "domains/kc/document.h"
#include "domains/lkg/document.h"
#include "domains/tp/assembly/assembly.h"
#include "models/exporters.h"

namespace {

// The fixed text and the title cut to its first `cut` characters, made
// safe, then the extension.
QString fileName(const QString &head, const QString &title, int cut, const QString &extension)
{
    // Only the title is cut, so the fixed text stays whole however long the title is. The
    // extension is added after the cleaning, which therefore can't touch it. With an empty title
    // the space that ends the fixed text is trimmed, and the name ends in the dash, as in "КСС
    // –.xlsx".
    return OrdersModel::cleanFileName(head + title.left(cut)) + extension;
}

} // namespace

// Takes out the characters that Windows forbids in file names. The result can be empty, when the
// text holds nothing but such characters and spaces.
QString OrdersModel::cleanFileName(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        // A space takes the character's place so that the words on its two sides don't run
        // together: "a/b: c" becomes "a b  c" here and "a b c" after the last step.
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char(' ');
    }
    // Also turns tabs and line breaks, which the loop leaves alone, into single spaces and trims
    // both ends.
    return out.simplified();
}

an::ExportInfo OrdersModel::orderHeader(const QString &orderId) const
{
    return ResultExporters::header(*store(), orderId);
}

// Tells whether the order's schedule is tied to at least one analysis, which decides the extension
// in suggestedScheduleName. An unknown order and an order with no stored schedule both give false.
bool OrdersModel::scheduleOnAnalyses(const QString &orderId) const
{
    // The call through store() comes before m_store is used directly and must stay first, since
    // the store may not be open yet.
    if (!store()->hasOrder(orderId))
        return false;
    int version = 0;
    const lkg::Plan plan = lkg::loadPlan(m_store.get(), orderId, &version);
    // The version stays 0 when no schedule is stored, and the plan then has nothing to be tied.
    if (version < 1)
        return false;
    return !ResultExporters::tiedAnalyses(m_store.get(), orderId, plan).analyses.isEmpty();
}

// Takes the object from the cover of the technical proposal, as the next two names do, while the
// later ones take it from the order header. For an unknown order the cover is not read and the
// name is the fixed text alone.
QString OrdersModel::suggestedDocxName(const QString &orderId) const
{
    const QString object = store()->hasOrder(orderId) ? tp::orderCover(m_store.get(), orderId).obekt : QString();
    return fileName(QStringLiteral("Техническо предложение – "), object, 80, QStringLiteral(".docx"));
}

QString OrdersModel::suggestedCheckName(const QString &orderId) const
{
    const QString object = store()->hasOrder(orderId) ? tp::orderCover(m_store.get(), orderId).obekt : QString();
    return fileName(QStringLiteral("Проверка на ТП – "), object, 60, QStringLiteral(".xlsx"));
}

QString OrdersModel::suggestedTpAnalysisName(const QString &orderId) const
{
    const QString object = store()->hasOrder(orderId) ? tp::orderCover(m_store.get(), orderId).obekt : QString();
    return fileName(QStringLiteral("Анализ на ТП – "), object, 60, QStringLiteral(".docx"));
}

// Only the exact text "zm7" gives that extension; any other format, an empty one included, falls
// to .xlsx.
QString OrdersModel::suggestedAnalysesName(const QString &orderId, const QString &format) const
{
    return fileName(QStringLiteral("КСС с анализи – "), orderHeader(orderId).object, 70,
                    format == u"zm7" ? QStringLiteral(".zm7") : QStringLiteral(".xlsx"));
}

QString OrdersModel::suggestedScheduleName(const QString &orderId, const QString &format) const
{
    // The branch the save takes: a Zamrik file in every format but these two.
    const bool zamrik = format != u"msp" && format != u"xlsx";
    // The test of the analyses loads the whole schedule, so the && skips it for the two formats
    // whose extension does not depend on it.
    const QString extension = ResultExporters::scheduleExtension(format, zamrik && scheduleOnAnalyses(orderId));
    return fileName(QStringLiteral("Линеен график – "), orderHeader(orderId).object, 70, extension);
}

// Both the heading and the extension depend on the priced bill, so the bill is loaded before
// either is chosen. For an unknown order it stays as constructed.
QString OrdersModel::suggestedKscName(const QString &orderId, const QString &format) const
{
    kc::Priced bill;
    if (store()->hasOrder(orderId))
        bill = kc::loadPriced(m_store.get(), orderId);
    const QString head = bill.engineering ? QStringLiteral("Инженерингова сметка") : QStringLiteral("КСС");
    QString extension = QStringLiteral(".xlsx");
    // The asked format wins over the source file. Otherwise a bill that is not an engineering one
    // keeps the macro workbook extension of its source: "a.XLSM" gives .xlsm, while the same file
    // in an engineering bill gives .xlsx.
    if (format == u"zm7")
        extension = QStringLiteral(".zm7");
    else if (!bill.engineering && bill.kssFile.endsWith(QLatin1String(".xlsm"), Qt::CaseInsensitive))
        extension = QStringLiteral(".xlsm");
    return fileName(head + QStringLiteral(" – "), orderHeader(orderId).object, 70, extension);
}

QString OrdersModel::suggestedComparisonName(const QString &orderId) const
{
    return fileName(QStringLiteral("Сравнителна таблица – "), orderHeader(orderId).object, 60, QStringLiteral(".xlsx"));
}

QString OrdersModel::suggestedSequenceName(const QString &orderId) const
{
    return fileName(QStringLiteral("Проверка на графика – "), orderHeader(orderId).object, 60, QStringLiteral(".xlsx"));
}

QString OrdersModel::suggestedQuantitiesName(const QString &orderId, const QString &part,
                                             const QString &format) const
{
    const bool xlsx = format == u"xlsx";
    // The text for "kol", and also for any part not named below.
    QString what = QStringLiteral("конструкции");
    if (part == u"kola")
        what = QStringLiteral("архитектура");
    else if (part == u"vik")
        what = QStringLiteral("външни ВиК мрежи");
    else if (part == u"kold")
        what = QStringLiteral("дървени конструкции");
    else if (part == u"kolm")
        what = QStringLiteral("метални конструкции");
    // The format sets both the heading and the extension: "kola" with "xlsx" gives "КС архитектура
    // – …" and .xlsx, and with any other format "Количества архитектура – …" and .zmq.
    const QString head = xlsx ? QStringLiteral("КС") : QStringLiteral("Количества");
    return fileName(head + QLatin1Char(' ') + what + QStringLiteral(" – "), orderHeader(orderId).object, 60,
                    xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".zmq"));
}

QString OrdersModel::suggestedActsName(const QString &orderId, const QString &docId, const QString &ext) const
{
    // An empty id stands for the acts as a whole and takes the general heading. A document's own
    // title goes into the fixed text, so the limit of 60 characters does not shorten it.
    const QString head = docId.isEmpty() ? QStringLiteral("Актове") : documentTitle(docId);
    // The extension is expected without its dot and is added as given; an empty one means docx.
    return fileName(head + QStringLiteral(" – "), orderHeader(orderId).object, 60,
                    QLatin1Char('.') + (ext.isEmpty() ? QStringLiteral("docx") : ext));
}

// Like the saves below, it hands its arguments on unchanged and returns the exporter's map as it
// is, so the keys of the answer are set there and not here.
QVariantMap OrdersModel::saveTpAnalysis(const QString &orderId, const QUrl &url)
{
    return exporters().saveTpAnalysis(orderId, url);
}

QVariantMap OrdersModel::saveAnalyses(const QString &orderId, const QUrl &url, const QString &format)
{
    return exporters().saveAnalyses(orderId, url, format);
}

// The format must be the one given to suggestedScheduleName, or the offered extension won't match
// what is written.
QVariantMap OrdersModel::saveSchedule(const QString &orderId, const QUrl &url, const QString &format)
{
    return exporters().saveSchedule(orderId, url, format);
}

// Here too the format has to be the one that suggestedKscName was asked with.
QVariantMap OrdersModel::saveKsc(const QString &orderId, const QUrl &url, const QString &format)
{
    return exporters().saveKsc(orderId, url, format);
}

QVariantMap OrdersModel::saveComparison(const QString &orderId, const QUrl &url)
{
    return exporters().saveComparison(orderId, url);
}

QVariantMap OrdersModel::saveSequenceCheck(const QString &orderId, const QUrl &url)
{
    return exporters().saveSequenceCheck(orderId, url);
}

QVariantMap OrdersModel::saveInvoices(const QString &orderId, const QUrl &url)
{
    return exporters().saveInvoices(orderId, url);
}

QVariantMap OrdersModel::saveDistribution(const QString &orderId, const QUrl &url)
{
    return exporters().saveDistribution(orderId, url);
}

QVariantMap OrdersModel::saveWorkbook(const QString &orderId, const QUrl &url, const QString &name)
{
    return exporters().saveWorkbook(orderId, url, name);
}

QVariantMap OrdersModel::saveMontage(const QString &orderId, const QUrl &url, const QString &name)
{
    return exporters().saveMontage(orderId, url, name);
}

QVariantMap OrdersModel::saveScanPdf(const QString &orderId, const QUrl &url, const QString &name)
{
    return exporters().saveScanPdf(orderId, url, name);
}

QVariantMap OrdersModel::saveInquiry(const QString &orderId, const QUrl &url, const QString &name,
                                     const QString &format)
{
    return exporters().saveInquiry(orderId, url, name, format);
}

// No format is passed, unlike in suggestedQuantitiesName; the estimate has its own save below.
QVariantMap OrdersModel::saveQuantities(const QString &orderId, const QUrl &url, const QString &part)
{
    return exporters().saveQuantities(orderId, url, part);
}

QVariantMap OrdersModel::saveEstimate(const QString &orderId, const QUrl &url, const QString &part)
{
    return exporters().saveEstimate(orderId, url, part);
}

// The id is passed on even when empty, the case in which suggestedActsName uses the general
// heading.
QVariantMap OrdersModel::saveActs(const QString &orderId, const QUrl &url, const QString &docId)
{
    return exporters().saveActs(orderId, url, docId);
}

QVariantMap OrdersModel::saveActsFile(const QString &orderId, const QUrl &url)
{
    return exporters().saveActsFile(orderId, url);
}

QVariantMap OrdersModel::saveDrawing(const QString &orderId, const QUrl &url, const QString &name,
                                     const QString &format)
{
    return exporters().saveDrawing(orderId, url, name, format);
}
