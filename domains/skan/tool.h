#pragma once
// scans_to_pdf: turns a folder of scans (or a list of picture files) into the
// order's scans document "skanpdf/NAME", checked against the files, and
// answers with the page list and a contact sheet of the first pages. The PDF
// itself is written later, by the user's save or by save_file.
#include "agent/tools/tool.h"
#include "domains/skan/document.h"
#include "folders/registry.h"

#include <QByteArray>
#include <QList>

class ToolTable;

class ScansToPdfTool : public Tool
{
public:
    explicit ScansToPdfTool(folders::Registry *registry);

    QString name() const override;
    QString sections() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    folders::Registry *m_registry; // not owned
};

namespace skan {

// The most pages the contact sheet shows, four to a row.
constexpr int kSheetPages = 12;
constexpr int kSheetColumns = 4;

// The first pages of the document as small pictures with their numbers, in
// rows of four, as PNG bytes. A page whose picture cannot be read keeps its
// number and an empty frame.
QByteArray contactSheet(const QList<folders::Folder> &folders, const Doc &doc);

// Adds scans_to_pdf to the program's tool table at its place.
void addToolRows(ToolTable &table);

} // namespace skan
