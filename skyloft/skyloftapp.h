#pragma once

namespace zpv::skyloft {

// The skyloft program: the window, or one page for a script (--page).
int runSkyloft(int argc, char **argv);

} // namespace zpv::skyloft
