#pragma once

#include "result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The race database the programs expect: every table and column they use,
// made as a SQLite file. The programs themselves never create tables.

namespace zpvdb {

// CREATE statements of the tables and indexes, in order.
QStringList schemaStatements();

// Runs schemaStatements() on `db` in one transaction.
zpv::Result createSchema(QSqlDatabase &db);

// Extra work done on the new database before it takes its place.
using FillDatabase = std::function<zpv::Result(QSqlDatabase &db)>;

// Makes <root>/ZPV.MDB with the schema (and `fill`, when given) and the
// release folder LOSSING. An existing database (any case) is replaced only
// with `force`; the new file is built apart and renamed over the old one,
// so a failure leaves the old database as it was. The value is the path of
// the database made.
zpv::ValueResult<QString> initRoot(const QString &root, bool force, const FillDatabase &fill = {});

} // namespace zpvdb
