/*
 * Holds the single definition of the category that log.h declares.
 */
#include "domains/xl/log.h"

Q_LOGGING_CATEGORY(lcXl, "zmo.xl")
