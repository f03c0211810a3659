#pragma once
#include <QLoggingCategory>

// Log messages of the update and data-package services ("zmo.services").
Q_DECLARE_LOGGING_CATEGORY(lcServices)
