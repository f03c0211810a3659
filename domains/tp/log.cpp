/*
 * Defines the logging category "zmo.tp", reached through lcTp.
 */
#include "domains/tp/log.h"

Q_LOGGING_CATEGORY(lcTp, "zmo.tp")
