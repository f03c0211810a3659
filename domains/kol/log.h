#pragma once
#include <QLoggingCategory>

// Log messages of drawing reading ("zmo.kol").
Q_DECLARE_LOGGING_CATEGORY(lcKol)
