/*
 * Defines the logging category once for the code that includes log.h.
 */
#include "domains/lkg/log.h"

Q_LOGGING_CATEGORY(lcLkg, "zmo.lkg")
