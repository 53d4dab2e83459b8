#include "ExportTarget.h"

#include "platform/files/FileAccess.h"

#include <QSaveFile>

namespace report {

QString exportTargetProblem(const QString& fileName)
{
    switch (files::fileKind(fileName)) {
    case files::FileKind::Missing: case files::FileKind::Regular: return {};
    case files::FileKind::Folder: return QStringLiteral("já existe uma pasta com esse nome");
    case files::FileKind::Device: return QStringLiteral("é um dispositivo, não um arquivo comum");
    case files::FileKind::Fifo: return QStringLiteral("é um FIFO (pipe nomeado), não um arquivo comum");
    case files::FileKind::Socket: return QStringLiteral("é um socket, não um arquivo comum");
    case files::FileKind::Other: break;
    }
    return QStringLiteral("não é um arquivo comum");
}

QString commitWhole(QSaveFile& file)
{
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    return file.commit() ? QString() : file.errorString();
}

} // namespace report
