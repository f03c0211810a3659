/*
 * Defines the logging category that raz::load writes its debug messages to.
 */
#include "domains/raz/log.h"

Q_LOGGING_CATEGORY(lcRaz, "zmo.raz")
