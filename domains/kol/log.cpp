#include "domains/kol/log.h"

// Debug messages (grid sizes of region clicks) only when asked for.
Q_LOGGING_CATEGORY(lcKol, "zmo.kol", QtInfoMsg)
