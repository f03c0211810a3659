/*
 * Defines the logging category that loading a report writes to.
 */
#include "domains/seq/log.h"

Q_LOGGING_CATEGORY(lcSeq, "zmo.seq")
