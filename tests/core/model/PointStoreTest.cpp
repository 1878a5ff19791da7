// The compact store must give back every point exactly as it was put in,
// whatever was replaced or removed around it, and keep its text arena from
// growing without bound under edits.
#include "model/PointStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "model/Snapshot.h"
#include "support/Projects.h"

namespace kuvo {
namespace {

oPunkt Full(int i) {
    oPunkt p;
    p.x = 3500000.123 + i;
    p.y = 5800000.456 - i;
    p.height = i % 3 == 0 ? kNoHeight : 100.25f + static_cast<float>(i);
    p.sats = i == 1 ? INT_MAX : 7 + i;
    p.dop = 0.8f + 0.1f * static_cast<float>(i);
    p.type = i % 2 ? kTypeAreaPoint : 200;
    p.solution = i % 3;
    p.mode = i % 2 ? 16 : 1;
    p.epochs = i == 2 ? 1'000'000 : i;  // an hour of 10 Hz averaging and more
    p.extra = static_cast<std::uint16_t>(0xBEEF + i);
    p.time = 2460444.123456789 + i;
    p.ref = i - 1;
    if (i % 4 == 1) p.name = std::string(kNameLength, static_cast<char>('A' + i % 26));
    if (i % 4 == 2) p.name = "M\xFChle " + std::to_string(i);
    if (i % 4 != 3) p.code = i % 2 ? std::string(kCodeLength, 'c') : std::to_string(i);
    return p;
}

void ExpectSame(const oPunkt& got, const oPunkt& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.sats, want.sats);
    EXPECT_EQ(got.dop, want.dop);
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.solution, want.solution);
    EXPECT_EQ(got.mode, want.mode);
    EXPECT_EQ(got.epochs, want.epochs);
    EXPECT_EQ(got.extra, want.extra);
    EXPECT_EQ(got.time, want.time);
    EXPECT_EQ(got.ref, want.ref);
    EXPECT_EQ(got.name.view(), want.name.view());
    EXPECT_EQ(got.code.view(), want.code.view());
}

TEST(PointStore, GivesBackEveryFieldThroughInsertsReplacementsAndRemovals) {
    PointStore store;
    std::vector<oPunkt> model;
    for (int i = 0; i < 40; ++i) {
        store.push_back(Full(i));
        model.push_back(Full(i));
    }
    store.insert(0, Full(100));
    model.insert(model.begin(), Full(100));
    store.insert(17, Full(101));
    model.insert(model.begin() + 17, Full(101));
    // Numbers alone, then texts too, then a text taken away.
    oPunkt p = store[5];
    p.x += 1;
    store.Set(5, p);
    model[5] = p;
    store.Set(6, Full(102));
    model[6] = Full(102);
    p = store[9];
    p.name = "";
    p.code = "";
    store.Set(9, p);
    model[9] = p;
    store.erase(3);
    model.erase(model.begin() + 3);
    std::vector<char> remove(store.size(), 0);
    for (std::size_t i = 0; i < remove.size(); i += 5) remove[i] = 1;
    store.EraseMarked(remove, remove.size());
    std::vector<oPunkt> kept;
    for (std::size_t i = 0; i < model.size(); ++i)
        if (!remove[i]) kept.push_back(model[i]);
    store.truncate(kept.size() - 2);
    kept.resize(kept.size() - 2);

    for (int compacted = 0; compacted < 2; ++compacted) {
        ASSERT_EQ(store.size(), kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectSame(store[i], kept[i]);
            EXPECT_EQ(store.Name(i), kept[i].name.view());
            EXPECT_EQ(store.Code(i), kept[i].code.view());
            EXPECT_EQ(store.Record(i).x, kept[i].x);
        }
        store.Compact();
    }
}

// The small numbers are kept at the width of the file formats' fields;
// beyond it they stop at the largest value instead of wrapping.
TEST(PointStore, NumbersBeyondTheirWidthStopAtTheLimit) {
    struct Case {
        int type, mode, solution;
        int wantType, wantMode, wantSolution;
    } cases[] = {
        {200, 16, 2, 200, 16, 2},
        {-5, -1, -1, -5, -1, -1},
        {70000, 40000, 300, 32767, 32767, 127},
        {INT_MIN, INT_MIN, INT_MIN, -32768, -32768, -128},
    };
    for (const Case& c : cases) {
        PointStore store;
        oPunkt p;
        p.type = c.type, p.mode = c.mode, p.solution = c.solution;
        store.push_back(p);
        EXPECT_EQ(store[0].type, c.wantType) << c.type;
        EXPECT_EQ(store[0].mode, c.wantMode) << c.mode;
        EXPECT_EQ(store[0].solution, c.wantSolution) << c.solution;
    }
}

TEST(PointStore, RenamingEveryPointAgainAndAgainKeepsTheArenaBounded) {
    PointStore store;
    for (int i = 0; i < 20000; ++i) store.push_back(Full(2));
    const std::size_t start = store.Bytes();
    for (int round = 0; round < 30; ++round)
        for (std::size_t i = 0; i < store.size(); ++i) {
            oPunkt p = store[i];
            p.name = std::string(40 + round, 'x');
            store.Set(i, p);
        }
    EXPECT_EQ(store[123].name.view(), std::string(69, 'x'));
    EXPECT_LT(store.Bytes(), 4 * start);
}

// A recorded track without names costs its records and no more, in the
// project and in its undo copy.
TEST(PointStore, AnUnnamedTrackTakesItsRecordsAlone) {
    CFlaeche f = test::Project(kGaussKrueger);
    for (int i = 0; i < 10000; ++i) f.AddPoint(test::Pt(3500000 + i, 5800000, i ? kTypeLine : kTypeNewLine, ""));
    f.ShrinkToFit();
    EXPECT_LE(f.PointBytes(), 10000 * sizeof(PointRecord) + 1024);
    CProjectSnapshot copy;
    copy.Take(f);
    EXPECT_LE(copy.Bytes(), 10000 * sizeof(PointRecord) + 4096);
}

// The counters follow the points however they change.
TEST(PointStore, TheProjectsCountersFollowEveryChange) {
    CFlaeche f = test::Project(kGaussKrueger);
    test::AddSquare(f, 3500000, 5800000, 100);
    for (int i = 0; i < 3; ++i) f.AddPoint(test::Pt(3500010 + i, 5800010, kTypeSingle, "S"));
    ASSERT_EQ(f.singleCount, 3);
    f.Edit(0)->type = kTypeSingle;  // an area corner becomes a single point
    EXPECT_EQ(f.singleCount, 4);
    EXPECT_EQ(f.rangeSingles, 4);
    f.EditPoints([](oPunkt& p) {
        if (p.type == kTypeSingle) p.type = kTypeLine;
    });
    EXPECT_EQ(f.singleCount, 0);
    f.Truncate(2);
    EXPECT_EQ(f.Count(), 2);
    EXPECT_EQ(static_cast<int>(f.Points().size()), f.Count());
    EXPECT_EQ(f.rangeLast, 1);
    f.Truncate(0);
    EXPECT_EQ(f.Count(), 0);
    EXPECT_EQ(f.rangeCount, 0);
}

}  // namespace
}  // namespace kuvo
