/*
 * Defines the category object that the header only declares.
 */
#include "domains/det/log.h"

Q_LOGGING_CATEGORY(lcDet, "zmo.det")
