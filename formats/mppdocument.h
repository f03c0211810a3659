#pragma once
#include "formats/doccontent.h"
#include "formats/mppproject.h"

namespace mpp {

// A read project as a table document: the sheets "Проект", "Задачи" and, when
// there are resources, "Ресурси", with their text form. A project that was
// not read gives a content that carries its error.
DocContent toDocument(const Project &project);

} // namespace mpp
