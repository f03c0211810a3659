#pragma once
// The folders model's view of the price shelf: what the store of each
// attached folder has read, and the shelf's change signal.
#include "models/foldersmodel.h"

namespace smetki {
class Shelf;
}

class ShelfPrices : public FolderPriceSource
{
    Q_OBJECT
public:
    // The shelf must outlive this object.
    explicit ShelfPrices(smetki::Shelf *shelf, QObject *parent = nullptr);

    std::optional<FolderPrices> prices(const QString &path) const override;

private:
    smetki::Shelf *m_shelf;
};
