#pragma once
#include <QLoggingCategory>

// Log messages of the unit-price analyses ("zmo.an").
Q_DECLARE_LOGGING_CATEGORY(lcAn)
