#pragma once
#include "agent/tools/tool.h"

#include <QList>
#include <QMap>

#include <functional>

class ToolRegistry;

// One row of the tool table: a tool at its fixed place in the order in which
// tools are offered to the model (the order is part of the behaviour).
//
// Where its calls run. A tool whose run() can take longer than a frame is
// marked ToolThread::Worker, so that the window keeps drawing while it works;
// every other tool stays on the GUI thread, the default. The executor runs
// one call at a time across all chats, so a worker call never meets another
// tool's run(); what it may meet is the GUI thread's own work (the views,
// the user's edits, the tools' onAnswer and runJob). A tool may be marked
// only when everything its run() reaches is safe from another thread:
// - the order store (its operations are serialised) — but not addInput or
//   putGeneratedInput, whose reading starts on the store's own thread;
// - files, the PDF engine (under its process-wide mutex), the reader child
//   process, the technical-solutions index (a connection per thread), the
//   attached-folders registry (read only) and caches guarded by their own
//   mutex;
// - QSettings through an object of its own (QSettings is reentrant), and the
//   settings' two paths that are guarded for it (the technical-solutions
//   folder and the Word template);
// and nothing else of the GUI thread: no other QObject made there (the
// models, the views, the chat engine), no signal of such an object but the
// order store's (its receivers get it through their own thread), no QPixmap
// (a QImage with QPainter is fine). name(), icon(), title(), schema() and
// writesDocument() are still called on the GUI thread, also while run()
// works, so they read nothing that run() changes.
struct ToolRow
{
    int place = 0;                 // position in the tool order, from 1
    std::function<Tool *()> make;  // builds the tool; the registry owns it
    ToolThread thread = ToolThread::Gui;
};

// The program's tools by place. It starts with the agent's own tools; each
// library above the agent adds the rows of its tools (the composition root
// calls them), so the order does not depend on who adds first.
class ToolTable
{
public:
    ToolTable();

    // A row for a place already taken replaces it; a row without a factory
    // leaves the place empty.
    void add(const QList<ToolRow> &rows);

    // Builds every tool of the table and registers it, in place order.
    void registerAll(ToolRegistry &registry) const;

private:
    QMap<int, ToolRow> m_rows;
};
