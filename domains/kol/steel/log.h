#pragma once
#include <QLoggingCategory>

// Log messages of the steel catalogue and label resolution ("zmo.kol.steel").
Q_DECLARE_LOGGING_CATEGORY(lcSteel)
