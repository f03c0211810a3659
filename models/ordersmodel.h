#pragma once
// The orders behind the QML singleton Orders: the one order store of the
// process, its change signals folded into one revision counter, the order
// list and the user's own actions on an order. Views are computed from the
// store on every call; their trailing revision argument is never read and
// only makes a QML binding depend on Orders.revision. GUI thread only.
//
// The program opens its store after the window's first frame, on a worker
// thread (openInBackground): until it is open the views show no order, and
// an action that needs the store waits for the opening to end.
#include "orders/orderstore.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QImage;
class ResultExporters;

namespace akt {
struct Attachment;
}

namespace an {
struct ExportInfo;
}

namespace ing {
struct Plan;
}

namespace kc {
struct Priced;
}

namespace kol {
struct SteelBook;
}

namespace vik {
struct Book;
}

namespace tp {
struct Issue;
}

namespace folders {
class Registry;
}

// What the orders model takes from the rest of the program; the composition
// root gives the program's parts, tests their own on a temporary folder.
struct OrdersModelDeps
{
    QString root;                           // the orders folder
    std::function<void(OrderStore &)> wire; // registers the document kinds and readers
    folders::Registry *folders = nullptr;   // where attached folders are recorded
    // The store is opened by openInBackground() or when first needed, not
    // at construction.
    bool openLater = false;
};

class OrdersModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList orders READ orders NOTIFY ordersChanged)
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
    Q_PROPERTY(bool open READ isOpen NOTIFY opened)

