#pragma once

#include "result.h"

#include <QString>

#include <optional>

// The release date and time as the operator types them. They travel on to
// other programs and machines in one fixed form, whatever the regional
// settings: "DD/MM/YYYY" and "HH:MM" or "HH:MM:SS".

namespace zpv {

// Seconds since midnight of a release time "HH:MM" or "HH:MM:SS" (hours
// 00-23, minutes and seconds 00-59, two digits each; blanks around it are
// ignored). Nothing for any other text.
std::optional<int> releaseTimeSeconds(const QString &text);

// True for a real calendar date written "DD/MM/YYYY" (blanks around it
// ignored).
bool isReleaseDate(const QString &text);

// The date and time typed for a release: an error naming the field and the
// form it wants when the text is not one.
Result checkReleaseDate(const QString &text);
Result checkReleaseTime(const QString &text);

} // namespace zpv
