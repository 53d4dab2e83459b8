#include "ZipPart.h"

#include "ReportError.h"

#include <QFile>
#include <QIODevice>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <memory>

namespace report {

namespace {

struct UnzipCloser {
    void operator()(void* f) const { unzClose(f); }
};
struct ZipCloser {
    void operator()(void* f) const { zipClose(f, nullptr); }
};

void check(int result, const char* what)
{
    if (result != UNZ_OK)
        throw ReportError(QStringLiteral("pacote zip ilegível ou incompleto (%1: %2)").arg(QLatin1String(what)).arg(result));
}

// The current entry's bytes: raw (as compressed) or inflated.
QByteArray readEntry(unzFile in, bool raw, int* method, int* level)
{
    check(unzOpenCurrentFile2(in, method, level, raw ? 1 : 0), "abrir entrada");
    QByteArray data;
    char buffer[64 * 1024];
    int n;
    while ((n = unzReadCurrentFile(in, buffer, sizeof buffer)) > 0)
        data.append(buffer, n);
    const int closed = unzCloseCurrentFile(in);
    check(n < 0 ? n : closed, "ler entrada");
    return data;
}

// minizip's file functions over an open QIODevice (the opaque pointer).
QIODevice* deviceOf(voidpf opaque) { return static_cast<QIODevice*>(opaque); }
voidpf deviceOpen(voidpf opaque, const void*, int) { return deviceOf(opaque)->isOpen() ? opaque : nullptr; }
uLong deviceRead(voidpf opaque, voidpf, void* buf, uLong size)
{
    const qint64 n = deviceOf(opaque)->read(static_cast<char*>(buf), qint64(size));
    return n < 0 ? 0 : uLong(n);
}
uLong deviceWrite(voidpf opaque, voidpf, const void* buf, uLong size)
{
    const qint64 n = deviceOf(opaque)->write(static_cast<const char*>(buf), qint64(size));
    return n < 0 ? 0 : uLong(n);
}
ZPOS64_T deviceTell(voidpf opaque, voidpf) { return ZPOS64_T(deviceOf(opaque)->pos()); }
long deviceSeek(voidpf opaque, voidpf, ZPOS64_T offset, int origin)
{
    QIODevice* d = deviceOf(opaque);
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += d->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += d->size();
    return d->seek(to) ? 0 : -1;
}
int deviceClose(voidpf, voidpf) { return 0; }
int deviceError(voidpf, voidpf) { return 0; }

// Why the device refused bytes, or a general reason.
QString writeFailure(const QIODevice& to)
{
    const QString reason = to.errorString();
    return reason.isEmpty() || reason == QLatin1String("Unknown error") ? QStringLiteral("falha ao gravar o arquivo") : reason;
}

} // namespace

void copyZipEditingPart(const QString& from, QIODevice& to, const QString& part,
                        const std::function<QByteArray(const QByteArray&)>& edit)
{
    std::unique_ptr<void, UnzipCloser> in(unzOpen64(QFile::encodeName(from).constData()));
    if (!in)
        throw ReportError(QStringLiteral("pacote zip ilegível"));
    zlib_filefunc64_def device{deviceOpen, deviceRead, deviceWrite, deviceTell, deviceSeek, deviceClose, deviceError, &to};
    std::unique_ptr<void, ZipCloser> out(zipOpen2_64("device", APPEND_STATUS_CREATE, nullptr, &device));
    if (!out)
        throw ReportError(writeFailure(to));
    const QByteArray wanted = part.toUtf8();
    for (int r = unzGoToFirstFile(in.get()); r != UNZ_END_OF_LIST_OF_FILE; r = unzGoToNextFile(in.get())) {
        check(r, "percorrer entradas");
        unz_file_info64 info{};
        char name[1024];
        check(unzGetCurrentFileInfo64(in.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0), "ler entrada");
        zip_fileinfo zi{};
        zi.dosDate = info.dosDate;
        zi.internal_fa = info.internal_fa;
        zi.external_fa = info.external_fa;
        const bool edited = wanted == name;
        int method = 0, level = 0;
        const QByteArray data = edited ? edit(readEntry(in.get(), false, &method, &level))
                                       : readEntry(in.get(), true, &method, &level);
        if (edited) {
            method = Z_DEFLATED;
            level = Z_DEFAULT_COMPRESSION;
        }
        const int zip64 = info.uncompressed_size >= 0xffffffffu ? 1 : 0;
        bool ok = zipOpenNewFileInZip2_64(out.get(), name, &zi, nullptr, 0, nullptr, 0, nullptr, method, level,
                                          edited ? 0 : 1, zip64) == ZIP_OK
            && zipWriteInFileInZip(out.get(), data.constData(), unsigned(data.size())) == ZIP_OK;
        ok = ok
            && (edited ? zipCloseFileInZip(out.get())
                       : zipCloseFileInZipRaw64(out.get(), info.uncompressed_size, info.crc)) == ZIP_OK;
        if (!ok)
            throw ReportError(writeFailure(to));
    }
    if (zipClose(out.release(), nullptr) != ZIP_OK)
        throw ReportError(writeFailure(to));
}

} // namespace report
