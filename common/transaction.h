#pragma once

#include <QSqlDatabase>

// A database transaction that rolls back unless it was committed, so every
// early return of a multi-row change leaves the database as it was.

namespace zpv {

class TransactionGuard
{
public:
    explicit TransactionGuard(const QSqlDatabase &db) : m_db(db) {}
    ~TransactionGuard()
    {
        if (m_open)
            m_db.rollback();
    }
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    bool begin()
    {
        m_open = m_db.transaction();
        return m_open;
    }
    bool commit()
    {
        if (!m_db.commit())
            return false;
        m_open = false;
        return true;
    }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace zpv
