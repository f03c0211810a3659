#pragma once
#include <QLoggingCategory>

// Log messages of the bill of quantities ("zmo.kss").
Q_DECLARE_LOGGING_CATEGORY(lcKss)
