/*
 * Tests CTileFetcher against a loopback CTileHttpServer, with its cache in a temporary folder.
 * Requests go in through Request, keyed by name, and results come back through WaitFor or
 * TakeResults. Each test checks the outcome, the bytes, the cache file and the server's request,
 * connection and in-flight counters. Host failures are checked per generation, and Cancel, closing
 * the fetcher and the wake-up callback across threads are covered too. The last tests follow a Web
 * Mercator view through MakeTileGrid and TileRequests to the server's paths and check
 * TileRequest's key, cache path and URL.
 */
#include "mapview/TileFetcher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "support/TestFiles.h"
#include "support/TileHttpServer.h"

namespace kuvo {
namespace {

using namespace std::chrono_literals;
using basetest::FolderEntries;
using basetest::ReadBytes;
using basetest::ScopedEnv;
using basetest::TempDir;
using basetest::WriteBytes;
using test::CTileHttpServer;
using Mode = CTileHttpServer::Mode;
using Response = CTileHttpServer::oResponse;

// Generous: only there to turn a hang into a failure.
constexpr auto kHang = 30s;
// The body limit the cases probe: a body of exactly this size is a tile, and one byte more gives
// kTooLarge.
constexpr std::size_t kTwoMB = 2 * 1024 * 1024;

// Five times the limit, so reading stops long before the end, which the peakBodyBytes check then
// confirms.
std::string TenMegabytePng() { return test::PngTile('b', 10 * 1024 * 1024); }

// stat follows links, so a dangling link or a missing file both report false.
bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class TileFetch : public ::testing::Test {
protected:
    // The loopback server must never be reached through a proxy of the machine.
    ScopedEnv proxy1_{"http_proxy", std::nullopt}, proxy2_{"HTTP_PROXY", std::nullopt},
        proxy3_{"all_proxy", std::nullopt}, proxy4_{"ALL_PROXY", std::nullopt}, noProxy_{"no_proxy", std::string("*")};
    // The cache lives under this folder, and so do the files the links point at.
    TempDir dir_;

    std::string Cache() const { return dir_.Path() + "/cache/"; }

    // Short timeouts, so failing cases end in seconds; the one-second stall timeout is what ends
    // the stalled-host case.
    static oFetchOptions Quick() {
        oFetchOptions o;
        o.connectTimeout = 2s;
        o.stallTimeout = 1s;
        o.totalTimeout = 20s;
        return o;
    }

    // Key, URL path and cache file name are all the same name, so the server handler and the cache
    // checks can go by the case name.
    oTileRequest Req(const CTileHttpServer& server, const std::string& name, bool online = false) const {
        oTileRequest r;
        r.key = name;
        r.url = server.Url("/" + name);
        r.cachePath = Cache() + name;
        r.online = online;
        return r;
    }

    // Waits for just this key. If nothing arrives, an empty result comes back and the caller's
    // checks fail instead of indexing an empty vector.
    static oTileResult One(CTileFetcher& f, oTileRequest r) {
        const std::string key = r.key;
        f.Request(std::move(r));
        std::vector<oTileResult> got = f.WaitFor({key}, kHang);
        EXPECT_EQ(got.size(), 1u);
        return got.empty() ? oTileResult{} : got[0];
    }

    // All the requests are queued before the wait begins, so the fetcher can run them side by
    // side.
    static std::vector<oTileResult> All(CTileFetcher& f, const std::vector<oTileRequest>& requests) {
        std::vector<std::string> keys;
        for (const oTileRequest& r : requests) {
            keys.push_back(r.key);
            f.Request(r);
        }
        return f.WaitFor(keys, kHang);
    }
};

TEST_F(TileFetch, OnlyCompleteImagesWithStatus200ReachTheCache) {
    struct Case {
        const char* name;
        Response response;
        TileOutcome outcome;
    };
    const std::string png = test::PngTile(), jpeg = test::JpegTile();
    const std::vector<Case> cases = {
        {"png", {200, "image/png", png}, TileOutcome::kOk},
        {"jpeg", {200, "image/jpeg", jpeg}, TileOutcome::kOk},
        {"chunked", {200, "image/png", png, Mode::kChunked}, TileOutcome::kOk},
        {"until-close", {200, "image/png", png, Mode::kNoLength}, TileOutcome::kOk},
        {"exactly-the-limit", {200, "image/png", test::PngTile('l', kTwoMB)}, TileOutcome::kOk},
        {"html", {200, "text/html", "<!DOCTYPE html><html><body>Bitte warten</body></html>"}, TileOutcome::kNotAnImage},
        {"xml", {200, "text/xml", "<?xml version=\"1.0\"?><error/>"}, TileOutcome::kNotAnImage},
        {"text", {200, "text/plain", "Tile not available"}, TileOutcome::kNotAnImage},
        {"json", {200, "application/json", "{\"error\":\"quota\"}"}, TileOutcome::kNotAnImage},
        {"empty", {200, "image/png", ""}, TileOutcome::kNotAnImage},
        {"corrupt-signature", {200, "image/png", "\x89PNX\r\n\x1a\n rest of it"}, TileOutcome::kNotAnImage},
        {"not-found-page", {404, "text/html", "<html>404</html>"}, TileOutcome::kHttpError},
        // A "blocked" picture with an error status is still no tile.
        {"forbidden-picture", {403, "image/png", png}, TileOutcome::kHttpError},
        {"server-error-empty", {500, "text/plain", ""}, TileOutcome::kHttpError},
        {"cut-short", {200, "image/png", png, Mode::kCutShort}, TileOutcome::kIncomplete},
        {"one-byte-too-many", {200, "image/png", test::PngTile('m', kTwoMB + 1)}, TileOutcome::kTooLarge},
        {"ten-mb-announced", {200, "image/png", TenMegabytePng()}, TileOutcome::kTooLarge},
        {"ten-mb-chunked", {200, "image/png", TenMegabytePng(), Mode::kChunked}, TileOutcome::kTooLarge},
        {"ten-mb-until-close", {200, "image/png", TenMegabytePng(), Mode::kNoLength}, TileOutcome::kTooLarge},
    };
    // Each case is served at its own path; any other path gets a bare 404.
    CTileHttpServer server([&](const std::string& path) {
        for (const Case& c : cases)
            if (path == std::string("/") + c.name) return c.response;
        return Response{404};
    });
    // One fetcher serves every case, so a failed case must not spoil the ones after it.
    CTileFetcher fetcher(Quick());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const oTileResult r = One(fetcher, Req(server, c.name));
        EXPECT_EQ(r.key, c.name);
        // Outcomes are compared by their names, so a failure prints something readable.
        EXPECT_STREQ(TileOutcomeName(r.outcome), TileOutcomeName(c.outcome));
        const bool ok = c.outcome == TileOutcome::kOk;
        // Sizes, not contents: a failure must not print megabytes.
        EXPECT_EQ(r.bytes.size(), ok ? c.response.body.size() : 0u);
        EXPECT_TRUE(!ok || r.bytes == c.response.body);
        EXPECT_EQ(r.cacheWritten, ok);
        EXPECT_FALSE(r.fromCache);
        EXPECT_EQ(Exists(Cache() + c.name), ok);
        if (ok) {
            EXPECT_TRUE(ReadBytes(Cache() + c.name) == c.response.body);
        }
    }
    // The bodies above the limit were never held whole.
    EXPECT_LE(fetcher.Stats().peakBodyBytes, kTwoMB);
    // No temporary file is left beside the tiles.
    for (const std::string& name : FolderEntries(Cache())) EXPECT_NE(name[0], '.') << name;
}

TEST_F(TileFetch, CachedTileIsUsedWithoutARequest) {
    const std::string fresh = test::PngTile('n');
    CTileHttpServer server([&](const std::string&) { return Response{200, "image/png", fresh}; });
    CTileFetcher fetcher(Quick());
    std::filesystem::create_directories(Cache());
    struct Case {
        const char* name;
        std::string cached;  // "" : no file
        bool online;
        bool fromCache;
        std::string fileAfter;
    };
    const std::string old = test::JpegTile('o');
    const std::vector<Case> cases = {
        {"cached", old, false, true, old},
        {"missing", "", false, false, fresh},
        // Whatever is in the cache and is no tile goes, and the tile is fetched.
        {"cached-html", "<html>", false, false, fresh},
        {"cached-empty", std::string(), false, false, fresh},
        {"cached-too-large", test::PngTile('x', kTwoMB + 1), false, false, fresh},
        // Online: always from the server, and the cache is left alone.
        {"online", old, true, false, old},
        {"online-missing", "", true, false, ""},
    };
    // Counts only the cases that must reach the server; cache hits add nothing.
    int expectedRequests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Cache() + c.name;
        // An empty `cached` string means no file, except in "cached-empty", which writes a file
        // with nothing in it.
        if (!c.cached.empty() || std::string(c.name) == "cached-empty") WriteBytes(path, c.cached);
        const oTileResult r = One(fetcher, Req(server, c.name, c.online));
        ASSERT_EQ(r.outcome, TileOutcome::kOk);
        EXPECT_EQ(r.fromCache, c.fromCache);
        EXPECT_EQ(r.bytes, c.fromCache ? c.cached : fresh);
        EXPECT_EQ(server.RequestsFor(std::string("/") + c.name), c.fromCache ? 0 : 1);
        expectedRequests += c.fromCache ? 0 : 1;
        EXPECT_EQ(Exists(path), !c.fileAfter.empty());
        if (!c.fileAfter.empty()) {
            EXPECT_EQ(ReadBytes(path), c.fileAfter);
        }
    }
    EXPECT_EQ(server.Requests(), expectedRequests);
    // Each request the server saw was exactly one transfer of the fetcher.
    EXPECT_EQ(fetcher.Stats().transfers, static_cast<std::size_t>(expectedRequests));
}

