// The example project a first start shows: the program's main job at a
// glance, so it must hold every kind of object and read back cleanly.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CliSupport.h"

namespace kuvo {
namespace {

class ExampleProject : public test::CliTest {};

TEST_F(ExampleProject, HoldsAFieldWithAHoleALineAndNamedPoints) {
    const test::CliResult r = Cli(std::string("info --json ") + test::Quote(KUVO_EXAMPLE));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["areas"], 1);
    EXPECT_EQ(j["subtraction_areas"], 1);
    EXPECT_EQ(j["lines"], 1);
    EXPECT_EQ(j["coordinate_system"], 1);
    EXPECT_EQ(j["meridian"], 9);
    EXPECT_GT(j["area_m2"].get<double>(), 20000);
    EXPECT_GT(j["tolerance_m2"].get<double>(), 0);
    EXPECT_EQ(j["title"], "Gro\xC3\237e Wiese am M\xC3\274hlbach");

    // The single points keep their names.
    const std::string list = dir_ + "/beispiel.asc";
    ASSERT_EQ(Cli(std::string("convert ") + test::Quote(KUVO_EXAMPLE) + " " + test::Quote(list)).status, 0);
    const std::string text = basetest::ReadBytes(list);
    for (const char* name : {"Grenzstein,_alt", "Brunnen_\"Nord\"", "Hochsitz"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace kuvo
