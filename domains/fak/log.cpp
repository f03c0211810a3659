/*
 * Defines, once for the program, the logging category that log.h declares.
 */
#include "domains/fak/log.h"

Q_LOGGING_CATEGORY(lcFak, "zmo.fak")
