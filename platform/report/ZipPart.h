#pragma once
// Rewrites one part of a zip package (an .xlsx is one) into a copy of it.

#include <QByteArray>
#include <QString>

class QIODevice;
#include <functional>

namespace report {

// Copies the zip `from` into the open, seekable device `to`: every entry as
// it is (still compressed), except `part`, whose contents `edit` rewrites.
// Throws ReportError with the reason (the device's own when it refused bytes).
void copyZipEditingPart(const QString& from, QIODevice& to, const QString& part,
                        const std::function<QByteArray(const QByteArray&)>& edit);

} // namespace report
