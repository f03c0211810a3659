#pragma once
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "orders/documenttype.h"

// What the office-format reader gives back for one input file. The reader
// lives above the order store; the composition root gives it to the store
// with OrderStore::setInputReader.
struct InputReading
{
    bool ok = false;
    QString text;      // the agent text of the content (empty on failure)
    QString error;     // the reader's failure text
    int pages = 0;     // page count, 0 when unknown
    QString note;      // the reader's remark on the content
    QStringList sheets; // sheet names, only for table content
};
using InputReader = std::function<InputReading(const QString &absolutePath)>;

// The orders folder: orders, their inputs, documents, versions, approvals and
// history. The only way the program reads or writes an order's documents.
// Used on the GUI thread only.
class OrderStore : public QObject
{
    Q_OBJECT
public:
    // Fixed names inside an order folder.
    static const QString RecordFile;  // "поръчка.json"
    static const QString InputsDir;   // "входящи"
    static const QString TextsDir;    // "входящи/.текст"
    static const QString DocsDir;     // "документи"
    static const QString HistoryDir;  // "история"

    explicit OrderStore(const QString &root, QObject *parent = nullptr);
    ~OrderStore() override;

    static QString defaultRoot();
    QString root() const { return m_root; }
    // An order or object name as one line: other control characters are
    // dropped, and a name that held line breaks, tabs or such is simplified
    // (every run of white space one space); any other name is only trimmed.
    static QString oneLineName(const QString &name);

    // Orders
    void reload();
    QStringList orderIds() const;
    QString orderName(const QString &orderId) const;
    QString orderDir(const QString &orderId) const;
    QJsonObject orderRecord(const QString &orderId) const;
    bool hasOrder(const QString &orderId) const { return m_orders.contains(orderId); }
    QString create(const QString &name, QString *error = nullptr);
    bool saveOrder(const QString &orderId, QString *error = nullptr);
    bool rename(const QString &orderId, const QString &newName, QString *error = nullptr);
    bool removeOrder(const QString &orderId);

    // Document kinds
    void addType(DocumentType *type); // takes ownership
    const DocumentType *type(const QString &docId) const;
    QList<const DocumentType *> types() const;
    void ensureDocument(const QString &orderId, const DocumentType *type);

    // Documents, versions and history
    QString docPath(const QString &orderId, const QString &docId) const;
    QString documentPath(const QString &orderId, const QString &docId) const
    {
        return docPath(orderId, docId);
    }
    QStringList documentIds(const QString &orderId) const;
    int version(const QString &orderId, const QString &docId) const;
    QString document(const QString &orderId, const QString &docId, int *version = nullptr) const;
    bool write(const QString &orderId, const QString &docId, const QString &text,
               const QString &by, const QString &summary, int expectedVersion,
               QString *error = nullptr);
    bool writeUnblocked(const QString &orderId, const QString &docId, const QString &text,
                        const QString &by, const QString &summary, int expectedVersion,
                        QString *error = nullptr);
    bool undo(const QString &orderId, const QString &docId, const QString &by,
              QString *error = nullptr);
    bool remove(const QString &orderId, const QString &docId, const QString &by,
                QString *error = nullptr);
    QJsonArray history(const QString &orderId, const QString &docId) const;

    // Approvals and dependency marks
    bool approve(const QString &orderId, const QString &docId, int shownVersion,
                 const QString &by, QString *error = nullptr);
    QJsonObject approval(const QString &orderId, const QString &docId) const;
    bool isApproved(const QString &orderId, const QString &docId) const;
    void setDependency(const QString &orderId, const QString &docId, const QString &depId,
                       int version);
    QJsonArray staleItems(const QString &orderId) const;
    QStringList staleNotes(const QString &orderId) const;
    bool acknowledgeStale(const QString &orderId, const QString &docId, const QString &depId,
                          const QString &by, QString *error = nullptr);

    // Inputs (files attached to an order) and their extracted texts
    // The reader of attached files; extractions left waiting start with it.
    void setInputReader(InputReader reader);
    InputReader inputReader() const { return m_inputReader; }
    QString addInput(const QString &orderId, const QString &sourcePath, QString *error = nullptr);
    QString putGeneratedInput(const QString &orderId, const QString &fileName,
                              const QByteArray &bytes, const QString &key,
                              QString *error = nullptr);
    void finishExtraction(const QString &orderId, const QString &inputId, const QString &text,
                          bool ok, const QString &failure, int pages, const QString &note,
                          const QStringList &sheets);
    QJsonArray inputs(const QString &orderId) const;
    QJsonObject findInput(const QString &orderId, const QString &query) const;
    QString inputText(const QString &orderId, const QString &inputId,
                      QString *status = nullptr) const;
    bool setInputColumns(const QString &orderId, const QString &inputId,
                         const QJsonObject &columns);

Q_SIGNALS:
    void ordersChanged();
    void orderChanged(const QString &orderId);

private:
    bool writeImpl(const QString &orderId, const QString &docId, const QString &text,
                   const QString &by, const QString &summary, int expectedVersion,
                   bool checkBlocked, QString *error);
    QString historyBase(const QString &orderId, const QString &docId) const;
    void appendLog(const QString &orderId, const QString &docId, int version,
                   const QString &by, const QString &summary);
    QString titleOf(const QString &docId) const;
    QString attachInput(const QString &orderId, const QString &sourcePath,
                        const QJsonObject &extraFields, QString *error);
    void startExtraction(const QString &orderId, const QString &inputId);
    void resumeExtractions(const QString &orderId);

    QString m_root;
    std::vector<std::unique_ptr<DocumentType>> m_types;
    QHash<QString, QJsonObject> m_orders;
    InputReader m_inputReader;
};
