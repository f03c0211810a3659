/*
 * Defines the logging category that the header only declares.
 */
#include "services/log.h"

Q_LOGGING_CATEGORY(lcServices, "zmo.services")
