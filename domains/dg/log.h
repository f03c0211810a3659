#pragma once
#include <QLoggingCategory>

// Log messages of the schedule's diagrams ("zmo.dg").
Q_DECLARE_LOGGING_CATEGORY(lcDg)
