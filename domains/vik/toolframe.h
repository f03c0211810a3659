#pragma once
// The frame every water and sewer tool runs in: the tool base, the order
// lookup, the opening of the book for a call that writes it, the one save of
// the book, the reading of a drawing-page source from the input and the
// property forms of the tools' schemas.
#include "agent/tools/tool.h"
#include "domains/vik/book.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The base of the water and sewer tools. It holds nothing; by default a
// tool writes the order's "vik" document, shows "bolt" and its name.
class VikTool : public Tool
{
public:
    // The order id, "/" and "vik", whatever the input ("/vik" without an
    // order).
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
};

namespace vik {

// "Чатът не е към поръчка."
QString noOrderMessage();
// The context has a store that holds its order.
bool hasOrder(const ToolContext &context);

// The start of a writing tool's run: the order lookup, then open() with the
// force flag and the document's version. False with the refusal in *refusal
// when the chat has no order, or when the stored text reads with messages:
// rendering the parsed book would delete the lines the reader skipped.
[[nodiscard]] bool openForWriting(const ToolContext &context, bool force, Book *book,
                                  int *version, ToolResult *refusal);

// Reads `file` and `page` of one input object as a drawing-page source: the
// page at least 1 (1 when absent); the file is the order's input as found by
// the store, stored by its own name. False with the Bulgarian reason (the
// file missing or naming no input; *file then unchanged, or cleared when
// empty).
[[nodiscard]] bool readSource(const QJsonObject &input, const ToolContext &context,
                              QString *file, int *page, QString *error);

// The property forms of the tools' schemas (descriptions in UTF-8).
QJsonObject textField(const char *description = nullptr);
QJsonObject integerField(int minimum, const char *description = nullptr);
QJsonObject numberField(const char *description = nullptr);
QJsonObject booleanField(const char *description = nullptr);
QJsonObject textsField(const char *description = nullptr);

// The size of an input array, 0 when absent (for the titles).
int arraySize(const QJsonObject &input, const char *key);

} // namespace vik

// Renders the book and writes it as the next version, refused when the
// document is no longer at expectedVersion: an empty result on success, the
// store's sentence unchanged as an error result otherwise.
[[nodiscard]] ToolResult saveVikBook(const ToolContext &context, const vik::Book &book,
                                     int expectedVersion, const QString &summary);
