#pragma once
// A print system of the suite's own: a CUPS scheduler started for the test
// program in a temporary folder (its own configuration, spool and socket,
// nothing of the machine's CUPS touched) with PDF queues of cups-pdf, which
// writes each job it prints as a PDF file. Its pages come through PostScript
// with the text as pictures of glyphs (no text to extract): what a job printed
// is read by its page count, and the document the scheduler took, kept in the
// spool, by its text. CUPS_SERVER points this process
// (libcups, Qt's print support) and its children at it. The scheduler stops
// with the fixture, and with the test program should that die first.
//
// Needs Debian's cups and printer-driver-cups-pdf, and root: cups-pdf runs
// only as root. When the scheduler cannot start, error() says why.

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <csignal>
#include <unistd.h>

class PrintQueue {
public:
    static constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

    explicit PrintQueue(const QStringList& queues)
    {
        m_started = QDateTime::currentDateTime().addSecs(-1);
        if (geteuid() != 0) {
            m_error = QStringLiteral("the print tests need root: the cups-pdf backend runs only as root");
            return;
        }
        for (const char* program : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", kPpd, "/usr/lib/cups/backend/cups-pdf"}) {
            if (!QFileInfo::exists(QString::fromLatin1(program))) {
                m_error = QStringLiteral("%1 is missing: install cups and printer-driver-cups-pdf "
                                         "(scripts/install-deps.sh)").arg(QString::fromLatin1(program));
                return;
            }
        }
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("no temporary folder for the scheduler");
            return;
        }
        // Filters run as the scheduler's user "lp": they must reach the spool.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::ExeOther);
        const QString root = m_dir.path();
        for (const char* sub : {"spool/tmp", "cache", "state", "log", "ppd"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        m_socket = root + QStringLiteral("/cups.sock");
        write(QStringLiteral("cupsd.conf"), QStringLiteral(
            "Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\nPreserveJobFiles Yes\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n").arg(m_socket));
        write(QStringLiteral("cups-files.conf"), QStringLiteral(
            "ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
            "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
            "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\nSystemGroup root\n").arg(root));
        qputenv("CUPS_SERVER", m_socket.toUtf8());

        // In the foreground, as a child that ends with this process.
        m_cupsd.setProgram(QStringLiteral("/usr/sbin/cupsd"));
        m_cupsd.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                              QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_cupsd.start();
        if (!m_cupsd.waitForStarted()) {
            m_error = QStringLiteral("the scheduler (cupsd) did not start: %1").arg(m_cupsd.errorString());
            return;
        }
        if (!waitForScheduler()) {
            m_error = QStringLiteral("the scheduler (cupsd) does not answer on %1: %2 %3")
                          .arg(m_socket, QString::fromLocal8Bit(m_cupsd.readAll()), log());
            return;
        }
        for (const QString& q : queues) {
            if (const QString failed = addQueue(q); !failed.isEmpty()) {
                m_error = failed;
                return;
            }
        }
    }

    ~PrintQueue()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(10000))
                m_cupsd.kill();
            m_cupsd.waitForFinished();
        }
        for (const QString& f : m_outputs)
            QFile::remove(f);
    }

    // Empty when the print system runs.
    QString error() const { return m_error; }
    QString socket() const { return m_socket; }

    // Administration as a plant's administrator does it; each returns the
    // tool's complaint, empty when it did its work.
    QString addQueue(const QString& name)
    {
        return run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                               QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
                                               QString::fromLatin1(kPpd)});
    }
    QString removeQueue(const QString& name) { return run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name}); }
    QString refuseJobs(const QString& name, const QString& reason)
    {
        return run(QStringLiteral("cupsreject"), {QStringLiteral("-r"), reason, name});
    }
    QString acceptJobs(const QString& name) { return run(QStringLiteral("cupsaccept"), {name}); }
    QString stop(const QString& name) { return run(QStringLiteral("cupsdisable"), {name}); }
    QString start(const QString& name) { return run(QStringLiteral("cupsenable"), {name}); }
    QString cancelAll(const QString& name) { return run(QStringLiteral("cancel"), {QStringLiteral("-a"), name}); }

    // One attribute of a job as the scheduler keeps it ("copies", "sides",
    // "page-ranges" as "2-3", "job-state" as its number); empty when absent.
    static QString jobAttribute(int job, const char* name)
    {
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(job);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
        QString value;
        if (ipp_attribute_t* a = response ? ippFindAttribute(response, name, IPP_TAG_ZERO) : nullptr) {
            switch (ippGetValueTag(a)) {
            case IPP_TAG_INTEGER:
            case IPP_TAG_ENUM: value = QString::number(ippGetInteger(a, 0)); break;
            case IPP_TAG_RANGE: {
                int upper = 0;
                const int lower = ippGetRange(a, 0, &upper);
                value = QStringLiteral("%1-%2").arg(lower).arg(upper);
                break;
            }
            default: value = QString::fromUtf8(ippGetString(a, 0, nullptr));
            }
        }
        ippDelete(response);
        return value;
    }

    // Waits on the job's state until it is done with, then returns the file
    // cups-pdf wrote for it; empty (and `why` set) when it wrote none.
    QString waitForOutput(int job, QString* why, int timeoutMs = 120000)
    {
        QDeadlineTimer deadline(timeoutMs);
        int state = 0;
        while (!deadline.hasExpired()) {
            state = jobAttribute(job, "job-state").toInt();
            if (state >= IPP_JSTATE_CANCELED)
                break;
            QThread::msleep(20);
        }
        if (state != IPP_JSTATE_COMPLETED) {
            *why = QStringLiteral("job %1 ended in state %2: %3").arg(job).arg(state).arg(log());
            return {};
        }
        // The job numbers start again with each scheduler: only files of this run count.
        const QRegularExpression name(QStringLiteral("job_%1\\.pdf$").arg(job));
        for (const QFileInfo& f : QDir(outputFolder()).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
            if (name.match(f.fileName()).hasMatch() && f.lastModified() >= m_started
                && !m_outputs.contains(f.absoluteFilePath())) {
                m_outputs << f.absoluteFilePath();
                return f.absoluteFilePath();
            }
        }
        *why = QStringLiteral("job %1 completed, but no file of it in %2").arg(job).arg(outputFolder());
        return {};
    }

    // The document of a job as the scheduler received it (kept in the spool).
    QString document(int job) const
    {
        return m_dir.filePath(QStringLiteral("spool/d%1-001").arg(job, 5, 10, QLatin1Char('0')));
    }

    // Where cups-pdf writes: its configuration's "Out", ${HOME} being the home
    // of the job's user.
    static QString outputFolder()
    {
        QString out = QStringLiteral("${HOME}/PDF");
        QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
        if (conf.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : conf.readAll().split('\n')) {
                const QByteArray l = line.trimmed();
                if (l.startsWith("Out ") || l.startsWith("Out\t"))
                    out = QString::fromLocal8Bit(l.mid(4).trimmed());
            }
        }
        const passwd* pw = getpwuid(geteuid());
        return out.replace(QStringLiteral("${HOME}"), QString::fromLocal8Bit(pw ? pw->pw_dir : "/root"));
    }

    QString log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("log/error_log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(2000)) : QString();
    }

private:
    void write(const QString& name, const QString& text)
    {
        QFile f(m_dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }

    // Waits for the scheduler to take requests on its socket (or to die).
    bool waitForScheduler()
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && m_cupsd.state() == QProcess::Running) {
            if (QFileInfo::exists(m_socket)) {
                http_t* http = httpConnect2(m_socket.toUtf8().constData(), 0, nullptr, AF_LOCAL,
                                            HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
                if (http) {
                    httpClose(http);
                    return true;
                }
            }
            m_cupsd.waitForFinished(20);
        }
        return false;
    }

    QString run(const QString& tool, const QStringList& args) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString sbin = QStringLiteral("/usr/sbin/") + tool;
        p.start(QFileInfo::exists(sbin) ? sbin : QStringLiteral("/usr/bin/") + tool, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("%1 %2 failed: %3").arg(tool, args.join(QLatin1Char(' ')),
                                                            QString::fromLocal8Bit(p.readAll()));
        return {};
    }

    QTemporaryDir m_dir;
    QString m_socket;
    QString m_error;
    QProcess m_cupsd;
    QDateTime m_started;
    QStringList m_outputs;
};
