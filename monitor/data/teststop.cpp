/*
 * Reads the stop point from the environment once and counts how often that named point is passed.
 * The process stops itself with SIGSTOP on the chosen pass; on builds other than Unix the counting
 * still runs but nothing stops.
 */
#include "teststop.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace zpv {

namespace {

struct StopAt
{
    QByteArray name;
    long long pass = 1;
    long long seen = 0;
};

StopAt *stopAt()
{
    // The lambda runs only on the first call. When the variable is empty the pointer stays null,
    // so every later point costs one check.
    static StopAt *point = []() -> StopAt * {
        const QByteArray spec = qgetenv("ZPV_TEST_STOP_AT");
        if (spec.isEmpty())
            return nullptr;
        static StopAt parsed;
        const qsizetype colon = spec.indexOf(':');
        parsed.name = colon < 0 ? spec : spec.left(colon);
        // "name:3" stops on the third pass. A count that is missing, zero, negative or not a
        // number becomes 1.
        if (colon >= 0)
            parsed.pass = qMax(1LL, spec.mid(colon + 1).toLongLong());
        return &parsed;
    }();
    return point;
}

} // namespace

void testStopPoint(const char *name)
{
    StopAt *point = stopAt();
    // seen grows only for the named point, and the test is for equality, so the stop happens once.
    if (!point || point->name != name || ++point->seen != point->pass)
        return;
#ifdef Q_OS_UNIX
    ::raise(SIGSTOP);
#endif
}

} // namespace zpv
