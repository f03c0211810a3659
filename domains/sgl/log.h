#pragma once
#include <QLoggingCategory>

// Log messages of the montages ("zmo.sgl").
Q_DECLARE_LOGGING_CATEGORY(lcSgl)
