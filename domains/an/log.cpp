/*
 * Defines the one lcAn category object that the loader logs through.
 */
#include "domains/an/log.h"

Q_LOGGING_CATEGORY(lcAn, "zmo.an")
