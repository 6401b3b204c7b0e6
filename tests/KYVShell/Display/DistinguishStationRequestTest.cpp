// The station filter's two match tests, built from its own source without Qt.
#include <gtest/gtest.h>

#include <string>

#include "DistinguishStationRequest.h"

namespace {

// Builds a base-station record from only the two fields the base filter reads, access point and
// online status; the rows below use status codes 0, 1 and 2.
StationInfoMsg::BaseStationInfo Base(const char* accessPoint, uint32_t status)
{
    StationInfoMsg::BaseStationInfo info;
    info.set_access_point(accessPoint);
    info.set_online_status(status);
    return info;
}

// Builds a rover record from the access point and rover name, the two fields the rover filter
// compares.
StationInfoMsg::RoverStationInfo Rover(const char* accessPoint, const char* name)
{
    StationInfoMsg::RoverStationInfo info;
    info.set_access_point(accessPoint);
    info.set_rover_station_name(name);
    return info;
}

// With no setter called the filter acts like type 0, so empty fields and status 2 pass as well.
TEST(DistinguishStationRequestTest, AFreshFilterMatchesEveryStation)
{
    DistinguishStationRequest filter;
    EXPECT_TRUE(filter.DistinguishBSInfoByCondition(Base("", 0)));
    EXPECT_TRUE(filter.DistinguishBSInfoByCondition(Base("M1", 2)));
    EXPECT_TRUE(filter.DistinguishMSInfoByCondition(Rover("", "")));
}

TEST(DistinguishStationRequestTest, BaseStationTable)
{
    // In these rows status 1 passes type 1, status 0 passes type 2 and status 2 passes neither, so
    // status 2 matches only where the status is not read (types 0 and 3). Type 3 compares the
    // access point exactly, and an empty filter text matches nothing, not even an empty field.
    const struct {
        const char* name;
        int type;
        const char* filter;
        const char* accessPoint;
        uint32_t status;
        bool match;
    } cases[] = {
        {"0 matches all", 0, "", "X", 2, true},
        {"1 online", 1, "", "X", 1, true},
        {"1 rejects offline", 1, "", "X", 0, false},
        {"1 rejects disabled", 1, "", "X", 2, false},
        {"2 offline", 2, "", "X", 0, true},
        {"2 rejects online", 2, "", "X", 1, false},
        {"3 by mount point", 3, "M1", "M1", 2, true},
        {"3 another mount point", 3, "M1", "M2", 1, false},
        {"3 is exact, no case folding", 3, "M1", "m1", 1, false},
        {"3 empty filter matches not even an empty field", 3, "", "", 1, false},
        {"4 online at M1", 4, "M1", "M1", 1, true},
        {"4 offline at M1", 4, "M1", "M1", 0, false},
        {"4 disabled at M1", 4, "M1", "M1", 2, false},
        {"5 offline at M1", 5, "M1", "M1", 0, true},
        {"5 online at M1", 5, "M1", "M1", 1, false},
        {"5 empty filter", 5, "", "", 0, false},
        {"6 matches nothing", 6, "M1", "M1", 1, false},
        {"-2 matches nothing", -2, "M1", "M1", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each row keeps one row's settings from carrying into the next.
        DistinguishStationRequest filter;
        filter.SetBaseAccessPoint(c.filter);
        filter.SetBSRequestType(c.type);
        // Output is captured around every call, so a row fails if any type other than -1 prints
        // text, including the out-of-range 6 and -2; type -1 is tested on its own further down.
        testing::internal::CaptureStdout();
        EXPECT_EQ(filter.DistinguishBSInfoByCondition(Base(c.accessPoint, c.status)), c.match);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST(DistinguishStationRequestTest, RoverTable)
{
    // In these rows 0 and 2 match anything, 3 to 5 compare the rover name, 6 to 8 the access
    // point, 9 to 11 both, and 12 or -2 nothing. As with base stations, an empty filter text never
    // matches, even an empty field.
    const struct {
        const char* name;
        int type;
        const char* accessFilter;
        const char* nameFilter;
        const char* accessPoint;
        const char* rover;
        bool match;
    } cases[] = {
        {"0 matches all", 0, "", "", "X", "Y", true},
        {"2 matches all", 2, "M1", "R1", "X", "Y", true},
        {"3 by rover name", 3, "", "R1", "X", "R1", true},
        {"5 another rover name", 5, "", "R1", "X", "R2", false},
        {"4 empty name filter", 4, "", "", "X", "", false},
        {"6 by mount point", 6, "M1", "", "M1", "Y", true},
        {"8 another mount point", 8, "M1", "R1", "M2", "R1", false},
        {"7 empty mount point filter", 7, "", "R1", "", "R1", false},
        {"9 both", 9, "M1", "R1", "M1", "R1", true},
        {"11 name differs", 11, "M1", "R1", "M1", "R2", false},
        {"10 with the name filter empty", 10, "M1", "", "M1", "", false},
        {"12 matches nothing", 12, "M1", "R1", "M1", "R1", false},
        {"-2 matches nothing", -2, "M1", "R1", "M1", "R1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DistinguishStationRequest filter;
        filter.SetRoverAccessPoint(c.accessFilter);
        filter.SetRoverStationName(c.nameFilter);
        filter.SetMSRequestType(c.type);
        EXPECT_EQ(filter.DistinguishMSInfoByCondition(Rover(c.accessPoint, c.rover)), c.match);
    }
}

TEST(DistinguishStationRequestTest, TypeMinusOnePrintsItsTextAndMatchesNothing)
{
    // Type -1 makes both tests return false and print one line each; the captured text is compared
    // byte for byte, including the trailing space and newline.
    DistinguishStationRequest filter;
    filter.SetBSRequestType(-1);
    filter.SetMSRequestType(-1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(filter.DistinguishBSInfoByCondition(Base("M1", 1)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DistinguishStationRequest::DistinguishBSInfoByCondition::debug  m_BSRequestType is error \n");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(filter.DistinguishMSInfoByCondition(Rover("M1", "R1")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DistinguishStationRequest::DistinguishBSInfoByCondition::debug  m_MSRequestType is error \n");
}

TEST(DistinguishStationRequestTest, BaseAndRoverFiltersAreHeldSideBySide)
{
    // The base and rover settings are held separately: setting the rover access point to M2 leaves
    // the base test comparing M1. Type 3 ignores the status, so status 0 still matches.
    DistinguishStationRequest filter;
    filter.SetBaseAccessPoint("M1");
    filter.SetBSRequestType(3);
    filter.SetRoverAccessPoint("M2");
    filter.SetMSRequestType(6);
    EXPECT_TRUE(filter.DistinguishBSInfoByCondition(Base("M1", 0)));
    EXPECT_FALSE(filter.DistinguishBSInfoByCondition(Base("M2", 0)));
    EXPECT_TRUE(filter.DistinguishMSInfoByCondition(Rover("M2", "")));
}

}  // namespace
