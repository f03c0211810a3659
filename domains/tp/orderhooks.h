#pragma once

namespace tp {
// Installs the proposal's recognisers into the order parameters document,
// which checks "Източник на ТП", "Вид на ТП", "Одобрения на ТП" and
// "Стил на ТП" with them. Call once at start-up, before the order store opens.
void installOrderHooks();
} // namespace tp
