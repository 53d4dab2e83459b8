#pragma once
// Builds a demo server folder: a Brazilian beef plant with two main companies,
// a small third one, production lines, cooling chambers and slaughter days.

#include <QDate>
#include <QString>

namespace embedded::demo {

struct DemoOptions {
    QString outDir;
    quint32 seed = 1;
    int headsPerDay = 0;          // per slaughter line and day; 0: 1,500 to 3,000 drawn from the seed
    int days = 3;
    int historyDays = 0;          // earlier days of ordinary size (1,500 to 3,000 head) before those
    QDate lastDay;                // last slaughter day; invalid: yesterday, the last complete day
    QString userName = QStringLiteral("DEMO");
    QString userPassword = QStringLiteral("demo");
    QString rolePassword;         // empty: 29 random upper-case letters and digits
    bool force = false;           // replace an existing server in outDir
    QString settingsFile;         // module settings (INI) to write: driver and role password; empty: none
};

struct DemoSummary {
    QString rolePassword;
    int companies = 0;
    int lines = 0;
    int chambers = 0;
    int coolingChambers = 0;
    int lots = 0;
    int heads = 0;
    int anomalies = 0;
    QDate firstDay;
    QDate lastDay;
};

// Builds the whole server and its settings aside, then puts both in place:
// a failure (a settings file that cannot be written, say) leaves the folder's
// old server and the old settings as they were.
// Throws ServerError (e.g. when outDir holds a server and force is off).
DemoSummary generate(const DemoOptions& options);

} // namespace embedded::demo
