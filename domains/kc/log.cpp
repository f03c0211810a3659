/*
 * Defines the category object that the header's declaration refers to.
 */
#include "domains/kc/log.h"

Q_LOGGING_CATEGORY(lcKc, "zmo.kc")
