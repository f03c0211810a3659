/*
 * Defines the logging category object that the header declares for montage messages.
 */
#include "domains/sgl/log.h"

Q_LOGGING_CATEGORY(lcSgl, "zmo.sgl")
