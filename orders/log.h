#pragma once
#include <QLoggingCategory>

// Log messages of the order store ("zmo.orders").
Q_DECLARE_LOGGING_CATEGORY(lcOrders)
