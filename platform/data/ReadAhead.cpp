/*
 * Runs queued statements on a worker thread with its own connection and hands each result over
 * once. The constructor fills the queue and starts work(), which gets a slot from next(), runs it
 * without the lock and stores the outcome under it. Whichever of next() and take() reaches a
 * pending slot first decides who runs that statement. One mutex guards the shared state and one
 * condition variable announces its changes. The thread uses a bare pointer to that state, so
 * stop() joins it before the state goes.
 */
#include "ReadAhead.h"

#include "Connection.h"

#include <QElapsedTimer>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <memory>

namespace data {

namespace {

// On the worker a slot goes from Pending to Running, then to Done or Failed. take() turns Pending
// into Claimed and Done into Taken.
enum class Status { Pending, Running, Done, Failed, Claimed, Taken };

struct Slot {
    AheadStatement statement;
    Status status = Status::Pending;
    AheadResult result;
};

AheadResult runOn(Connection& connection, const AheadStatement& s)
{
    // setSql() comes first, as it parses the parameters that paramByName() looks up. Whole Param
    // objects are assigned, so type and bound flag travel with the value.
    Query q(&connection);
    q.setSql(s.sql);
    for (const Param& p : s.params)
        q.paramByName(p.name()) = p;
    AheadResult r;
    QElapsedTimer clock;
    clock.start();
    q.open();
    r.fieldDefs = q.fieldDefs();
    r.rows = q.takeRows();
    r.nanoseconds = clock.nsecsElapsed();
    return r;
}

} // namespace

struct ReadAhead::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Slot> queue;             // a deque: the worker holds a slot while more are appended
    bool complete = true;               // no statement is appended any more
    bool stopping = false;
    bool finished = false;
    Connection* session = nullptr;      // the worker's, while it runs statements
    std::unique_ptr<QThread> worker;    // a Qt thread: the session is a Qt object

    // Marks the next pending statement as running, waiting for appended ones
    // while more are to come; null when there is none or the worker is asked
    // to stop.
    Slot* next()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (stopping)
                return nullptr;
            for (Slot& s : queue) {
                if (s.status == Status::Pending) {
                    s.status = Status::Running;
                    return &s;
                }
            }
            if (complete)
                return nullptr;
            changed.wait(lock);
        }
    }

    void work(const SessionFactory& openSession, const SessionSetup& setUp)
    {
        // Declared before `own` and so destroyed after it: waitUntilDone() wakes on every way out,
        // a failed opening included, with the session already closed.
        struct Finish {
            State& s;
            ~Finish()
            {
                std::lock_guard lock(s.mutex);
                s.finished = true;
                s.changed.notify_all();
            }
        } finish{*this};
        std::unique_ptr<Connection> own;
        try {
            own = openSession();
            if (setUp)
                setUp(*own);
        } catch (...) {
            return;     // the caller runs every statement itself
        }
        {
            std::lock_guard lock(mutex);
            session = own.get();
        }
        while (Slot* s = next()) {
            std::optional<AheadResult> result;
            try {
                result = runOn(*own, s->statement);
            } catch (...) {
            }
            // The slot pointer still holds: push_back on a deque keeps references to its elements,
            // and stop() clears the queue only after the thread has ended.
            std::lock_guard lock(mutex);
            s->status = result ? Status::Done : Status::Failed;
            if (result)
                s->result = std::move(*result);
            changed.notify_all();
        }
        {
            // Cleared before `own` is destroyed, because stop() interrupts through this pointer
            // under the same mutex.
            std::lock_guard lock(mutex);
            session = nullptr;
        }
        // The session is closed here, on the thread that opened it.
    }
};

ReadAhead::ReadAhead(SessionFactory openSession, SessionSetup setUp, std::vector<AheadStatement> statements, More more)
    : m_state(std::make_unique<State>())
{
    m_state->complete = more == More::No;
    for (AheadStatement& s : statements)
        m_state->queue.push_back(Slot{std::move(s), Status::Pending, {}});
    m_state->worker.reset(QThread::create([state = m_state.get(), openSession = std::move(openSession), setUp = std::move(setUp)] {
        state->work(openSession, setUp);
    }));
    m_state->worker->start();
}

ReadAhead::~ReadAhead()
{
    stop();
}

void ReadAhead::append(std::vector<AheadStatement> statements)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->complete)
        return;
    for (AheadStatement& s : statements)
        m_state->queue.push_back(Slot{std::move(s), Status::Pending, {}});
    m_state->complete = true;
    m_state->changed.notify_all();
}

std::optional<AheadResult> ReadAhead::take(const QString& key)
{
    std::unique_lock lock(m_state->mutex);
    for (Slot& s : m_state->queue) {
        if (s.statement.key != key)
            continue;
        // Returns at once unless the worker is on this statement. The first slot with the key
        // settles the answer; a later duplicate is not looked at.
        m_state->changed.wait(lock, [&s] { return s.status != Status::Running; });
        switch (s.status) {
        case Status::Pending:
            s.status = Status::Claimed;
            return std::nullopt;
        case Status::Done:
            s.status = Status::Taken;
            return std::move(s.result);
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

int ReadAhead::waitUntilDone()
{
    std::unique_lock lock(m_state->mutex);
    // After More::Later, append() has to come first: a worker waiting for more statements is not
    // finished.
    m_state->changed.wait(lock, [this] { return m_state->finished; });
    int ready = 0;
    for (const Slot& s : m_state->queue)
        ready += s.status == Status::Done ? 1 : 0;
    return ready;
}

void ReadAhead::stop()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        m_state->changed.notify_all();   // a worker waiting for appended statements
        // What the worker runs now is not wanted any more.
        if (m_state->session)
            m_state->session->interrupt();
    }
    // Waited for outside the lock, since the worker needs the mutex to store its outcome and to
    // finish.
    if (m_state->worker) {
        m_state->worker->wait();
        m_state->worker.reset();
    }
    m_state->queue.clear();
}

bool ReadAhead::worthwhile()
{
    return QThread::idealThreadCount() > 1 && qEnvironmentVariable("R08_READ_AHEAD") != QLatin1String("0");
}

} // namespace data
