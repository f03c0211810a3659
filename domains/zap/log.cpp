/*
 * Holds the single definition of the category the header declares, shared by its includers.
 */
#include "domains/zap/log.h"

Q_LOGGING_CATEGORY(lcZap, "zmo.zap")
