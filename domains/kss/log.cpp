/*
 * Defines the lcKss category once, so that code using its declaration links.
 */
#include "domains/kss/log.h"

Q_LOGGING_CATEGORY(lcKss, "zmo.kss")
