/*
 * Defines the logging category that the header declares for its users.
 */
#include "domains/tp/chapters/log.h"

Q_LOGGING_CATEGORY(lcTp, "zmo.tp")
