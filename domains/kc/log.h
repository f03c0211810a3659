#pragma once
#include <QLoggingCategory>

// Log messages of the priced bill of quantities ("zmo.kc").
Q_DECLARE_LOGGING_CATEGORY(lcKc)
