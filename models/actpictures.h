#pragma once
// The cache of the pictures of drawing regions that acts attach: one PNG per
// region of an input's page, in the per-user cache folder "akt", shared by
// every act of the order that attaches the same region.
#include <QString>

class OrderStore;
class QFileInfo;

namespace akt {
struct Attachment;
}

namespace actpictures {

// "order|file|page|x,y,width,height|size|time": the numbers of the region in
// their shortest form ("100", not "100.0"), then the size and the time of
// change of the input's file, so that a replaced drawing gets a new picture.
QString cacheKey(const QString &orderId, const akt::Attachment &attachment, const QFileInfo &input);

// The "file:" URL of the region's picture, 1600 pixels on its longer side,
// made once into the cache; "" when it cannot be made or stored.
QString pictureUrl(const OrderStore *store, const QString &orderId, const akt::Attachment &attachment);

} // namespace actpictures
