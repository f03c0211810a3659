/*
 * Holds the definition behind the logging category declared in the header.
 */
#include "formats/log.h"

Q_LOGGING_CATEGORY(lcFormats, "zmo.formats")
