/*
 * Defines the logging category that the usage log's warnings go to.
 */
#include "llm/log.h"

Q_LOGGING_CATEGORY(lcLlm, "zmo.llm")
