#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// The one way an operation reports how it went: ok, or an error text for
// the operator (naming the file, port or table and the fault), plus
// warnings worth showing even when it went well (a damaged file read as far
// as whole records go, arrivals still in the folder). ValueResult carries
// the value an operation returns as well.
//
// Nothing is swallowed: a caller either shows the error, passes it up, or
// says in a comment why it may be ignored.

namespace zpv {

struct Result
{
    bool ok = true;
    QString error;
    QStringList warnings;

    explicit operator bool() const { return ok; }

    static Result success() { return {}; }
    static Result failure(QString message)
    {
        Result r;
        r.ok = false;
        r.error = std::move(message);
        return r;
    }

    // Takes another result's outcome in: its error when it failed, its
    // warnings always. Returns *this so a sequence of steps reads as one.
    Result &absorb(const Result &other)
    {
        warnings += other.warnings;
        if (!other.ok && ok) {
            ok = false;
            error = other.error;
        }
        return *this;
    }
};

template <typename T> struct ValueResult : Result
{
    T value{};

    ValueResult() = default;
    ValueResult(T v) : value(std::move(v)) {}       // NOLINT: a value converts to success
    ValueResult(Result r) : Result(std::move(r)) {} // NOLINT: a failure converts too

    static ValueResult failure(QString message)
    {
        return ValueResult(Result::failure(std::move(message)));
    }
};

} // namespace zpv
