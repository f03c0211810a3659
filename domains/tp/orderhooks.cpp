#include "domains/tp/orderhooks.h"

#include "domains/tp/biblioteka.h"
#include "domains/tp/modes.h"

namespace tp {

ParamsRecognisers paramsRecognisers()
{
    ParamsRecognisers r;
    r.tpSource = [](const QString &text) {
        biblioteka::Iztochnik source = biblioteka::Shabloni;
        return biblioteka::nameriIztochnik(text, &source);
    };
    r.tpKind = [](const QString &text) { return nameriVid(text, nullptr); };
    r.tpApprovals = [](const QString &text) { return nameriOdobrenia(text, nullptr); };
    r.tpStyle = [](const QString &text) { return nameriStil(text, nullptr); };
    return r;
}

} // namespace tp
