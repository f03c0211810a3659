/*
 * Defines the logging category declared in the header, under its runtime name.
 */
#include "app/log.h"

Q_LOGGING_CATEGORY(lcApp, "zmo.app")
