/*
 * Defines the category that the estimate's messages are logged under.
 */
#include "domains/ing/log.h"

Q_LOGGING_CATEGORY(lcIng, "zmo.ing")
