// The runner that keeps a piece of a test in a child ended after a bound.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/BoundedChild.h"

namespace {

// What the work gives back, or what it threw, reaches the test; the child
// ends there either way and runs nothing else of this program.
TEST(BoundedChildTest, TheChildsAnswerOrWhatItThrewReachesTheTest)
{
    const struct {
        const char* name;
        std::function<std::string()> work;
        bool returned;
        std::string heard;
    } rows[] = {
        {"an answer", [] { return std::string("done"); }, true, "done"},
        {"an exception", []() -> std::string { throw std::runtime_error("no such row"); }, false,
         "the work threw: no such row"},
        {"something else thrown", []() -> std::string { throw 42; }, false,
         "the work threw something other than an exception"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string answer;
        std::string why;
        EXPECT_EQ(OrvaneTest::RunInBoundedChild(row.work, &answer, &why), row.returned);
        EXPECT_EQ(row.returned ? answer : why, row.heard);
        EXPECT_EQ(OrvaneTest::InABoundedChild(row.work), row.heard);
    }
}

}  // namespace
