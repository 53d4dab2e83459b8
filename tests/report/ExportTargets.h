#pragma once
// The places an export may be pointed at, made in a temporary folder: a new
// name, an existing file with its own mode, a symbolic link to one, a FIFO, a
// device node and a full file system. The device and the full file system
// need root (mknod, mount); without it those cases skip.

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <exception>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace exporttargets {

constexpr QFileDevice::Permissions kMode0640 = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;

inline void addCases()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");   // empty: the export succeeds
    QTest::newRow("new file") << "new" << "";
    QTest::newRow("existing file keeps its mode") << "existing" << "";
    QTest::newRow("symbolic link to a file") << "symlink" << "";
    QTest::newRow("FIFO") << "fifo" << "FIFO";
    QTest::newRow("device") << "device" << "dispositivo";
    QTest::newRow("full file system") << "full" << "No space left on device";
}

// One case's target in `dir`; `skip` says why it cannot be made here.
struct Target {
    QString path;       // what the export is given
    QString file;       // the regular file that must end up written (symlink: its target)
    QString mounted;    // a file system to unmount afterwards
    QString skip;

    Target(const QTemporaryDir& dir, const QString& kind, const QString& name)
    {
        path = dir.filePath(name);
        file = path;
        if (kind == u"existing" || kind == u"symlink") {
            file = dir.filePath(QStringLiteral("real-") + name);
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly) || f.write("old") != 3)
                skip = QStringLiteral("cannot make the existing file");
            f.close();
            QFile::setPermissions(file, kMode0640);
            if (kind == u"symlink" && !QFile::link(file, path))
                skip = QStringLiteral("cannot make the link");
            if (kind == u"existing")
                path = file;
        } else if (kind == u"fifo") {
            if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
                skip = QStringLiteral("mkfifo failed");
        } else if (kind == u"device") {
            // A node like /dev/null's, made here: tests touch no system path.
            if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                skip = QStringLiteral("making a device node needs root");
        } else if (kind == u"full") {
            mounted = dir.filePath(QStringLiteral("full"));
            QDir().mkpath(mounted);
            if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                             QStringLiteral("size=16k"), QStringLiteral("tmpfs"), mounted}) != 0) {
                mounted.clear();
                skip = QStringLiteral("mounting a small file system needs root");
                return;
            }
            // Filled to the last byte.
            QFile filler(QDir(mounted).filePath(QStringLiteral("filler")));
            if (filler.open(QIODevice::WriteOnly)) {
                const QByteArray block(4096, 'x');
                while (filler.write(block) > 0 && filler.flush()) {}
            }
            path = file = QDir(mounted).filePath(name);
        }
    }
    ~Target()
    {
        if (!mounted.isEmpty())
            QProcess::execute(QStringLiteral("umount"), {mounted});
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
};

// What stands at the path without following a link: 'f' file, 'l' link, 'p' FIFO, 'c' device.
inline char typeAt(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return '-';
    return S_ISLNK(st.st_mode) ? 'l' : S_ISFIFO(st.st_mode) ? 'p' : S_ISCHR(st.st_mode) ? 'c' : S_ISREG(st.st_mode) ? 'f' : '?';
}

} // namespace exporttargets

namespace exporttargets {

// Runs `write` on the case's target with the temporary folder pointed at a
// private one, and checks what an export promises: success writes the regular
// file (a link stays a link, an existing file keeps its mode), a refusal names
// the file and its reason and leaves the target as it was, and nothing else
// stays behind, beside the target or in the temporary folder.
template <typename Write>
void check(const QString& kind, const QString& refusal, const QByteArray& magic, Write write)
{
    QTemporaryDir dir, temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    const Target target(dir, kind, QStringLiteral("r08-export"));
    if (!target.skip.isEmpty())
        QSKIP(qPrintable(target.skip));
    const QString folder = QFileInfo(target.path).absolutePath();
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    const char typeBefore = typeAt(target.path);
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    QString error;
    try {
        write(target.path);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    qputenv("TMPDIR", oldTemp);
    QVERIFY2(QDir(temp.path()).isEmpty(), qPrintable(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ')));
    QStringList expected = before;
    if (refusal.isEmpty()) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(typeAt(target.path), typeBefore == '-' ? 'f' : typeBefore);
        QFile f(target.file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(magic.size()), magic);
        if (kind != u"new")
            QCOMPARE(QFile::permissions(target.file) & QFileDevice::Permissions(0x7077), kMode0640);
        if (typeBefore == '-')
            expected << QFileInfo(target.path).fileName();
    } else {
        QVERIFY2(error.contains(target.path) && error.contains(refusal), qPrintable(error));
        QCOMPARE(typeAt(target.path), typeBefore);
    }
    expected.sort();
    QStringList after = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    after.sort();
    QCOMPARE(after, expected);
}

} // namespace exporttargets
