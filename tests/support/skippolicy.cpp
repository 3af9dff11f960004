// Skipped tests. A test that needs something a machine may lack (root, a mount, a loop
// device, FUSE, a virtual display, a program of a Debian package) tries it and, when the
// attempt fails, ends with a plain `GTEST_SKIP() << reason`; nothing more. ctest shows
// such a test as skipped (the skip pattern in tests/CMakeLists.txt), and scripts/test
// ends by listing every skipped test with its reason.
//
// On a machine that has every capability (CI: root, loop devices, /dev/fuse, xvfb-run)
// a skip means a test did not run that should have: with ARKIVO_REQUIRE_CAPABILITIES=1
// (.ci/run sets it) this listener, linked into every test program by folder_tests, turns
// each skip into a failure that names the reason.
//
// So a skip always stands for a missing capability. A test that must run without a
// privilege the machine grants (as an ordinary user while the tests run as root) does
// not skip: it drops the privilege in a child (RunAsOrdinaryUser, childprocess.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class FailSkips : public ::testing::EmptyTestEventListener {
  // Called before the result printer's OnTestEnd, so the failure is printed with the test.
  void OnTestEnd(const ::testing::TestInfo& test) override {
    const ::testing::TestResult& result = *test.result();
    if (!result.Skipped()) return;
    std::string reason;
    for (int i = 0; i < result.total_part_count(); ++i)
      if (result.GetTestPartResult(i).skipped()) reason += result.GetTestPartResult(i).message();
    ADD_FAILURE() << "skipped although ARKIVO_REQUIRE_CAPABILITIES is set: "
                  << (reason.empty() ? "(skipped by its test suite's set-up)" : reason);
  }
};

[[maybe_unused]] const bool installed = [] {
  const char* required = std::getenv("ARKIVO_REQUIRE_CAPABILITIES");
  if (!required || std::string(required) != "1") return false;
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailSkips);
  return true;
}();

}  // namespace
