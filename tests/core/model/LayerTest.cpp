/*
 * Checks CLayer loading a text file of coordinate pairs, projecting it into the system set in
 * layerKind and computing its extent.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "geodesy/Trans.h"
#include "model/Layer.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

class LayerFile : public ::testing::Test {
protected:
    // Each test writes into its own temporary directory, in binary so the CR LF line stays as
    // written.
    std::string Write(const std::string& content) {
        const std::string path = dir_ + "/field.lay";
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    basetest::TempDir tmp_;
    const std::string dir_ = tmp_.Path();
};

TEST_F(LayerFile, LinesWithTwoNumbersBecomeVertices) {
    CLayer layer;
    layer.layerKind = kGeographic;
    // Four lines give two numbers: the separator, two latitude-longitude pairs and a projected
    // pair; text, the empty line and nan are skipped. 52.1 13.4 becomes x 13.4, y 52.1.
    const std::string path = Write("900 0\n52.1 13.4\r\nkein Punkt\n\n52.2 13.5\n4512345 5812345\nnan 3\n");
    EXPECT_EQ(layer.Load(path), 4);
    layer.Project();
    EXPECT_EQ(layer.vertices[1].x, 13.4);
    EXPECT_EQ(layer.vertices[1].y, 52.1);
    // The run separator and the projected pair keep no display coordinates.
    EXPECT_FALSE(layer.vertices[0].Valid());
    EXPECT_FALSE(layer.vertices[3].Valid());
    // Only the two geographic pairs count toward the extent.
    EXPECT_EQ(layer.ComputeExtent(), 2);
    EXPECT_EQ(layer.minX, 13.4);
    EXPECT_EQ(layer.maxY, 52.2);

    EXPECT_EQ(layer.Load(path), 4);  // a second load replaces the vertices
}

TEST_F(LayerFile, ProjectsIntoTheProjectsSystem) {
    const std::string path = Write("50.5 9.7\n");
    CTrans t(0);
    for (int kind : {1, 2}) {
        CLayer layer;
        layer.layerKind = static_cast<KoordSystem>(kind);
        ASSERT_EQ(layer.Load(path), 1);
        layer.Project();
        double x, y, h, lat, lon;
        if (kind == 1)
            t.Wgs84ToGk(50.5, 9.7, 0, x, y, h, lat, lon);
        else
            t.Wgs84ToUtm(50.5, 9.7, 0, x, y, h);
        EXPECT_DOUBLE_EQ(layer.vertices[0].x, x) << kind;
        EXPECT_DOUBLE_EQ(layer.vertices[0].y, y) << kind;
        // At longitude 9.7 Gauss-Krüger gives zone 3 and UTM zone 32 as the leading digits.
        EXPECT_EQ(static_cast<int>(x / 1000000), kind == 1 ? 3 : 32);
    }
}

TEST_F(LayerFile, MissingFileAndEmptyLayer) {
    CLayer layer;
    EXPECT_EQ(layer.Load(dir_ + "/none.lay"), -1);
    EXPECT_EQ(layer.ComputeExtent(), 0);
    // With no vertices the extent keeps its inverted start bounds.
    EXPECT_EQ(layer.minX, 9e15);
    EXPECT_EQ(layer.maxX, -9e15);
}

}  // namespace
}  // namespace kuvo
