#pragma once
// Rewrites one part of a zip package (an .xlsx is one) into a copy of it.

#include <QByteArray>
#include <QString>
#include <functional>

namespace report {

// Copies the zip `from` to `to`: every entry as it is (still compressed),
// except `part`, whose contents `edit` rewrites. Throws ReportError with the
// reason.
void copyZipEditingPart(const QString& from, const QString& to, const QString& part,
                        const std::function<QByteArray(const QByteArray&)>& edit);

} // namespace report
