// An act's text on any text: read, and written back in its form's order and
// as the agent's blank, then read again.
#include "domains/akt/acttext.h"
#include "domains/akt/forms.h"
#include "fuzzinput.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<QString> errors;
    const akt::Act act = akt::parseAct(fuzzText(data, size), &errors);
    const akt::Form *form = akt::findForm(act.form);
    if (!form)
        return 0;
    (void)akt::parseAct(akt::renderAct(act, *form), &errors);
    (void)akt::parseAct(akt::renderSkeleton(act, *form), &errors);
    return 0;
}
