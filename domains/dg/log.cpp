/*
 * Defines the logging category that the diagrams' debug messages go through.
 */
#include "domains/dg/log.h"

Q_LOGGING_CATEGORY(lcDg, "zmo.dg")
