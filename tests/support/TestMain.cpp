// The test binary's main: GoogleTest's, and under CI (CI set, as CI=true) a test that
// skips itself (GTEST_SKIP: not root, no ptrace) fails instead. ./test installs all that
// the tests need, so a skip there would hide a test that never ran.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Told of a test's end before the result printer is (the end of a test goes to the
// listeners in reverse order), so the printer and ctest see the failure, not a skip.
class SkipFailsUnderCi : public ::testing::EmptyTestEventListener {
public:
    explicit SkipFailsUnderCi(std::string ci) : ci_(std::move(ci)) {}
    void OnTestEnd(const ::testing::TestInfo& test) override {
        if (test.result()->Skipped())
            ADD_FAILURE() << "skipped under CI=" << ci_ << ", where nothing the test needs may be missing";
    }

private:
    std::string ci_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* ci = std::getenv("CI"); ci != nullptr && *ci != '\0')
        ::testing::UnitTest::GetInstance()->listeners().Append(new SkipFailsUnderCi(ci));
    return RUN_ALL_TESTS();
}
