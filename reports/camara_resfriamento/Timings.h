#pragma once
// Where a request's time goes, by step (each statement kind, layout, PDF),
// for the end-to-end benchmark. Written only when R08_TIMINGS names a file.

#include <QElapsedTimer>
#include <QMap>
#include <QString>

namespace camara {

class Timings {
public:
    void add(const QString& step, qint64 nanoseconds)
    {
        Entry& e = m_entries[step];
        ++e.count;
        e.nanoseconds += nanoseconds;
    }
    // Appends "step<TAB>count<TAB>seconds" lines to the file R08_TIMINGS names.
    void writeIfAsked() const;
    void clear() { m_entries.clear(); }

private:
    struct Entry {
        int count = 0;
        qint64 nanoseconds = 0;
    };
    QMap<QString, Entry> m_entries;
};

// Times a scope into a Timings entry.
class TimedStep {
public:
    TimedStep(Timings& t, QString step) : m_timings(t), m_step(std::move(step)) { m_clock.start(); }
    ~TimedStep() { m_timings.add(m_step, m_clock.nsecsElapsed()); }

private:
    Timings& m_timings;
    QString m_step;
    QElapsedTimer m_clock;
};

} // namespace camara
