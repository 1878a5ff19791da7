#pragma once
// Loads map tiles off the caller's thread: one worker thread runs several
// HTTP transfers at a time over kept-alive connections (libcurl's multi
// interface) and reads and writes the disk cache, so the window never
// waits for the network or the disk.
//
//   CTileFetcher fetcher({}, [view] { post "tiles arrived" to the UI thread; });
//   fetcher.NewGeneration();                 // a new drawing of the view
//   for (const oTileRequest& r : TileRequests(server, folder, grid, online)) fetcher.Request(r);
//   ... on the UI thread, when woken:
//   for (oTileResult& r : fetcher.TakeResults()) decode r.bytes, repaint
//
// What is accepted: a complete response with status 200 whose body starts
// like a PNG or a JPEG and is at most maxBodyBytes long (a longer one is
// aborted, never cut). Only such bodies reach the cache, written to a
// temporary file and renamed, so a crash never leaves half a tile that
// would be used for ever. Every transfer is bounded by the connect, stall
// and total timeouts; once a host failed to connect or timed out, the
// other tiles of that host in the same generation fail at once.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mapview/TileServers.h"

namespace kuvo {

struct oTileRequest {
    std::string key;        // the caller's name of the tile; a key asked for twice
                            // while it is under way gives one result
    std::string url;        // "" fails at once (a template without "%x")
    std::string cachePath;  // "" : no disk cache
    bool online = false;    // fetch even when cached, and write no cache file
};

enum class TileOutcome {
    kOk,           // bytes hold the tile
    kHttpError,    // a status other than 200
    kNotAnImage,   // neither PNG nor JPEG (an HTML page, an error text, an empty body)
    kTooLarge,     // more than maxBodyBytes
    kIncomplete,   // the connection ended before the announced body was complete
    kTimedOut,     // no connection, or no data, within the timeouts
    kUnreachable,  // name, connection or certificate failed
    kHostFailed,   // not tried: its host failed earlier in this generation
    kBadUrl,       // empty, malformed, or not http(s)
    kCancelled,    // Cancel() or a wait that ran out
    kFailed,       // any other transfer error
};
const char* TileOutcomeName(TileOutcome outcome);

struct oTileResult {
    std::string key;
    TileOutcome outcome = TileOutcome::kFailed;
    std::string bytes;          // the tile with kOk, else empty
    long httpStatus = 0;        // 0 when there was no response (or from the cache)
    bool fromCache = false;     // read from the cache file, no request made
    bool cacheWritten = false;  // downloaded and stored in the cache
};

struct oFetchOptions {
    std::chrono::milliseconds connectTimeout{5000};
    // No byte for this long ends a transfer (whole seconds, at least one).
    std::chrono::milliseconds stallTimeout{5000};
    std::chrono::milliseconds totalTimeout{15000};
    std::size_t maxBodyBytes = std::size_t{2} * 1024 * 1024;
    int maxTransfers = 12;  // at a time, over all hosts
    int maxPerHost = 6;     // as browsers do over HTTP/1.1
    std::string userAgent;  // "" : "Kuvo/<version>"
    // Further check of a body on the worker thread before it counts as a
    // tile (for example a trial decode); a cached file failing it is
    // deleted and fetched again. Must be thread-safe.
    std::function<bool(std::string_view bytes)> validate;
};

// Whether bytes start with the PNG or the JPEG signature.
bool LooksLikeTileImage(std::string_view bytes);

class CTileFetcher {
public:
    // wake is called on the worker thread whenever new results are ready;
    // never after the destructor returned.
    explicit CTileFetcher(oFetchOptions options = {}, std::function<void()> wake = {});
    // Stops every transfer and joins the worker; results not taken are lost.
    ~CTileFetcher();
    CTileFetcher(const CTileFetcher&) = delete;
    CTileFetcher& operator=(const CTileFetcher&) = delete;

    // Starts a new drawing: hosts that failed before get one more try.
    // Requests belong to the generation current when they are made.
    std::uint64_t NewGeneration();
    void Request(oTileRequest request);
    // Esc: every request made so far ends as kCancelled without being
    // fetched (transfers under way are aborted). A key requested again
    // afterwards is fetched anew, and gives only that request's result.
    void Cancel();

    // The results so far, in the order they came in.
    std::vector<oTileResult> TakeResults();
    // Blocks until each of the keys has its result (printing, batch
    // drawing), at most for limit; keys without a result by then come back
    // as kCancelled and their requests are dropped. Results of other keys
    // stay for TakeResults.
    std::vector<oTileResult> WaitFor(const std::vector<std::string>& keys, std::chrono::milliseconds limit);

    struct oStats {
        std::size_t transfers = 0;      // HTTP transfers started
        std::size_t peakBodyBytes = 0;  // largest body held in memory at once
    };
    oStats Stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The request for one tile of a server: the key is the cache file's name.
oTileRequest TileRequest(const oTileServer& server, const std::string& cacheFolder, int z, std::int64_t x,
                         std::int64_t y, bool online);
// The requests of the grid's tiles of kind kFetch, in the grid's order.
std::vector<oTileRequest> TileRequests(const oTileServer& server, const std::string& cacheFolder, const oTileGrid& grid,
                                       bool online);

}  // namespace kuvo
