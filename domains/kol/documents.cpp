/*
 * Moves the four quantity books between their typed form and the text stored with an order.
 * Checking goes through validateBook(), loading through loadAny() and saving through saveText();
 * the functions per book supply just the type, the parser or renderer, and the document id. The
 * ids kol, kola, kold and kolm are spelled out separately in the loaders, the savers and the id()
 * methods, so they must change together. The version a load reports is the one to hand to the
 * matching save as expectedVersion.
 */
#include "domains/kol/documents.h"

#include "orders/orderstore.h"

namespace kol {

namespace {

// Parse errors first, then the check's errors; warnings never block.
template<typename B>
bool validateBook(const QString &text, QStringList *errors, B (*parser)(const QString &, QStringList *))
{
    QStringList found;
    const B book = parser(text, &found);
    // The check runs even after parse errors, so one call reports both kinds: 2 parse errors and 1
    // from the check give 3 entries and false.
    found << check(book).errors;
    // The caller's list is replaced, not appended to, and may be null when just the verdict
    // matters.
    if (errors)
        *errors = found;
    return found.isEmpty();
}

template<typename B>
B loadAny(const OrderStore *store, const QString &orderId, int *version, const char *docId,
          B (*parser)(const QString &, QStringList *), QStringList *messages = nullptr)
{
    // Cleared before the early return below, so messages from an earlier load cannot be taken for
    // this one's.
    if (messages)
        messages->clear();
    int current = 0;
    const QString text =
        store ? store->document(orderId, QString::fromLatin1(docId), &current) : QString();
    // Set before the blank test: a blank document at version 4 gives an empty book but still
    // reports 4, which a later save needs. Without a store it stays 0.
    if (version)
        *version = current;
    if (current <= 0 || text.trimmed().isEmpty())
        return B();
    return parser(text, messages);
}

} // namespace

QString BookDocument::fileName(const QString &docId) const
{
    // Each kind has one fixed file, so the document id plays no part in the name.
    Q_UNUSED(docId);
    return file();
}

bool KolDocument::validate(const QString &text, QStringList *errors) const
{
    return validateBook<Book>(text, errors, &parse);
}
bool ArhDocument::validate(const QString &text, QStringList *errors) const
{
    return validateBook<ArhBook>(text, errors, &parseArh);
}
bool WoodDocument::validate(const QString &text, QStringList *errors) const
{
    return validateBook<WoodBook>(text, errors, &parseWood);
}
bool SteelDocument::validate(const QString &text, QStringList *errors) const
{
    return validateBook<SteelBook>(text, errors, &parseSteel);
}

void addDocumentKinds(OrderStore &store)
{
    // The order of these calls is the order in which the kinds are registered.
    store.addType(new KolDocument);
    store.addType(new ArhDocument);
    store.addType(new WoodDocument);
    store.addType(new SteelDocument);
}

Book loadBook(const OrderStore *store, const QString &orderId, int *version)
{
    return loadAny<Book>(store, orderId, version, "kol", &parse);
}
ArhBook loadArh(const OrderStore *store, const QString &orderId, int *version)
{
    return loadAny<ArhBook>(store, orderId, version, "kola", &parseArh);
}
WoodBook loadWood(const OrderStore *store, const QString &orderId, int *version)
{
    return loadAny<WoodBook>(store, orderId, version, "kold", &parseWood);
}
SteelBook loadSteel(const OrderStore *store, const QString &orderId, int *version)
{
    return loadAny<SteelBook>(store, orderId, version, "kolm", &parseSteel);
}
// In the header just the shorter overload has a default argument. Giving messages a default here
// as well would make calls with three arguments ambiguous.
Book loadBook(const OrderStore *store, const QString &orderId, int *version, QStringList *messages)
{
    return loadAny<Book>(store, orderId, version, "kol", &parse, messages);
}
ArhBook loadArh(const OrderStore *store, const QString &orderId, int *version,
                QStringList *messages)
{
    return loadAny<ArhBook>(store, orderId, version, "kola", &parseArh, messages);
}
WoodBook loadWood(const OrderStore *store, const QString &orderId, int *version,
                  QStringList *messages)
{
    return loadAny<WoodBook>(store, orderId, version, "kold", &parseWood, messages);
}
SteelBook loadSteel(const OrderStore *store, const QString &orderId, int *version,
                    QStringList *messages)
{
    return loadAny<SteelBook>(store, orderId, version, "kolm", &parseSteel, messages);
}

} // namespace kol

namespace {

ToolResult saveText(const ToolContext &context, const QString &docId, const QString &text,
                    int expectedVersion, const QString &note)
{
    // A chat without an order has no store; this is the one failure found before the store is
    // asked.
    if (!context.store)
        return ToolResult::error(QStringLiteral("Чатът не е към поръчка."));
    QString error;
    // expectedVersion goes to the store unchanged, and a refusal comes back as the store's own
    // error text.
    if (!context.store->write(context.orderId, docId, text, context.by, note, expectedVersion,
                              &error))
        return ToolResult::error(error);
    return ToolResult();
}

} // namespace

ToolResult saveKolBook(const ToolContext &context, const kol::Book &book, int expectedVersion,
                       const QString &note)
{
    return saveText(context, QStringLiteral("kol"), kol::render(book), expectedVersion, note);
}
ToolResult saveArhBook(const ToolContext &context, const kol::ArhBook &book, int expectedVersion,
                       const QString &note)
{
    return saveText(context, QStringLiteral("kola"), kol::renderArh(book), expectedVersion, note);
}
ToolResult saveWoodBook(const ToolContext &context, const kol::WoodBook &book,
                        int expectedVersion, const QString &note)
{
    return saveText(context, QStringLiteral("kold"), kol::renderWood(book), expectedVersion, note);
}
ToolResult saveSteelBook(const ToolContext &context, const kol::SteelBook &book,
                         int expectedVersion, const QString &note)
{
    return saveText(context, QStringLiteral("kolm"), kol::renderSteel(book), expectedVersion, note);
}