// A cache entry that is a symbolic link is never read and never written
// through: the tile is fetched, the link replaced by the tile, and the file
// it named outside the cache stays as it was.
TEST_F(TileFetch, TheCacheNeverFollowsALink) {
    const std::string fresh = test::PngTile('n');
    CTileHttpServer server([&](const std::string&) { return Response{200, "image/png", fresh}; });
    CTileFetcher fetcher(Quick());
    std::filesystem::create_directories(Cache());
    const std::string outside = dir_.File("outside.png"), missing = dir_.File("missing.png");
    const std::string old = test::JpegTile('o');
    WriteBytes(outside, old);  // a valid tile: taking it from there would show
    std::filesystem::create_symlink(outside, Cache() + "link");
    std::filesystem::create_symlink(missing, Cache() + "dangling");
    for (const char* name : {"link", "dangling"}) {
        SCOPED_TRACE(name);
        const oTileResult r = One(fetcher, Req(server, name, false));
        ASSERT_EQ(r.outcome, TileOutcome::kOk);
        EXPECT_FALSE(r.fromCache);
        EXPECT_EQ(r.bytes, fresh);
        EXPECT_EQ(server.RequestsFor(std::string("/") + name), 1);
        EXPECT_FALSE(std::filesystem::is_symlink(Cache() + name));
        EXPECT_EQ(ReadBytes(Cache() + name), fresh);
    }
    // The link's target outside the cache keeps its old bytes, and the dangling link's target is
    // never created.
    EXPECT_EQ(ReadBytes(outside), old);
    EXPECT_FALSE(Exists(missing));
}

