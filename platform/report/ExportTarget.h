#pragma once
// Where an export may write: a new file or an existing regular file (a
// symbolic link leads to its file), replaced whole once complete, keeping its
// mode. Devices, FIFOs, sockets and folders are refused by name.

#include <QString>

class QSaveFile;

namespace report {

// Why the export may not write `fileName` ("é um dispositivo, não um arquivo
// comum"), or empty when it may: nothing there, or a regular file.
QString exportTargetProblem(const QString& fileName);

// Puts the written save file in place. Returns the system's reason, leaving
// nothing, when a write or the last flush failed (a full disk): QSaveFile
// alone puts a file cut short in place when only its last flush fails.
QString commitWhole(QSaveFile& file);

} // namespace report
