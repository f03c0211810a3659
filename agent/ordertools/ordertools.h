#pragma once
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ToolTable;
struct ToolContext;
struct ToolResult;

namespace ordertools {

// What the order tools read through the proposal library, which sits above
// them: the headings and a section of a proposal chapter, and the variant and
// style choices of the order parameters. The composition root passes the
// proposal library's reading in; every member is needed.
struct ProposalReading
{
    struct Heading
    {
        int level = 0;
        int depth = 0; // 0 directly under the chapter
        QString number;
        QString title;
        int line = 0;
        int lastLine = 0; // last line of its section; its own line when it has none
    };
    struct Section
    {
        QString number;
        QString title;
        int line = 0;
        int endLine = 0;
        QString body; // its lines, from the heading on
    };
    struct Chapter
    {
        QList<Heading> headings;
        std::optional<Section> section; // the one asked for, when it has a heading
    };
    // A chapter document's headings, and the section numbered `section`
    // (none asked for when it is empty).
    std::function<Chapter(const QString &docId, const QString &text, const QString &section)> chapter;
    // Whether a text names a variant (the flag true for B) or a style (the
    // flag true for the unified style); the flag is left alone otherwise.
    std::function<bool(const QString &text, bool *variantB)> kind;
    std::function<bool(const QString &text, bool *unified)> style;
};

// Adds the order tools to the program's tool table at their places.
void addRows(ToolTable &table, const ProposalReading &proposal);

// Whether the call's order is one of the store's loaded orders.
bool hasOrder(const ToolContext &context);
// The failure of a call made outside an order.
ToolResult noOrder();

// Path of an input's copy from its record's "file", kept inside the order
// folder; empty when the recorded path is not a safe one.
QString inputPath(const ToolContext &context, const QString &file);

} // namespace ordertools