public:
    // The author of every change made through the front end.
    static const QString UserAuthor; // "потребителят"
    // The answer for an order id that the store does not hold.
    static const QString NoOrder;

    explicit OrdersModel(OrdersModelDeps deps, QObject *parent = nullptr);
    ~OrdersModel() override;

    // The open store; one not open yet is opened here first, and a
    // background opening is waited for.
    OrderStore *store();
    const OrderStore *store() const { return const_cast<OrdersModel *>(this)->store(); }
    bool isOpen() const { return m_store != nullptr; }
    // Opens the store and registers its kinds and readers on a worker thread;
    // `opened` follows on this thread. Nothing when it is open or opening.
    void openInBackground();
    int revision() const { return m_revision; }
    QString lastError() const { return m_lastError; }

    // Orders
    QVariantList orders() const;
    Q_INVOKABLE QString createOrder(const QString &name);

    // The whole order behind the order hub; empty for an unknown order.
    Q_INVOKABLE QVariantMap info(const QString &orderId, int revision = 0) const;
    // Findings as the views show them: "sev" ("error" for severity 0, else
    // "warning"), "message", "line".
    static QVariantList issueMaps(const QList<tp::Issue> &issues);

    // An attached earlier proposal (.docx) made the proposal's base, an
    // attached schedule made its schedule; "" when done.
    Q_INVOKABLE QString decomposeInput(const QString &orderId, const QString &inputId);
    Q_INVOKABLE QString importSchedule(const QString &orderId, const QString &inputId);

    // The whole-proposal check: run and record it ("errors", "warnings"),
    // its last recorded result, and the last DOCX saved ("izhod.json").
    Q_INVOKABLE QVariantMap runCheck(const QString &orderId);
    Q_INVOKABLE QVariantMap checkResult(const QString &orderId, int revision = 0) const;
    Q_INVOKABLE QVariantMap lastOutput(const QString &orderId, int revision = 0) const;

    // The user's actions on an order. The QString answers are empty when done.
    Q_INVOKABLE QVariantList attach(const QString &orderId, const QVariantList &urls);
    Q_INVOKABLE QString undo(const QString &orderId, const QString &docId);
    Q_INVOKABLE QString setParam(const QString &orderId, const QString &label,
                                 const QString &value);
    // Approves the version the user was shown; refused when another version
    // has been written since.
    Q_INVOKABLE QString approve(const QString &orderId, const QString &docId, int version);
    Q_INVOKABLE QString documentTitle(const QString &docId) const;
    Q_INVOKABLE QString documentText(const QString &orderId, const QString &docId) const;
    Q_INVOKABLE QStringList fileFilters() const;

    // The folders in which the pictures of proposal texts are looked up, for
    // the program's technical-solutions folder (imageRoots) or a given one.
    static QStringList imageRoots();
    static QStringList imageRootsIn(const QString &base);

    // Views of kinds whose documents later parts of the program fill: each
    // answers the empty shape of its final form, so that bindings hold.
    Q_INVOKABLE QVariantMap drawings(const QString &orderId, int revision = 0) const;
    Q_INVOKABLE QVariantMap drawingsSummary(const QString &orderId, int revision = 0) const;
    Q_INVOKABLE QVariantMap workbooks(const QString &orderId, int revision = 0) const;
    Q_INVOKABLE QVariantMap montages(const QString &orderId, int revision = 0) const;
    Q_INVOKABLE QVariantMap scanPdfs(const QString &orderId, int revision = 0) const;
    Q_INVOKABLE QVariantList inquiries(const QString &orderId, int revision = 0) const;
    // scanPdfs and inquiries above list the order's documents of those kinds.
    // One page of a scans document (index from 0) as it goes into the PDF:
    // "image" (a "file:" URL of a JPEG of at most 2600 px kept in the cache
    // folder "skanpdf"), "file" and "ratio"; empty when there is none.
    Q_INVOKABLE QVariantMap scanPdfPage(const QString &orderId, const QString &name, int index,
                                        int revision = 0) const;
    // montages above lists the order's montages. The sheets of one montage
    // as they are printed: {"title", "image"} per sheet, "image" a "file:"
    // URL of a PNG kept in the cache folder "sglobka"; empty when none.
    Q_INVOKABLE QVariantList montageSheets(const QString &orderId, const QString &name,
                                           int revision = 0) const;
    // The supplier invoice register: euro totals, the documents with their
    // lines, the suppliers, the check's messages, the attached files still
    // without an entry and those marked as not invoices.
    Q_INVOKABLE QVariantMap invoices(const QString &orderId, int revision = 0) const;
    // The cost distribution over the bill of quantities: totals, positions
    // with the materials spread onto them, materials invoiced against planned
    // and the invoice lines without a place.
    Q_INVOKABLE QVariantMap distribution(const QString &orderId, int revision = 0) const;
    // One sheet of a workbook as the grid the file shows: columns with pixel
    // widths and rows of cell entries (values, formulas, styles, merges and
    // text running on over empty cells); empty for an unknown book or sheet.
    Q_INVOKABLE QVariantMap workbookSheet(const QString &orderId, const QString &name, int sheet,
                                          int revision = 0) const;
    // Whether workbooks() keeps its book maps between calls (by document
    // version and write time and the base file's time and size); on unless
    // turned off.
    static void setWorkbookCache(bool on);
    // The analyses: the book's summary against the bill of quantities, the
    // bill as a tree of groups with analysed prices, one analysis for the
    // analysis panel (a position without one: "pending") and as a priced
    // sheet. Empty maps for an unknown order.
    Q_INVOKABLE QVariantMap analyses(const QString &orderId, int revision = 0) const;
    Q_INVOKABLE QVariantMap analysesTree(const QString &orderId, int revision = 0) const;
    Q_INVOKABLE QVariantMap analysisItem(const QString &orderId, const QString &id, int revision = 0) const;
    Q_INVOKABLE QVariantMap analysisDetail(const QString &orderId, const QString &id, int revision = 0) const;
    // The user's word that a change of depId leaves docId as it is; "" when
    // recorded, else the store's reason.
    Q_INVOKABLE QString acknowledgeStale(const QString &orderId, const QString &docId, const QString &depId);
    // The priced bill (or engineering estimate): its tree with prices and
    // sources, totals, indicators and the checks' messages; "engineering"
    // the estimate's own map (engineeringView) when the bill is one.
    Q_INVOKABLE QVariantMap pricedKss(const QString &orderId, int revision = 0) const;
    QVariantMap engineeringView(const ing::Plan &plan, const kc::Priced &bill) const;
    // The user's edits of the priced bill: a manual unit price (a price that
    // is no number above 0 takes it away again) and a final total without
    // VAT spread over the prices; "" when done, else the reason (for a
    // total that cannot be met exactly, the distribution's own sentences,
    // with the bill written).
    Q_INVOKABLE QString setKssPrice(const QString &orderId, const QString &number, double price);
    Q_INVOKABLE QString distributeKss(const QString &orderId, double total);
    // The comparison table: its sources with totals and differences, and
    // the rows with one cell per source and the deviations from the base.
    Q_INVOKABLE QVariantMap comparison(const QString &orderId, int revision = 0) const;
    // The linear schedule: its parameters, rows with links and critical
    // marks, the workers per day, their indicators and the check's messages.
    Q_INVOKABLE QVariantMap schedule(const QString &orderId, int revision = 0) const;
    // The schedule's resource diagrams: workforce by trade, machinery,
    // materials and payments by month, with number and money texts.
    Q_INVOKABLE QVariantMap diagrams(const QString &orderId, int revision = 0) const;
    // The sequence check of the schedule with its counts and findings.
    Q_INVOKABLE QVariantMap sequenceCheck(const QString &orderId, int revision = 0) const;
    // Marks finding `no` (from 1) as no problem with the reason, or opens it
    // again when the reason is blank; "" when written, else the reason why
    // not. `version` is the check's version the caller showed (below 1: the
    // current one), so a mark never lands on a check written meanwhile.
    Q_INVOKABLE QString acceptFinding(const QString &orderId, int no, const QString &reason,
                                      int version = -1);
    // The proposal as DOCX and the findings of its check as a workbook.
    Q_INVOKABLE QVariantMap saveDocx(const QString &orderId, const QUrl &url, bool force);
    Q_INVOKABLE QString exportCheck(const QString &orderId, const QUrl &url);

    // The quantity viewer's map of one take-off: part "kol" (any other text
    // too), "kola", "kold", "kolm" or "vik"; empty for an unknown order.
    Q_INVOKABLE QVariantMap quantities(const QString &orderId, int revision = 0,
                                       const QString &part = QStringLiteral("kol")) const;
    // The order hub's cards of the quantity books that exist, in the hub's
    // order, each with its counts, estimate and check texts; empty for an
    // unknown order or one without quantity books.
    Q_INVOKABLE QVariantList quantitiesSummary(const QString &orderId, int revision = 0) const;
    // The "file:" URL of a PNG picture of a quantity book's sheet (420 px on
    // the longer side for a thumbnail, else 3600), made once into the cache
    // folder "kol"; "" when there is none.
    Q_INVOKABLE QString quantitiesSheetImage(const QString &orderId, const QString &sheetId,
                                             bool thumb = false, int revision = 0) const;
    // A region of a page of the order's PDF input (the whole page when the
    // region has no size), maxSide pixels on its longer side; null when the
    // input is missing, no PDF, or the page cannot be read.
    static QImage inputPageImage(const OrderStore *store, const QString &orderId,
                                 const akt::Attachment &attachment, unsigned maxSide);
    // The acts view's map of an order: the site data with its fields and
    // persons, every act of a known form laid out in blocks with its checks
    // and the pictures of the drawing regions it attaches (cached as PNG in
    // the cache folder "akt"), the order-wide checks and the counts of all
    // errors and warnings; empty for an unknown order.
    Q_INVOKABLE QVariantMap acts(const QString &orderId, int revision = 0) const;
    // The order hub's state of the acts: "exists" false alone, or with
    // "count", "data" and the texts of the check's errors and warnings.
    Q_INVOKABLE QVariantMap actsSummary(const QString &orderId, int revision = 0) const;
    // The steel view's map of a steel book of the order at that version, as
    // the quantity viewer's query gives it for the order's own book.
    static QVariantMap steelQuantitiesMap(const OrderStore *store, const QString &orderId,
                                          const kol::SteelBook &book, int version);
    // The water and sewer view's map of a book of the order at that version
    // (version 1 or more), as the quantity viewer's query gives it.
    static QVariantMap vikQuantitiesMap(const OrderStore *store, const QString &orderId, const vik::Book &book,
                                        int version);
    // Whether the quantity maps keep the page sizes of sheets' PDF files
    // between calls (by path, size and time); on unless turned off.
    static void setPageSizeCache(bool on);

    // The file names the save dialogs offer: a fixed text and a title cut to
    // a length, the characters that file systems refuse made blanks, white
    // space simplified, and the extension of the format.
    Q_INVOKABLE QString suggestedDocxName(const QString &orderId) const;
    Q_INVOKABLE QString suggestedCheckName(const QString &orderId) const;
    Q_INVOKABLE QString suggestedTpAnalysisName(const QString &orderId) const;
    Q_INVOKABLE QString suggestedAnalysesName(const QString &orderId, const QString &format) const;
    Q_INVOKABLE QString suggestedScheduleName(const QString &orderId, const QString &format) const;
    Q_INVOKABLE QString suggestedKscName(const QString &orderId, const QString &format) const;
    Q_INVOKABLE QString suggestedComparisonName(const QString &orderId) const;
    Q_INVOKABLE QString suggestedSequenceName(const QString &orderId) const;
    Q_INVOKABLE QString suggestedInvoicesName(const QString &orderId) const;
    Q_INVOKABLE QString suggestedDistributionName(const QString &orderId) const;
    Q_INVOKABLE QString suggestedWorkbookName(const QString &orderId, const QString &name) const;
    Q_INVOKABLE QString suggestedMontageName(const QString &orderId, const QString &name) const;
    Q_INVOKABLE QString suggestedScanPdfName(const QString &orderId, const QString &name) const;
    Q_INVOKABLE QString suggestedInquiryName(const QString &orderId, const QString &name,
                                             const QString &format) const;
    Q_INVOKABLE QString suggestedQuantitiesName(const QString &orderId,
                                                const QString &part = QStringLiteral("kol"),
                                                const QString &format = QStringLiteral("zmq")) const;
    Q_INVOKABLE QString suggestedActsName(const QString &orderId, const QString &docId = QString(),
                                          const QString &ext = QString()) const;
    Q_INVOKABLE QString suggestedDrawingName(const QString &orderId, const QString &name,
                                             const QString &format) const;
    // The heading of every estimate and schedule export, and the title of
    // the file names offered for them: "Обект", else "Наименование", else
    // the order's name; "Възложител" and "Участник" (empty when unset).
    an::ExportInfo orderHeader(const QString &orderId) const;
    // A file name made safe: each of \ / : * ? " < > | a blank, white
    // space simplified.
    static QString cleanFileName(const QString &text);

    // The saves of the save dialogs, each to the file the user chose; the
    // answers of the exporters ("ok", "path", "note" or "error").
    Q_INVOKABLE QVariantMap saveTpAnalysis(const QString &orderId, const QUrl &url);
    Q_INVOKABLE QVariantMap saveAnalyses(const QString &orderId, const QUrl &url, const QString &format);
    Q_INVOKABLE QVariantMap saveSchedule(const QString &orderId, const QUrl &url, const QString &format);
    Q_INVOKABLE QVariantMap saveKsc(const QString &orderId, const QUrl &url, const QString &format);
    Q_INVOKABLE QVariantMap saveComparison(const QString &orderId, const QUrl &url);
    Q_INVOKABLE QVariantMap saveSequenceCheck(const QString &orderId, const QUrl &url);
    Q_INVOKABLE QVariantMap saveInvoices(const QString &orderId, const QUrl &url);
    Q_INVOKABLE QVariantMap saveDistribution(const QString &orderId, const QUrl &url);
    Q_INVOKABLE QVariantMap saveWorkbook(const QString &orderId, const QUrl &url, const QString &name);
    Q_INVOKABLE QVariantMap saveMontage(const QString &orderId, const QUrl &url, const QString &name);
    Q_INVOKABLE QVariantMap saveScanPdf(const QString &orderId, const QUrl &url, const QString &name);
    Q_INVOKABLE QVariantMap saveInquiry(const QString &orderId, const QUrl &url, const QString &name,
                                        const QString &format);
    Q_INVOKABLE QVariantMap saveQuantities(const QString &orderId, const QUrl &url,
                                           const QString &part = QStringLiteral("kol"));
    Q_INVOKABLE QVariantMap saveEstimate(const QString &orderId, const QUrl &url,
                                         const QString &part = QStringLiteral("kol"));
    Q_INVOKABLE QVariantMap saveActs(const QString &orderId, const QUrl &url,
                                     const QString &docId = QString());
    Q_INVOKABLE QVariantMap saveActsFile(const QString &orderId, const QUrl &url);
    Q_INVOKABLE QVariantMap saveDrawing(const QString &orderId, const QUrl &url, const QString &name,
                                        const QString &format);

