/*
 * Defines the logging category that the models' messages go through.
 */
#include "models/log.h"

Q_LOGGING_CATEGORY(lcModels, "zmo.models")
