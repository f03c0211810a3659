#pragma once
#include "agent/tools/tool.h"

#include <functional>

class OrderStore;

namespace tp {

// The order's own linear schedule as the library that keeps it offers it:
// the version of its document (0: the order has none) and the writer of its
// MS Project XML export (unset while no such export is available), which
// writes the file whole or not at all and gives its reason on failure.
struct LinearScheduleExport
{
    int version = 0;
    std::function<bool(const QString &path, QString *error)> writeMsProject;
};
using LinearScheduleSource = std::function<LinearScheduleExport(const OrderStore *store, const QString &orderId)>;

// The parts a long view text is read in: split at line feeds, a part ends
// before the line that would bring it to 15000 characters or more; every
// part but the last ends with a line feed, the last is trimmed. At least
// one part.
[[nodiscard]] QStringList scheduleTextParts(const QString &text);

} // namespace tp

// import_schedule: reads an attached schedule file, or the order's own linear
// schedule exported as MS Project XML, stores it as "tp/grafik" with its
// tables and texts, checks it and reports what chapters can cite.
class ImportScheduleTool : public Tool
{
public:
    explicit ImportScheduleTool(tp::LinearScheduleSource linear);

    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;

private:
    tp::LinearScheduleSource m_linear;
};

// read_schedule: one of seven views of the stored schedule, narrowed to a
// group where the view allows it, in parts.
class ReadScheduleTool : public Tool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};

// schedule_table: writes the table of one group, a whole-schedule table or
// the bill's parts table into the schedule folder.
class ScheduleTableTool : public Tool
{
public:
    QString name() const override;
    QString description() const override;
    QJsonObject schema() const override;
    QString writesDocument(const QJsonObject &input, const ToolContext &context) const override;
    QString icon() const override;
    QString title(const QJsonObject &input) const override;
    ToolResult run(const QJsonObject &input, const ToolContext &context) override;
};