public Q_SLOTS:
    // A background search found pictures that a chapter control shows.
    void cardImagesReady();

Q_SIGNALS:
    // The store is open: emitted once, after the revision has moved on.
    void opened();
    void ordersChanged();
    void changed();
    void orderChanged(const QString &orderId);

private:
    // Takes the opened store in: its signals and the exporters; announced
    // (a new revision, `opened`) unless the model is still being made.
    void install(OrderStore *store, bool announce = true);
    // Views read only an open store: before it opens they show no order.
    bool holds(const QString &orderId) const { return m_store && m_store->hasOrder(orderId); }
    // Actions need the store: one not open yet is opened first.
    OrderStore &storeForAction() { return *store(); }
    ResultExporters &exporters();
    void onStoreOrdersChanged();
    void onStoreOrderChanged(const QString &orderId);
    QVariantMap attachOne(const QString &orderId, const QVariant &item);
    QVariantMap documentEntry(const QString &docId, const QJsonObject &docs) const;
    // The proposal's own keys of a document entry, by its viewer.
    void addProposalKeys(const QString &orderId, const QString &docId, QVariantMap &entry) const;
    QVariantMap baseView(const QString &orderId) const;
    QVariantMap scheduleView(const QString &orderId) const;
    QVariantList paramEntries(const QString &orderId, int *version) const;
    // The quantity maps of the single take-offs, after the order check.
    QVariantMap structuralQuantities(const QString &orderId) const;
    QVariantMap arhQuantities(const QString &orderId) const;
    QVariantMap woodQuantities(const QString &orderId) const;
    QVariantMap steelQuantities(const QString &orderId) const;
    QVariantMap vikQuantities(const QString &orderId) const;
    // Whether a Zamrik save of the schedule writes the estimate with it.
    bool scheduleOnAnalyses(const QString &orderId) const;

    OrdersModelDeps m_deps;
    std::unique_ptr<OrderStore> m_store;
    QFuture<OrderStore *> m_opening;
    bool m_openingStarted = false;
    int m_revision = 0;
    QString m_lastError;
    std::unique_ptr<ResultExporters> m_exporters;
};
