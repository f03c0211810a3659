/*
 * Defines the lcFolders logging category, which registry.cpp uses for its save warning.
 */
#include "folders/log.h"

Q_LOGGING_CATEGORY(lcFolders, "zmo.folders")
