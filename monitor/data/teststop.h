#pragma once

// Test-only stop points, for tests that kill the monitor at an exact moment
// (the kill test of tests/e2e). When the environment variable
// ZPV_TEST_STOP_AT names a point, the program stops itself (SIGSTOP) when
// it reaches it, so the test can kill it there with SIGKILL. "name:n" stops
// at the n-th pass. Without the variable a point costs one check.
//
// Points: "frames-journaled" (frames of a burst journaled, none processed
// yet), "detection-processed" (after each detection processed),
// "between-replacements" (arrival file replaced, basket file not yet),
// "lists-saved" (the files saved and the journal marked).

namespace zpv {

void testStopPoint(const char *name);

} // namespace zpv
