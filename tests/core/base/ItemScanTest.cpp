#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/TagScan.h"

namespace kuvo {
namespace {

TEST(ItemScan, NumbersAreDecimalTextInTheirRange) {
    struct Case {
        const char* text;
        bool read;
        double value;
    } cases[] = {
        {"52.5", true, 52.5}, {"  -13.25", true, -13.25}, {"+5", true, 5},
        {".5", true, 0.5},    {"-.5", true, -0.5},        {"5.", true, 5},
        {"1e3", true, 1000},  {"\t7", true, 7},           {"52.5x", true, 52.5},
        {".", false, 0},      {"--5", false, 0},          {"inf", false, 0},
        {"-inf", false, 0},   {"nan", false, 0},          {"1e999", false, 0},
        {"-1e999", false, 0}, {"abc", false, 0},          {"", false, 0},
        {"   ", false, 0},
    };
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(ScanItems(c.text, v), c.read ? 1 : 0) << c.text;
        if (c.read) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(ItemScan, IntegersOutsideTheIntRangeAreNotRead) {
    struct Case {
        const char* text;
        bool read;
        int value;
    } cases[] = {
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
        {"+30", true, 30},
        {"-", false, 0},
    };
    for (const Case& c : cases) {
        int v = -1;
        EXPECT_EQ(ScanItems(c.text, v), c.read ? 1 : 0) << c.text;
        if (c.read) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(ItemScan, CountsLikeSscanfAndStopsAtTheFirstMiss) {
    std::string_view label, degrees;
    int minutes = 0;
    double seconds = 0, height = -1;
    // "%s %s%d%lf%lf": the integer stops at the point, the rest is the next number.
    EXPECT_EQ(ScanItems("P1 -52 30.5 7", label, degrees, minutes, seconds, height), 5);
    EXPECT_EQ(label, "P1");
    EXPECT_EQ(degrees, "-52");
    EXPECT_EQ(minutes, 30);
    EXPECT_EQ(seconds, 0.5);
    EXPECT_EQ(height, 7);

    double a = 1, b = 2;
    EXPECT_EQ(ScanItems("8.1 abc", a, b), 1);
    EXPECT_EQ(b, 2);  // untouched
    EXPECT_EQ(ScanItems("abc 8.1", a, b), 0);
    // A word takes everything up to the next blank, however long.
    const std::string longWord(1000, 'x');
    EXPECT_EQ(ScanItems(longWord + " 1", label, a), 2);
    EXPECT_EQ(label.size(), 1000u);
}

// Matches are taken left to right in the text as it was, so a replacement
// never takes part in the next match; the CSV reader's ";;" -> ";x;" relies
// on that ("of a run of three one stays empty").
TEST(ReplaceAll, ReplacesEveryMatchOfTheOriginalTextOnce) {
    struct Case {
        std::string text;
        std::string_view from, to, expected;
    };
    const Case cases[] = {
        {"a;;b", ";;", ";x;", "a;x;b"}, {";;;", ";;", ";x;", ";x;;"}, {";;;;", ";;", ";x;", ";x;;x;"},
        {"12,5", ",", ".", "12.5"},     {"aaa", "a", "aa", "aaaaaa"}, {"10' 00\"", "0' 00\"", "0'", "10'"},
        {"abc", "", "x", "abc"},        {"", ";;", ";x;", ""},        {"%x/%y/%x", "%x", "17", "17/%y/17"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text;
    }
    std::string line(60000, ';');
    ReplaceAll(line, ";;", ";x;");
    EXPECT_EQ(line.size(), 90000u);
    EXPECT_EQ(line.substr(0, 7), ";x;;x;;");
}

}  // namespace
}  // namespace kuvo
