/*
 * Defines the logging category that the module's native code writes its warnings to.
 */
#include "qml/log.h"

Q_LOGGING_CATEGORY(lcUi, "zmo.ui")
