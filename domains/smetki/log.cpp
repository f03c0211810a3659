/*
 * Defines the one logging category that the price library's messages share.
 */
#include "domains/smetki/log.h"

Q_LOGGING_CATEGORY(lcSmetki, "zmo.smetki")
