/*
 * Looks up the highest Wedstrijd key whose location, date and release time equal those of the
 * release, using one prepared, forward-only query.
 */
#include "racelookup.h"

#include <QSqlError>
#include <QSqlQuery>

namespace zpv {

ValueResult<std::optional<qint32>> findRaceOfRelease(const QSqlDatabase &db,
                                                     const ReleaseInfo &release)
{
    // Built once per process and shared by every call.
    static const QString sql =
        QStringLiteral("SELECT MAX(IDWedstrijd) AS Gemaakt FROM Wedstrijd WHERE IDLocation = ? "
                       "AND Datum = ? AND LosTijd = ?");
    const auto failed = [](const QSqlQuery &query) {
        return ValueResult<std::optional<qint32>>::failure(
            QStringLiteral("The races already made could not be read: %1")
                .arg(query.lastError().text()));
    };
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return failed(query);
    // The values are bound in the order of the three placeholders: location, date, release time.
    query.addBindValue(release.IDLocation);
    query.addBindValue(release.Datum);
    query.addBindValue(release.LosTijd);
    if (!query.exec())
        return failed(query);
    // MAX() over no row gives one row holding a null.
    if (!query.next() || query.value(0).isNull())
        return std::optional<qint32>{};
    return std::optional<qint32>{query.value(0).toInt()};
}

} // namespace zpv
