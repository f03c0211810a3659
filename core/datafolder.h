#pragma once
#include <QString>

// The program's data folder: ZMO_SHOT_DATA while the screenshot automation
// runs (ZMO_SHOT and ZMO_SHOT_DATA both set), otherwise the platform's
// writable application-data folder. Orders, chats and folders.json lie in it.
QString appDataFolder();
