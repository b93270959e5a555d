// Sanitizer builds only: the leak check runs when the last test is done, while
// the process is quiet. Left to exit time it races the software GL's own exit
// handlers stopping their worker threads, and the checker itself can crash.
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckBeforeExit : public ::testing::Environment {
 public:
  void TearDown() override { __lsan_do_leak_check(); }
};

[[maybe_unused]] ::testing::Environment* const kLeakCheck =
    ::testing::AddGlobalTestEnvironment(new LeakCheckBeforeExit);

}  // namespace
