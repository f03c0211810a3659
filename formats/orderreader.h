#pragma once

namespace formats {
// Installs the document reader as the order store's reader of attached
// inputs. Call it before an OrderStore is constructed, so that inputs left
// half-read by an earlier run are read again when the store loads.
void installOrderReader();
} // namespace formats
