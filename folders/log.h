#pragma once
#include <QLoggingCategory>

// Log messages of the attached folders ("zmo.folders").
Q_DECLARE_LOGGING_CATEGORY(lcFolders)
