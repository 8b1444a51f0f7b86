// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "metadata.h"
#include "project/pictureentry.h"

#include <QDateTime>
#include <QList>

namespace vtm {

// Title and description of a list entry from its picture's metadata, each only while the entry
// still holds what adding gave it (the file name as title, no description): what the user typed
// is never replaced. Pages take a description as HTML, so what a picture brings from elsewhere
// enters it as text, escaped. True when the entry changed.
bool takeCaptionsFromMetadata(PictureEntry &entry, const PictureMetadata &metadata);

// The positions 0..n-1 ordered by capture date, oldest first. Pictures of the same date keep
// their order; pictures without a date follow at the end in their order.
QList<int> captureDateOrder(const QList<QDateTime> &dates);

// File names as people count: "bild2" before "bild10", case aside.
bool fileNameLess(const QString &a, const QString &b);
// The positions 0..n-1 ordered by file name; equal names keep their order.
QList<int> fileNameOrder(const QList<PictureEntry> &entries);

// Whether an order differs from the one the list has.
bool changesOrder(const QList<int> &order);

} // namespace vtm
