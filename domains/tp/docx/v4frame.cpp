#include "domains/tp/docx/assembly.h"
#include "domains/tp/docx/templatepackage.h"

namespace tp {

// The frame of templates without the cover and table-text styles is not
// built yet: a readable template gets the program's "not yet" answer.
AssembleResult assembleDocx(const AssembleInput &input)
{
    AssembleResult result;
    result.error = TemplatePackage(input.templateDocx).isDocx()
        ? QStringLiteral("Този запис още не е наличен в програмата.")
        : TemplatePackage::notDocxMessage();
    return result;
}

} // namespace tp