// A link put in the tile's place while the tile is under way (the server
// answers only once it is there) is replaced, not written through.
TEST_F(TileFetch, ALinkSwappedInDuringTheDownloadIsReplaced) {
    const std::string fresh = test::PngTile('n');
    const std::string outside = dir_.File("outside.png"), old = test::JpegTile('o');
    WriteBytes(outside, old);
    std::filesystem::create_directories(Cache());
    CTileHttpServer server([&](const std::string&) {
        std::error_code ec;
        // The link appears in the tile's place before the answer is sent; ec swallows the error if
        // the link already exists.
        std::filesystem::create_symlink(outside, Cache() + "swapped", ec);
        return Response{200, "image/png", fresh};
    });
    CTileFetcher fetcher(Quick());
    const oTileResult r = One(fetcher, Req(server, "swapped", false));
    ASSERT_EQ(r.outcome, TileOutcome::kOk);
    EXPECT_FALSE(r.fromCache);
    EXPECT_TRUE(r.cacheWritten);
    EXPECT_FALSE(std::filesystem::is_symlink(Cache() + "swapped"));
    EXPECT_EQ(ReadBytes(Cache() + "swapped"), fresh);
    EXPECT_EQ(ReadBytes(outside), old);
}

TEST_F(TileFetch, CacheThatCannotBeWrittenStillShowsTheTile) {
    const std::string png = test::PngTile();
    CTileHttpServer server([&](const std::string&) { return Response{200, "image/png", png}; });
    CTileFetcher fetcher(Quick());
    // A missing folder is made; a folder that cannot be made is no reason to lose the tile.
    WriteBytes(dir_.File("blocker"), "a file where a folder should be");
    struct Case {
        std::string cachePath;
        bool written;
    } cases[] = {
        {dir_.Path() + "/new/deeper/OSM-16-1-2.png", true},
        {dir_.Path() + "/blocker/OSM-16-1-2.png", false},
    };
    // Each case gets its own key, so the second cannot be served from the first one's cache.
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cachePath);
        oTileRequest r = Req(server, "t" + std::to_string(i++));
        r.cachePath = c.cachePath;
        const oTileResult res = One(fetcher, r);
        EXPECT_EQ(res.outcome, TileOutcome::kOk);
        EXPECT_EQ(res.bytes, png);
        EXPECT_EQ(res.cacheWritten, c.written);
        EXPECT_EQ(Exists(c.cachePath), c.written);
    }
}

