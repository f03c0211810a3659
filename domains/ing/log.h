#pragma once
#include <QLoggingCategory>

// Log messages of the engineering estimate ("zmo.ing").
Q_DECLARE_LOGGING_CATEGORY(lcIng)
