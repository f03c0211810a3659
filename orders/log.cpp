/*
 * Holds the single definition of the logging category its header declares.
 */
#include "orders/log.h"

Q_LOGGING_CATEGORY(lcOrders, "zmo.orders")
