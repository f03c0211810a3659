/*
 * Defines the agent's logging category once; other sources share its declaration.
 */
#include "agent/log.h"

Q_LOGGING_CATEGORY(lcAgent, "zmo.agent")
