/*
 * Defines the steel log category, with debug messages off by default.
 */
#include "domains/kol/steel/log.h"

Q_LOGGING_CATEGORY(lcSteel, "zmo.kol.steel", QtInfoMsg)