// None of these URLs can be fetched over HTTP. They fail without a transfer, without reaching the
// server and without a cache file.
TEST_F(TileFetch, RequestsThatCannotBeFetchedFailAtOnce) {
    CTileHttpServer server([](const std::string&) { return Response{200, "image/png", test::PngTile()}; });
    CTileFetcher fetcher(Quick());
    struct Case {
        std::string url;
    } cases[] = {
        {""},  // a template without a usable "%x"
        {"file:///etc/passwd"},
        {"ftp://127.0.0.1/tile.png"},
        {"not a url"},
        {"https://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        oTileRequest r = Req(server, "bad");
        r.url = c.url;
        const oTileResult res = One(fetcher, r);
        EXPECT_EQ(res.outcome, TileOutcome::kBadUrl);
        EXPECT_TRUE(res.bytes.empty());
    }
    EXPECT_EQ(fetcher.Stats().transfers, 0u);
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_FALSE(Exists(Cache() + "bad"));
}

TEST_F(TileFetch, UnreachableHostCostsOneAttemptPerConnectionNotPerTile) {
    // A stalled host ends within the stall timeout; a dead one at once. Either
    // way its other tiles of the drawing give up without a request.
    struct Case {
        const char* what;
        bool stalled;
        TileOutcome first;
    } cases[] = {
        {"accepts and never answers", true, TileOutcome::kTimedOut},
        {"closed port", false, TileOutcome::kUnreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTileHttpServer stalled([](const std::string&) { return Response{200, "image/png", "", Mode::kStall}; });
        CTileHttpServer healthy([](const std::string&) { return Response{200, "image/png", test::PngTile()}; });
        const std::string deadBase =
            c.stalled ? stalled.Url("") : "http://127.0.0.1:" + std::to_string(test::ClosedPort());
        oFetchOptions o = Quick();
        // With at most two connections to a host, at most two of its requests can fail for real.
        o.maxPerHost = 2;
        CTileFetcher fetcher(o);
        // Starts a drawing, and host failures are counted within it.
        fetcher.NewGeneration();
        std::vector<oTileRequest> requests;
        // Dead and healthy tiles are interleaved, so failures on the dead host must not hold up or
        // fail the healthy one.
        for (int i = 0; i < 20; ++i) {
            oTileRequest r;
            r.key = "dead" + std::to_string(i);
            r.url = deadBase + "/" + r.key;
            r.cachePath = Cache() + r.key;
            requests.push_back(r);
            requests.push_back(Req(healthy, "alive" + std::to_string(i)));
        }
        const auto start = std::chrono::steady_clock::now();
        const std::vector<oTileResult> results = All(fetcher, requests);
        EXPECT_LT(std::chrono::steady_clock::now() - start, kHang);
        int first = 0, skipped = 0, ok = 0;
        for (const oTileResult& r : results) {
            if (r.key.starts_with("alive")) {
                ok += r.outcome == TileOutcome::kOk;
                continue;
            }
            EXPECT_FALSE(Exists(Cache() + r.key));
            first += r.outcome == c.first;
            skipped += r.outcome == TileOutcome::kHostFailed;
        }
        EXPECT_EQ(ok, 20) << "another host of the same drawing is not affected";
        // At least one and at most maxPerHost dead tiles get the real failure; all the others give
        // up with kHostFailed.
        EXPECT_GE(first, 1);
        EXPECT_LE(first, o.maxPerHost);
        EXPECT_EQ(first + skipped, 20);
        if (c.stalled) {
            EXPECT_LE(stalled.Requests(), o.maxPerHost);
        }

        // The next drawing tries the host again, once more.
        const std::size_t before = fetcher.Stats().transfers;
        fetcher.NewGeneration();
        oTileRequest again;
        again.key = "dead-again";
        again.url = deadBase + "/" + again.key;
        // This request has no cachePath, so the result comes from a new transfer, and the count
        // rises by exactly one.
        EXPECT_EQ(One(fetcher, again).outcome, c.first);
        EXPECT_EQ(fetcher.Stats().transfers, before + 1);
    }
}

// 24 tiles, each answered after 50 ms. The peak in flight between 2 and maxPerHost shows that
// transfers run in parallel, and a connection count no higher than maxPerHost shows that
// connections are reused.
TEST_F(TileFetch, TransfersRunSideBySideOverKeptAliveConnections) {
    CTileHttpServer server([](const std::string&) {
        return Response{200, "image/png", test::PngTile(), Mode::kNormal, 50ms};
    });
    oFetchOptions o = Quick();
    o.maxPerHost = 4;
    CTileFetcher fetcher(o);
    std::vector<oTileRequest> requests;
    for (int i = 0; i < 24; ++i) requests.push_back(Req(server, "tile" + std::to_string(i)));
    for (const oTileResult& r : All(fetcher, requests)) EXPECT_EQ(r.outcome, TileOutcome::kOk) << r.key;
    EXPECT_EQ(server.Requests(), 24);
    EXPECT_GE(server.PeakInFlight(), 2);
    EXPECT_LE(server.PeakInFlight(), o.maxPerHost);
    EXPECT_LE(server.Connections(), o.maxPerHost);
    // Tile usage policies want the program named.
    EXPECT_NE(server.LastRequestHead().find("\r\nUser-Agent: Kuvo/"), std::string::npos) << server.LastRequestHead();
}

// The four repeats arrive while the first request is under way. They cause no further request and
// no extra result, so once WaitFor has taken the one result nothing is left.
TEST_F(TileFetch, KeyAskedForTwiceWhileUnderWayIsFetchedOnce) {
    CTileHttpServer server([](const std::string&) {
        return Response{200, "image/png", test::PngTile(), Mode::kNormal, 100ms};
    });
    CTileFetcher fetcher(Quick());
    for (int i = 0; i < 5; ++i) fetcher.Request(Req(server, "same"));
    EXPECT_EQ(fetcher.WaitFor({"same"}, kHang).at(0).outcome, TileOutcome::kOk);
    EXPECT_TRUE(fetcher.TakeResults().empty());
    EXPECT_EQ(server.Requests(), 1);
}

// Holds the server's answers until the test lets them go.
class CGate {
public:
    // The predicate covers spurious wake-ups and an Open that comes before Wait.
    void Wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return open_; });
    }
    // The flag is set under the lock before every waiting handler is woken, so none can miss it.
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// The gate holds every handler for a path starting with /t, so the first requests stay in flight
// while Cancel runs.
TEST_F(TileFetch, CancelAnswersEveryOpenRequestAndFetchesNoMore) {
    CGate gate;
    CTileHttpServer server([&](const std::string& path) {
        if (path.starts_with("/t")) gate.Wait();
        return Response{200, "image/png", test::PngTile()};
    });
    // Declared after the server, so it is destroyed first and releases handlers blocked in Wait
    // before the server stops.
    struct OpenAtEnd {
        CGate& g;
        ~OpenAtEnd() { g.Open(); }
    } openAtEnd{gate};  // before the server stops
    oFetchOptions o = Quick();
    o.maxPerHost = 2;
    CTileFetcher fetcher(o);
    for (int i = 0; i < 20; ++i) fetcher.Request(Req(server, "t" + std::to_string(i)));
    // Cancel runs right after the requests are queued; TakeResults must then hold all 20, each
    // kCancelled.
    fetcher.Cancel();
    std::vector<oTileResult> results = fetcher.TakeResults();
    EXPECT_EQ(results.size(), 20u);
    for (const oTileResult& r : results) EXPECT_EQ(r.outcome, TileOutcome::kCancelled) << r.key;

    // Nothing of the cancelled tiles follows, even once the server answers.
    EXPECT_EQ(One(fetcher, Req(server, "after")).outcome, TileOutcome::kOk);
    gate.Open();
    EXPECT_EQ(One(fetcher, Req(server, "after2")).outcome, TileOutcome::kOk);
    EXPECT_TRUE(fetcher.TakeResults().empty());
    // Only the requests already in flight before Cancel, at most maxPerHost, plus the two later
    // ones reached the server.
    EXPECT_LE(server.Requests(), o.maxPerHost + 2);
    EXPECT_EQ(FolderEntries(Cache()), (std::vector<std::string>{"after", "after2"}));

    // Asked for again after Esc, a tile comes.
    EXPECT_EQ(One(fetcher, Req(server, "t3")).outcome, TileOutcome::kOk);
}

