#include "formats/orderreader.h"

#include "formats/docreader.h"
#include "formats/isolatedread.h"

namespace formats {

InputReader orderInputReader()
{
    return [](const QString &absolutePath) {
        // In the reader child: a hostile file cannot take the program down.
        const DocContent content = readIsolated(absolutePath);
        InputReading r;
        r.ok = content.ok;
        r.text = content.ok ? DocReader::toAgentText(content) : QString();
        r.error = content.error;
        r.pages = content.pages;
        r.note = content.note;
        if (content.kind == QLatin1String("table")) {
            for (const DocSheet &sheet : content.sheets)
                r.sheets.append(sheet.name);
        }
        return r;
    };
}

} // namespace formats
