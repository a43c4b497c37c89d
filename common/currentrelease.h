#pragma once

#include "racetypes.h"
#include "result.h"

#include <QString>

#include <optional>

// The release the monitor works on is remembered across restarts, so that a
// monitor restarted during a race (with --autostart) goes back to timing that
// race rather than the training flight.

namespace zpv {

// Key of section "Monitor" holding the release file name, e.g. "BASKET.LOS".
inline constexpr auto CurrentReleaseKey = "Release";

void rememberReleaseFile(const QString &fileName);
QString rememberedReleaseFile();

// The remembered release when its file exists in the release folder of
// `root`. A file that exists but is damaged still gives that release, named
// after the file (its arrivals go to its own files), with a warning; a
// setting that names no file of the folder fails, naming the fault; no
// remembered release, or one whose file is gone, gives no release.
ValueResult<std::optional<ReleaseInfo>> rememberedRelease(const QString &root);

} // namespace zpv