// The stall timeout is 60 s, so it is the 300 ms wait that ends first, and the slow tile is given
// up as kCancelled.
TEST_F(TileFetch, WaitThatRunsOutGivesUpOnItsTiles) {
    CTileHttpServer server([](const std::string& path) {
        if (path == "/slow") return Response{200, "image/png", "", Mode::kStall};
        return Response{200, "image/png", test::PngTile()};
    });
    oFetchOptions o = Quick();
    o.stallTimeout = 60s;  // longer than the wait
    o.totalTimeout = 120s;
    CTileFetcher fetcher(o);
    fetcher.Request(Req(server, "slow"));
    fetcher.Request(Req(server, "fast"));
    const std::vector<oTileResult> got = fetcher.WaitFor({"slow"}, 300ms);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].outcome, TileOutcome::kCancelled);
    // The other key's result stays for whoever takes the results.
    EXPECT_EQ(fetcher.WaitFor({"fast"}, kHang).at(0).outcome, TileOutcome::kOk);
}

TEST_F(TileFetch, ValidatorDecidesBeforeTheCacheIsWritten) {
    // Stands in for a trial decode: the tile must say "good".
    oFetchOptions o = Quick();
    // A tile passes only if its bytes contain "good"; anything else is treated as no image.
    o.validate = [](std::string_view bytes) { return bytes.find("good") != std::string_view::npos; };
    const std::string good = test::PngTile() + "good", bad = test::PngTile() + "bad";
    CTileHttpServer server([&](const std::string& path) {
        return Response{200, "image/png", path == "/bad" ? bad : good};
    });
    CTileFetcher fetcher(o);
    // A tile that fails the check is never written to the cache.
    EXPECT_EQ(One(fetcher, Req(server, "bad")).outcome, TileOutcome::kNotAnImage);
    EXPECT_FALSE(Exists(Cache() + "bad"));
    // A cached tile that fails the check is replaced.
    std::filesystem::create_directories(Cache());
    WriteBytes(Cache() + "good", bad);
    const oTileResult r = One(fetcher, Req(server, "good"));
    EXPECT_EQ(r.outcome, TileOutcome::kOk);
    EXPECT_FALSE(r.fromCache);
    EXPECT_EQ(ReadBytes(Cache() + "good"), good);
}

