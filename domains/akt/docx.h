#pragma once
#include "domains/akt/blocks.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class OrderStore;

// The acts as one Word document: each act's blocks written as
// WordprocessingML (A4, Times New Roman 12 pt, Bulgarian), every act from a
// new page, the drawings' pictures from a callback, packed as a DOCX in
// memory. The notice on machine-made content is added by the caller.
namespace akt {

// The picture of an attachment's drawing; a null image when there is none.
using PictureSource = std::function<QImage(const Attachment &)>;

// The DOCX package of the acts (each its blocks in print order). No acts:
// empty bytes and "Няма актове за запис." in error (when given).
QByteArray writeDocx(const QList<QList<Block>> &acts, const PictureSource &picture, QString *error);

// The pictures of an order's drawings for one export: the attachment's file
// among the order's PDF inputs, its page (from 1) or the region of it, at most
// 2400 pixels on the longer side.
PictureSource orderPictures(const OrderStore *store, const QString &orderId);

// The order's acts of known forms (all of them, or only the one of actId
// when it is not empty) as a DOCX with the notice on machine-made content.
// Empty with the reason in error when there is no act to write.
QByteArray orderDocx(const OrderStore *store, const QString &orderId, const QString &actId, QString *error);

} // namespace akt
