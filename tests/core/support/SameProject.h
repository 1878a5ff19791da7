#pragma once
// Comparing two projects field by field, for the tests that prove a quick
// path leaves exactly what the plain one leaves.
#include <gtest/gtest.h>

#include <cstddef>

#include "model/Flaeche.h"

namespace kuvo::test {

// Every figure the measuring functions leave in a project, bit for bit,
// and where its points lie.
inline void ExpectSameFigures(const CFlaeche& a, const CFlaeche& b) {
    EXPECT_EQ(a.Count(), b.Count());
    EXPECT_EQ(a.area, b.area);
    EXPECT_EQ(a.perimeter, b.perimeter);
    EXPECT_EQ(a.tolArea, b.tolArea);
    EXPECT_EQ(a.tolPercent, b.tolPercent);
    EXPECT_EQ(a.tolFactor, b.tolFactor);
    EXPECT_EQ(a.tolCode, b.tolCode);
    EXPECT_EQ(a.inTolerance, b.inTolerance);
    EXPECT_EQ(a.areaCount, b.areaCount);
    EXPECT_EQ(a.subtractionCount, b.subtractionCount);
    EXPECT_EQ(a.lineCount, b.lineCount);
    EXPECT_EQ(a.minX, b.minX);
    EXPECT_EQ(a.maxX, b.maxX);
    EXPECT_EQ(a.minY, b.minY);
    EXPECT_EQ(a.maxY, b.maxY);
    EXPECT_EQ(a.minH, b.minH);
    EXPECT_EQ(a.maxH, b.maxH);
    EXPECT_EQ(a.centreX, b.centreX);
    EXPECT_EQ(a.centreY, b.centreY);
    EXPECT_EQ(a.rangeFirst, b.rangeFirst);
    EXPECT_EQ(a.rangeLast, b.rangeLast);
    EXPECT_EQ(a.rangeCount, b.rangeCount);
    EXPECT_EQ(a.rangeLinePoints, b.rangeLinePoints);
    EXPECT_EQ(a.singleCount, b.singleCount);
    EXPECT_EQ(a.rangeSingles, b.rangeSingles);
    EXPECT_EQ(a.meridian, b.meridian);
    ASSERT_EQ(a.Points().size(), b.Points().size());
    for (std::size_t i = 0; i < a.Points().size(); ++i) {
        EXPECT_EQ(a.Points()[i].x, b.Points()[i].x) << i;
        EXPECT_EQ(a.Points()[i].y, b.Points()[i].y) << i;
        EXPECT_EQ(a.Points()[i].type, b.Points()[i].type) << i;
    }
}

}  // namespace kuvo::test
