#pragma once

#include "demolayout.h"
#include "schema.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// A believable demo club on a root: the database with fanciers, lofts,
// statuses, colours, release points and pigeons; ANTENNA.TXT (see
// demolayout.h); and a training release whose basket holds the active
// pigeons with a band.

namespace zpvdb {

struct DemoOptions
{
    int pigeons = demo::DefaultPigeonCount;
    bool force = false;
    QDateTime now = QDateTime::currentDateTime(); // when the training list is made
};

// Fills an empty database made by createSchema(). Same rows every time.
zpv::Result fillDemoDatabase(QSqlDatabase &db, int pigeons);

// The text of the demo ANTENNA.TXT (64 lines "UnitNo,IDHok,AntennaNo").
QByteArray demoAntennaText();

// Makes the whole demo root. Refuses to replace an existing database or
// ANTENNA.TXT without `force`. The value is the path of the database made.
zpv::ValueResult<QString> makeDemo(const QString &root, const DemoOptions &options);

} // namespace zpvdb
