#pragma once
// Statements a caller will need later, run ahead on a second session by a
// worker thread while the caller works on. The caller asks for each result
// when it needs it: a finished one is handed over, one being run is waited
// for, one not yet started is left to the caller (take() says so), and the
// worker skips it. A failure on the worker's side only means the caller runs
// the statement itself, so a result never depends on whether the worker ran.

#include "Query.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace data {

class Connection;

// A statement to run ahead: its text and every parameter bound.
struct AheadStatement {
    QString key;                    // how the caller asks for it
    QString sql;
    std::vector<Param> params;
};

struct AheadResult {
    std::vector<FieldDef> fieldDefs;
    std::vector<std::vector<QVariant>> rows;
    qint64 nanoseconds = 0;         // the worker's time on it
};

class ReadAhead {
public:
    // Opens a session for the worker; called on the worker thread.
    using SessionFactory = std::function<std::unique_ptr<Connection>()>;
    // Runs on the worker's session once it is open, before any statement
    // (the session state the statements read, copied from the caller's).
    using SessionSetup = std::function<void(Connection&)>;

    // Whether more statements follow by append(): the worker then waits for
    // them after the first ones.
    enum class More { No, Later };

    // Starts the worker on the statements in the order given.
    ReadAhead(SessionFactory openSession, SessionSetup setUp, std::vector<AheadStatement> statements, More more = More::No);
    // Stops the worker after its current statement and waits for it.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The statements that follow the first ones (once, after More::Later);
    // no more come after them.
    void append(std::vector<AheadStatement> statements);

    // The result for `key`, or nothing when the caller must run the
    // statement itself (not reached by the worker, failed there, or
    // already taken). Each key is handed over once.
    std::optional<AheadResult> take(const QString& key);

    // Waits until the worker has run every statement not claimed, or given
    // up; returns how many results wait to be taken.
    int waitUntilDone();

    // Stops the worker after its current statement and waits for it;
    // results not taken are dropped.
    void stop();

    // Whether a second thread can do any good on this machine; false also
    // when R08_READ_AHEAD is 0 (to compare, and to pin a test's order of
    // events).
    static bool worthwhile();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace data
