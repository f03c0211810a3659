#pragma once
// The text views of the read_mpp tool over a read project: summary,
// calendars, resources, and the filtered tasks and assignments.
#include "agent/tools/tool.h"
#include "formats/mppproject.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace mpp {

// Rows are shown 100 a page; the page shown is the requested one clamped to
// the pages there are (at least 1).
struct PageSlice
{
    int shown = 1;
    int pages = 0;
    int first = 0; // index of the first row shown
    int count = 0; // rows shown
};
PageSlice pageSlice(int rows, int requested);

// A task of the schedule proper: not a blank row, not the project summary.
bool isRealTask(const Task &task);

// The task table: "№ | ниво | … | резерв" and one row per task, with the
// requested custom fields (ids such as "Text1") as further columns.
QString taskHeader(const Project &project, const QStringList &columns);
QString taskRow(const Project &project, const Task &task, const QStringList &columns);

ToolResult summaryView(const Project &project, const QString &name);
ToolResult calendarsView(const Project &project, const QString &name);
ToolResult resourcesView(const Project &project, const QString &name, int page);
// The tasks view, or the assignments view, selected by the filters of the input.
ToolResult taskView(const Project &project, const QString &name, const QJsonObject &input,
                    int page, bool assignments);

} // namespace mpp
