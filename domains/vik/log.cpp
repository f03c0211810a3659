/*
 * Defines the logging category for messages filtered under "zmo.vik".
 */
#include "domains/vik/log.h"

Q_LOGGING_CATEGORY(lcVik, "zmo.vik")
