#pragma once
#include "formats/mppproject.h"

#include <QByteArray>

namespace mpp {

// A read project as an MS Project XML document (UTF-8): the calendars, tasks,
// links, custom field values, resources and assignments that a reader of
// that schema looks for. Never fails; the caller converts a project that was read.
QByteArray toMsProjectXml(const Project &project);

} // namespace mpp
