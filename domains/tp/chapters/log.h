#pragma once
#include <QLoggingCategory>

// Log messages of the technical proposal domain ("zmo.tp").
Q_DECLARE_LOGGING_CATEGORY(lcTp)
