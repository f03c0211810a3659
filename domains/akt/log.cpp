/*
 * Defines the log category that the act code writes to.
 */
#include "domains/akt/log.h"

Q_LOGGING_CATEGORY(lcAkt, "zmo.akt")
