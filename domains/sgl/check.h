#pragma once
// Whether a montage can be laid out and built: every broken rule as a
// Bulgarian sentence, in the order of the walk over sheets, clips and marks.
#include "domains/sgl/model.h"

#include <QStringList>

namespace sgl {

[[nodiscard]] QStringList check(const Montage &montage);

} // namespace sgl