TEST_F(TileFetch, ClosingWhileTilesAreUnderWayIsSafe) {
    CTileHttpServer slow([](const std::string& path) {
        if (path.starts_with("/stall")) return Response{200, "image/png", "", Mode::kStall};
        return Response{200, "image/png", test::PngTile('z', 1 << 20), Mode::kNormal, 200ms};
    });
    // Shared with the callback, so the counter outlives the fetcher and can still be read after it
    // is destroyed.
    auto woken = std::make_shared<std::atomic<int>>(0);
    oFetchOptions o = Quick();
    o.stallTimeout = 60s;
    o.totalTimeout = 120s;
    auto fetcher = std::make_unique<CTileFetcher>(o, [woken] { ++*woken; });
    for (int i = 0; i < 10; ++i) {
        fetcher->Request(Req(slow, "stall" + std::to_string(i)));
        fetcher->Request(Req(slow, "big" + std::to_string(i)));
    }
    // Let some transfers get under way, then close.
    const auto deadline = std::chrono::steady_clock::now() + kHang;
    while (slow.Requests() < 4 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    const auto start = std::chrono::steady_clock::now();
    // Destroying the fetcher must return well within kHang, even though stalled transfers would
    // otherwise run for a minute.
    fetcher.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kHang);
    const int afterClose = woken->load();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(woken->load(), afterClose) << "no call after the fetcher is gone";
}

