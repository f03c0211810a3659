/*
 * Defines the single lcBase category that users of log.h share.
 */
#include "domains/base/log.h"

Q_LOGGING_CATEGORY(lcBase, "zmo.base")
