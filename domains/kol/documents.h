#pragma once
// The four quantity books as documents of an order: their kinds, their
// loaders and their saves under optimistic versioning.
#include "agent/tools/tool.h"
#include "domains/kol/books.h"
#include "orders/documenttype.h"

class OrderStore;

namespace kol {

// Shared by the four kinds: id, title, icon and file; the viewer is the id.
class BookDocument : public DocumentType
{
public:
    QString fileName(const QString &docId) const override;
    QString viewer() const override { return id(); }

protected:
    virtual QString file() const = 0;
};

class KolDocument : public BookDocument
{
public:
    QString id() const override { return QStringLiteral("kol"); }
    QString title() const override { return QStringLiteral("Количества — част Конструктивна"); }
    QString icon() const override { return QStringLiteral("straighten"); }
    bool validate(const QString &text, QStringList *errors) const override;

protected:
    QString file() const override { return QStringLiteral("количества/konstrukcii.md"); }
};

class ArhDocument : public BookDocument
{
public:
    QString id() const override { return QStringLiteral("kola"); }
    QString title() const override { return QStringLiteral("Количества — част Архитектура"); }
    QString icon() const override { return QStringLiteral("architecture"); }
    bool validate(const QString &text, QStringList *errors) const override;

protected:
    QString file() const override { return QStringLiteral("количества/arhitektura.md"); }
};

class WoodDocument : public BookDocument
{
public:
    QString id() const override { return QStringLiteral("kold"); }
    QString title() const override { return QStringLiteral("Количества — дървени конструкции"); }
    QString icon() const override { return QStringLiteral("carpenter"); }
    bool validate(const QString &text, QStringList *errors) const override;

protected:
    QString file() const override { return QStringLiteral("количества/darveni.md"); }
};

class SteelDocument : public BookDocument
{
public:
    QString id() const override { return QStringLiteral("kolm"); }
    QString title() const override { return QStringLiteral("Количества — метални конструкции"); }
    QString icon() const override { return QStringLiteral("construction"); }
    bool validate(const QString &text, QStringList *errors) const override;

protected:
    QString file() const override { return QStringLiteral("количества/metalni.md"); }
};

// Registers the four book kinds with the store, in the program's order.
void addDocumentKinds(OrderStore &store);

// The order's book; an empty book when there is no store, no document or a
// blank one. *version gets the document's version (0 when missing).
[[nodiscard]] Book loadBook(const OrderStore *store, const QString &orderId, int *version = nullptr);
[[nodiscard]] ArhBook loadArh(const OrderStore *store, const QString &orderId,
                              int *version = nullptr);
[[nodiscard]] WoodBook loadWood(const OrderStore *store, const QString &orderId,
                                int *version = nullptr);
[[nodiscard]] SteelBook loadSteel(const OrderStore *store, const QString &orderId,
                                  int *version = nullptr);
// The same with the reader's messages on the stored text in *messages
// (replaced; empty when it reads cleanly), for the tools that write the
// book back and must not drop what the reader skipped.
[[nodiscard]] Book loadBook(const OrderStore *store, const QString &orderId, int *version,
                            QStringList *messages);
[[nodiscard]] ArhBook loadArh(const OrderStore *store, const QString &orderId, int *version,
                              QStringList *messages);
[[nodiscard]] WoodBook loadWood(const OrderStore *store, const QString &orderId, int *version,
                                QStringList *messages);
[[nodiscard]] SteelBook loadSteel(const OrderStore *store, const QString &orderId, int *version,
                                  QStringList *messages);

} // namespace kol

// Writes a changed book as the next version; an empty result on success,
// the store's refusal as an error result otherwise.
[[nodiscard]] ToolResult saveKolBook(const ToolContext &context, const kol::Book &book,
                                     int expectedVersion, const QString &note);
[[nodiscard]] ToolResult saveArhBook(const ToolContext &context, const kol::ArhBook &book,
                                     int expectedVersion, const QString &note);
[[nodiscard]] ToolResult saveWoodBook(const ToolContext &context, const kol::WoodBook &book,
                                      int expectedVersion, const QString &note);
[[nodiscard]] ToolResult saveSteelBook(const ToolContext &context, const kol::SteelBook &book,
                                       int expectedVersion, const QString &note);
