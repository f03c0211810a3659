#pragma once
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class OrderStore;
namespace an {
struct Book;
struct ExportInfo;
}
namespace lkg {
struct Plan;
}
namespace folders {
class Registry;
struct Folder;
}

// The exporters of the orders model that the document views' save buttons
// and the agent's save_file tool both use. Each answers a map: "ok", "path"
// and "note" when a file was written, "error" (or "needConfirm" with
// "errors") when not. Until a result kind has its writer, its entry point
// answers the "not available yet" error; named results are looked up among
// the order's documents first, so a name never becomes part of a path.
class ResultExporters
{
public:
    // The Word template's bytes for the documents saved as DOCX; unset, the
    // template of the application settings.
    using WordTemplate = std::function<QByteArray()>;

    explicit ResultExporters(const OrderStore *store, WordTemplate wordTemplate = {});
    // With the registry of attached folders in which the scans' pictures are
    // found; the constructor above takes the program's (Registry::instance()).
    ResultExporters(const OrderStore *store, const folders::Registry *folders,
                    WordTemplate wordTemplate = {});
    virtual ~ResultExporters();
    ResultExporters(const ResultExporters &) = delete;
    ResultExporters &operator=(const ResultExporters &) = delete;

    // The answer of an exporter whose writer is not built yet.
    static QVariantMap notAvailable();
    // The path a save writes to: the local file of a file URL, with the
    // extension (".docx", ".xlsx" …) appended when it does not end in it.
    // Empty, with the Bulgarian reason in *error, for any other URL.
    static QString savePath(const QUrl &url, const QString &extension, QString *error);

    // The heading of the estimate and schedule exports: "Обект", else
    // "Наименование", else the order's name; "Възложител" and "Участник".
    static an::ExportInfo header(const OrderStore &store, const QString &orderId);
    // The analyses a Zamrik save of the plan writes with it: the order's own
    // (its "ksa", else an attached file) when the plan takes its norms from
    // the analyses; none otherwise. The schedule is tied when it has some.
    static an::Book tiedAnalyses(const OrderStore *store, const QString &orderId, const lkg::Plan &plan);
    // The extension saveSchedule writes: ".xml" for "msp", ".xlsx" for
    // "xlsx", otherwise the Zamrik file, ".zm7" when tied, else ".zmgantt".
    static QString scheduleExtension(const QString &format, bool tied);

    virtual QVariantMap saveDocx(const QString &orderId, const QUrl &url, bool force);
    virtual QVariantMap saveTpAnalysis(const QString &orderId, const QUrl &url);
    virtual QVariantMap saveAnalyses(const QString &orderId, const QUrl &url, const QString &format);
    virtual QVariantMap saveSchedule(const QString &orderId, const QUrl &url, const QString &format);
    virtual QVariantMap saveKsc(const QString &orderId, const QUrl &url, const QString &format);
    virtual QVariantMap saveComparison(const QString &orderId, const QUrl &url);
    virtual QVariantMap saveSequenceCheck(const QString &orderId, const QUrl &url);
    virtual QVariantMap saveInvoices(const QString &orderId, const QUrl &url);
    virtual QVariantMap saveDistribution(const QString &orderId, const QUrl &url);
    virtual QVariantMap saveWorkbook(const QString &orderId, const QUrl &url, const QString &name);
    virtual QVariantMap saveMontage(const QString &orderId, const QUrl &url, const QString &name);
    virtual QVariantMap saveScanPdf(const QString &orderId, const QUrl &url, const QString &name);
    virtual QVariantMap saveInquiry(const QString &orderId, const QUrl &url, const QString &name,
                                    const QString &format);
    virtual QVariantMap saveDrawing(const QString &orderId, const QUrl &url, const QString &name,
                                    const QString &format);
    virtual QVariantMap saveEstimate(const QString &orderId, const QUrl &url, const QString &kind);
    virtual QVariantMap saveQuantities(const QString &orderId, const QUrl &url, const QString &kind);
    virtual QVariantMap saveActs(const QString &orderId, const QUrl &url, const QString &act);
    virtual QVariantMap saveActsFile(const QString &orderId, const QUrl &url);

protected:
    const OrderStore *store() const { return m_store; }
    // notAvailable() for a known order, else {"error": "Няма такава поръчка."}.
    QVariantMap forOrder(const QString &orderId) const;
    // notAvailable() when the order holds the document docId, else
    // {"error": missing}.
    QVariantMap forDocument(const QString &orderId, const QString &docId,
                            const QString &missing) const;
    // The inquiry's writers: the offer form written to path, and the Word
    // letter's bytes (empty on failure) with the number of figures placed.
    [[nodiscard]] virtual bool writeInquiryXlsx(const QString &orderId, const QString &name,
                                                const QString &path, QString *error);
    [[nodiscard]] virtual QByteArray inquiryDocx(const QString &orderId, const QString &name,
                                                 QString *error, int *figures);
    // The folders an order's documents name their files in.
    QList<folders::Folder> attachedFolders(const QString &orderId) const;

private:
    QByteArray wordTemplate() const;
    // The schedule workbook of a checked plan, with the order's diagrams.
    QVariantMap saveScheduleXlsx(const QString &orderId, const QUrl &url, const lkg::Plan &plan);

    const OrderStore *m_store;
    WordTemplate m_wordTemplate;
    const folders::Registry *m_folders = nullptr;
};
