/*
 * Turns a result id and a format into one call of a ResultExporters method and hands back that
 * method's answer map. The id is offered in turn to three groups: results with one fixed form,
 * results with a choice of formats, and named results whose id has a prefix and a slash. Each
 * group answers with an optional, where an empty one means the id is not its own and the search
 * goes on. An error map is an answer too and ends the search. No state is kept between calls.
 */
#include "models/exportresult.h"

#include "models/exporters.h"

#include <QStringList>
#include <QUrl>

#include <optional>

namespace {

QVariantMap refusal(const QString &message)
{
    return {{QStringLiteral("error"), message}};
}

// A missing or unsuitable format is answered as an ordinary error that names the id and the
// accepted formats, so the caller can repeat the request with one of them.
QVariantMap askFormat(const QString &resultId, const QString &choices)
{
    return refusal(QStringLiteral("„%1“ се записва като %2 — дай format.").arg(resultId, choices));
}

bool isTakeOff(const QString &id)
{
    static const QStringList kinds = {QStringLiteral("kol"), QStringLiteral("kola"),
                                      QStringLiteral("kold"), QStringLiteral("kolm"),
                                      QStringLiteral("vik")};
    return kinds.contains(id);
}

using Answer = std::optional<QVariantMap>;

// The results saved in one fixed form, whatever the format; nothing when
// resultId is none of them.
Answer singleForm(ResultExporters &x, const QString &o, const QString &id, const QUrl &url)
{
    // With the last argument false, a proposal whose check finds errors is not written: saveDocx
    // answers with needConfirm and the counts of errors and warnings, and that map is passed on.
    if (id == QLatin1String("tp"))
        return x.saveDocx(o, url, false);
    if (id == QLatin1String("tp/analiz"))
        return x.saveTpAnalysis(o, url);
    if (id == QLatin1String("srv"))
        return x.saveComparison(o, url);
    if (id == QLatin1String("ptg"))
        return x.saveSequenceCheck(o, url);
    if (id == QLatin1String("fak"))
        return x.saveInvoices(o, url);
    if (id == QLatin1String("raz"))
        return x.saveDistribution(o, url);
    return std::nullopt;
}

// The named results ("kind/name"); nothing when resultId is none.
Answer named(ResultExporters &x, const QString &o, const QString &id, const QString &f,
                  const QUrl &url)
{
    // Everything after the first slash is the name, further slashes included: "tablica/a/b" gives
    // "a/b". An id without a slash gives an empty name, but then none of the prefixes below
    // matches.
    const QString name = id.section(QLatin1Char('/'), 1);
    if (id.startsWith(QLatin1String("tablica/")))
        return x.saveWorkbook(o, url, name);
    if (id.startsWith(QLatin1String("sglobka/")))
        return x.saveMontage(o, url, name);
    if (id.startsWith(QLatin1String("skanpdf/")))
        return x.saveScanPdf(o, url, name);
    // The format is checked here because saveInquiry takes anything other than "xlsx" as the Word
    // letter; without the check a mistyped format would be saved as a letter.
    if (id.startsWith(QLatin1String("zapitvane/")))
        return (f == QLatin1String("docx") || f == QLatin1String("xlsx"))
                   ? x.saveInquiry(o, url, name, f)
                   : askFormat(id, QStringLiteral("docx (запитването) или xlsx (бланката за оферта)"));
    if (id.startsWith(QLatin1String("chertezh/")))
        return (f == QLatin1String("pdf") || f == QLatin1String("detail"))
                   ? x.saveDrawing(o, url, name, f)
                   : askFormat(id, QStringLiteral("pdf или detail"));
    return std::nullopt;
}

// The results saved in one of several formats; nothing when resultId is
// none of them.
Answer byFormat(ResultExporters &x, const QString &o, const QString &id, const QString &f,
                     const QUrl &url)
{
    const bool xlsxOrZm7 = f == QLatin1String("xlsx") || f == QLatin1String("zm7");
    if (id == QLatin1String("ksa"))
        return xlsxOrZm7 ? x.saveAnalyses(o, url, f) : askFormat(id, QStringLiteral("xlsx или zm7"));
    if (id == QLatin1String("lkg"))
        return (f == QLatin1String("xlsx") || f == QLatin1String("msp") || f == QLatin1String("zm"))
                   ? x.saveSchedule(o, url, f)
                   : askFormat(id, QStringLiteral("xlsx, msp или zm"));
    if (id == QLatin1String("ksc"))
        return xlsxOrZm7 ? x.saveKsc(o, url, f) : askFormat(id, QStringLiteral("xlsx или zm7"));
    // The id is passed on as the part. saveQuantities treats a part it does not recognise as the
    // structural book, so a new id in isTakeOff needs its own branch there too.
    if (isTakeOff(id)) {
        if (f == QLatin1String("xlsx"))
            return x.saveEstimate(o, url, id);
        if (f == QLatin1String("zmq"))
            return x.saveQuantities(o, url, id);
        return askFormat(id, QStringLiteral("xlsx (сметката) или zmq"));
    }
    if (id == QLatin1String("aktove")) {
        // The empty act id asks saveActs for all the acts in one document; a single act cannot be
        // chosen through this dispatch.
        if (f == QLatin1String("docx"))
            return x.saveActs(o, url, QString());
        if (f == QLatin1String("act"))
            return x.saveActsFile(o, url);
        return askFormat(id, QStringLiteral("docx или act"));
    }
    return std::nullopt;
}

} // namespace

QVariantMap exportResult(ResultExporters &exporters, const QString &orderId,
                         const QString &resultId, const QString &format, const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    // The order of the three calls does not affect the outcome, since no id belongs to two groups:
    // the first two compare whole ids, and none of those begins with a prefix that the third looks
    // for. A new id must keep to this.
    if (Answer a = singleForm(exporters, orderId, resultId, url))
        return *a;
    if (Answer a = byFormat(exporters, orderId, resultId, format, url))
        return *a;
    if (Answer a = named(exporters, orderId, resultId, format, url))
        return *a;
    return refusal(
        QStringLiteral("Няма такъв резултат за запис: „%1“ — виж списъка в описанието на save_file.")
            .arg(resultId));
}