// The callback records whether it ever ran on the test's own thread; it must run only on another
// thread.
TEST_F(TileFetch, WakeUpComesFromTheWorkerWhenResultsAreReady) {
    CTileHttpServer server([](const std::string&) { return Response{200, "image/png", test::PngTile()}; });
    std::atomic<int> woken{0};
    std::atomic<bool> onCallerThread{false};
    const std::thread::id caller = std::this_thread::get_id();
    CTileFetcher fetcher(Quick(), [&] {
        if (std::this_thread::get_id() == caller) onCallerThread = true;
        ++woken;
    });
    fetcher.Request(Req(server, "a"));
    const auto deadline = std::chrono::steady_clock::now() + kHang;
    while (woken == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
    EXPECT_GE(woken.load(), 1);
    EXPECT_FALSE(onCallerThread);
    const std::vector<oTileResult> r = fetcher.TakeResults();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].outcome, TileOutcome::kOk);
}

// --- from the view to the server -------------------------------------------------------

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180;

// A plain Web Mercator view: `worldPx` pixels around the equator, (lon, lat) in the middle.
oTileView MercatorView(double lon, double lat, double worldPx) {
    // Longitude maps linearly onto the world width, with -180 at 0 and 180 at worldPx.
    auto X = [=](double lo) { return (lo + 180) / 360 * worldPx; };
    // The Mercator y: latitude 0 maps to worldPx/2, and north is smaller.
    auto Y = [=](double la) { return (1 - std::asinh(std::tan(la * kDeg)) / kPi) / 2 * worldPx; };
    const double cx = X(lon), cy = Y(lat);
    oTileView v;
    // A 1920x1080 frame with the centre at pixel (960, 540).
    v.frame = {0, 0, 1920, 1080};
    v.toPixel = [=](double lo, double la, int& px, int& py) {
        // Clamped before the cast, so points far outside the view cannot overflow int.
        px = static_cast<int>(std::clamp(std::floor(X(lo) - cx + 960), -1e7, 1e7));
        py = static_cast<int>(std::clamp(std::floor(Y(la) - cy + 540), -1e7, 1e7));
        return true;
    };
    // The left and right edges are the centre's x minus and plus 960, turned back into longitude;
    // for lon 10 and worldPx 2400, cx is 1266.67 and minLon is -134.
    v.minLon = (cx - 960) / worldPx * 360 - 180;
    v.maxLon = (cx + 960) / worldPx * 360 - 180;
    // The inverse of Y, so the top pixel row gives maxLat and the bottom row gives minLat.
    auto latAt = [=](double y) { return std::atan(std::sinh(kPi * (1 - 2 * y / worldPx))) / kDeg; };
    v.maxLat = latAt(cy - 540);
    v.minLat = latAt(cy + 540);
    return v;
}

