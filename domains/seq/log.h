#pragma once
#include <QLoggingCategory>

// Log messages of the sequence check of a schedule ("zmo.seq").
Q_DECLARE_LOGGING_CATEGORY(lcSeq)
