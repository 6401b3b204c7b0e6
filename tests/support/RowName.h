#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace OrvaneTest {

// Names a TEST_P row after its case's "name" text: GoogleTest allows letters,
// digits and underscores only, so every other character becomes '_'.
//   INSTANTIATE_TEST_SUITE_P(Table, Suite, ::testing::ValuesIn(kRows), OrvaneTest::RowName<Row>);
template <typename Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

}  // namespace OrvaneTest