TEST_F(TileFetch, ServerIsAskedOnlyForTilesThatExistAtItsZooms) {
    std::vector<std::string> paths;
    std::mutex pathsMutex;
    CTileHttpServer server([&](const std::string& path) {
        std::lock_guard lock(pathsMutex);
        paths.push_back(path);
        return Response{200, "image/png", test::PngTile()};
    });
    // The server table's entry 3 must be the one this test expects; only its URL template is
    // pointed at the loopback server.
    oTileServer topo = SelectServer(BuiltInServerTable(), 3);
    ASSERT_EQ(topo.serverName, "OpenTopoMap");
    topo.urlTemplate = server.Url("/%z/%x/%y.png");
    struct Case {
        const char* what;
        double lon, lat, worldPx;
        int zoom;
        bool anyRequest;
    } cases[] = {
        {"OpenTopoMap at zoom 3: nothing", 10, 50, 300 * 8, 3, false},
        {"zoom 5, the coarsest the server has", 0, 0, 250 * 32, 5, true},
        {"across 180 degrees", 179.95, 0, 300.0 * (1 << 12), 12, true},
        {"across -180 degrees", -179.95, 0, 300.0 * (1 << 12), 12, true},
        {"beyond 85.05 degrees north", 0, 85.05, 300.0 * (1 << 10), 10, true},
        {"beyond 85.05 degrees south", 0, -85.05, 300.0 * (1 << 10), 10, true},
    };
    CTileFetcher fetcher(Quick());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard lock(pathsMutex);
            paths.clear();
        }
        // MakeTileGrid picks the zoom from worldPx, for example 300 * 8 for zoom 3. The first case
        // expects no request at all, because the server has nothing at that zoom.
        const oTileGrid grid = MakeTileGrid(topo, MercatorView(c.lon, c.lat, c.worldPx));
        ASSERT_EQ(grid.status, TileGridStatus::kOk);
        EXPECT_EQ(grid.zoom, c.zoom);
        const std::vector<oTileRequest> requests = TileRequests(topo, Cache(), grid, true);
        EXPECT_EQ(!requests.empty(), c.anyRequest);
        for (const oTileResult& r : All(fetcher, requests)) EXPECT_EQ(r.outcome, TileOutcome::kOk) << r.key;
        std::lock_guard lock(pathsMutex);
        EXPECT_EQ(paths.size(), requests.size());
        for (const std::string& p : paths) {
            int z = -1;
            long long x = -1, y = -1;
            // Every path the server saw must parse as z/x/y, name a tile that exists, and lie at
            // or above the server's minZoom.
            ASSERT_EQ(std::sscanf(p.c_str(), "/%d/%lld/%lld.png", &z, &x, &y), 3) << p;
            EXPECT_TRUE(TileExists(z, x, y)) << p;
            EXPECT_GE(z, topo.minZoom);
        }
    }
}

// The key is the cache file name, the cache path is the folder plus the key, and the URL is the
// filled-in template. An empty folder gives no cache path, and an empty server and grid give no
// requests.
TEST(TileRequest, KeyIsTheCacheFileNameAndTheUrlComesFromTheTemplate) {
    const oTileServer osm = SelectServer(BuiltInServerTable(), 5);
    const oTileRequest r = TileRequest(osm, "/c/", 16, 34567, 21234, false);
    EXPECT_EQ(r.key, "OSM-16-34567-21234.png");
    EXPECT_EQ(r.cachePath, "/c/OSM-16-34567-21234.png");
    EXPECT_EQ(r.url, "https://tile.openstreetmap.org/16/34567/21234.png");
    EXPECT_FALSE(r.online);
    EXPECT_TRUE(TileRequest(osm, "", 1, 0, 0, true).cachePath.empty());
    EXPECT_TRUE(TileRequests(oTileServer{}, "/c/", oTileGrid{}, false).empty());
}

}  // namespace
}  // namespace kuvo
